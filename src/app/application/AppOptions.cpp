/*
 * Turns the command line into an AppOptions or a message saying what is wrong with it. A first
 * pass reads the arguments one by one and checks each value alone; the checks after the loop then
 * look at combinations, so the order of the options does not matter. Bots without a screenshot
 * file are made headless between those checks, and the later ones rely on it. The environment is
 * reached only through the function passed in, and only when no data folder was given.
 */
#include "app/application/AppOptions.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "match/BattleMaps.h"
#include "match/MapScenes.h"

namespace sf {
namespace {

// The size test comes first, so the first character exists when it is read. Refusing a leading 0
// leaves 100000 to 999999, so "012345" is no key.
bool IsRoomKey(const std::string& text) {
    return text.size() == 6 && text[0] != '0' &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<double> ParseSeconds(const std::string& text) {
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    // `at != end` refuses text with something after the number, such as "5s". `from_chars` also
    // reads "inf" and "nan", which the finite test turns away; empty text fails with an error
    // code.
    if (error != std::errc() || at != end || !std::isfinite(value) || value < 0) return std::nullopt;
    return value;
}

// Checks only the form and range of the id, not whether such a mission exists. Since 0 is never
// returned, a `missionId` of 0 can stand for no mission in the checks below.
std::optional<std::int32_t> ParseMissionId(const std::string& text) {
    std::int32_t value = 0;
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || at != end || value < 100 || value > 999) return std::nullopt;
    return value;
}

}  // namespace

// `environment` may return null for a variable that is not set; an empty variable is treated the
// same way.
std::filesystem::path DefaultDataDir(const std::function<const char*(const char*)>& environment) {
    const char* xdg = environment("XDG_DATA_HOME");
    // The XDG rules ignore a relative value.
    if (xdg && *xdg && std::filesystem::path(xdg).is_absolute())
        return std::filesystem::path(xdg) / "squadfall";
    const char* home = environment("HOME");
    if (home && *home) return std::filesystem::path(home) / ".local" / "share" / "squadfall";
    // An empty path means that no folder could be worked out, which ParseAppOptions reports as an
    // error unless help was asked for.
    return {};
}

AppOptionsResult ParseAppOptions(const std::vector<std::string>& arguments,
                                 const std::function<const char*(const char*)>& environment) {
    AppOptions options;
    bool hasMode = false;
    bool hasFriendRoomOption = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Options with a value look at the next argument only when this is true, then step over it
        // with `++i` so the loop does not read it as an option.
        const bool hasValue = i + 1 < arguments.size();
        if (argument == "--headless") {
            options.isHeadless = true;
        } else if (argument == "--bot") {
            options.isBot = true;
        } else if (argument == "--mode") {
            // The value is checked before `i` moves. In "--mode --bot" the next argument is
            // neither 1 nor 2, so the result is an error and "--bot" is not swallowed.
            if (!hasValue || (arguments[i + 1] != "1" && arguments[i + 1] != "2"))
                return {std::nullopt, "--mode needs 1 (team battle) or 2 (deathmatch)"};
            options.botMode = arguments[++i] == "1" ? 1 : 2;
            // Remembers that the option was given, which `botMode` alone cannot tell from its
            // default. The checks after the loop need to know.
            hasMode = true;
        } else if (argument == "--room-key") {
            if (!hasValue || !IsRoomKey(arguments[i + 1]))
                return {std::nullopt, "--room-key needs a six-digit key from 100000 to 999999"};
            options.roomKey = arguments[++i];
        } else if (argument == "--room-create") {
            options.isRoomCreator = true;
        } else if (argument == "--room-start-at") {
            // Exactly one character is allowed, so "10" and "04" are refused, and the digit can be
            // turned into a number by subtracting '0': '4' gives 4.
            if (!hasValue || arguments[i + 1].size() != 1 || arguments[i + 1][0] < '1' ||
                arguments[i + 1][0] > '9')
                return {std::nullopt, "--room-start-at needs a number of players from 1 to 9"};
            options.roomStartAt = arguments[++i][0] - '0';
            // Shared by --room-start-at, --team and --leave-after, which are refused without a
            // room key. --room-create has its own flag for that check.
            hasFriendRoomOption = true;
        } else if (argument == "--team") {
            if (!hasValue || (arguments[i + 1] != "1" && arguments[i + 1] != "2"))
                return {std::nullopt, "--team needs 1 or 2"};
            options.roomTeam = arguments[++i] == "1" ? 1 : 2;
            hasFriendRoomOption = true;
        } else if (argument == "--leave-after") {
            const std::optional<double> seconds = hasValue ? ParseSeconds(arguments[i + 1]) : std::nullopt;
            if (!seconds) return {std::nullopt, "--leave-after needs a number of seconds of at least 0"};
            options.leaveAfterSeconds = *seconds;
            hasFriendRoomOption = true;
            ++i;
        } else if (argument == "--mission") {
            const std::optional<std::int32_t> mission =
                hasValue ? ParseMissionId(arguments[i + 1]) : std::nullopt;
            if (!mission) return {std::nullopt, "--mission needs a mission id from 100 to 999, such as 101"};
            options.missionId = *mission;
            ++i;
        } else if (argument == "--social") {
            if (!hasValue || arguments[i + 1].empty()) return {std::nullopt, "--social needs a script file"};
            options.socialScript = arguments[++i];
        } else if (argument == "--fast") {
            options.isFast = true;
        } else if (argument == "--stand-still") {
            options.isStandingStill = true;
        } else if (argument == "--log") {
            options.logToTerminal = true;
        } else if (argument == "--touch") {
            options.isMouseTouch = true;
        } else if (argument == "--help" || argument == "-h") {
            options.isHelpRequested = true;
        } else if (argument == "--seconds") {
            if (!hasValue) return {std::nullopt, "--seconds needs a number of seconds"};
            // Here `i` moves before the value is judged, so that `arguments[i]` in the message
            // below is the refused text.
            options.seconds = ParseSeconds(arguments[++i]);
            if (!options.seconds)
                return {std::nullopt,
                        "--seconds needs a number of seconds of at least 0, not '" + arguments[i] + "'"};
        } else if (argument == "--screenshot") {
            if (!hasValue || arguments[i + 1].empty()) return {std::nullopt, "--screenshot needs a PNG file"};
            options.screenshotFile = arguments[++i];
        } else if (argument == "--map") {
            if (!hasValue || arguments[i + 1].empty())
                return {std::nullopt, "--map needs a map id such as Map_04"};
            options.mapId = arguments[++i];
            // Accepts the id of any known map. A bot needs one that is also an online map, which
            // is checked after the loop, when it is known whether --bot was given.
            if (!IsMapId(options.mapId))
                return {std::nullopt, "--map: no map with the id '" + options.mapId + "'"};
        } else if (argument == "--data-dir") {
            if (!hasValue || arguments[i + 1].empty()) return {std::nullopt, "--data-dir needs a folder"};
            options.dataDir = arguments[++i];
        } else {
            return {std::nullopt, "unknown option '" + argument + "'"};
        }
    }
    if (hasMode && !options.isBot) return {std::nullopt, "--mode is for --bot"};
    if (!options.roomKey.empty() && !options.isBot) return {std::nullopt, "--room-key is for --bot"};
    if (hasMode && !options.roomKey.empty())
        return {std::nullopt, "--room-key plays a friend room; leave out --mode"};
    // A room key without --bot has been refused above, so needing the key also means needing the
    // bot.
    if (options.roomKey.empty() && (options.isRoomCreator || hasFriendRoomOption))
        return {std::nullopt, "--room-create, --room-start-at, --team and --leave-after need --room-key"};
    if (options.missionId != 0 && !options.isBot) return {std::nullopt, "--mission is for --bot"};
    // A mission id has already been found to require --bot, so testing the mission covers both.
    if (options.isStandingStill && options.missionId == 0)
        return {std::nullopt, "--stand-still is for --bot --mission"};
    if (options.missionId != 0 && (hasMode || !options.mapId.empty() || !options.roomKey.empty()))
        return {std::nullopt, "--mission plays an offline mission; leave out --mode, --map and --room-key"};
    if (!options.socialScript.empty() && !options.isBot) return {std::nullopt, "--social is for --bot"};
    if (!options.socialScript.empty() &&
        (hasMode || !options.mapId.empty() || !options.roomKey.empty() || options.missionId != 0))
        return {std::nullopt, "--social works the friends page; leave out --mode, --map, --room-key and --mission"};
    // Must run before the --fast, --touch and --screenshot checks, which read `isHeadless`. "--bot
    // --fast" passes because the bot becomes headless here, and "--bot --touch" is refused for the
    // same reason.
    if (options.isBot) {
        // A mission bot may play in a window, to be watched; an online bot never has one.
        if (!options.screenshotFile.empty() && options.missionId == 0)
            return {std::nullopt, "--screenshot needs a window; a bot has none"};
        // A mission or a social script together with --map was refused above, so the map here is
        // one for online play.
        if (!options.mapId.empty() && !BattleMaps::Find(options.mapId))
            return {std::nullopt, "--map: '" + options.mapId + "' is not an online map"};
        // A mission bot with a screenshot file keeps its window, so adding --fast to it is refused
        // below.
        if (options.screenshotFile.empty()) options.isHeadless = true;
    }
    if (options.isFast && !options.isHeadless)
        return {std::nullopt, "--fast is for --headless runs and bots without a window"};
    if (options.isHeadless && options.isMouseTouch)
        return {std::nullopt, "--touch needs a window; leave out --headless"};
    // Only an explicit --headless gets this far with a screenshot file, since the bot rule above
    // sets the flag only when there is none.
    if (options.isHeadless && !options.screenshotFile.empty())
        return {std::nullopt, "--screenshot needs a window; leave out --headless"};
    if (options.dataDir.empty()) options.dataDir = DefaultDataDir(environment);
    // Help can be shown without a data folder, so a missing one is no error then. The other checks
    // still apply when --help is given.
    if (options.dataDir.empty() && !options.isHelpRequested) {
        return {std::nullopt, "no data folder: set HOME or XDG_DATA_HOME, or pass --data-dir"};
    }
    // Success is a filled optional with an empty message; each error return above is the reverse.
    return {options, {}};
}

