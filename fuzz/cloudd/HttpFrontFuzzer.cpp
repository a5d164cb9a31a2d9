// Feeds cloudd's HTTP front with arbitrary bytes as they would arrive on one
// connection: the front's parser with its header and body limits, the request
// conversion, the database core over a scratch folder with the default rules (the
// operator token is "fuzz-operator", so the corpus can write), and the answers'
// serialisation. The folder starts afresh every few thousand inputs to stay small.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "cloudd/core/CloudService.h"
#include "cloudd/front/HttpFront.h"

namespace {

constexpr int kInputsPerFolder = 4000;

class Scratch {
public:
    sf::cloudd::CloudService& Service() {
        if (!service || ++inputs > kInputsPerFolder) Reopen();
        return *service;
    }
    ~Scratch() {
        service.reset();
        std::filesystem::remove_all(folder);
    }

private:
    void Reopen() {
        service.reset();
        std::filesystem::remove_all(folder);
        sf::cloudd::CloudSettings settings;
        settings.dataDirectory = folder.string();
        settings.rules =
            *sf::cloudd::AccessRules::Load(std::string(SQUADFALL_DATA_DIR) + "/Cloud/rules.json");
        settings.operatorToken = "fuzz-operator";
        service = sf::cloudd::CloudService::Open(std::move(settings));
        inputs = 0;
    }

    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("cloudd-http-fuzz-" + std::to_string(getpid()));
    std::unique_ptr<sf::cloudd::CloudService> service;
    int inputs = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Scratch scratch;
    static const sf::cloudd::HttpFrontSettings settings = [] {
        sf::cloudd::HttpFrontSettings front;
        front.isLoggingRequests = false;
        return front;
    }();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    sf::cloudd::AnswerHttpBytes(scratch.Service(), bytes, settings);
    return 0;
}
