// Text resources by path: "Data/Item/ItemData" is the file Item/ItemData.txt
// under the resource root (a leading "Data/" is dropped and ".txt" added). The
// root defaults to the source data folder. Paths that are absolute, empty or
// climb with ".." are refused; a missing file is a logged error and no text.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace sf {

class TextResources {
public:
    TextResources();

    const std::filesystem::path& root() const { return rootPath; }
    void SetRoot(std::filesystem::path root) { rootPath = std::move(root); }

    std::optional<std::string> LoadText(std::string_view resourcePath) const;
    bool Exists(std::string_view resourcePath) const;
    // The file a resource path names, or nothing for a refused path.
    std::optional<std::filesystem::path> FileFor(std::string_view resourcePath) const {
        return FileFor(resourcePath, ".txt");
    }
    // The same with another file ending (object files end in ".json").
    std::optional<std::filesystem::path> FileFor(std::string_view resourcePath,
                                                 std::string_view extension) const;

private:
    std::filesystem::path rootPath;
};

}  // namespace sf
