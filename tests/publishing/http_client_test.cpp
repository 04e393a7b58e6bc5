// The publishing HTTP client: address building, and requests against a real
// HTTP server on 127.0.0.1 on a free port.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <thread>

#include "engine/dispatch.h"
#include "engine/scene_dump.h"
#include "engine/time.h"
#include "engine/world.h"
#include "publishing/core/qorv_http_client.h"
#include "publishing/core/sdk_android.h"
#include "tests/support/expect_log.h"

namespace {

// Pairs the parts of an address with the exact text the client must build from them, so these
// cases need no server. The later tests send real requests to a local server on its own thread,
// while the test thread steps the engine until the reply's task completes. For base and query, an
// absent value differs from an empty one: no query adds nothing, but an empty object adds a
// question mark.
struct UrlCase {
    const char* name;
    std::optional<std::string> base;
    std::string url;
    std::optional<QorvQuery> query;
    std::string want;
};

TEST(QorvHttpClientUrl, ResolvesAgainstTheBaseAndWritesTheQuery) {
    // Covers three kinds of value at once: "a" is written plainly, the null "b" is left out, and
    // "c" appears once for each element, giving a=1&c=x&c=y%20z.
    const QorvQuery mixed = {{"a", 1}, {"b", nullptr}, {"c", {"x", "y z"}}};
    const std::vector<UrlCase> cases = {
        {"folder base", "http://h/api/", "orders/pay", std::nullopt, "http://h/api/orders/pay"},
        {"base without final slash", "http://h/api", "orders/pay", std::nullopt, "http://h/orders/pay"},
        {"rooted path, folder base", "http://h/api/", "/orders/pay", std::nullopt, "http://h/orders/pay"},
        {"rooted path, plain base", "http://h/api", "/orders/pay", std::nullopt, "http://h/orders/pay"},
        {"absolute address replaces the base", "http://h/api/", "https://o/x", std::nullopt, "https://o/x"},
        {"dot segments", "http://h/a/b/", "../c", std::nullopt, "http://h/a/c"},
        {"no base", std::nullopt, "http://h/p", std::nullopt, "http://h/p"},
        {"query skips absent values, repeats arrays", std::nullopt, "http://h/p", mixed,
         "http://h/p?a=1&c=x&c=y%20z"},
        {"empty query still writes the question mark", std::nullopt, "http://h/p", QorvQuery::object(),
         "http://h/p?"},
        {"keys are written as they are", std::nullopt, "http://h/p", QorvQuery{{"a b", "é"}},
         "http://h/p?a b=%C3%A9"},
        {"an existing query gets another question mark", std::nullopt, "http://h/p?x=1",
         QorvQuery{{"y", true}}, "http://h/p?x=1?y=true"},
        {"empty array gives one empty item", std::nullopt, "http://h/p",
         QorvQuery{{"e", QorvQuery::array()}, {"f", 2}}, "http://h/p?&f=2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QorvHttpClient client(c.base);
        EXPECT_EQ(client.ConstructUrl(c.url, c.query), c.want);
    }
}

// A time without a zone counts as UTC, and an offset is taken off, so 05:04:05+02:00 is the same
// instant as 03:04:05. Fractions are kept as nanoseconds, .5 being 500000000. Text that is no time
// gives an empty result instead of throwing.
TEST(QorvHttpClientUrl, TimestampsReadAsUtc) {
    EXPECT_EQ(QorvTimestamp::Parse("2026-01-02T03:04:05"), (QorvTimestamp{1767323045, 0}));
    EXPECT_EQ(QorvTimestamp::Parse("2026-01-02T03:04:05.5Z"), (QorvTimestamp{1767323045, 500000000}));
    EXPECT_EQ(QorvTimestamp::Parse("2026-01-02T05:04:05+02:00"), (QorvTimestamp{1767323045, 0}));
    EXPECT_FALSE(QorvTimestamp::Parse("yesterday"));
}

// The handlers run on the server's thread and write the last* fields. Tests read these after Drive
// has seen the task complete, when the handler has done its work.
class QorvHttpClientServer : public ::testing::Test {
  protected:
    void SetUp() override {
        eng::ResetEngineState();
        eng::Time::SetFixedFrameTime(1.0 / 30.0);
        eng::MainThreadDispatcher::SetMainThread();
        server_.Get("/hello", [](const httplib::Request& req, httplib::Response& res) {
            res.set_header("X-Seen", req.get_header_value("X-Token"));
            res.set_content("hi " + req.get_param_value("who"), "text/plain");
        });
        server_.Post("/echo", [this](const httplib::Request& req, httplib::Response& res) {
            lastBody_ = req.body;
            lastLength_ = req.get_header_value("Content-Length");
            lastType_ = req.get_header_value("Content-Type");
            res.set_content("", "text/plain");
        });
        server_.Get("/busy", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("busy", "text/plain");
        });
        // Sleeps longer than the limit of 1 that the failure test passes, so the client gives up
        // before "late" is sent.
        server_.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            res.set_content("late", "text/plain");
        });
        // Reads date_ on each request, which lets a test change the server's clock between two
        // calls.
        server_.Get("/time/0", [this](const httplib::Request&, httplib::Response& res) {
            res.set_header("Date", date_);
            res.set_content("", "text/plain");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port_, 0);
        // The port is bound before the thread starts, so Url can already use it. The wait that
        // follows keeps a test from sending its first request before the server is listening.
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // stop() makes the listening call return, without which join() would wait forever. The join
    // must come before the fixture is destroyed, because the handlers use its fields.
    void TearDown() override {
        eng::ResetEngineState();
        server_.stop();
        thread_.join();
    }
    // Valid once SetUp has chosen the port. The path must bring its own leading slash.
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

    template <class T>
    void Drive(const eng::Task<T>& t) {
        // Replies are handed over through the dispatcher, so it is drained before each frame. The
        // limit of 300 frames at 1/30 s is 10 s of engine time. The assertion below leaves Drive
        // but not the calling test.
        for (int i = 0; i < 300 && !t.IsCompleted(); ++i) {
            eng::MainThreadDispatcher::Drain();
            eng::World::Get().Frame();
        }
        ASSERT_TRUE(t.IsCompleted());
    }
    // The failure's message, or "<no failure>".
    template <class T>
    std::string FailureOf(const eng::Task<T>& t) {
        // Result() throws the task's failure again. The marker text is needed because a failure's
        // message can itself be empty, as with a timeout.
        try {
            t.Result();
        } catch (const std::exception& e) {
            return e.what();
        }
        return "<no failure>";
    }

    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::string lastBody_ = "<none>", lastLength_, lastType_;
    std::string date_ = "Fri, 01 Jan 2027 00:00:05 GMT";
};

// The base ends in a slash, so "hello" becomes /hello. The name with a space and non-ASCII letters
// must survive encoding and come back unchanged, and the reply header is found in a different
// letter case.
TEST_F(QorvHttpClientServer, GetWithBaseQueryAndHeaders) {
    QorvHttpClient client(Url("/"));
    auto t = client.GetRaw("hello", QorvQuery{{"who", "你 好"}}, QorvHeaders{{"X-Token", "t1"}});
    Drive(t);
    auto r = t.Result();
    EXPECT_EQ(r->responseCode, 200);
    EXPECT_EQ(r->text, "hi 你 好");
    EXPECT_EQ(r->GetResponseHeader("x-seen"), "t1");
}

TEST_F(QorvHttpClientServer, AnEmptyPostSendsNoBody) {
    QorvHttpClient client;
    auto empty = client.PostRaw(Url("/echo"));
    Drive(empty);
    EXPECT_EQ(empty.Result()->text, "");  // 200 with an empty body succeeds
    EXPECT_EQ(lastBody_, "");
    // Either way of saying "no body" is accepted: a length of 0 or no length header.
    EXPECT_TRUE(lastLength_ == "0" || lastLength_.empty()) << lastLength_;
    auto full = client.PostRaw(Url("/echo"), R"({"a":1})", std::nullopt,
                               QorvHeaders{{"Content-Type", "application/json"}});
    Drive(full);
    EXPECT_EQ(lastBody_, R"({"a":1})");
    EXPECT_EQ(lastType_, "application/json");
}

TEST_F(QorvHttpClientServer, FailuresCarryTheReplyBody) {
    QorvHttpClient client;
    auto busy = client.GetRaw(Url("/busy"));
    Drive(busy);
    // A reply with an error status fails with its body as the message. The two cases below get no
    // reply at all, so their message is empty, which still differs from "<no failure>".
    EXPECT_EQ(FailureOf(busy), "busy");
    auto slow = client.GetRaw(Url("/slow"), std::nullopt, std::nullopt, 1);
    Drive(slow);
    EXPECT_EQ(FailureOf(slow), "");
    auto refused = client.GetRaw("http://127.0.0.1:1/x");
    Drive(refused);
    EXPECT_EQ(FailureOf(refused), "");
}

TEST_F(QorvHttpClientServer, TypedRepliesDecodeOrFail) {
    server_.Get("/json", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"({"n": 3, "at": "2026-01-02T03:04:05"})", "application/json");
    });
    server_.Get("/text", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("nope", "text/plain");
    });
    QorvHttpClient client(Url("/"));
    auto ok = client.Get<nlohmann::json>("json");
    Drive(ok);
    EXPECT_EQ(ok.Result()["n"], 3);
    std::optional<QorvTimestamp> at;
    // The converter fills an optional, and the text has no zone, so it must give the same UTC
    // second as the timestamp test.
    from_json(ok.Result()["at"], at);
    EXPECT_EQ(at->seconds, 1767323045);
    auto bad = client.Get<nlohmann::json>("text");
    Drive(bad);
    // Pins that decoding "nope" as JSON fails, but leaves the wording of the message open.
    EXPECT_NE(FailureOf(bad), "<no failure>");
}

TEST_F(QorvHttpClientServer, ServerTimeComesFromTheDateHeader) {
    PubUtils::realTimeUrl = Url("/time/0");
    auto t = PubUtils::GetRealTime();
    Drive(t);
    // The default date_ is five seconds into 2027 in UTC: 1798761600 + 5.
    EXPECT_EQ(t.Result(), 1798761605);

    ExpectLog bad({"[Pub] Get Real Time Error :"});
    // A readable date, but not in the form HTTP uses, so the call must fail instead of returning a
    // wrong time.
    date_ = "2027-01-01 00:00:05";
    auto wrong = PubUtils::GetRealTime();
    Drive(wrong);
    EXPECT_NE(FailureOf(wrong), "<no failure>");

    ExpectLog failed({"[Pub] Get Real Time Failed :ProtocolError"});
    PubUtils::realTimeUrl = Url("/busy");
    auto busy = PubUtils::GetRealTime();
    Drive(busy);
    // Unlike a plain GetRaw, which would report "busy", this call replaces the reply's body with
    // its own fixed message.
    EXPECT_EQ(FailureOf(busy), "Get Publishing Qorv RealTime Url Error");
    EXPECT_TRUE(failed.Seen());
}

}  // namespace
