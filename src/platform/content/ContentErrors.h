// The errors found in content, each logged as one line naming the file and the
// place in it, as a JSON pointer ("data/Maps/Map_04.json: /objects/3/children/0/
// components/1/sizee: unknown field of MeshRenderer"), and counted, so a
// content check can tell a clean load from one that went on past errors.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace sf {

class ContentErrors {
public:
    void Report(std::string_view file, std::string_view jsonPath, std::string_view message);
    // A whole-file problem (not found, not readable) with no place inside it.
    void ReportFile(std::string_view file, std::string_view message);
    int count() const { return errorCount; }

private:
    int errorCount = 0;
};

// Text from a file as a log line may quote it: control characters as '?' and
// at most `length` characters, so a file cannot flood or forge log lines.
constexpr std::size_t kExcerptLength = 80;
std::string Excerpt(std::string_view text, std::size_t length = kExcerptLength);

// JSON pointers (RFC 6901) one step further down: a key ('~' and '/' escaped,
// cut like an excerpt) or an index.
std::string JsonPointer(std::string_view parent, std::string_view key);
std::string JsonPointer(std::string_view parent, std::size_t index);

}  // namespace sf
