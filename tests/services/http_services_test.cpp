// The URL-keyed request queue, the form poster and the table update check,
// against a real HTTP server on 127.0.0.1.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

#include "../support/reset.h"
#include "core/crypto.h"
#include "core/file_path.h"
#include "core/file_utils.h"
#include "engine/http.h"
#include "engine/log.h"
#include "engine/runtime/harness.h"
#include "net/http_service.h"
#include "net/updata_data_manger.h"
#include "tests/support/expect_log.h"

namespace {

// Serves the files given to Put and counts requests per path. Handlers run on the server's own
// threads while the test calls Put, Hits and LastForm, so both sides take the same mutex.
class LoopbackServer {
  public:
    LoopbackServer() {
        // The capture group holds what follows "/files/" and is the key into files_. The hit is
        // counted under the full path before the lookup, so requests that end in 404 count as
        // well.
        server_.Get(R"(/files/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex_);
            ++hits_[req.path];
            auto it = files_.find(req.matches[1]);
            if (it == files_.end()) {
                res.status = 404;
                res.set_content("NoSuchKey", "text/plain");
                return;
            }
            res.set_content(it->second, "application/octet-stream");
        });
        server_.Post("/post", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex_);
            ++hits_[req.path];
            // Reads the two fields as parts of a multipart form. It is set under the same lock as
            // the hit count, so a test that has seen the hit also sees the form.
            lastForm_ = req.get_file_value("key").content + "=" + req.get_file_value("msg").content;
            res.set_content("ok", "text/plain");
        });
        // The system picks a free port, so tests running side by side do not collide. Url is valid
        // only after this.
        port_ = server_.bind_to_any_port("127.0.0.1");
        // listen_after_bind blocks until the server stops, hence the thread. The loop below holds
        // the constructor until the server is running, so neither a request nor stop() can come
        // too early.
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LoopbackServer() {
        // Stopping makes the listen call return, which lets join finish. The join also ensures
        // that no handler still uses the maps or the mutex when the members are destroyed.
        server_.stop();
        thread_.join();
    }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    void Put(const std::string& name, const std::string& bytes) {
        std::lock_guard lock(mutex_);
        files_[name] = bytes;
    }
    // Looking up a path never requested inserts a zero count, which is why this method is not
    // const.
    int Hits(const std::string& path) {
        std::lock_guard lock(mutex_);
        return hits_[path];
    }
    std::string LastForm() {
        std::lock_guard lock(mutex_);
        return lastForm_;
    }

  private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::map<std::string, std::string> files_;
    std::map<std::string, int> hits_;
    std::string lastForm_;
};

// A client whose requests never come back: the queue's time-out is what
// ends them.
class SilentClient final : public eng::HttpClient {
  public:
    eng::HttpCall Send(eng::HttpRequest) override {
        eng::TaskCompletionSource<eng::HttpResponse> never;
        // Keeps the source for the client's lifetime, so the task handed out below stays pending
        // and is never completed.
        keep_.push_back(never);
        return eng::HttpCall{never.task(), {}};
    }

  private:
    std::vector<eng::TaskCompletionSource<eng::HttpResponse>> keep_;
};

// Runs the services inside a harness against the loopback server. TearDown drops the harness
// before the server member is destroyed, so requests still under way do not outlive it with the
// server already gone.
class HttpServices : public FreshProcessTest {
  protected:
    void SetUp() override {
        FreshProcessTest::SetUp();
        eng::HarnessOptions o;
        o.useGameStart = false;
        // Files written by the services land in the test's sandbox folder.
        o.dataDir = SandboxDataDir();
        h = std::make_unique<eng::Harness>(o);
    }
    void TearDown() override {
        h.reset();
        FreshProcessTest::TearDown();
    }
    std::unique_ptr<eng::Harness> h;
    LoopbackServer server;
};

