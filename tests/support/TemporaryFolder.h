// A fresh folder under the system temp folder for one test, removed with
// everything in it at destruction. The prefix names the test folder that made
// it, so a leftover says whose it is.
#pragma once

#include <filesystem>
#include <random>
#include <string>

namespace sf::test {

class TemporaryFolder {
public:
    explicit TemporaryFolder(const std::string& prefix = "squadfall-test") {
        std::random_device device;
        folder = std::filesystem::temp_directory_path() /
                 (prefix + "-" + std::to_string(device()) + "-" + std::to_string(device()));
        std::filesystem::create_directories(folder);
    }
    ~TemporaryFolder() {
        std::error_code ignored;
        // A test may have made the folder unwritable to see a write fail.
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(folder, ignored);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& Path() const { return folder; }

private:
    std::filesystem::path folder;
};

}  // namespace sf::test
