/*
 * Forwards start-up calls and profile queries to the social-login service and turns the raw
 * profile text into checked JSON.
 */
#include "session/SocialLoginBinding.h"

namespace sf {

void SocialLoginBinding::Init(std::function<void(bool isSuccess)> onInitialized) {
    service.Initialize(std::move(onInitialized));
}

void SocialLoginBinding::GraphRequest(const std::string& query,
                                      std::function<void(const SocialGraphAnswer&)> onAnswer) {
    service.QueryGraph(query, [onAnswer = std::move(onAnswer)](const SocialGraphResponse& response) {
        if (!onAnswer) return;
        SocialGraphAnswer answer;
        answer.error = response.error;
        if (answer.error.empty()) {
            // Exceptions are switched off, so broken text gives a discarded value; that is not an
            // object either and takes the same error path as an array or a number.
            answer.result = CloudJson::parse(response.body, nullptr, false);
            if (!answer.result.is_object()) {
                answer.result = CloudJson();
                answer.error = "the profile answer is not a JSON object";
            }
        }
        onAnswer(answer);
    });
}

}  // namespace sf