TEST_F(HttpServices, CallersOfOneUrlShareOneRequestAndKeepTheirParameters) {
    server.Put("a.txt", "alpha");
    std::vector<std::string> got;
    // Writes "text/parameter", with "-" for a missing request. The any_cast throws unless the
    // parameter is a std::string, so callers have to pass std::string("first") and not a bare
    // literal.
    auto record = [&got](WebRequest* w, const std::any& p) {
        got.push_back((w ? w->text() : std::string("-")) + "/" + std::any_cast<std::string>(p));
    };
    HttpService* s = HttpService::Singleton();
    EXPECT_EQ(s, HttpService::Singleton());
    const std::string url = server.Url("/files/a.txt");
    s->Load(url, record, std::string("first"), 5);
    s->Load(
        url, record, [](WebRequest*) {}, std::string("second"), 5);
    // A caller with no callback does not shift the others' parameters.
    s->Load(url, nullptr, nullptr, std::string("none"), std::nullopt, 5);
    s->Load(url, record, nullptr, std::string("third"), std::nullopt, 5);
    // Four callers joined, but the one without a callback records nothing, so three entries are
    // the full result.
    ASSERT_TRUE(h->RunUntil([&] { return got.size() == 3; }, 30));
    EXPECT_EQ(got, (std::vector<std::string>{"alpha/first", "alpha/second", "alpha/third"}));
    // One hit for four Load calls proves that they shared the request.
    EXPECT_EQ(server.Hits("/files/a.txt"), 1);
    // The callbacks having run does not yet prove that the entry has left DownloadList, so the
    // queue gets two more frames.
    h->Frames(2);
    EXPECT_TRUE(s->DownloadList.empty());

    // Finished: the next request for the URL starts afresh.
    s->Load(url, record, std::string("again"), 5);
    ASSERT_TRUE(h->RunUntil([&] { return got.size() == 4; }, 30));
    EXPECT_EQ(server.Hits("/files/a.txt"), 2);
}

TEST_F(HttpServices, ErrorsReachTheCallbackAfterAWarning) {
    ExpectLog noUrl("[Http Service] URL is NULL");
    std::string error;
    HttpService::Singleton()->Load(
        server.Url("/files/missing"), [&error](WebRequest* w, const std::any&) { error = w->error(); }, 5);
    ASSERT_TRUE(h->RunUntil([&] { return !error.empty(); }, 30));
    EXPECT_EQ(error, "HTTP 404");
    EXPECT_TRUE(h->LogContains("AppMain : HTTP 404 , " + server.Url("/files/missing")));

    // No frame runs between this call and the check, so the error for an empty URL has to be
    // logged inside Load itself. Its callback is not checked.
    HttpService::Singleton()->Load(
        "", [](WebRequest*, const std::any&) {}, 5);
    EXPECT_TRUE(eng::Log::Contains(eng::LogLevel::Error, "[Http Service] URL is NULL"));
}

TEST_F(HttpServices, TimeOutsCountFromTheFirstStartAndNeedAProgressCallback) {
    // Has to be in place before the first Load. Nothing is sent to the addresses below, so it does
    // not matter whether something listens there.
    eng::SetHttpClient(std::make_shared<SilentClient>());
    HttpService* s = HttpService::Singleton();
    std::vector<std::string> got;
    auto record = [&got](WebRequest* w, const std::any& p) {
        got.push_back(std::string(w ? "request" : "null") + "/" + std::any_cast<std::string>(p));
    };
    s->Load(
        "http://127.0.0.1:9/x", record, [](WebRequest*) {}, std::string("mine"), 2);
    // The time-out of 1 second is the shortest here, yet it never fires because no progress
    // callback is given.
    s->Load("http://127.0.0.1:9/unwatched", record, nullptr, std::string("never"), std::nullopt, 1);
    h->Seconds(1.5);
    // A join half-way through does not restart the clock.
    s->Load(
        "http://127.0.0.1:9/x", record, [](WebRequest*) {}, std::string("late"), 30);
    // The first request began at 0 with 2 seconds. At 1.9 nothing has ended, and at 2.4 both
    // callers have. A clock restarted by the join at 1.5 would still be running then, and the
    // joiner's own 30 seconds have no effect.
    h->Seconds(0.4);
    EXPECT_TRUE(got.empty());
    h->Seconds(0.5);
    // Timed-out callers get no request and the URL in place of their parameter.
    EXPECT_EQ(got, (std::vector<std::string>{"null/http://127.0.0.1:9/x", "null/http://127.0.0.1:9/x"}));
    EXPECT_TRUE(h->LogContains("[Http Service]http://127.0.0.1:9/x, TIMEOUT"));
    // A further minute shows two things: the ended callers are not called again, and the unwatched
    // request stays in the list.
    h->Seconds(60);
    EXPECT_EQ(got.size(), 2u);  // without a progress callback it waits for ever
    EXPECT_EQ(s->DownloadList.count("http://127.0.0.1:9/unwatched"), 1u);
}

