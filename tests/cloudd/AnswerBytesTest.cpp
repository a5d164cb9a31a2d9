// The front's answers byte for byte: status line, content type, the answer's own
// headers, the keep-alive field each HTTP version needs and the length, for answers
// that keep the connection, close it, carry no body (204) or refuse the request.
#include <gtest/gtest.h>

#include "CloudTestSupport.h"
#include "cloudd/front/HttpFront.h"

namespace sf::cloudd::test {
namespace {

TEST(AnswerBytesTest, AnswersAreWrittenExactly) {
    TemporaryFolder directory{"cloudd-test"};
    int64_t now = 1700000000000;
    const std::unique_ptr<CloudService> service = OpenService(directory.Path(), OpenRules(), &now);
    ASSERT_NE(service, nullptr);
    const HttpFrontSettings settings;
    const std::string time = "63835596800";  // the fixed clock in seconds from year one
    struct Case {
        std::string request, answer;
    };
    const std::vector<Case> cases = {
        {"PUT /a.json HTTP/1.1\r\nContent-Length: 13\r\n\r\n{\"b\": [1, 2]}",
         "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 11\r\n\r\n{\"b\":[1,2]}"},
        {"GET /a.json HTTP/1.1\r\n\r\n",
         "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 19\r\n\r\n"
         "{\"b\":{\"0\":1,\"1\":2}}"},
        {"GET /a/b/0.json HTTP/1.1\r\nConnection: close\r\n\r\n",
         "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: 1\r\n\r\n1"},
        {"GET /getCurrTime HTTP/1.0\r\n\r\n",
         "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 11\r\n\r\n" + time},
        {"GET /getCurrTime HTTP/1.0\r\nConnection: keep-alive\r\n\r\n",
         "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nConnection: keep-alive\r\nContent-Length: 11\r\n\r\n" +
             time},
        {"PATCH /a.json?print=silent HTTP/1.1\r\nContent-Length: 8\r\n\r\n{\"c\": 3}",
         "HTTP/1.1 204 No Content\r\nContent-Type: application/json\r\n\r\n"},
        {"GET /a.json HTTP/1.1\r\n\r\n",
         "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 25\r\n\r\n"
         "{\"b\":{\"0\":1,\"1\":2},\"c\":3}"},
        {"GET /a HTTP/1.1\r\n\r\n",
         "HTTP/1.1 400 Bad Request\r\nContent-Type: application/json\r\nContent-Length: 40\r\n\r\n"
         "{\"error\":\"a node address ends in .json\"}"},
        {"GET /a.json HTTP/1.1\r\nbad header\r\n\r\n",
         "HTTP/1.1 400 Bad Request\r\nContent-Type: application/json\r\nConnection: close\r\n"
         "Content-Length: 23\r\n\r\n{\"error\":\"bad request\"}"},
    };
    for (const Case& c : cases) EXPECT_EQ(AnswerHttpBytes(*service, c.request, settings), c.answer) << c.request;

    // Pipelined requests are answered in order; an answer's own headers come after the content type.
    const std::string pipelined = "GET /a/c.json HTTP/1.1\r\n\r\nGET /a/b/1.json HTTP/1.1\r\n\r\n";
    EXPECT_EQ(AnswerHttpBytes(*service, pipelined, settings),
              "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 1\r\n\r\n3"
              "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 1\r\n\r\n2");

    // A counter raise under the shipped rules answers its claim in a header of its own.
    TemporaryFolder shippedDirectory{"cloudd-test"};
    const std::unique_ptr<CloudService> shipped = OpenService(shippedDirectory.Path(), DefaultRules(), &now);
    ASSERT_NE(shipped, nullptr);
    ASSERT_EQ(shipped->Handle(MakeAuthRequest("PUT", "/LastUserId.json", kOperatorToken, "5")).status, 200);
    const std::string raised =
        AnswerHttpBytes(*shipped, "PUT /LastUserId.json HTTP/1.1\r\nContent-Length: 1\r\n\r\n6", settings);
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nX-Cloud-Claim: ";
    const std::string tail = "\r\nContent-Length: 1\r\n\r\n6";
    ASSERT_GT(raised.size(), head.size() + tail.size()) << raised;
    EXPECT_EQ(raised.substr(0, head.size()), head) << raised;
    EXPECT_EQ(raised.substr(raised.size() - tail.size()), tail) << raised;
    EXPECT_EQ(raised.substr(head.size(), raised.size() - head.size() - tail.size()).find_first_of("\r\n :"),
              std::string::npos)
        << raised;
}

}  // namespace
}  // namespace sf::cloudd::test
