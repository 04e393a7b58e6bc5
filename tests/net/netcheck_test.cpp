// The qorv-netcheck tool, run as built, against the loopback peer.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "loopback_peer.h"
#include "net/frame_reader.h"

// Runs the built tool as a child process and judges it from outside, by its exit code, its two
// output streams and the frames a loopback peer exchanges with it. Start spawns the child with
// stdout and stderr on pipes, the test then plays the server's part, and Finish drains the pipes
// and reaps the child. Each Running has to go through Finish once, because that is where its
// descriptors are closed and its exit status is collected. Where a connection is wanted the peer
// is built first, so its port is already listening when the tool connects.
extern char** environ;

namespace {

using nettest::B;
using nettest::LoopbackPeer;

struct Running {
    pid_t pid = -1;
    int out = -1;
    int err = -1;
};

Running Start(const std::vector<std::string>& args) {
    std::vector<std::string> all = {QORV_NETCHECK_TOOL};
    all.insert(all.end(), args.begin(), args.end());
    // The pointers lead into the strings of `all`, so `all` must stay unchanged until the spawn
    // has returned. The null at the end is how the child finds the end of its arguments.
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    int out[2], err[2];
    EXPECT_EQ(::pipe(out), 0);
    EXPECT_EQ(::pipe(err), 0);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // The actions run in the child in the order added: the write ends are copied to 1 and 2 before
    // the originals are closed.
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_adddup2(&fa, err[1], 2);
    for (int fd : {out[0], out[1], err[0], err[1]}) posix_spawn_file_actions_addclose(&fa, fd);
    Running r;
    EXPECT_EQ(::posix_spawn(&r.pid, argv[0], &fa, nullptr, argv.data(), environ), 0);
    // The parent drops its own write ends next. A read reports end of stream only when no process
    // holds the write end, so keeping them would make Finish block forever.
    posix_spawn_file_actions_destroy(&fa);
    ::close(out[1]);
    ::close(err[1]);
    r.out = out[0];
    r.err = err[0];
    return r;
}

std::string ReadAll(int fd) {
    std::string text;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
    ::close(fd);
    return text;
}

// `code` stays -1 for a child that did not exit by itself, such as one ended by a signal, so it
// matches no expected exit code.
struct Ended {
    std::string out, err;
    int code = -1;
};

// Waits for the exit; each whole line of stdout goes to `onLine` as it comes
// (then `out` stays empty), or all of it is kept in `out`.
Ended Finish(Running r, const std::function<void(const std::string&)>& onLine = nullptr) {
    // Stdout is read to its end before stderr is touched, so the tool's stderr output has to fit
    // in the pipe's buffer meanwhile.
    Ended e;
    if (onLine) {
        // Holds the start of a line whose newline has not come yet: reads of "ab\ncd" and "e\n"
        // hand on "ab" and then "cde". A tail without a newline is not handed on.
        std::string pending;
        std::vector<char> buf(1 << 16);
        ssize_t n;
        while ((n = ::read(r.out, buf.data(), buf.size())) > 0) {
            pending.append(buf.data(), static_cast<size_t>(n));
            size_t start = 0;
            for (size_t nl; (nl = pending.find('\n', start)) != std::string::npos; start = nl + 1)
                onLine(pending.substr(start, nl - start));
            pending.erase(0, start);
        }
        ::close(r.out);
    } else {
        e.out = ReadAll(r.out);
    }
    e.err = ReadAll(r.err);
    // Reaped only after both pipes are drained; waiting first could deadlock with a child blocked
    // on a full pipe.
    int status = 0;
    ::waitpid(r.pid, &status, 0);
    e.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return e;
}

TEST(Netcheck, BadArgumentsExitWith2) {
    // Ports 0 and 65536 lie just outside the valid range, and id 65536 just outside 16 bits. "5:0"
    // is half a byte. An empty body is fine in itself (the next test sends "61:"), so "109:" is
    // refused for its id.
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
        auto [out, err, code] = Finish(Start(args));
        // A failed connect gives 1, so 2 shows that the arguments themselves were refused.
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
    // Id 70 is above 50 and travels enciphered, 40 in the clear; both must print as plain hex,
    // "hi" as 6869.
    peer.SendFrame(70, B("\x01\xab"));
    peer.SendFrame(40, B("hi"));
    peer.SendFrame(109, {});  // the session's own: not printed
    peer.CloseClient();
    auto [out, err, code] = Finish(tool);
    EXPECT_EQ(out,
              "{\"id\": 70, \"body\": \"01ab\"}\n"
              "{\"id\": 40, \"body\": \"6869\"}\n"
              "{\"closed\": \"disconnect\"}\n");
    EXPECT_EQ(code, 0);
}

TEST(Netcheck, NoConnectionOrNoKeyExitWith1) {
    // A port the kernel just gave out and that is free again once `gone` is destroyed, so
    // connecting to it is refused.
    int closedPort;
    {
        LoopbackPeer gone;
        closedPort = gone.port();
    }
    auto [out, err, code] = Finish(Start({"127.0.0.1:" + std::to_string(closedPort)}));
    EXPECT_EQ(out, "{\"closed\": \"connect-failed\"}\n");
    // One line a person reads, no trace.
    EXPECT_EQ(err, "cannot connect to 127.0.0.1:" + std::to_string(closedPort) + ": Connection refused\n");
    EXPECT_EQ(code, 1);

    LoopbackPeer silent;
    auto tool = Start({"127.0.0.1:" + std::to_string(silent.port()), "--seconds", "0.3"});
    ASSERT_TRUE(silent.Accept());
    auto [out2, err2, code2] = Finish(tool);
    EXPECT_EQ(out2, "");
    EXPECT_EQ(err2, "");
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
    auto [out, err, code] = Finish(tool);
    EXPECT_EQ(out, "{\"id\": 99, \"body\": \"7636\"}\n{\"closed\": \"disconnect\"}\n");
    EXPECT_EQ(code, 0);
}

}  // namespace