TEST_F(HttpServices, ZeroOrNegativeTimeOutsWaitThirtySeconds) {
    eng::SetHttpClient(std::make_shared<SilentClient>());
    HttpService* s = HttpService::Singleton();
    int ends = 0;
    auto end = [&ends](WebRequest*, const std::any&) { ++ends; };
    // Both calls pass a progress callback, because without one no time-out would apply and the
    // count would stay at zero.
    s->Load(
        "http://127.0.0.1:9/zero", end, [](WebRequest*) {}, std::any(), 0);
    s->Load(
        "http://127.0.0.1:9/negative", end, [](WebRequest*) {}, std::any(), std::nullopt, -5);
    // 29.5 seconds is just short of the default and 30.5 just past it, for the zero and the
    // negative value alike.
    h->Seconds(29.5);
    EXPECT_EQ(ends, 0);
    h->Seconds(1);
    EXPECT_EQ(ends, 2);
}

TEST_F(HttpServices, FormPosterAndTextFetcher) {
    ExpectLog notFound("error is :HTTP 404 url==");
    server.Put("t.txt", "正文");
    HttpHelpMono* helper = HttpHelpMono::GetInstance();
    helper->SendPostMsg(server.Url("/post"), "k1", "消息");
    // No callback is passed to SendPostMsg, so the server's hit count is the sign that the form
    // arrived.
    ASSERT_TRUE(h->RunUntil([&] { return server.Hits("/post") == 1; }, 30));
    EXPECT_EQ(server.LastForm(), "k1=消息");

    std::string ok, failed;
    helper->HttpRequest(
        server.Url("/files/t.txt"), [&ok](const std::string& t) { ok = t; },
        [&failed](const std::string& e) { failed = e; });
    ASSERT_TRUE(h->RunUntil([&] { return !ok.empty(); }, 30));
    EXPECT_EQ(ok, "正文");
    EXPECT_TRUE(failed.empty());

    // Emptied so that the later check proves the success callback stayed silent on a 404, and is
    // not just reading the earlier text.
    ok.clear();
    helper->HttpRequest(
        server.Url("/files/none"), [&ok](const std::string& t) { ok = t; },
        [&failed](const std::string& e) { failed = e; });
    ASSERT_TRUE(h->RunUntil([&] { return !failed.empty(); }, 30));
    EXPECT_TRUE(ok.empty());
    EXPECT_TRUE(
        eng::Log::Contains(eng::LogLevel::Error, "error is :HTTP 404 url==" + server.Url("/files/none")));
}

// --- table update check ---------------------------------------------------------------

class UpdateCheck : public HttpServices {
  protected:
    UpdataDataManger& Mgr() { return UpdataDataManger::Instance(); }
    std::string Local(const std::string& name) { return Mgr().LocalFilePath(name); }
    std::string ListText() { return FileUtils::LoadStringFile(Mgr().LocalListPath()); }
    // Waits a fixed number of frames and not for a condition, so it also suits checks that
    // something did not happen.
    void Settle() { h->Frames(10); }
};

TEST_F(UpdateCheck, NoServerListEndsAtOnce) {
    ExpectLog noServer(" httperror   url=");
    // The server has no route for the bare "/files" path. The error is expected without a frame
    // being run, so the call has to finish its attempt before it returns.
    Mgr().StartCheckDataUpdate(server.Url("/files"));
    EXPECT_TRUE(eng::Log::Contains(eng::LogLevel::Error, " httperror   url=" + server.Url("/files")));
    // The download folder is made even when no list could be fetched, but no local list is
    // written.
    EXPECT_TRUE(std::filesystem::is_directory(FilePath::GetDataFilePath("ResTxt", false)));
    EXPECT_FALSE(FileUtils::FileExists(Mgr().LocalListPath()));
}

TEST_F(UpdateCheck, WithoutLocalListEveryEntryIsFetched) {
    server.Put("a.lua", "print(1)");
    server.Put("b.txt", "bee");
    Mgr().UpdateURL = server.Url("/files");
    // A list is made of "name:md5" entries separated by "#". The "#" at the end adds no third
    // entry, as the count of 2 shows, and the list saved afterwards has none.
    Mgr().CheckUpdataFile("a.lua:" + crypto::Md5Hex("print(1)") + "#b.txt:" + crypto::Md5Hex("bee") + "#",
                          "");
    EXPECT_EQ(Mgr().maxDataNum, 2);
    // Holds the Lua file without its extension; b.txt does not appear.
    EXPECT_EQ(Mgr().updateDataNameList, (std::vector<std::string>{"a"}));
    Settle();
    EXPECT_EQ(FileUtils::LoadStringFile(Local("a.lua")), "print(1)");
    EXPECT_EQ(FileUtils::LoadStringFile(Local("b.txt")), "bee");
    EXPECT_EQ(ListText(), "a.lua:" + crypto::Md5Hex("print(1)") + "#b.txt:" + crypto::Md5Hex("bee"));
}

