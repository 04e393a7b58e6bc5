/*
 * Drives the client session against a loopback server and checks its state, its log and the frames
 * that pass between them. The usual path is ConnectTo, which binds the handlers and pumps until
 * ESS_Gaming, then KeyWith for the cipher; after that frames leave through Send or SendFromLua and
 * come in through handlers set by Register or Record. What the network delivers waits in a queue
 * until a Tick, so a test ticks or pumps before it looks at a result. Timeouts are reached by
 * moving the clocks with Advance and then ticking, mostly in two steps that lie on either side of
 * the limit. A stopped session is back in ESS_None, with the reason in LastStop.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <optional>

#include "engine/log.h"
#include "net/frame_reader.h"
#include "net/test_messages.pb.h"  // generated from tests/net/test_messages.proto
#include "session_env.h"
#include "tests/support/expect_log.h"

namespace {

using nettest::B;
using nettest::Bytes;
using nettest::LoopbackPeer;
using ESS = ClientSession;
using Stop = ClientSession::StopReason;

class Session : public nettest::SessionTest {};

TEST_F(Session, ConnectsKeysAndEnciphersBothWays) {
    LoopbackPeer peer;
    auto& down = Record(70);
    auto& clear = Record(40);
    ConnectTo(peer);
    EXPECT_TRUE(eng::Log::Contains(eng::LogLevel::Info, "Request Connect IP:127.0.0.1"));
    EXPECT_TRUE(
        eng::Log::Contains(eng::LogLevel::Info, "Connect 127.0.0.1:" + std::to_string(peer.port()) + " OK!"));
    EXPECT_FALSE(eng::Log::Contains("key-of-acc-7")) << "the account key is never logged";

    // Before the key, bodies travel in the clear.
    ASSERT_TRUE(s().SendFromLua(60, B("before")));
    // Id 60 is in the enciphered range, so the body is readable here only because no key was sent
    // yet.
    auto f = peer.ReadFrame();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->body, B("before"));

    KeyWith(peer, 1);
    // The second round is what tests the stream: it decodes only if both sides moved their key
    // streams on by the same amount in the first. The clear frames of id 40 must not move them.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        qorv::nettest::Ping ping;
        ping.set_seq(41 + round);
        ping.set_text("ping");
        ASSERT_TRUE(s().Send(61, ping));
        auto up = peer.ReadFrame();
        ASSERT_TRUE(up);
        EXPECT_EQ(up->id, 61);
        qorv::nettest::Ping got;
        ASSERT_TRUE(got.ParseFromArray(up->body.data(), static_cast<int>(up->body.size())));
        EXPECT_EQ(got.seq(), 41 + round);

        peer.SendFrame(70, B("down body"));  // enciphered by the peer
        peer.SendFrame(40, B("never enciphered"));
        // Waiting for the clear frame is enough. Frames are handled in the order sent, so the one
        // of id 70 has arrived by then.
        ASSERT_TRUE(Pump([&] { return clear.size() == static_cast<size_t>(round + 1); }));
        EXPECT_EQ(down.back(), B("down body"));
        EXPECT_EQ(clear.back(), B("never enciphered"));
    }
}

TEST_F(Session, KeyArrivingWithTheConnectResultIsKept) {
    LoopbackPeer peer;
    auto& down = Record(70);
    // ConnectTo is not used here, because it ticks until the session is in use and would take the
    // connect result from the queue before the key message could join it.
    s().BindHandlers();
    s().Connect(peer.host(), peer.port(), "a", "k", "p", "c", 0);
    s().Tick();
    ASSERT_TRUE(peer.Accept());
    peer.SendKey(nettest::TestKey(4));
    // Connect result and key message wait for one and the same Tick.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Sleeps without ticking, so that both messages stay queued. If they were handled in separate
    // Ticks the test would prove nothing.
    while (s().Queued() < 2 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(s().Queued(), 2u);
    s().Tick();
    EXPECT_EQ(s().State(), ESS::ESS_Gaming);
    EXPECT_TRUE(s().KeySet());
    // The peer enciphers this body, so reading it back shows that the key is in force and not
    // merely marked as set.
    peer.SendFrame(70, B("after the key"));
    ASSERT_TRUE(Pump([&] { return !down.empty(); }));
    EXPECT_EQ(down[0], B("after the key"));
}

TEST_F(Session, LaterKeyMessageIsDecipheredThenRekeys) {
    LoopbackPeer peer;
    auto& down = Record(70);
    ConnectTo(peer);
    KeyWith(peer, 1);
    // The three frames go out back to back and may all be waiting at once. The change of key has
    // to take effect between the second and the third, not for a whole batch.
    peer.SendFrame(70, B("old key"));
    peer.SendKey(nettest::TestKey(2));  // enciphered with the old stream, then in force
    peer.SendFrame(70, B("new key"));
    ASSERT_TRUE(Pump([&] { return down.size() == 2; }));
    EXPECT_EQ(down[1], B("new key"));
    // The new key must hold in the other direction too.
    ASSERT_TRUE(s().SendFromLua(60, B("up with the new key")));
    auto f = peer.ReadFrame();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->body, B("up with the new key"));
}

TEST_F(Session, ServerFramesWithLocalIdsAreRefused) {
    LoopbackPeer peer;
    auto& marker = Record(70);
    ConnectTo(peer);
    // Taken at their word, these two frames would let the server tell the session that its connect
    // failed or that it was disconnected. The marker behind them arrives after both were handled,
    // which makes the checks on the state conclusive.
    Bytes failed;
    net::AppendI32(failed, 1);
    peer.SendFrame(ESS::kMsgConnect, failed);
    peer.SendFrame(ESS::kMsgDisconnect, {});
    peer.SendFrame(70, B("marker"));
    ASSERT_TRUE(Pump([&] { return !marker.empty(); }));
    EXPECT_EQ(s().State(), ESS::ESS_Gaming);
    EXPECT_TRUE(s().IsConnected);
    EXPECT_TRUE(eng::Log::Contains(eng::LogLevel::Warning, "Refused a message 1 from the server"));
    EXPECT_FALSE(eng::Log::Contains("Disconnect!"));
}

TEST_F(Session, HeartbeatEvery30sWatchdogAfterTheFirstReply) {
    LoopbackPeer peer;
    ConnectTo(peer);
    // Just past the 30 s interval, so the next Tick has a heartbeat due.
    Advance(31);
    s().Tick();
    auto beat = peer.ReadFrame();
    ASSERT_TRUE(beat);
    EXPECT_EQ(beat->id, ESS::kMsgHeartBeat);
    EXPECT_TRUE(beat->body.empty());

    Advance(61);  // no reply ever: the watchdog stays off
    s().Tick();
    EXPECT_EQ(s().State(), ESS::ESS_Gaming);
    ASSERT_TRUE(peer.ReadFrame());  // the next heartbeat

    // The clock moves before the reply is sent, so the reply cannot be handled too early. The last
    // heartbeat went out in the Tick before, which makes the lag exactly 2 s.
    Advance(2);
    peer.SendFrame(ESS::kMsgHeartBeatReply, B("ignored"));
    ASSERT_TRUE(Pump([&] { return s().LagTime > 0; }));
    EXPECT_FLOAT_EQ(s().LagTime, 2.0f);

    // Counted from the reply: 59 s later the session still runs, and 59 + 2 = 61 s later the
    // watchdog stops it. Earlier the same silence did no harm, since no reply had ever come.
    Advance(59);
    s().Tick();
    EXPECT_EQ(s().State(), ESS::ESS_Gaming);
    Advance(2);
    s().Tick();
    EXPECT_EQ(s().State(), ESS::ESS_None);
    EXPECT_EQ(s().LastStop(), Stop::Watchdog);
}

TEST_F(Session, PairedRequestAndReply) {
    LoopbackPeer peer;
    ConnectTo(peer);
    s().RegisterMsgPair(200, 201);
    s().RegisterMsgPair(202, 203);
    std::vector<bool> outstandingInHandler;
    // Notes whether a request counts as outstanding at the moment the reply's handler runs, so a
    // handler can be shown to be free to send the next one.
    s().Register(201, [&](net::NetStream&) { outstandingInHandler.push_back(s().BHavePairMsg()); });

    // A reply that comes with nothing outstanding only runs the handlers.
    peer.SendFrame(201, {});
    ASSERT_TRUE(Pump([&] { return outstandingInHandler.size() == 1; }));

    ASSERT_TRUE(s().SendFromLua(200, B("first")));
    EXPECT_EQ(s().OutstandingRequest(), 200);
    ASSERT_TRUE(s().SendFromLua(202, B("second")));
    EXPECT_EQ(s().OutstandingRequest(), 202) << "a later request replaces the first";
    // Makes 200 the outstanding request again, so that the 201 sent next answers it and not 202.
    ASSERT_TRUE(s().SendFromLua(200, B("again")));
    peer.SendFrame(201, {});
    ASSERT_TRUE(Pump([&] { return outstandingInHandler.size() == 2; }));
    EXPECT_FALSE(outstandingInHandler[1]) << "the request is cleared before the reply's handlers";
    EXPECT_FALSE(s().BHavePairMsg());

    // No reply within 15 s of game time ends the session; the request is kept.
    ASSERT_TRUE(s().SendFromLua(200, B("unanswered")));
    // 14.9 s is still within the limit, and 0.2 s more makes 15.1 s.
    Advance(14.9);
    s().Tick();
    EXPECT_EQ(s().State(), ESS::ESS_Gaming);
    Advance(0.2);
    s().Tick();
    EXPECT_EQ(s().State(), ESS::ESS_None);
    EXPECT_EQ(s().LastStop(), Stop::ReplyTimeout);
    // Keeping the request is what allows a later Reconnect to send it again.
    EXPECT_TRUE(s().BHavePairMsg());
}

TEST_F(Session, ReconnectResendsTheOutstandingRequest) {
    LoopbackPeer peer;
    ConnectTo(peer);
    s().RegisterMsgPair(200, 201);
    ASSERT_TRUE(s().SendFromLua(200, B("request")));
    // Takes the first copy off the wire, so that a later frame of id 200 can only be a resend.
    ASSERT_TRUE(peer.ReadFrame());
    ExpectLog disconnect = ExpectLog::Line("Disconnect!");
    peer.CloseClient();
    ASSERT_TRUE(Pump([&] { return s().State() == ESS::ESS_None; }));
    EXPECT_EQ(s().LastStop(), Stop::Disconnect);
    EXPECT_TRUE(eng::Log::Contains(eng::LogLevel::Error, "Disconnect!"));

    ExpectLog refused("Reconnect error, status = ESS_Connect");
    s().Reconnect();
    s().Reconnect();  // refused: no longer in ESS_None
    EXPECT_TRUE(eng::Log::Contains(eng::LogLevel::Error, "Reconnect error, status = ESS_Connect"));
    s().Tick();
    ASSERT_TRUE(peer.Accept());
    ASSERT_TRUE(Pump([&] { return s().State() == ESS::ESS_Gaming; }));
    // Pump returns as soon as the state changes; this further Tick gives the session, now in use,
    // its chance to resend.
    s().Tick();
    auto resent = peer.ReadFrame();
    ASSERT_TRUE(resent) << "resent as soon as the session is in use again";
    EXPECT_EQ(resent->id, 200);
    EXPECT_EQ(resent->body, B("request"));
    // The resend that follows a reconnect is not counted. The explicit ReSendPair below counts
    // one, and the reply sets the count back to 0.
    EXPECT_EQ(s().PairMsgReSendTimes, 0);

    s().ReSendPair();
    auto again = peer.ReadFrame();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->id, 200);
    EXPECT_EQ(s().PairMsgReSendTimes, 1);
    peer.SendFrame(201, {});
    ASSERT_TRUE(Pump([&] { return !s().BHavePairMsg(); }));
    EXPECT_EQ(s().PairMsgReSendTimes, 0);
    // With nothing outstanding the call sends no frame and logs id 0 instead.
    ExpectLog nothingToResend("ReSendPair requestMsgID=0 ");
    s().ReSendPair();
    EXPECT_TRUE(eng::Log::Contains(eng::LogLevel::Error, "ReSendPair requestMsgID=0 "));
}

TEST_F(Session, RequestConnectDoesNotResendAndTimesOut25sAfterConnecting) {
    LoopbackPeer peer;
    ConnectTo(peer);
    s().RegisterMsgPair(200, 201);
    ASSERT_TRUE(s().SendFromLua(200, B("request")));
    ASSERT_TRUE(peer.ReadFrame());
    // The closed connection's end may be reported before the new connect starts.
    ExpectLog oldEnd = ExpectLog::Line("Disconnect!");
    // Called while the session is in use. Unlike Reconnect it does not need ESS_None, and it
    // leaves the outstanding request unsent.
    s().RequestConnect();
    s().Tick();
    ASSERT_TRUE(peer.Accept());
    ASSERT_TRUE(Pump([&] { return s().State() == ESS::ESS_Gaming; }))
        << s().State() << " " << static_cast<int>(s().LastStop());
    // Frames arrive in the order sent, so a resent request would be read before this marker.
    ASSERT_TRUE(s().SendFromLua(99, B("marker")));
    auto first = peer.ReadFrame();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->id, 99) << "the request is not resent";
    // The limit here is 25 s from the new connection, not the usual 15 s for a reply: the session
    // is still in use after 24.9 s and stops after 24.9 + 0.2 = 25.1 s, with the same reason as a
    // missed reply.
    Advance(24.9);
    s().Tick();
    EXPECT_EQ(s().State(), ESS::ESS_Gaming);
    Advance(0.2);
    s().Tick();
    EXPECT_EQ(s().State(), ESS::ESS_None);
    EXPECT_EQ(s().LastStop(), Stop::ReplyTimeout);
}

TEST_F(Session, ConnectWithTheSameValues) {
    LoopbackPeer peer;
    ConnectTo(peer);
    // Only the last argument differs from ConnectTo's (99, not 3), and that is not enough to make
    // a new connection.
    s().Connect(peer.host(), peer.port(), "acc-7", "key-of-acc-7", "android", "vivo", 99);
    s().Tick();
    EXPECT_EQ(s().State(), ESS::ESS_Gaming) << "nothing happens while in use";
    ASSERT_TRUE(s().SendFromLua(60, B("same connection")));
    // The peer has accepted only one connection so far, so the frame arriving there shows that it
    // is still the one in use.
    ASSERT_TRUE(peer.ReadFrame());

    // The old connection's end may be reported before the new connect starts.
    ExpectLog oldEnd = ExpectLog::Line("Disconnect!");
    // Brings the session back to ESS_None from the client's side, while the peer is still there.
    s().HandleError(ESS::ESE_GamingDisconnect);
    s().Connect(peer.host(), peer.port(), "acc-7", "key-of-acc-7", "android", "vivo", 3);
    EXPECT_EQ(s().State(), ESS::ESS_Connect) << "from ESS_None the same values connect again";
    s().Tick();
    ASSERT_TRUE(peer.Accept());
    ASSERT_TRUE(Pump([&] { return s().State() == ESS::ESS_Gaming; }));

    ExpectLog noHost("host is empty");
    // An empty host is logged and changes nothing else: the running connection is kept.
    s().Connect("", 1, "", "", "", "", 0);
    EXPECT_TRUE(eng::Log::Contains(eng::LogLevel::Error, "host is empty"));
    EXPECT_EQ(s().State(), ESS::ESS_Gaming);
}

TEST_F(Session, ConnectRefusedOrNeverAnswered) {
    int closedPort;
    {
        LoopbackPeer gone;
        closedPort = gone.port();
    }
    s().BindHandlers();
    ExpectLog refused("cannot connect to 127.0.0.1:" + std::to_string(closedPort) + ": Connection refused");
    s().Connect("127.0.0.1", closedPort, "a", "k", "p", "c", 0);
    // The refusal is reported through the queue as well, so it takes effect in a Tick and not
    // inside Connect.
    ASSERT_TRUE(Pump([&] { return s().State() == ESS::ESS_None; }));
    EXPECT_EQ(s().LastStop(), Stop::ConnectFailed);
    EXPECT_TRUE(eng::Log::Contains("Connect 127.0.0.1:" + std::to_string(closedPort) + " Failed!"));

    // A listener whose queue is full lets the connect hang.
    LoopbackPeer full(false, /*backlog=*/0);
    int filler = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(full.port()));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Occupies the queue without being accepted, so the session's own connect gets neither an
    // answer nor a refusal. Only the timeout can end it, and its reason differs from that of a
    // refused connect.
    ASSERT_EQ(::connect(filler, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    s().Connect(full.host(), full.port(), "a", "k", "p", "c", 0);
    s().Tick();
    EXPECT_EQ(s().State(), ESS::ESS_Connecting);
    Advance(14.9);
    s().Tick();
    EXPECT_EQ(s().State(), ESS::ESS_Connecting);
    Advance(0.2);
    s().Tick();
    EXPECT_EQ(s().State(), ESS::ESS_None);
    EXPECT_EQ(s().LastStop(), Stop::ConnectTimeout);
    ::close(filler);
}

TEST_F(Session, ThrowingHandlerIsLoggedAndOrderKept) {
    LoopbackPeer peer;
    std::vector<std::string> seen;
    // Registered ahead of the recording handler on the same id. The exception must stop neither
    // that second handler nor the frames behind it.
    s().Register(60, [](net::NetStream&) { throw std::runtime_error("handler fault"); });
    for (uint16_t id : {60, 61})
        s().Register(id, [&seen, id](net::NetStream& st) {
            auto b = st.ReadToEnd();
            seen.push_back(std::to_string(id) + std::string(b.begin(), b.end()));
        });
    ConnectTo(peer);
    ExpectLog fault("handler fault");
    peer.SendFrame(60, B("a"));
    peer.SendFrame(61, B("b"));
    peer.SendFrame(60, B("c"));
    ASSERT_TRUE(Pump([&] { return seen.size() == 3; }));
    EXPECT_EQ(seen, (std::vector<std::string>{"60a", "61b", "60c"}));
    EXPECT_TRUE(eng::Log::Contains(eng::LogLevel::Exception, "handler fault"));
    // Two frames carry id 60, so the fault is logged twice.
    EXPECT_EQ(fault.Count(), 2);
}

TEST_F(Session, BindingTwiceBindsOnce) {
    LoopbackPeer peer;
    auto& got = Record(70);
    s().BindHandlers();
    ConnectTo(peer);  // binds again
    peer.SendFrame(70, B("once"));
    ASSERT_TRUE(Pump([&] { return !got.empty(); }));
    // One more Tick, so that a second delivery would have time to show.
    s().Tick();
    EXPECT_EQ(got.size(), 1u);
    // The connect result writes the " OK!" line, so a handler bound twice would write it twice.
    int oks = 0;
    for (auto& e : eng::Log::Captured()) oks += e.message.find(" OK!") != std::string::npos;
    EXPECT_EQ(oks, 1);
}

TEST_F(Session, LargestBodiesGoAndOversizedRequestIsRefused) {
    LoopbackPeer peer;
    auto& down = Record(70);
    ConnectTo(peer);
    KeyWith(peer, 3);
    s().RegisterMsgPair(200, 201);
    Bytes largest(net::kMaxFrameBody);
    // Mixing in the higher bits keeps the pattern from repeating every 256 bytes: byte 1 is 1, but
    // byte 257 is 1 ^ 1 = 0. A block that was shifted or swapped would therefore be noticed.
    for (size_t i = 0; i < largest.size(); ++i) largest[i] = static_cast<uint8_t>(i ^ (i >> 8));

    ExpectLog refused("Message 200 refused: body of 524283 bytes");
    EXPECT_FALSE(s().SendFromLua(200, Bytes(net::kMaxFrameBody + 1, 1)));
    // The order matters: a message too large to go out would otherwise stay outstanding, wait for
    // a reply that cannot come and end the session.
    EXPECT_FALSE(s().BHavePairMsg()) << "refused before it becomes the outstanding request";
    EXPECT_EQ(s().State(), ESS::ESS_Gaming) << "and no reconnect";
    EXPECT_TRUE(eng::Log::Contains(eng::LogLevel::Error, "Message 200 refused"));

    // The largest body allowed, 524,282 bytes. That the peer can decipher it also shows that the
    // refused message did not move the key stream on.
    ASSERT_TRUE(s().SendFromLua(200, largest));
    auto up = peer.ReadFrame();
    ASSERT_TRUE(up);
    EXPECT_EQ(up->body, largest);
    peer.SendFrame(70, largest);
    ASSERT_TRUE(Pump([&] { return !down.empty(); }));
    EXPECT_EQ(down[0], largest);
}

TEST_F(Session, BadStreamsFromTheServerEndTheSession) {
    // Only the six bytes in front of a body, the 16-bit id and the 32-bit length. A bad length
    // must be refused from these alone, without waiting for a body.
    auto header = [](int32_t length) {
        Bytes b;
        net::AppendU16(b, 70);
        net::AppendI32(b, length);
        return b;
    };
    auto good = net::EncodeFrame(70, reinterpret_cast<const uint8_t*>("ok"), 2);
    struct Case {
        const char* name;
        Bytes wire;
        bool close;
    };
    // Garbage of 0xff reads as a length of -1 in either byte order. The last case is a valid frame
    // that lacks its final byte; only the close shows that the byte will not come, so no bad
    // length is logged.
    const std::vector<Case> cases = {
        {"body of 524,283", header(net::kMaxFrameBody + 1), false},
        {"body of -1", header(-1), false},
        {"garbage", Bytes(64, 0xff), false},
        {"closed mid-frame", Bytes(good.begin(), good.end() - 1), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetProcessState();
        LoopbackPeer peer;
        auto& got = Record(70);
        ConnectTo(peer);
        ExpectLog disconnect = ExpectLog::Line("Disconnect!");
        std::optional<ExpectLog> bad;
        if (!c.close) bad.emplace("frame body length out of range");
        peer.SendRaw(c.wire);
        if (c.close) peer.CloseClient();
        ASSERT_TRUE(Pump([&] { return s().State() == ESS::ESS_None; }));
        // One fault gives one "Disconnect!", even though the connection ends as well.
        EXPECT_EQ(disconnect.Count(), 1);
        if (bad) {
            EXPECT_EQ(bad->Count(), 1);
        }
        EXPECT_EQ(s().LastStop(), Stop::Disconnect);
        EXPECT_TRUE(got.empty());
        // The send fails, but it also takes the session out of ESS_None and into a new connect
        // attempt.
        EXPECT_FALSE(s().SendFromLua(60, {})) << "a failed send asks for a reconnect";
        EXPECT_EQ(s().State(), ESS::ESS_Connect);
    }
}

// A server streaming the largest frames as fast as loopback allows: the
// queue stays bounded, the server is held back, every frame is handled in
// order, and a server that keeps the queue full past the limit is a fault.
TEST_F(Session, AFloodingServerIsHeldBackAndKeepingTheQueueFullEndsTheSession) {
    LoopbackPeer peer;
    uint32_t next = 0;
    bool inOrder = true;
    s().Register(70, [&](net::NetStream& st) {
        Bytes b = st.ReadToEnd();
        // The first bytes are promoted to int before the shift; the fourth is made unsigned first,
        // since shifting a value of 128 or more by 24 would not fit an int.
        uint32_t n = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
        inOrder = inOrder && n == next && b.size() == static_cast<size_t>(net::kMaxFrameBody);
        next = n + 1;
    });
    ConnectTo(peer);
    peer.StartFlood(70, net::kMaxFrameBody);
    const size_t bound = ClientSession::kMaxQueuedBytes;
    // Full means that less than one more frame buffer, or just one, would still fit. The reader
    // stops before the bound and need not reach it exactly.
    auto full = [&] { return s().QueuedBytes() + net::kFrameBufferSize >= bound; };
    // Without a Tick the flood stalls: the kernel's buffers fill behind the queue.
    auto stalled = [&] {
        // Up to 100 looks, 100 ms apart, or about 10 s. A pause in sending alone could be a slow
        // machine, so the queue must be full as well before it counts as a stall.
        for (int i = 0; i < 100; ++i) {
            uint64_t before = peer.FloodSent();
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            EXPECT_LE(s().QueuedBytes(), bound);
            if (s().QueuedBytes() > 8 * bound) return false;  // unbounded: stop before it takes the machine
            if (peer.FloodSent() == before && full()) return true;
        }
        return false;
    };
    ASSERT_TRUE(stalled());
    const uint64_t heldAt = peer.FloodSent();
    // 64 MiB is room for 128 of these frames, counting the kernel's buffers on both sides as well
    // as the queue.
    EXPECT_LT(heldAt * net::kMaxFrameBody, 64u * 1024 * 1024);

    // Each Tick drains what is queued, in order, and lets the reader go on.
    uint32_t handled = next;
    for (int tick = 0; tick < 3; ++tick) {
        s().Tick();
        // Each Tick must handle at least one frame, and stalling again with a full queue shows
        // that the reader went on once there was room.
        EXPECT_GT(next, handled);
        handled = next;
        ASSERT_TRUE(stalled());
    }
    EXPECT_TRUE(inOrder);
    EXPECT_GT(peer.FloodSent(), heldAt);
    EXPECT_EQ(s().State(), ESS::ESS_Gaming);

    // Full at every Tick for more than 15 s of real time: the session stops.
    ExpectLog kept("kept the receive queue full for more than 15 s");
    ExpectLog disconnect = ExpectLog::Line("Disconnect!");
    // A Tick empties the queue, so each round first waits until it is full again, then moves the
    // clock by one second. The first 15 rounds, up to 15 s, must leave the session in use; the
    // stop has to come in one of the last two.
    for (int second = 0; second < 17 && s().State() != ESS::ESS_None; ++second) {
        ASSERT_TRUE(stalled());
        Advance(1.0);
        s().Tick();
        if (second < 15) {
            EXPECT_EQ(s().State(), ESS::ESS_Gaming) << second;
        }
    }
    EXPECT_EQ(s().State(), ESS::ESS_None);
    EXPECT_EQ(s().LastStop(), Stop::QueueFull);
    EXPECT_EQ(kept.Count(), 1);
    // The end of the connection is reported separately from the stop, so further Ticks may be
    // needed before its line is written.
    ASSERT_TRUE(Pump([&] { return disconnect.Count() == 1; }));
    EXPECT_TRUE(inOrder);
}

// The same path over ::1, with a key, so that connecting, keying and an enciphered send are
// covered for IPv6 too.
TEST_F(Session, OverIpv6Loopback) {
    if (!nettest::Ipv6LoopbackAvailable()) GTEST_SKIP() << "no IPv6 loopback here";
    LoopbackPeer peer(/*v6=*/true);
    ConnectTo(peer);
    KeyWith(peer, 9);
    ASSERT_TRUE(s().SendFromLua(60, B("v6")));
    auto f = peer.ReadFrame();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->body, B("v6"));
}

}  // namespace