// The text is written by hand and not derived from ParseAppOptions, so a change to an option, its
// range or its default has to be made here as well.
std::string AppUsage() {
    return "usage: squadfall [--headless] [--screenshot FILE.png] [--seconds S] [--map MAP_ID] [--bot "
           "[--mode 1|2 | --room-key K [--room-create] [--room-start-at N] [--team 1|2] [--leave-after S] | "
           "--mission N [--stand-still] | --social FILE]] [--fast] [--data-dir DIR] [--log] [--touch]\n"
           "  --headless      run without a window\n"
           "  --screenshot F  write the window's last frame to the PNG file F when the run ends\n"
           "  --seconds S     run S seconds of game time, then quit\n"
           "  --map MAP_ID    walk that map (Map_04, Map_Zombie_01, ...) as the first-person player\n"
           "  --bot           play as a bot: join an online match (on --map if given) and play it\n"
           "  --mode 1|2      the bot's battle mode: 1 team battle (default), 2 deathmatch\n"
           "  --room-key K    the bot plays the friend room of the six-digit key K\n"
           "  --room-create   the bot makes that room and starts it once --room-start-at N players\n"
           "                  (default 2) picked a team\n"
           "  --team 1|2      the team the bot tries first (default 1; the other when it is full)\n"
           "  --leave-after S the bot leaves the friend room S seconds into the match\n"
           "  --mission N     the bot plays offline mission N (101, 102, ...) from the mission board\n"
           "                  (headless, or in a window with --screenshot)\n"
           "  --stand-still   with --mission: the bot never moves nor fires, and loses\n"
           "  --social FILE   the bot works the friends page from the script FILE, one action a line\n"
           "                  (name, find, request, accept, refuse, remove, ask, invite, wait, quit)\n"
           "  --fast          headless: game time runs up to eight times faster than real time\n"
           "  --data-dir DIR  where the profile and the log live (default $XDG_DATA_HOME/squadfall)\n"
           "  --log           also write the log to the terminal\n"
           "  --touch         the mouse drives the on-screen touch controls as a finger\n";
}

}  // namespace sf