TEST_F(UpdateCheck, LocalListFiltersTablesAndCurrentFiles) {
    const std::string md5 = crypto::Md5Hex("table bytes");
    server.Put("ItemConfig_txtpkg.bytes", "table bytes");
    server.Put("kept.txt", "new kept");
    // The md5 "k1" is not a real digest of this text. Only the two list entries are compared, so
    // equal entries and an existing copy are enough to leave the file alone.
    FileUtils::SaveStringFile(Local("kept.txt"), "old kept");
    FileUtils::SaveStringFile(Local("ItemConfig_txtpkg.bytes"), "stale");
    Mgr().UpdateURL = server.Url("/files");
    // kept.txt matches and exists; gone.txt matches but its copy is missing.
    server.Put("gone.txt", "gone");
    // Of these six entries two are fetched. The table is fetched because its md5 differs from
    // "old", and gone.txt because its copy is missing. Foo.bytes is passed over although the local
    // list lacks it, kept.txt is current, and neither name with a folder part is taken.
    const std::string server_list = "Foo.bytes:9#ItemConfig_txtpkg.bytes:" + md5 +
                                    "#kept.txt:k1#gone.txt:" + crypto::Md5Hex("gone") +
                                    "#../evil.txt:1#sub/x.txt:2";
    Mgr().CheckUpdataFile(server_list,
                          "kept.txt:k1#gone.txt:" + crypto::Md5Hex("gone") + "#ItemConfig_txtpkg.bytes:old");
    std::vector<std::string> names;
    for (const auto& e : Mgr().updateVersionData.Entries()) names.push_back(e.first);
    EXPECT_EQ(names, (std::vector<std::string>{"ItemConfig_txtpkg.bytes", "gone.txt"}));
    EXPECT_TRUE(h->LogContains("bad file name \"../evil.txt\""));
    Settle();
    EXPECT_EQ(FileUtils::LoadStringFile(Local("ItemConfig_txtpkg.bytes")), "table bytes");
    EXPECT_EQ(FileUtils::LoadStringFile(Local("gone.txt")), "gone");
    // The server holds "new kept", so the old text proves that the file was not downloaded.
    EXPECT_EQ(FileUtils::LoadStringFile(Local("kept.txt")), "old kept");
    EXPECT_FALSE(std::filesystem::exists(FilePath::GetDataFilePath("evil.txt", false)));
    EXPECT_EQ(server.Hits("/files/Foo.bytes"), 0);
}

// Runs both cases against one manager, so state carries over from the first to the second; each
// case therefore has a file name of its own.
TEST_F(UpdateCheck, AFailedOrDamagedDownloadKeepsTheOldCopy) {
    ExpectLog failed({"DownLoadData   error ", "DownLoadData   md5 mismatch "});
    struct Case {
        const char* name;
        bool serve;
        std::string served;
        const char* log;
    };
    const Case cases[] = {
        {"missing_on_server", false, "", "DownLoadData   error "},
        {"md5_mismatch", true, "tampered", "DownLoadData   md5 mismatch "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = std::string(c.name) + ".txt";
        if (c.serve) server.Put(file, c.served);
        FileUtils::SaveStringFile(Local(file), "old");
        Mgr().UpdateURL = server.Url("/files");
        // In the second case the digest of "tampered" differs from the listed digest of
        // "expected". The local list is not empty but lacks both names, so both are due for
        // download.
        Mgr().CheckUpdataFile(file + ":" + crypto::Md5Hex("expected") + "#next.txt:1", "other.txt:1");
        Settle();
        EXPECT_EQ(FileUtils::LoadStringFile(Local(file)), "old");
        EXPECT_TRUE(h->LogContains(c.log));
        // The pending mark makes the next check fetch it again; the rest waits.
        EXPECT_NE(ListText().find(file + ":12121211"), std::string::npos);
        // Hits counts 404 answers too, so zero means next.txt was never requested: the first
        // failure ended the run.
        EXPECT_EQ(server.Hits("/files/next.txt"), 0);
        // The download's side file must not stay behind, and the old copy above was not touched by
        // it.
        EXPECT_FALSE(FileUtils::FileExists(Local(file) + ".download"));
    }
}

}  // namespace
