// Item data file format: one record per line, fields separated by "#", each field
// a name, "=" and a value (split at the first "="). The name and the value of every
// field are trimmed of surrounding white space, so hand-edited lines may space them
// out ("id = 1101 # Level = 1"); blanks inside a number are still an error. Names
// are case-sensitive:
//   id Level Name Desc PrefabLocate LevelUnlock Price Accuracy BulletNumber FireRate
//   Capacity Damage Cooldown RestoreHp PriceUpgrade NextLevel UnlockByAds HaveTrial
// Name, Desc and PrefabLocate take the (trimmed) value as written; the others are
// decimal integers. Other names are ignored; a missing field leaves 0 or the empty text.
// Example:
//   id=1101#Level=1#Name=M4 Carbine#Price=0#Damage=18#FireRate=600#NextLevel=2
// Blank lines are skipped. A line is rejected (logged, the rest still loads) when a
// field has no "=", a number does not parse, the id is not a four-digit id of a known
// kind, the level is outside 1..9, a value is negative, a weapon lacks what it needs
// to work (firearms: FireRate, BulletNumber and Damage above 0; melee and grenades:
// Damage; restores: RestoreHp), or its (id, level) pair appeared on an earlier line.
#include "session/ItemDataReader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <system_error>
#include <utility>

#include "base/Log.h"

namespace sf {
namespace {

enum class FieldType { Text, Integer };

struct FieldRule {
    std::string_view name;
    FieldType type;
    std::string Item::*text = nullptr;
    std::int32_t Item::*number = nullptr;
};

constexpr FieldRule TextField(std::string_view name, std::string Item::*member) {
    return {name, FieldType::Text, member, nullptr};
}
constexpr FieldRule NumberField(std::string_view name, std::int32_t Item::*member) {
    return {name, FieldType::Integer, nullptr, member};
}

const std::array<FieldRule, 18> kFields = {
    NumberField("id", &Item::Id),
    NumberField("Level", &Item::Level),
    TextField("Name", &Item::Name),
    TextField("Desc", &Item::Desc),
    TextField("PrefabLocate", &Item::PrefabLocate),
    NumberField("LevelUnlock", &Item::LevelUnlock),
    NumberField("Price", &Item::Price),
    NumberField("Accuracy", &Item::Accuracy),
    NumberField("BulletNumber", &Item::BulletNumber),
    NumberField("FireRate", &Item::FireRate),
    NumberField("Capacity", &Item::Capacity),
    NumberField("Damage", &Item::Damage),
    NumberField("Cooldown", &Item::Cooldown),
    NumberField("RestoreHp", &Item::RestoreHp),
    NumberField("PriceUpgrade", &Item::PriceUpgrade),
    NumberField("NextLevel", &Item::NextLevel),
    NumberField("UnlockByAds", &Item::UnlockByAds),
    NumberField("HaveTrial", &Item::HaveTrial),
};

const FieldRule* FindField(std::string_view name) {
    for (const FieldRule& field : kFields) {
        if (field.name == name) return &field;
    }
    return nullptr;
}

// Reads the fields of one line into `item`; the problem text when the line is unreadable.
std::optional<std::string> ReadFields(std::string_view line, Item& item) {
    std::size_t start = 0;
    while (start <= line.size()) {
        const std::size_t end = std::min(line.find('#', start), line.size());
        const std::string_view piece = TrimWhiteSpace(line.substr(start, end - start));
        start = end + 1;

        const std::size_t equals = piece.find('=');
        if (equals == std::string_view::npos) {
            return "field \"" + std::string(piece) + "\" has no \"=\"";
        }
        const FieldRule* field = FindField(TrimWhiteSpace(piece.substr(0, equals)));
        if (!field) continue;
        const std::string_view value = TrimWhiteSpace(piece.substr(equals + 1));
        if (field->type == FieldType::Text) {
            item.*(field->text) = std::string(value);
            continue;
        }
        const std::optional<std::int32_t> number = ParseDataInteger(value);
        if (!number) {
            return "field \"" + std::string(field->name) + "\" is not a decimal integer: \"" +
                   std::string(value) + "\"";
        }
        item.*(field->number) = *number;
    }
    return std::nullopt;
}

// Values that no item can have; the problem text, or nothing when the record is sound.
std::optional<std::string> CheckRecord(const Item& item) {
    const ItemKind kind = GetItemKind(item.Id);
    if (kind == ItemKind::Unknown) {
        return "id " + std::to_string(item.Id) + " is not a four-digit id of a known item kind";
    }
    if (item.Level < ItemCatalogue::kLowestLevel || item.Level > ItemCatalogue::kHighestLevel) {
        return "Level " + std::to_string(item.Level) + " is outside 1..9";
    }
    for (const FieldRule& field : kFields) {
        if (field.type == FieldType::Integer && item.*(field.number) < 0) {
            return "field \"" + std::string(field.name) + "\" is negative";
        }
    }
    if (item.NextLevel > ItemCatalogue::kHighestLevel) {
        return "NextLevel " + std::to_string(item.NextLevel) + " is outside 0..9";
    }
    auto needsPositive = [](std::string_view name, std::int32_t value) -> std::optional<std::string> {
        if (value > 0) return std::nullopt;
        return "field \"" + std::string(name) + "\" must be above 0 for this kind of item";
    };
    std::optional<std::string> problem;
    if (IsFirearmKind(kind)) {
        // The weapons divide by FireRate and fire from the magazine.
        if (!(problem = needsPositive("FireRate", item.FireRate)) &&
            !(problem = needsPositive("BulletNumber", item.BulletNumber))) {
            problem = needsPositive("Damage", item.Damage);
        }
    } else if (kind == ItemKind::Melee || kind == ItemKind::Grenade) {
        problem = needsPositive("Damage", item.Damage);
    } else if (kind == ItemKind::Restore) {
        problem = needsPositive("RestoreHp", item.RestoreHp);
    }
    return problem;
}

void LogLineError(std::string_view sourceName, std::size_t lineNumber, std::string_view problem) {
    LogError(std::string(sourceName) + " line " + std::to_string(lineNumber) + ": " + std::string(problem) +
             "; line skipped");
}

// Problems between lines: an item without its level-1 record cannot be bought or
// validated, and an upgrade to a missing level would fall back to level 1.
void CheckCatalogue(const ItemCatalogue& catalogue, std::string_view sourceName) {
    for (const auto& [key, item] : catalogue.ListItemInfo()) {
        if (!catalogue.CheckItemExistedInDb(item.Id)) {
            LogError(std::string(sourceName) + ": item " + std::to_string(item.Id) + " has level " +
                     std::to_string(item.Level) + " but no level 1");
        }
        if (item.NextLevel > item.Level &&
            catalogue.GetItemInfo(item.Id, item.NextLevel).Level != item.NextLevel) {
            LogError(std::string(sourceName) + ": item " + std::to_string(item.Id) + " level " +
                     std::to_string(item.Level) + " upgrades to level " + std::to_string(item.NextLevel) +
                     ", which has no record");
        }
    }
}

}  // namespace

std::vector<std::string_view> SplitDataLines(std::string_view text) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (line.ends_with('\r')) line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

std::string_view TrimWhiteSpace(std::string_view text) {
    constexpr std::string_view kWhiteSpace = " \t\r\n\f\v";
    const std::size_t first = text.find_first_not_of(kWhiteSpace);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kWhiteSpace) - first + 1);
}

