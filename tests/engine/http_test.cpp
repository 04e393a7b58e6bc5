// The HTTP client against a real HTTP(S) server on 127.0.0.1, on a free port.
#include "engine/http.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include "engine/dispatch.h"
#include "engine/io_pool.h"
#include "engine/scene_dump.h"
#include "engine/time.h"
#include "engine/world.h"

using namespace eng;
using namespace std::string_literals;

namespace {

HttpRequest Request(std::string method, std::string url) {
    HttpRequest r;
    r.method = std::move(method);
    r.url = std::move(url);
    r.timeoutSeconds = 5;
    return r;
}

// Handlers that hold a reply until the test lets them go.
struct Hold {
    std::mutex m;
    std::condition_variable cv;
    bool released = false;
    void Wait() {
        std::unique_lock l(m);
        // The predicate makes a release that came before the wait count at once. The cap of five
        // seconds lets the server's thread go on even if nobody calls Release.
        cv.wait_for(l, std::chrono::seconds(5), [&] { return released; });
    }
    void Release() {
        // The flag changes under the mutex, so a waiter cannot check it, miss the notification and
        // then sleep. It is not set back, so each later Wait returns immediately.
        std::lock_guard l(m);
        released = true;
        cv.notify_all();
    }
};

// The /slow handler keeps a reference to hold, so hold must outlive the server. The fixture
// declares hold_ before server_ for this, as members are destroyed in reverse order.
void Routes(httplib::Server& s, Hold& hold) {
    s.Get("/hello", [](const httplib::Request& req, httplib::Response& res) {
        res.set_header("X-Reply", "yes");
        res.set_header("X-Token-Seen", req.get_header_value("X-Token"));
        res.set_content("hi", "text/plain");
    });
    s.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
        res.status = 404;
        res.set_content("nope", "text/plain");
    });
    s.Get("/broken", [](const httplib::Request&, httplib::Response& res) {
        res.status = 500;
        res.set_content("busy", "text/plain");
    });
    auto echo = [](const httplib::Request& req, httplib::Response& res) {
        res.set_header("X-Method", req.method);
        res.set_header("X-Length", req.get_header_value("Content-Length"));
        res.set_header("X-Type", req.get_header_value("Content-Type"));
        res.set_content(req.body, "application/octet-stream");
    };
    s.Post("/echo", echo);
    s.Put("/echo", echo);
    s.Post("/form", [](const httplib::Request& req, httplib::Response& res) {
        std::string out;
        // The parts come from a map sorted by name, so the text lists them by field name and not
        // in the order they were sent.
        for (const auto& [name, f] : req.files)
            out += name + "=" + f.content + "|" + f.filename + "|" + f.content_type + ";";
        res.set_content(out, "text/plain");
    });
    // Without end: chunks for as long as the client reads.
    s.Get("/endless", [](const httplib::Request&, httplib::Response& res) {
        // The provider is called again until it returns false. The write fails once the client has
        // closed the connection, and that result ends the reply.
        res.set_chunked_content_provider("text/plain", [](size_t, httplib::DataSink& sink) {
            static const std::string chunk(64 * 1024, 'z');
            return sink.write(chunk.data(), chunk.size());
        });
    });
    s.Get(R"(/sized/(\d+)/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
        // The status and the size come from the path: /sized/404/10 answers 404 with ten times
        // 'e'.
        res.status = std::stoi(req.matches[1]);
        res.set_content(std::string(std::stoul(req.matches[2]), 'e'), "text/plain");
    });
    s.Get("/slow", [&hold](const httplib::Request&, httplib::Response& res) {
        hold.Wait();
        res.set_content("late", "text/plain");
    });
}

class HttpTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetEngineState();
        Time::SetFixedFrameTime(1.0 / 30.0);
        MainThreadDispatcher::SetMainThread();
        Routes(server_, hold_);
        // Binding is separate from listening so that the port is known here, before the thread
        // starts. The routes are in place by then as well.
        port_ = server_.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port_, 0);
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void TearDown() override {
        // A handler still waiting in /slow has to be let go first, or stopping the server could
        // take until its five seconds are over.
        hold_.Release();
        ResetEngineState();
        // Stopping makes listen_after_bind return, without which the join would wait forever.
        server_.stop();
        thread_.join();
    }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

    // Sends and runs the frame that hands the answer back.
    static HttpResponse Exchange(HttpRequest r, HttpClient& client) {
        auto call = client.Send(std::move(r));
        MainThreadDispatcher::Drain();
        World::Get().Frame();
        EXPECT_TRUE(call.response.IsCompleted());
        // An unfinished call yields a default response, so its result is not read too early and
        // the test can still report its own mismatches.
        return call.response.IsCompleted() ? call.response.Result() : HttpResponse{};
    }
    static HttpResponse Exchange(HttpRequest r) { return Exchange(std::move(r), *GetHttpClient()); }

    Hold hold_;
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

}  // namespace

