/*
 * Sends the session's HTTP requests to a local HTTP peer and checks both the reply message handed
 * to a handler and the request as the peer saw it. A request names the id its reply will carry;
 * Record puts a handler on that id, and ReplyOf ticks the session until the reply has reached it.
 * A reply is laid out as the user data with its 32-bit length (if given), the 32-bit status, then
 * the body: raw if binary, length-prefixed if text. Failures arrive as messages too, with a status
 * in place of the body, and waits are ended by moving the engine's clock. The last test calls the
 * text decoder directly, without a session.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "engine/log.h"
#include "http_peer.h"
#include "net/frame_reader.h"
#include "net/http_reply.h"
#include "session_env.h"
#include "tests/support/expect_log.h"

namespace {

using nettest::B;
using nettest::Bytes;
using nettest::HttpAnswer;
using nettest::HttpPeer;
using nettest::HttpSeen;

// Built with the same append function the frames use, so the expected bytes follow its byte order
// instead of stating one.
Bytes I32(int32_t v) {
    Bytes b;
    net::AppendI32(b, v);
    return b;
}
Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
// The length goes in front in groups of seven bits, lowest first, with the top bit set while more
// follow. For 300 = 2 * 128 + 44 that is 0xAC (44 with the top bit) and 0x02, the two bytes the
// long text case spells out.
Bytes Text(const std::string& s) {
    Bytes b;
    net::AppendLengthPrefixed(b, s);
    return b;
}

class SessionHttp : public nettest::SessionTest {
  protected:
    // The reply message of `id`, once it came.
    std::optional<Bytes> ReplyOf(std::vector<Bytes>& list) {
        // Gives nothing when Pump's five seconds run out. The first entry is the one returned, so
        // a test that sends several requests to one id clears the list in between.
        if (!Pump([&] { return !list.empty(); })) return std::nullopt;
        return list.front();
    }
    // The listener is gone when this returns, so a connect to the port is refused at once instead
    // of hanging.
    static int ClosedPort() {
        nettest::LoopbackPeer gone;
        return gone.port();
    }
};

TEST_F(SessionHttp, RepliesAndTheirLayout) {
    const std::string bom8 = "\xEF\xBB\xBF\xE4\xBD\xA0\xE5\xA5\xBD";       // UTF-8 mark, then 你好
    // The length is given because the text holds a zero byte, at which a plain literal would end.
    // After the mark, 41 00 is U+0041 and 60 4F is U+4F60, whose UTF-8 form is E4 BD A0.
    const std::string bom16 = std::string("\xFF\xFE\x41\x00\x60\x4F", 6);  // UTF-16LE mark, then A你
    const std::string bin = std::string("\x00\x01\x02\xFF", 4);
    const Bytes ud = B("ud-01");
    struct Case {
        const char* name;
        bool post;
        bool binary;
        // Absent differs from present: without user data the reply starts with the status and has
        // no length of 0 in front.
        std::optional<Bytes> userData;
        std::string response;  // empty: the server is not there
        Bytes expected;
        std::vector<std::string> logged = {};  // the error lines a failed request writes
    };
    const std::string failed = "GetResponseCallBack Exception raised! \nMessage:";
    // A failure's status tells how far the request got. 503 is a POST that could not connect, 404
    // an error status or a broken transfer, and 417 a reply that is too large or, if binary, has
    // no declared length. Once a 200 was received it stays in the message and the failure follows
    // it, as in 200, 417. The cap is 16 * 1024 * 1024 = 16777216 bytes: one more is refused from
    // the header alone, while exactly that many is accepted and then fails because only three
    // bytes come.
    const std::vector<Case> cases = {
        {"POST text", true, false, std::nullopt, HttpPeer::Reply(200, "hello"),
         Cat({I32(200), Text("hello")})},
        {"POST binary", true, true, std::nullopt, HttpPeer::Reply(200, bin), Cat({I32(200), B(bin)})},
        {"GET binary with user data", false, true, ud, HttpPeer::Reply(200, bin),
         Cat({I32(5), ud, I32(200), B(bin)})},
        {"GET text with user data", false, false, ud, HttpPeer::Reply(201, "ok"),
         Cat({I32(5), ud, I32(201), Text("ok")})},
        {"UTF-8 mark", false, false, std::nullopt, HttpPeer::Reply(200, bom8),
         Cat({I32(200), Text("\xE4\xBD\xA0\xE5\xA5\xBD")})},
        {"UTF-16 mark", false, false, std::nullopt, HttpPeer::Reply(200, bom16),
         Cat({I32(200), Text("A\xE4\xBD\xA0")})},
        {"long text", false, false, std::nullopt, HttpPeer::Reply(200, std::string(300, 'x')),
         Cat({I32(200), Bytes({0xAC, 0x02}), B(std::string(300, 'x'))})},
        {"status 500",
         false,
         false,
         ud,
         HttpPeer::Reply(500, "oops"),
         Cat({I32(5), ud, I32(404)}),
         {failed + "HTTP status 500", "HttpGet: HTTP status 500"}},
        {"POST status 404",
         true,
         false,
         std::nullopt,
         HttpPeer::Reply(404, ""),
         I32(404),
         {failed + "HTTP status 404", "HttpPost: HTTP status 404"}},
        {"binary without a length",
         false,
         true,
         std::nullopt,
         "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + bin,
         Cat({I32(200), I32(417)}),
         {"HttpGet: binary reply without a usable length"}},
        {"binary above 16 MiB",
         false,
         true,
         std::nullopt,
         "HTTP/1.1 200 OK\r\nContent-Length: 16777217\r\nConnection: close\r\n\r\nabc",
         Cat({I32(200), I32(417)}),
         {"HttpGet: binary reply without a usable length"}},
        {"binary of exactly the cap is declared fine but cut short",
         false,
         true,
         std::nullopt,
         "HTTP/1.1 200 OK\r\nContent-Length: 16777216\r\nConnection: close\r\n\r\nabc",
         Cat({I32(200), I32(404)}),
         {failed + "Transferred a partial file", "HttpGet: Transferred a partial file"}},
        {"text declaring above 16 MiB",
         false,
         false,
         std::nullopt,
         "HTTP/1.1 200 OK\r\nContent-Length: 16777217\r\nConnection: close\r\n\r\nabc",
         Cat({I32(200), I32(417)}),
         {"HttpGet: reply too large: more than 16777216 bytes"}},
        {"text running past 16 MiB without a length",
         true,
         false,
         std::nullopt,
         "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + std::string(16 * 1024 * 1024 + 1, 'x'),
         Cat({I32(200), I32(417)}),
         {"HttpPost: reply too large: more than 16777216 bytes"}},
        {"POST, nobody there",
         true,
         false,
         std::nullopt,
         "",
         I32(503),
         {"GetRequestStreamCallBack Exception, msg = Couldn't connect to server"}},
        {"GET, nobody there",
         false,
         false,
         ud,
         "",
         Cat({I32(5), ud, I32(404)}),
         {failed + "Couldn't connect to server", "HttpGet: Couldn't connect to server"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from fresh state, so log lines and replies of the case before cannot
        // satisfy this one. The handler is recorded after the reset for the same reason.
        ResetProcessState();
        std::vector<ExpectLog> logged;
        // Set up before the request starts, since the lines can be written at any moment after
        // that.
        for (auto& line : c.logged) logged.emplace_back(line);
        HttpPeer peer([&](const HttpSeen&) { return HttpAnswer{c.response}; });
        std::string url =
            c.response.empty() ? "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/x" : peer.Url("/x");
        auto& got = Record(300);
        bool started = c.post ? s().HttpPost(url, reinterpret_cast<const uint8_t*>("body"), 4, 300, c.binary)
                              : s().HttpGet(url, 300, c.binary, c.userData);
        ASSERT_TRUE(started);
        auto reply = ReplyOf(got);
        ASSERT_TRUE(reply);
        EXPECT_EQ(*reply, c.expected);
        // Exactly one: a failure that is logged twice fails the case as well.
        for (size_t i = 0; i < logged.size(); ++i) EXPECT_EQ(logged[i].Count(), 1) << c.logged[i];
    }
}

// Each reply is awaited before the next request goes out, which fixes the order in which the peer
// sees the four and lets them be checked by index.
TEST_F(SessionHttp, RequestsAsSent) {
    HttpPeer peer([](const HttpSeen&) { return HttpAnswer{HttpPeer::Reply(200, "")}; });
    auto& got = Record(300);
    const std::string boundary = "----------GnVv_Bw_nGk_jxyLqfOG_$";
    ASSERT_TRUE(s().HttpPost(peer.Url("/post"), reinterpret_cast<const uint8_t*>("abcdef"), 3, 300, false));
    ASSERT_TRUE(ReplyOf(got));
    got.clear();
    // A null body with a length of 10: the pointer decides, and nothing is sent or read.
    ASSERT_TRUE(s().HttpPost(peer.Url("/empty"), nullptr, 10, 300, false));
    ASSERT_TRUE(ReplyOf(got));
    got.clear();
    ASSERT_TRUE(s().UploadVoice(peer.Url("/voice"), B("AMR!"), 300));
    ASSERT_TRUE(ReplyOf(got));
    got.clear();
    ASSERT_TRUE(s().HttpGet(peer.Url("/get?a=1"), 300, false, std::nullopt));
    ASSERT_TRUE(ReplyOf(got));

    auto seen = peer.Seen();
    ASSERT_EQ(seen.size(), 4u);
    // The three POSTs share one set of headers. Even the plain bodies are declared as multipart
    // with the boundary; the voice upload is the one whose body really uses it.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(seen[i].target);
        EXPECT_EQ(seen[i].method, "POST");
        EXPECT_EQ(seen[i].headers["content-type"], "multipart/form-data; boundary=" + boundary);
        EXPECT_EQ(seen[i].headers["user-agent"], "ma32");
        EXPECT_EQ(seen[i].headers["accept"], "*/*");
    }
    EXPECT_EQ(seen[0].body, "abc") << "the first body-length bytes";
    EXPECT_EQ(seen[1].body, "") << "no bytes, no body";
    // Inside the body each boundary line has two more dashes in front than the header's value, and
    // the last line has none added behind it.
    EXPECT_EQ(seen[2].body,
              "--" + boundary + "\r\nContent-Type:audio/amr\r\n\r\nAMR!\r\n--" + boundary + "\r\n\r\n");
    EXPECT_EQ(seen[3].method, "GET");
    EXPECT_EQ(seen[3].target, "/get?a=1");
    EXPECT_EQ(seen[3].headers["content-type"], "application/x-www-form-urlencoded");
    EXPECT_EQ(seen[3].headers["user-agent"], "ma32");
}