std::optional<std::int32_t> ParseDataInteger(std::string_view text) {
    const bool hasPlus = text.starts_with('+');
    if (hasPlus) text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    const bool startsWell = (text[0] >= '0' && text[0] <= '9') || (text[0] == '-' && !hasPlus);
    if (!startsWell) return std::nullopt;
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<std::string> ReadDataFile(const std::filesystem::path& file) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) {
        LogError("Data file " + file.string() + " does not exist or is not a file");
        return std::nullopt;
    }
    std::ifstream stream(file, std::ios::binary);
    if (!stream) {
        LogError("Cannot open data file " + file.string());
        return std::nullopt;
    }
    std::ostringstream content;
    content << stream.rdbuf();
    if (stream.bad()) {
        LogError("Cannot read data file " + file.string());
        return std::nullopt;
    }
    return std::move(content).str();
}

ItemCatalogue ParseItemInfo(std::string_view text, std::string_view sourceName) {
    ItemCatalogue catalogue;
    std::map<std::pair<std::int32_t, std::int32_t>, std::size_t> lineOfRecord;
    std::size_t lineNumber = 0;
    std::size_t rejected = 0;
    for (const std::string_view line : SplitDataLines(text)) {
        ++lineNumber;
        if (TrimWhiteSpace(line).empty()) continue;
        Item item;
        std::optional<std::string> problem = ReadFields(line, item);
        if (!problem) problem = CheckRecord(item);
        if (!problem && !catalogue.Add(item)) {
            const std::size_t firstLine = lineOfRecord[{item.Id, item.Level}];
            problem = "item " + std::to_string(item.Id) + " level " + std::to_string(item.Level) +
                      " was already given on line " + std::to_string(firstLine);
        }
        if (problem) {
            LogLineError(sourceName, lineNumber, *problem);
            ++rejected;
            continue;
        }
        lineOfRecord[{item.Id, item.Level}] = lineNumber;
    }
    CheckCatalogue(catalogue, sourceName);
    Log("Loaded " + std::to_string(catalogue.ListItemInfo().size()) + " item records from " +
        std::string(sourceName) + (rejected ? ", " + std::to_string(rejected) + " lines skipped" : ""));
    return catalogue;
}

ItemCatalogue LoadItemInfo(const std::filesystem::path& file) {
    const std::optional<std::string> text = ReadDataFile(file);
    if (!text) {
        LogError("Item catalogue " + file.string() + " is unreadable; the catalogue is empty");
        return {};
    }
    return ParseItemInfo(*text, file.string());
}

std::filesystem::path DefaultItemDataFile() {
    return std::filesystem::path(SQUADFALL_DATA_DIR) / "Item/ItemData.txt";
}

}  // namespace sf