TEST_F(HttpTest, RepliesAndFailures) {
    // The s suffix keeps all six bytes. As a plain C string the text would end at the zero byte,
    // after "a".
    const std::string binary = "a\0b\xff\r\n"s;
    struct Case {
        const char* name;
        std::string method, path, body;
        double timeout;
        HttpError error;
        int status;
        std::string replyBody;
    };
    const Case cases[] = {
        {"get", "GET", "/hello", "", 5, HttpError::None, 200, "hi"},
        {"not found is a reply", "GET", "/missing", "", 5, HttpError::None, 404, "nope"},
        {"server error is a reply", "GET", "/broken", "", 5, HttpError::None, 500, "busy"},
        {"post of bytes", "POST", "/echo", binary, 5, HttpError::None, 200, binary},
        {"put", "PUT", "/echo", "x", 5, HttpError::None, 200, "x"},
        {"timeout", "GET", "/slow", "", 0.2, HttpError::Timeout, 0, ""},
        {"other schemes are refused", "GET", "file:///etc/hostname", "", 5, HttpError::BadUrl, 0, ""},
        {"nobody listens", "GET", "http://127.0.0.1:1/", "", 5, HttpError::Connect, 0, ""},
    };
    // A reply with 404 or 500 still counts as HttpError::None; the rows with an error expect
    // status 0 and no body. The timeout row gives up after 0.2 s while its handler goes on waiting
    // in the server, so the rows after it run beside that handler.
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        HttpRequest r;
        r.method = k.method;
        // A path with a leading slash belongs to the test's own server; the others are whole URLs
        // and are used as they are.
        r.url = k.path[0] == '/' ? Url(k.path) : k.path;
        r.body = k.body;
        r.timeoutSeconds = k.timeout;
        auto res = Exchange(r);
        EXPECT_EQ(res.error, k.error) << HttpErrorName(res.error) << ": " << res.errorText;
        EXPECT_EQ(res.status, k.status);
        EXPECT_EQ(res.body, k.replyBody);
        if (k.path == "/echo") {
            // The server sends the name as X-Method, so this also checks that the lookup ignores
            // case.
            EXPECT_EQ(res.Header("x-method"), k.method);
        }
        if (k.error != HttpError::None) {
            EXPECT_FALSE(res.errorText.empty());
        }
    }
}

TEST_F(HttpTest, AReplyPastItsBoundStopsWithTooLarge) {
    constexpr size_t kMiB = 1024 * 1024;
    struct Case {
        const char* name;
        std::string path;
        size_t bound;  // 0: the default
        HttpError error;
        int status;
    };
    const Case cases[] = {
        {"endless body, default bound", "/endless", 0, HttpError::TooLarge, 200},
        {"endless body, small bound", "/endless", kMiB, HttpError::TooLarge, 200},
        {"declared length past the bound", "/sized/200/" + std::to_string(kMiB + 1), kMiB,
         HttpError::TooLarge, 200},
        {"error reply past the bound", "/sized/404/" + std::to_string(3 * kMiB), kMiB, HttpError::TooLarge,
         404},
        {"exactly the bound", "/sized/200/" + std::to_string(kMiB), kMiB, HttpError::None, 200},
    };
    // The TooLarge rows still expect the status, because the headers arrive before the body passes
    // the bound. With a bound of 1048576 bytes, a declared length of 1048577 fails and one of
    // 1048576 passes, which pins the limit as inclusive.
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        auto r = Request("GET", Url(k.path));
        // A zero leaves maxBodyBytes untouched, so that row tests the client's own default and not
        // a bound of zero.
        if (k.bound) r.maxBodyBytes = k.bound;
        const size_t bound = k.bound ? k.bound : kDefaultMaxReplyBytes;
        auto res = Exchange(r);
        EXPECT_EQ(res.error, k.error) << HttpErrorName(res.error) << ": " << res.errorText;
        EXPECT_EQ(res.status, k.status);
        // This holds for the failed rows too: whatever part of the body is kept may not exceed the
        // bound.
        EXPECT_LE(res.body.size(), bound);
        if (k.error == HttpError::TooLarge)
            EXPECT_EQ(res.errorText, "reply too large: more than " + std::to_string(bound) + " bytes");
        else
            EXPECT_EQ(res.body.size(), bound);
    }
}