TEST_F(SessionHttp, EachWaitIsWatchedFor15Seconds) {
    // The response never comes: 404 once 15 s of the engine's real time passed.
    HttpPeer silent([](const HttpSeen&) { return HttpAnswer{"", true}; });
    auto& got = Record(300);
    const std::string abortedByUs = "Operation was aborted by an application callback";
    ExpectLog aborted(
        {"GetResponseCallBack Exception raised! \nMessage:" + abortedByUs, "HttpGet: " + abortedByUs});
    ASSERT_TRUE(s().HttpGet(silent.Url(), 300, false, B("u")));
    // Not before the peer has the request is the session known to be waiting for the response.
    // Moving the clock earlier could time the connect instead.
    ASSERT_TRUE(Pump([&] { return silent.Seen().size() == 1; }));
    Advance(14.9);
    s().Tick();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // room for a wrong early abort to land
    s().Tick();
    EXPECT_TRUE(got.empty());
    // 14.9 + 0.2 = 15.1 s: the two steps lie on either side of the limit.
    Advance(0.2);
    auto reply = ReplyOf(got);
    ASSERT_TRUE(reply);
    // The user data comes back with a timeout too: its length 1, "u", then 404.
    EXPECT_EQ(*reply, Cat({I32(1), B("u"), I32(404)}));
    EXPECT_TRUE(eng::Log::Contains(eng::LogLevel::Error, "GetResponseCallBack Exception raised! \nMessage:"));

    // The POST's connection never opens (the listener's queue is full): 503.
    nettest::LoopbackPeer full(false, /*backlog=*/0);
    int filler = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(full.port()));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The kernel completes this connection without an Accept, and it then fills the queue, so the
    // POST's own connect gets no answer.
    ASSERT_EQ(::connect(filler, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    auto& posted = Record(301);
    ExpectLog neverSent("GetRequestStreamCallBack Exception, msg = " + abortedByUs);
    ASSERT_TRUE(
        s().HttpPost("http://127.0.0.1:" + std::to_string(full.port()) + "/", nullptr, 0, 301, false));
    // Ticked once at the old time, so the whole 15.1 s pass after the session has seen the request
    // waiting.
    s().Tick();
    Advance(15.1);
    auto failed = ReplyOf(posted);
    ASSERT_TRUE(failed);
    EXPECT_EQ(*failed, I32(503));
    EXPECT_TRUE(eng::Log::Contains(eng::LogLevel::Error, "GetRequestStreamCallBack Exception, msg = "));
    ::close(filler);
}

TEST_F(SessionHttp, RefusedBeforeStarting) {
    HttpPeer peer([](const HttpSeen&) { return HttpAnswer{HttpPeer::Reply(200, "")}; });
    ExpectLog ownId("refused: reply id "), notHttp("HttpGet: not an HTTP address: ");
    // Ids the session uses itself; a reply under one of them would be taken for a message of the
    // session's own. Four ids with a GET and a POST each make the 8 refusals counted below.
    for (uint16_t id : {1, 2, 51, 109}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(s().HttpGet(peer.Url(), id, false, std::nullopt));
        EXPECT_FALSE(s().HttpPost(peer.Url(), nullptr, 0, id, false));
    }
    for (std::string url : {"not a url", "ftp://127.0.0.1/file", ""}) {
        SCOPED_TRACE(url);
        EXPECT_FALSE(s().HttpGet(url, 300, false, std::nullopt));
    }
    EXPECT_EQ(ownId.Count(), 8);
    EXPECT_EQ(notHttp.Count(), 3);
    // Replies are delivered by Tick, so a handler added only now would still catch one that had
    // been queued. A refused request must leave neither a reply nor a connection.
    auto& got = Record(300);
    for (int i = 0; i < 3; ++i) s().Tick();
    EXPECT_TRUE(got.empty());
    EXPECT_TRUE(peer.Seen().empty());
}

TEST_F(SessionHttp, RepliesAreNeverDeciphered) {
    nettest::LoopbackPeer tcp;
    ConnectTo(tcp);
    KeyWith(tcp, 6);
    HttpPeer peer([](const HttpSeen&) { return HttpAnswer{HttpPeer::Reply(200, "plain")}; });
    auto& got = Record(70);
    // Id 70 is above 50, so a TCP frame with it is deciphered on this keyed session. Running the
    // HTTP body through the cipher would garble it and also move the key stream on, which the
    // framed message that follows would show.
    ASSERT_TRUE(s().HttpGet(peer.Url(), 70, true, std::nullopt));
    auto reply = ReplyOf(got);
    ASSERT_TRUE(reply);
    EXPECT_EQ(*reply, Cat({I32(200), B("plain")}));
    // And the TCP stream is still in step.
    tcp.SendFrame(70, B("framed"));
    ASSERT_TRUE(Pump([&] { return got.size() == 2; }));
    EXPECT_EQ(got[1], B("framed"));
}

TEST(ReplyText, DecodesAsAStreamReaderWould) {
    struct Case {
        const char* name;
        std::string in;
        std::string out;
    };
    // U+FFFD (EF BF BD) stands in for what cannot be decoded, once for a whole cut or overlong
    // sequence and not once per byte. The surrogates D83D DE00 combine to U+1F600, or F0 9F 98 80.
    // The UTF-32LE mark begins with the UTF-16LE mark FF FE, so the longer one has to be tried
    // first; otherwise the "A" would come out between two zero characters. The literals before "b"
    // are split because b would be read as another hex digit.
    const std::vector<Case> cases = {
        {"plain UTF-8", "h\xC3\xA9", "h\xC3\xA9"},
        {"invalid byte",
         "a\xFF"
         "b",
         "a\xEF\xBF\xBD"
         "b"},
        {"cut sequence at the end", "a\xE4\xBD", "a\xEF\xBF\xBD"},
        {"overlong", "\xC0\xAF", "\xEF\xBF\xBD"},
        {"UTF-16BE", std::string("\xFE\xFF\x00\x41\xD8\x3D\xDE\x00", 8), "A\xF0\x9F\x98\x80"},
        {"UTF-16 lone surrogate", std::string("\xFF\xFE\x3D\xD8", 4), "\xEF\xBF\xBD"},
        {"UTF-32LE", std::string("\xFF\xFE\x00\x00\x41\x00\x00\x00", 8), "A"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(net::DecodeReplyText(reinterpret_cast<const uint8_t*>(c.in.data()), c.in.size()), c.out);
    }
}

}  // namespace
