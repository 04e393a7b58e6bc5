/*
 * Runs the TCP client against an in-process loopback peer and checks framing, size limits, how a
 * connection ends and how a connect fails. The client reports through events raised on its worker
 * threads; a Journal records them under its mutex, and the test body blocks on the journal until
 * the report it needs has landed. The usual order is to attach the journal, connect, accept on the
 * peer and wait for the connect result, and only then exchange frames. Expected log lines are
 * armed before the action that should produce them.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/log.h"
#include "loopback_peer.h"
#include "net/frame_reader.h"
#include "net/net_tcp_client.h"
#include "tests/support/expect_log.h"

namespace {

using nettest::Bytes;
using nettest::LoopbackPeer;

// What the transport reported, from its worker threads.
struct Journal {
    // Held by each handler while it records and by Wait while it tests its predicate, so a report
    // cannot slip in between the test and the sleep.
    std::mutex m;
    std::condition_variable cv;
    // Result codes in arrival order: 0 for an established connection, 1 for a refused one. Entries
    // accumulate over reconnects, so a test waits for a size and not for a flag.
    std::vector<int> connects;
    std::vector<nettest::Frame> frames;
    int disconnects = 0;

    void Attach(net::NetTcpClient& c) {
        c.OnConnectEvent.Add([this](int r) {
            std::lock_guard l(m);
            connects.push_back(r);
            cv.notify_all();
        });
        c.OnDataRecevieEvent.Add([this](uint16_t id, const uint8_t* buf, int off, int len) {
            std::lock_guard l(m);
            // The body is the len bytes starting at off, not the start of buf. It is copied, so
            // the journal does not depend on the transport's buffer after the handler returns.
            frames.push_back({id, Bytes(buf + off, buf + off + len)});
            cv.notify_all();
        });
        c.OnDisconnectEvent.Add([this] {
            std::lock_guard l(m);
            ++disconnects;
            cv.notify_all();
        });
    }
    template <class P>
    bool Wait(P pred) {
        // The predicate is tested before the first sleep, so a report that came before this call
        // still counts. It runs with m held and must not lock m itself. The result is false if it
        // still fails after five seconds.
        std::unique_lock l(m);
        return cv.wait_for(l, std::chrono::seconds(5), pred);
    }
};

class Transport : public ::testing::Test {
  protected:
    void SetUp() override { eng::Log::Clear(); }
    void ConnectTo(LoopbackPeer& peer) {
        // Attached before Connect, so even an immediate result is recorded. Calling this helper
        // twice in a test would add a second set of handlers and count every report twice.
        journal.Attach(client);
        ASSERT_TRUE(client.Connect(peer.host(), peer.port()));
        ASSERT_TRUE(peer.Accept());
        ASSERT_TRUE(journal.Wait([&] { return !journal.connects.empty(); }));
        ASSERT_EQ(journal.connects, std::vector<int>{0});
    }
    // Lets any report still in flight land before the journal is read.
    void Settle() { std::this_thread::sleep_for(std::chrono::milliseconds(50)); }

    net::NetTcpClient client;
    Journal journal;
};

TEST_F(Transport, FramesBothWaysInStreamOrder) {
    LoopbackPeer peer;
    ConnectTo(peer);
    EXPECT_FALSE(client.Connect(peer.host(), peer.port()))
        << "a connected transport refuses a second connect";

    // Many frames at once: they queue behind the write in flight and all arrive in order.
    for (int i = 0; i < 200; ++i) {
        // Lengths run from 0 to 6, so empty bodies are covered too. For i = 13 the frame has id
        // 1013 and six bytes of 13; for i = 14 it has id 1014 and no body.
        Bytes body(static_cast<size_t>(i % 7), static_cast<uint8_t>(i));
        ASSERT_TRUE(client.Send(static_cast<uint16_t>(1000 + i), body.data(), static_cast<int>(body.size())));
    }
    for (int i = 0; i < 200; ++i) {
        auto f = peer.ReadFrame();
        ASSERT_TRUE(f);
        EXPECT_EQ(f->id, 1000 + i);
        EXPECT_EQ(f->body, Bytes(static_cast<size_t>(i % 7), static_cast<uint8_t>(i)));
    }
    EXPECT_EQ(client.PendingSendBytes(), 0u) << "both send buffers are empty again";

    // Three frames in one write, then one split across writes.
    Bytes wire;
    for (uint16_t id : {60, 61, 62}) {
        auto f = net::EncodeFrame(id, reinterpret_cast<const uint8_t*>("xy"), 2);
        wire.insert(wire.end(), f.begin(), f.end());
    }
    // One write carrying three frames makes the reader go on decoding what it already holds, not
    // take one read for one message.
    peer.SendRaw(wire);
    auto split = net::EncodeFrame(70, reinterpret_cast<const uint8_t*>("hello"), 5);
    // A header is a two-byte id and a four-byte length, so a cut after 4 bytes falls inside the
    // length. The pause then gives the client time to read that fragment on its own.
    peer.SendRaw(Bytes(split.begin(), split.begin() + 4));
    Settle();
    peer.SendRaw(Bytes(split.begin() + 4, split.end()));
    ASSERT_TRUE(journal.Wait([&] { return journal.frames.size() == 4; }));
    std::vector<uint16_t> ids;
    for (auto& f : journal.frames) ids.push_back(f.id);
    EXPECT_EQ(ids, (std::vector<uint16_t>{60, 61, 62, 70}));
    EXPECT_EQ(journal.frames[3].body, Bytes({'h', 'e', 'l', 'l', 'o'}));
}

TEST_F(Transport, LargestBodyBothWaysAndLargerRefused) {
    LoopbackPeer peer;
    ConnectTo(peer);
    Bytes largest(net::kMaxFrameBody);
    // The multiplier is odd, so the pattern repeats only every 256 bytes and most lost or shifted
    // pieces show up in the comparison. Index 37, for example, gives 259, stored as 3.
    for (size_t i = 0; i < largest.size(); ++i) largest[i] = static_cast<uint8_t>(i * 7);
    ASSERT_TRUE(client.Send(5, largest.data(), static_cast<int>(largest.size())));
    auto f = peer.ReadFrame();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->body, largest);
    peer.SendFrame(6, largest);
    ASSERT_TRUE(journal.Wait([&] { return journal.frames.size() == 1; }));
    EXPECT_EQ(journal.frames[0].body, largest);

    Bytes tooLarge(net::kMaxFrameBody + 1);
    // Both a body one byte over the limit and a negative length are turned down by the return
    // value alone; the connection stays up, as the disconnect count shows.
    EXPECT_FALSE(client.Send(5, tooLarge.data(), static_cast<int>(tooLarge.size())));
    EXPECT_FALSE(client.Send(5, tooLarge.data(), -1));
    EXPECT_EQ(journal.disconnects, 0);
}

TEST_F(Transport, BadStreamsEndTheConnectionOnce) {
    struct Case {
        const char* name;
        Bytes wire;
        // When false, the bad length alone must make the client hang up. When true, the peer
        // closes with a frame still incomplete.
        bool closeAfter;
    };
    // Builds a header with no body behind it, so a case can claim a length that no real frame has.
    auto header = [](uint16_t id, int32_t length) {
        Bytes b;
        net::AppendU16(b, id);
        net::AppendI32(b, length);
        return b;
    };
    auto good = net::EncodeFrame(60, reinterpret_cast<const uint8_t*>("ok"), 2);
    // The good frame is 8 bytes: six of header and two of body. The mid-frame case therefore sends
    // 7 of them and the mid-header case 3.
    const std::vector<Case> cases = {
        {"body above the limit", header(60, net::kMaxFrameBody + 1), false},
        {"negative length", header(60, -1), false},
        {"garbage", Bytes({0xde, 0xad, 0xbe, 0xef, 0xff, 0xff, 0xff, 0xff, 0x01}), false},
        {"closed mid-frame", Bytes(good.begin(), good.end() - 1), true},
        {"closed mid-header", Bytes(good.begin(), good.begin() + 3), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackPeer peer;
        net::NetTcpClient t;
        Journal j;
        j.Attach(t);
        ASSERT_TRUE(t.Connect(peer.host(), peer.port()));
        ASSERT_TRUE(peer.Accept());
        // Armed before any bytes go out, and only for the bad lengths; a peer that closes early is
        // not expected to log this line.
        std::optional<ExpectLog> bad;
        if (!c.closeAfter) bad.emplace("frame body length out of range");
        // A valid frame goes first, to show that what precedes the fault is still delivered.
        peer.SendRaw(good);
        peer.SendRaw(c.wire);
        if (c.closeAfter) peer.CloseClient();
        ASSERT_TRUE(j.Wait([&] { return j.disconnects > 0; }));
        // Gives a second, wrong disconnect report time to arrive; without the pause the count of
        // one could pass too early.
        Settle();
        EXPECT_EQ(j.disconnects, 1);
        if (bad) {
            EXPECT_EQ(bad->Count(), 1);
        }
        EXPECT_EQ(j.frames.size(), 1u) << "only the whole frame before the fault";
        EXPECT_FALSE(t.Connected());
        // An empty frame is legal on a live connection, so this refusal comes from the
        // connection's state and not from the arguments.
        EXPECT_FALSE(t.Send(60, nullptr, 0));
    }
}

TEST_F(Transport, CloseReportsOneDisconnectUnlessReplaced) {
    LoopbackPeer peer;
    ConnectTo(peer);
    client.Close();
    ASSERT_TRUE(journal.Wait([&] { return journal.disconnects == 1; }));
    EXPECT_TRUE(peer.ClientClosed());

    // Close then Connect at once: the old socket's end is reported only if
    // its worker got there before the Connect, and never ends the new one.
    ASSERT_TRUE(client.Connect(peer.host(), peer.port()));
    ASSERT_TRUE(peer.Accept());
    ASSERT_TRUE(journal.Wait([&] { return journal.connects.size() == 2; }));
    // The serial moves by one for the Connect below, and the Close in between does not advance it.
    uint32_t serial = client.ConnectionSerial();
    client.Close();
    ASSERT_TRUE(client.Connect(peer.host(), peer.port()));
    EXPECT_EQ(client.ConnectionSerial(), serial + 1);
    ASSERT_TRUE(peer.Accept());
    ASSERT_TRUE(journal.Wait([&] { return journal.connects.size() == 3; }));
    Settle();
    // The first Close gave one report; the second adds one or none, depending on which thread got
    // there first.
    EXPECT_LE(journal.disconnects, 2);
    EXPECT_TRUE(client.Connected());
    // A round trip shows that the new socket really carries data, beyond what the Connected flag
    // says.
    ASSERT_TRUE(client.Send(8, nullptr, 0));
    auto f = peer.ReadFrame();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->id, 8);
}

TEST_F(Transport, RefusedConnectAndSendWithoutConnection) {
    journal.Attach(client);
    EXPECT_FALSE(client.Send(3, nullptr, 0)) << "before any connect";
    int closedPort;
    {
        // Takes a port number that was just in use and lets the listener go at the end of the
        // block, so that nothing answers there.
        LoopbackPeer gone;
        closedPort = gone.port();
    }
    const std::string why =
        "cannot connect to 127.0.0.1:" + std::to_string(closedPort) + ": Connection refused";
    ExpectLog refused(why);
    // True means only that the attempt has started. The refusal comes later through the connect
    // event, as code 1, and does not count as a disconnect.
    ASSERT_TRUE(client.Connect("127.0.0.1", closedPort));
    ASSERT_TRUE(journal.Wait([&] { return !journal.connects.empty(); }));
    EXPECT_EQ(journal.connects, std::vector<int>{1});
    // The network's doing, not the program's: an error line without a trace.
    EXPECT_TRUE(eng::Log::Contains(eng::LogLevel::Error, why));
    EXPECT_FALSE(eng::Log::Contains(eng::LogLevel::Exception, "connect"));
    EXPECT_EQ(client.LastConnectError(), why);
    EXPECT_FALSE(client.Send(3, nullptr, 0));
    EXPECT_EQ(journal.disconnects, 0);

    ExpectLog badPort("bad port 70000");
    // Ports end at 65535, so this fails at once through the return value, unlike the refused
    // connect above.
    EXPECT_FALSE(client.Connect("127.0.0.1", 70000)) << "no such port";
    EXPECT_TRUE(badPort.Seen());
}

TEST_F(Transport, ColonInTheHostMeansIpv6) {
    if (!nettest::Ipv6LoopbackAvailable()) GTEST_SKIP() << "no IPv6 loopback here";
    LoopbackPeer peer(/*v6=*/true);
    // Connect takes just a host and a port, so the address family has to be worked out from the
    // host text.
    ConnectTo(peer);
    ASSERT_TRUE(client.Send(77, reinterpret_cast<const uint8_t*>("v6"), 2));
    auto f = peer.ReadFrame();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->id, 77);
}

}  // namespace