TEST(HttpBodyForLog, QuotesAtMost512BytesAndSaysHowLongTheWholeWas) {
    const std::string han = "\xE4\xBD\xA0";  // three bytes of UTF-8
    struct Case {
        const char* name;
        std::string body, quoted;
    };
    const Case cases[] = {
        {"short", "oops", "oops"},
        {"exactly 512", std::string(512, 'a'), std::string(512, 'a')},
        {"longer", std::string(10'000'000, 'b'), std::string(512, 'b') + "... (10000000 bytes)"},
        // 510 bytes, then a character across the cut: it is left out whole.
        {"no half character", std::string(510, 'c') + han + han, std::string(510, 'c') + "... (516 bytes)"},
    };
    // In the last row the first character would fill bytes 511 to 513, one past the limit of 512,
    // so the quote ends at 510. The length in brackets counts the whole body: 510 + 3 + 3 = 516.
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(BodyForLog(k.body), k.quoted);
    }
}

TEST_F(HttpTest, AnEmptyPostSendsNoBody) {
    auto res = Exchange(Request("POST", Url("/echo")));
    EXPECT_EQ(res.status, 200);
    // The server copies the Content-Length it saw into X-Length. A request without that header
    // would give an empty string here, so "0" shows that the client sent it.
    EXPECT_EQ(res.Header("X-Length"), "0");
    EXPECT_EQ(res.body, "");
}

TEST_F(HttpTest, RequestAndResponseHeaders) {
    auto r = Request("GET", Url("/hello"));
    r.headers = {{"X-Token", "t1"}, {"User-Agent", "ma32"}};
    auto res = Exchange(r);
    EXPECT_EQ(res.status, 200);
    EXPECT_EQ(res.Header("X-Reply"), "yes");
    // The /hello handler returns the X-Token it received under this name, which proves that the
    // request header arrived.
    EXPECT_EQ(res.Header("x-token-seen"), "t1") << "names match in any case";
    EXPECT_EQ(res.Header("Content-Type"), "text/plain");
    // A missing header reads as an empty string, so a caller cannot tell it from one with an empty
    // value.
    EXPECT_EQ(res.Header("X-Nothing"), "");
}

TEST_F(HttpTest, FormPostWithAFilePart) {
    auto r = Request("POST", Url("/form"));
    // The fields are name, content, file name and content type. The zero byte inside the upload
    // needs the s suffix, here and in the expected text.
    r.form = {{"key", "k1", "", ""}, {"upload", "\x01\x00\x02"s, "save.bin", ""}};
    auto res = Exchange(r);
    EXPECT_EQ(res.status, 200);
    // The part with a file name but no type arrives as application/octet-stream, while the plain
    // field arrives with no type at all.
    EXPECT_EQ(res.body, "key=k1||;upload=\x01\x00\x02|save.bin|application/octet-stream;"s);
}

TEST_F(HttpTest, CancelReportsAtTheNextFrameStartWithoutWaiting) {
    auto call = GetHttpClient()->Send(Request("GET", Url("/slow")));
    call.Cancel();
    // The /slow handler would hold its reply for up to five seconds, so a call that is complete
    // after this one drain got its outcome from the cancel.
    MainThreadDispatcher::Drain();
    ASSERT_TRUE(call.response.IsCompleted());
    EXPECT_EQ(call.response.Result().error, HttpError::Cancelled);
    // A cancelled request must not stay behind as a pending job, or later drains would still have
    // it to deal with.
    EXPECT_EQ(IoPool::Pending(), 0u);
}

// --- TLS ---------------------------------------------------------------------

