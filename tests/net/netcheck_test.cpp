// The qorv-netcheck tool, run as built, against the loopback peer.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "loopback_peer.h"

extern char** environ;

namespace {

using nettest::B;
using nettest::LoopbackPeer;

struct Running {
    pid_t pid = -1;
    int out = -1;
};

Running Start(const std::vector<std::string>& args) {
    std::vector<std::string> all = {QORV_NETCHECK_TOOL};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
    posix_spawn_file_actions_addclose(&fa, fds[0]);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    Running r;
    EXPECT_EQ(::posix_spawn(&r.pid, argv[0], &fa, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&fa);
    ::close(fds[1]);
    r.out = fds[0];
    return r;
}

// Waits for the exit; the tool's stdout and its exit code.
std::pair<std::string, int> Finish(Running r) {
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(r.out, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
    ::close(r.out);
    int status = 0;
    ::waitpid(r.pid, &status, 0);
    return {out, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

TEST(Netcheck, BadArgumentsExitWith2) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"127.0.0.1"},
        {"localhost:80"},
        {"::1:80"},
        {"[::1]"},
        {"127.0.0.1:0"},
        {"127.0.0.1:65536"},
        {"127.0.0.1:80", "--send", "51:00"},
        {"127.0.0.1:80", "--send", "109:"},
        {"127.0.0.1:80", "--send", "65536:00"},
        {"127.0.0.1:80", "--send", "5:0"},
        {"127.0.0.1:80", "--send", "5:zz"},
        {"127.0.0.1:80", "--send"},
        {"127.0.0.1:80", "--seconds", "0"},
        {"127.0.0.1:80", "--seconds", "soon"},
        {"127.0.0.1:80", "127.0.0.1:81"},
    };
    for (const auto& args : cases) {
        std::string line;
        for (auto& a : args) line += a + " ";
        SCOPED_TRACE(line);
        auto [out, code] = Finish(Start(args));
        EXPECT_EQ(code, 2);
        EXPECT_EQ(out, "");
    }
}

TEST(Netcheck, TalksToThePeer) {
    LoopbackPeer peer;
    auto tool = Start({"127.0.0.1:" + std::to_string(peer.port()), "--send", "60:0aFF", "--send",
                       "61:", "--seconds", "20"});
    ASSERT_TRUE(peer.Accept());
    peer.SendKey(nettest::TestKey(8));
    auto first = peer.ReadFrame();
    auto second = peer.ReadFrame();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->id, 60);
    EXPECT_EQ(first->body, (nettest::Bytes{0x0a, 0xff}));
    EXPECT_EQ(second->id, 61);
    EXPECT_TRUE(second->body.empty());
    peer.SendFrame(70, B("\x01\xab"));
    peer.SendFrame(40, B("hi"));
    peer.SendFrame(109, {});  // the session's own: not printed
    peer.CloseClient();
    auto [out, code] = Finish(tool);
    EXPECT_EQ(out,
              "{\"id\": 70, \"body\": \"01ab\"}\n"
              "{\"id\": 40, \"body\": \"6869\"}\n"
              "{\"closed\": \"disconnect\"}\n");
    EXPECT_EQ(code, 0);
}

TEST(Netcheck, NoConnectionOrNoKeyExitWith1) {
    int closedPort;
    {
        LoopbackPeer gone;
        closedPort = gone.port();
    }
    auto [out, code] = Finish(Start({"127.0.0.1:" + std::to_string(closedPort)}));
    EXPECT_EQ(out, "{\"closed\": \"connect-failed\"}\n");
    EXPECT_EQ(code, 1);

    LoopbackPeer silent;
    auto tool = Start({"127.0.0.1:" + std::to_string(silent.port()), "--seconds", "0.3"});
    ASSERT_TRUE(silent.Accept());
    auto [out2, code2] = Finish(tool);
    EXPECT_EQ(out2, "");
    EXPECT_EQ(code2, 1);
}

TEST(Netcheck, Ipv6InBrackets) {
    if (!nettest::Ipv6LoopbackAvailable()) GTEST_SKIP() << "no IPv6 loopback here";
    LoopbackPeer peer(/*v6=*/true);
    auto tool = Start({"[::1]:" + std::to_string(peer.port()), "--seconds", "20"});
    ASSERT_TRUE(peer.Accept());
    peer.SendKey(nettest::TestKey(2));
    peer.SendFrame(99, B("v6"));
    peer.CloseClient();
    auto [out, code] = Finish(tool);
    EXPECT_EQ(out, "{\"id\": 99, \"body\": \"7636\"}\n{\"closed\": \"disconnect\"}\n");
    EXPECT_EQ(code, 0);
}

}  // namespace
