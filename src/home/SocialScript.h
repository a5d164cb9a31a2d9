// The script of a social bot: one action per line, words split on blanks; blank
// lines and lines starting with '#' are skipped. WHO is a user id or a name.
//   name NAME                     save NAME as the player's name
//   find TEXT                     search the find panel by id or name
//   request WHO                   send a request to a search result
//   accept WHO | refuse WHO       answer a received request
//   remove WHO                    remove a friend
//   ask WHO                       ask a friend to play
//   invite WHO MAP ROOM MODE      invite a friend into a room (MODE 1 to 3)
//   wait TYPE FROM|any [SECONDS]  wait for a push of TYPE (1 to 4) from a user id
//   limit SECONDS                 later actions wait up to SECONDS (1 to 600, default 10)
//   quit                          end the run
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace sf {

struct SocialAction {
    enum class Kind { Name, Find, Request, Accept, Refuse, Remove, Ask, Invite, Wait, Limit, Quit };
    Kind kind = Kind::Quit;
    std::vector<std::string> words;  // after the action's own word
    int line = 0;
    // "line N: the line as written", for the log.
    std::string text;
};

struct SocialScriptSkip {};

// The action of one line, a skip, or why the line was refused ("line N: ...").
using SocialLine = std::variant<SocialAction, SocialScriptSkip, std::string>;
SocialLine ParseSocialLine(std::string_view line, int number);

}  // namespace sf
