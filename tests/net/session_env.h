#pragma once
// A fresh process with the session and its loopback peer: the session's
// Tick is pumped until a condition holds (bounded, so a fault fails instead
// of hanging), and the engine's clocks are moved by hand.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "engine/time.h"
#include "loopback_peer.h"
#include "net/client_session.h"
#include "tests/support/reset.h"

namespace nettest {

class SessionTest : public FreshProcessTest {
  protected:
    ClientSession& s() { return ClientSession::Instance(); }

    // Ticks (without moving the clocks) until `done` holds.
    bool Pump(const std::function<bool()>& done) {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < end) {
            s().Tick();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    // Moves the game clock and the real-time clock on by `seconds` in one frame.
    static void Advance(double seconds) {
        double dt = eng::Time::FixedFrameTime();
        eng::Time::SetFixedFrameTime(seconds);
        eng::Time::BeginFrame();
        eng::Time::SetFixedFrameTime(dt);
    }
    void ConnectTo(LoopbackPeer& peer) {
        s().BindHandlers();
        s().Connect(peer.host(), peer.port(), "acc-7", "key-of-acc-7", "android", "vivo", 3);
        s().Tick();
        ASSERT_EQ(s().State(), ClientSession::ESS_Connecting);
        ASSERT_TRUE(peer.Accept());
        ASSERT_TRUE(Pump([&] { return s().State() == ClientSession::ESS_Gaming; }));
    }
    void KeyWith(LoopbackPeer& peer, uint8_t seed) {
        peer.SendKey(TestKey(seed));
        ASSERT_TRUE(Pump([&] { return s().KeySet(); }));
    }
    // Every body that reaches a handler of `id`, in order.
    std::vector<Bytes>& Record(uint16_t id) {
        auto& list = recorded_[id];
        list.clear();
        s().Register(id, [&list](net::NetStream& st) { list.push_back(st.ReadToEnd()); });
        return list;
    }

  private:
    std::map<uint16_t, std::vector<Bytes>> recorded_;
};

}  // namespace nettest