namespace {

// A peer streaming the largest frames as fast as loopback allows: the tool
// prints them in order and still ends when its time is up.
TEST(Netcheck, AFloodingPeerIsPrintedInOrderAndTheToolEndsOnTime) {
    LoopbackPeer peer;
    auto tool = Start({"127.0.0.1:" + std::to_string(peer.port()), "--seconds", "2"});
    ASSERT_TRUE(peer.Accept());
    peer.SendKey(nettest::TestKey(5));
    peer.StartFlood(70, net::kMaxFrameBody);
    const std::string head = "{\"id\": 70, \"body\": \"";
    uint32_t next = 0;
    bool inOrder = true;
    // Runs for each whole line. Anything but a full frame of id 70, a closing notice included,
    // makes `ok` false and with it `inOrder` for good. `ok` also keeps the digits of a short line
    // from being parsed. Digits 01020000 give 1 + 2 * 256 = 513.
    auto ended = Finish(tool, [&](const std::string& line) {
        // The frame's number: its first four body bytes, little-endian, in hex.
        bool ok = line.rfind(head, 0) == 0 && line.size() == head.size() + 2 * net::kMaxFrameBody + 2;
        uint32_t n = 0;
        for (int i = 0; ok && i < 4; ++i)
            n |= static_cast<uint32_t>(std::stoul(line.substr(head.size() + 2 * i, 2), nullptr, 16))
                 << (8 * i);
        inOrder = inOrder && ok && n == next;
        next = n + 1;
    });
    // Stopped only after the tool has ended, so that the time limit is met while frames are still
    // pouring in.
    peer.StopFlood();
    EXPECT_EQ(ended.code, 0);
    EXPECT_EQ(ended.err, "");
    EXPECT_TRUE(inOrder);
    EXPECT_GT(next, 1u);
}

}  // namespace
