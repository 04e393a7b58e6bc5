#pragma once
// A server of ours on the loopback interface, on a port the kernel picks:
// the peer of the session's tests. It speaks the session's frames and keeps
// the server's side of the cipher. Waits are bounded so that a fault fails
// the test instead of hanging it; nothing here measures time.
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "net/crypto.h"

namespace nettest {

using Bytes = std::vector<uint8_t>;

// Whether a socket can be bound to ::1 here.
bool Ipv6LoopbackAvailable();

struct Frame {
    uint16_t id = 0;
    Bytes body;
};

class LoopbackPeer {
  public:
    // Listens on 127.0.0.1, or on ::1 with `v6`. A backlog of 0 with one
    // connection left unaccepted makes the next connect hang.
    explicit LoopbackPeer(bool v6 = false, int backlog = 8);
    ~LoopbackPeer();
    LoopbackPeer(const LoopbackPeer&) = delete;
    LoopbackPeer& operator=(const LoopbackPeer&) = delete;

    const std::string& host() const { return host_; }
    int port() const { return port_; }

    // Takes the next connection (dropping the current one); false when none came.
    bool Accept(double waitSeconds = 5);
    // The frame the server sends: id > 50 bodies enciphered while keyed,
    // except the first key message of a connection.
    void SendFrame(uint16_t id, const Bytes& body);
    // Sends message 51 with the key and keys the server's side from it.
    void SendKey(const Bytes& key);
    void SendRaw(const Bytes& bytes);
    // The next frame from the client, deciphered once a key was sent.
    std::optional<Frame> ReadFrame(double waitSeconds = 5);
    // Whether the client closed the connection (end of stream) within the wait.
    bool ClientClosed(double waitSeconds = 5);
    // Ends the connection as a server that closes in order would (the
    // client sees the end of the stream, never a reset).
    void CloseClient();
    bool keyed() const { return crypto_.inited(); }

    // A server that floods: from a thread of its own, frames of `id` with
    // bodies of `bodyBytes` (the first four bytes the frame's number from 0,
    // little-endian; the body in the clear unless keyed), as fast as the
    // client takes them, until StopFlood or the connection ends.
    void StartFlood(uint16_t id, size_t bodyBytes);
    void StopFlood();
    // Frames wholly handed to the kernel so far.
    uint64_t FloodSent() const { return floodSent_; }

  private:
    bool ReadExactly(uint8_t* out, size_t n, double waitSeconds);

    std::string host_;
    int port_ = 0;
    int listener_ = -1;
    int conn_ = -1;
    Tarnby::Crypto crypto_;
    std::thread flood_;
    std::atomic<bool> floodStop_{false};
    std::atomic<uint64_t> floodSent_{0};
};

inline Bytes B(const std::string& s) {
    return {s.begin(), s.end()};
}

// A 32-byte key made from a seed.
Bytes TestKey(uint8_t seed);

}  // namespace nettest
