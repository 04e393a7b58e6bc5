// The built game, as a player starts it, against content servers of ours on
// 127.0.0.1 that answer the remote ads configuration badly: with a body that
// never ends, with a large error body, or not before the player quits. The
// game plays on without the configuration and exits cleanly; under the
// sanitizers of the asan preset, a report fails the run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

const std::string kUI = "UIRoot_uipkg/Camera/UIParent/";

// The content endpoint: one way of answering per configuration id.
class BadEndpoint {
  public:
    explicit BadEndpoint(size_t errorBodyBytes) : errorBody_(errorBodyBytes, 'x') {
        server_.Get("/cdn/game_config/ads/endless.txt", [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("text/plain", [](size_t, httplib::DataSink& sink) {
                static const std::string chunk(64 * 1024, 'A');
                return sink.write(chunk.data(), chunk.size());
            });
        });
        server_.Get(
            "/cdn/game_config/ads/large-404.txt", [this](const httplib::Request&, httplib::Response& res) {
                res.status = 404;
                res.set_content("<Error><Code>NoSuchKey</Code>" + errorBody_ + "</Error>", "application/xml");
            });
        server_.Get("/cdn/game_config/ads/held.txt", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock lock(m_);
            cv_.wait_for(lock, std::chrono::seconds(20), [&] { return released_; });
            res.status = 503;
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~BadEndpoint() {
        {
            std::lock_guard lock(m_);
            released_ = true;
        }
        cv_.notify_all();
        server_.stop();
        thread_.join();
    }
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/cdn/"; }

  private:
    std::string errorBody_;
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex m_;
    std::condition_variable cv_;
    bool released_ = false;
};

struct GameRun {
    int code = -1;
    std::string output;  // stdout and stderr
    std::string log;     // the --log-file
    long peakKiB = 0;    // the child's peak resident set
};

std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs the game on a new data folder and a platform folder whose
// platform.json points the ads configuration `id` at `base`.
GameRun Play(const std::string& name, const std::string& base, const std::string& id,
             const std::vector<std::string>& extra) {
    const fs::path dir =
        fs::temp_directory_path() / ("qorv-hostile-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(dir);
    for (const char* sub : {"data", "platform"}) {
        fs::create_directories(dir / sub);
        fs::permissions(dir / sub, fs::perms::owner_all, fs::perm_options::replace);
    }
    nlohmann::json platform = {{"adsConfig",
                                {{"base", base},
                                 {"key", "Zq3+T8wLr0Xb/5NcVd1YhKm7pE2sJ9uA"},
                                 {"iv", "R4nD0mT3stIV0016"},
                                 {"id", id}}}};
    std::ofstream(dir / "platform" / "platform.json") << platform.dump();
    std::vector<std::string> args = {QORV_GAME_EXE,    "--headless",
                                     "--data-dir",     (dir / "data").string(),
                                     "--platform-dir", (dir / "platform").string(),
                                     "--log-file",     (dir / "game.log").string()};
    for (const auto& a : extra) args.push_back(a == "SCRIPT" ? (dir / "play.txt").string() : a);
    std::ofstream(dir / "play.txt") << "wait-until " << kUI << "LoginUI/TL/jb/add 30\n"
                                    << "tap " << kUI << "LoginUI/TL/jb/add\n"
                                    << "wait 1.5\n"
                                    << "tap " << kUI << "WaKuangUI/info/b2/Button\n"
                                    << "wait 6.5\n"
                                    << "expect " << kUI << "WaKuangUI/info/Label 1000/1000\n";
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string out = (dir / "output.txt").string();
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    GameRun r;
    pid_t pid = -1;
    EXPECT_EQ(::posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&fa);
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.peakKiB = usage.ru_maxrss;
    r.output = ReadText(out);
    r.log = ReadText(dir / "game.log");
    fs::remove_all(dir);
    // Not a check: the figure docs/reliability.md records, seen in the test's output.
    std::cout << name << ": peak resident " << r.peakKiB / 1024 << " MiB, log " << r.log.size() << " bytes\n";
    return r;
}

bool SanitizerReport(const std::string& output) {
    return output.find("runtime error:") != std::string::npos ||
           output.find("AddressSanitizer") != std::string::npos ||
           output.find("LeakSanitizer") != std::string::npos;
}

TEST(HostileServers, TheGamePlaysOnPastAnEndlessOrALargeReplyAndExitsCleanly) {
    struct Case {
        const char* name;
        std::string id;
    };
    BadEndpoint cdn(10 * 1000 * 1000);
    for (const Case& c : {Case{"endless body", "endless"}, Case{"404 of 10 MB", "large-404"}}) {
        SCOPED_TRACE(c.name);
        GameRun r = Play(c.id, cdn.Base(), c.id, {"--script", "SCRIPT"});
        EXPECT_EQ(r.code, 0) << r.output.substr(0, 4000);
        EXPECT_FALSE(SanitizerReport(r.output)) << r.output.substr(0, 4000);
        // Refused at the bound, through the download's own failure path.
        EXPECT_NE(
            r.log.find("[Pub_Voz] Download Voz AdsConfig failed :reply too large: more than 1048576 bytes"),
            std::string::npos);
        EXPECT_LT(r.log.size(), 64u * 1024);
    }
}

// A quit while the download is pending, at several points: nothing the
// download left behind reaches what the quit tore down.
TEST(HostileServers, AQuitDuringThePendingDownloadExitsCleanly) {
    BadEndpoint cdn(0);
    for (const char* frames : {"1", "5", "30"}) {
        SCOPED_TRACE(frames);
        GameRun r = Play(std::string("held-") + frames, cdn.Base(), "held", {"--frames", frames});
        EXPECT_EQ(r.code, 0) << r.output.substr(0, 4000);
        EXPECT_FALSE(SanitizerReport(r.output)) << r.output.substr(0, 4000);
    }
}

}  // namespace
