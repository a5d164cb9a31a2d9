// The command line of the squadfall executable:
//   --headless      run without a window
//   --screenshot F  with a window: write what it shows to the PNG file F when the run ends
//   --seconds S     run S seconds of game time, then quit cleanly (S >= 0)
//   --map MAP_ID    open that map directly and walk it as the local first-person player
//                   (no start-up, no match, no cloud)
//   --bot           play as a bot (headless): start up, random-join an online match and play it
//   --mode 1|2      with --bot: team battle (1, the default) or deathmatch (2)
//   --room-key K    with --bot: play the friend room of the six-digit key K instead
//   --room-create   with --room-key: make that room (the creator, who starts it)
//   --room-start-at N  the creator starts once N players picked a team (default 2)
//   --team 1|2      with --room-key: the team tried first (default 1)
//   --leave-after S with --room-key: leave the room S seconds into the match
//                   (with --bot, --map names the match's map instead of a map to walk)
//   --mission N     with --bot: play offline mission N (101, 102, ...) from the mission board,
//                   headless, or in a window when --screenshot is given
//   --stand-still   with --mission: the bot never moves nor fires (it loses the mission)
//   --social FILE   with --bot: work the friends page from the script FILE (home/SocialScript.h)
//                   instead of playing; lines added to FILE while it runs are run too
//   --fast          headless: game time runs up to eight times faster than real time (for bots in tests)
//   --data-dir DIR  where the profile and the log live; default $XDG_DATA_HOME/squadfall,
//                   or ~/.local/share/squadfall when XDG_DATA_HOME is unset or not absolute
//   --log           also write the engine log to the terminal
//   --touch         with a window: the mouse is a finger on the on-screen touch controls
//                   (joystick, buttons, look drags) instead of the keyboard-and-mouse commands
//   --help          print the usage and exit
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sf {

struct AppOptions {
    bool isHeadless = false;
    std::optional<double> seconds;
    std::filesystem::path dataDir;
    std::filesystem::path screenshotFile;
    std::string mapId;  // empty: the normal start-up (a bot: any map)
    bool isBot = false;
    std::int32_t botMode = 1;
    std::string roomKey;  // with --bot: a friend room instead of a random room
    bool isRoomCreator = false;
    std::int32_t roomStartAt = 2;
    std::int32_t roomTeam = 1;
    double leaveAfterSeconds = 0;
    std::int32_t missionId = 0;  // with isBot: the offline mission to play; 0 = an online match
    bool isStandingStill = false;
    std::filesystem::path socialScript;  // with isBot: a social bot's script instead of a match
    bool isFast = false;
    bool logToTerminal = false;
    bool isMouseTouch = false;
    bool isHelpRequested = false;
};

struct AppOptionsResult {
    std::optional<AppOptions> options;
    std::string error;  // why the command line was refused, when options is empty
};

// `arguments` excludes the program name. `environment` looks up a variable
// (null when unset), so tests need not touch the real environment.
AppOptionsResult ParseAppOptions(const std::vector<std::string>& arguments,
                                 const std::function<const char*(const char*)>& environment);

std::filesystem::path DefaultDataDir(const std::function<const char*(const char*)>& environment);

std::string AppUsage();

}  // namespace sf