namespace {

// A self-signed certificate that names only 127.0.0.1, and its key, as PEM files.
struct SelfSigned {
    std::filesystem::path dir, cert, key;
    SelfSigned() {
        // The process id keeps test processes that run at the same time from writing to the same
        // directory.
        dir = std::filesystem::temp_directory_path() / ("qorv-tls-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        cert = dir / "cert.pem";
        key = dir / "key.pem";
        EVP_PKEY* pkey = EVP_EC_gen("P-256");
        X509* x = X509_new();
        // The version field counts from zero, so 2 means X.509 version 3, the one that allows the
        // extensions added below.
        X509_set_version(x, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(x), 1);
        // The offsets are seconds from now: the certificate is valid from an hour ago until an
        // hour ahead, which leaves room for small clock differences.
        X509_gmtime_adj(X509_getm_notBefore(x), -3600);
        X509_gmtime_adj(X509_getm_notAfter(x), 3600);
        X509_set_pubkey(x, pkey);
        // The name still belongs to the certificate, so the entry below changes it in place and it
        // is not freed separately.
        X509_NAME* name = X509_get_subject_name(x);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
        // Using the subject as the issuer, and signing with the certificate's own key, is what
        // makes it self-signed.
        X509_set_issuer_name(x, name);
        X509V3_CTX ctx;
        X509V3_set_ctx_nodb(&ctx);
        X509V3_set_ctx(&ctx, x, x, nullptr, nullptr, 0);
        // The address is entered as an IP entry, which is what a client compares with a numeric
        // host. CA:TRUE lets the same certificate serve as the trusted authority when a client
        // loads it as its CA file.
        for (auto [nid, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1"},
                                  std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
            X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
            // X509_add_ext stores a copy, so the extension made here still has to be freed. The -1
            // appends it at the end.
            X509_add_ext(x, ext, -1);
            X509_EXTENSION_free(ext);
        }
        // Signing comes last because the signature covers every field and extension set above.
        X509_sign(x, pkey, EVP_sha256());
        FILE* f = std::fopen(cert.c_str(), "w");
        PEM_write_X509(f, x);
        std::fclose(f);
        f = std::fopen(key.c_str(), "w");
        // No cipher is given, so the key is written unencrypted and the server can load it without
        // a passphrase.
        PEM_write_PrivateKey(f, pkey, nullptr, nullptr, 0, nullptr, nullptr);
        std::fclose(f);
        X509_free(x);
        EVP_PKEY_free(pkey);
    }
    ~SelfSigned() {
        // With an error code the removal does not throw on a file system error, which matters
        // inside a destructor.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

}  // namespace

TEST(HttpTls, VerifiesThePeerAndTheHostName) {
    ResetEngineState();
    Time::SetFixedFrameTime(1.0 / 30.0);
    MainThreadDispatcher::SetMainThread();
    SelfSigned tls;
    httplib::SSLServer server(tls.cert.c_str(), tls.key.c_str());
    ASSERT_TRUE(server.is_valid());
    server.Get("/hello",
               [](const httplib::Request&, httplib::Response& res) { res.set_content("hi", "text/plain"); });
    int port = server.bind_to_any_port("127.0.0.1");
    std::thread t([&] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));

    struct Case {
        const char* name;
        bool trustTheCertificate;
        std::string host;
        HttpError error;
    };
    const Case cases[] = {
        {"an unknown authority is refused", false, "127.0.0.1", HttpError::Tls},
        {"a trusted certificate that names the host", true, "127.0.0.1", HttpError::None},
        {"a trusted certificate for another name is refused", true, "localhost", HttpError::Tls},
    };
    // Both host names are meant to reach the same server and port. Only the name to be verified
    // differs, so the last row fails on the name although the certificate itself is trusted.
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        HttpClientOptions options;
        if (k.trustTheCertificate) options.caFile = tls.cert.string();
        // Each row builds its own client, because the CA file is an option given when the client
        // is made.
        auto call = MakeCurlHttpClient(options)->Send(
            Request("GET", "https://" + k.host + ":" + std::to_string(port) + "/hello"));
        MainThreadDispatcher::Drain();
        ASSERT_TRUE(call.response.IsCompleted());
        const auto& res = call.response.Result();
        EXPECT_EQ(res.error, k.error) << res.errorText;
        // A refused handshake must leave the body empty: nothing the server sends may come through
        // before it is verified.
        EXPECT_EQ(res.body, k.error == HttpError::None ? "hi" : "");
    }
    ResetEngineState();
    // The thread's lambda refers to the local server, so the server is stopped and the thread
    // joined before either goes out of scope.
    server.stop();
    t.join();
}
