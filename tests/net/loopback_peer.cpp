/*
 * Plays the server end of the framed TCP protocol for one client at a time. A test accepts the
 * client, may send it a key, then exchanges frames; those it sends with an id above 50 pass
 * through the cipher. The cipher state belongs to the connection, so both ends must handle the
 * enciphered frames in the same order. A flood sends from its own thread using the same socket and
 * cipher without a lock, so other sends must not overlap it, and it is stopped before the
 * connection closes.
 */
#include "loopback_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "net/frame_reader.h"

namespace nettest {

bool Ipv6LoopbackAvailable() {
    int fd = ::socket(AF_INET6, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_in6 a{};
    a.sin6_family = AF_INET6;
    a.sin6_addr = in6addr_loopback;
    // A socket can often be created even where ::1 is not configured; binding to it is the real
    // test. Port zero avoids a clash with a port in use.
    bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

// 32 bytes, because SendKey splits the key at 16. Bytes 16 apart differ by 208 modulo 256, so the
// halves are distinct: seed 1 gives 32 at index 0 and 240 at index 16.
Bytes TestKey(uint8_t seed) {
    Bytes k(32);
    for (size_t i = 0; i < k.size(); ++i) k[i] = static_cast<uint8_t>(seed * 31 + i * 13 + 1);
    return k;
}

LoopbackPeer::LoopbackPeer(bool v6, int backlog) {
    listener_ = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0) throw std::runtime_error("socket");
    int one = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // Large enough for either address family. It is zeroed, so the port is 0 and the kernel picks
    // one.
    sockaddr_storage ss{};
    socklen_t len;
    if (v6) {
        auto* a = reinterpret_cast<sockaddr_in6*>(&ss);
        a->sin6_family = AF_INET6;
        a->sin6_addr = in6addr_loopback;
        len = sizeof *a;
        host_ = "::1";
    } else {
        auto* a = reinterpret_cast<sockaddr_in*>(&ss);
        a->sin_family = AF_INET;
        a->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        len = sizeof *a;
        host_ = "127.0.0.1";
    }
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&ss), len) != 0 || ::listen(listener_, backlog) != 0)
        throw std::runtime_error("bind/listen");
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&ss), &len);
    port_ = v6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&ss)->sin6_port)
               : ntohs(reinterpret_cast<sockaddr_in*>(&ss)->sin_port);
}

LoopbackPeer::~LoopbackPeer() {
    StopFlood();
    CloseClient();
    if (listener_ >= 0) ::close(listener_);
}

// Drops the previous client first, so there is never more than one. False means nobody connected
// in time or the accept failed.
bool LoopbackPeer::Accept(double waitSeconds) {
    CloseClient();
    pollfd p{listener_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(waitSeconds * 1000)) <= 0) return false;
    conn_ = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    // A new connection starts in the clear, whatever key the last one ended with.
    crypto_.clear_key();
    return conn_ >= 0;
}

// Needs an accepted client. An earlier flood is joined first, so the flag and the counter are
// reset while no thread uses them.
void LoopbackPeer::StartFlood(uint16_t id, size_t bodyBytes) {
    StopFlood();
    floodStop_ = false;
    floodSent_ = 0;
    flood_ = std::thread([this, id, bodyBytes] {
        // At least four bytes, to hold the frame number.
        Bytes body(std::max<size_t>(bodyBytes, 4), 0x5a);
        for (uint32_t n = 0; !floodStop_; ++n) {
            // The frame number goes in low byte first, 258 as 02 01 00 00, so the receiver can
            // tell a lost or reordered frame.
            for (int i = 0; i < 4; ++i) body[static_cast<size_t>(i)] = static_cast<uint8_t>(n >> (8 * i));
            // Encrypted on a copy, because the cipher works in place and body is the template for
            // the next frame.
            Bytes b = body;
            if (id > 50) crypto_.encrypt(b.data(), b.size());
            Bytes wire = net::EncodeFrame(id, b.data(), b.size());
            size_t at = 0;
            while (at < wire.size() && !floodStop_) {
                // Bounded waits, so that a stop is seen while the client holds us back.
                pollfd p{conn_, POLLOUT, 0};
                if (::poll(&p, 1, 50) < 0) return;
                // No events means the 50 ms ran out, so the loop goes round and looks at the stop
                // flag. Events without POLLOUT mean an error or hang-up, which ends the flood.
                if (!(p.revents & POLLOUT)) {
                    if (p.revents) return;
                    continue;
                }
                // MSG_DONTWAIT keeps a full send buffer from blocking the thread, where it could
                // not see the stop flag.
                ssize_t sent = ::send(conn_, wire.data() + at, wire.size() - at, MSG_NOSIGNAL | MSG_DONTWAIT);
                if (sent < 0 && (errno == EAGAIN || errno == EINTR)) continue;
                if (sent <= 0) return;
                at += static_cast<size_t>(sent);
            }
            // Counts frames handed to the kernel in full; one cut short by a stop is left out.
            if (at == wire.size()) ++floodSent_;
        }
    });
}

// Harmless when no flood runs: the thread is then not joinable and just the flag is set.
void LoopbackPeer::StopFlood() {
    floodStop_ = true;
    if (flood_.joinable()) flood_.join();
}

void LoopbackPeer::CloseClient() {
    StopFlood();
    if (conn_ < 0) return;
    // Closing with bytes unread would reset the connection, and the client
    // logs a reset: end our side, then read up to the client's end of stream.
    ::shutdown(conn_, SHUT_WR);
    uint8_t sink[4096];
    while (true) {
        pollfd p{conn_, POLLIN, 0};
        // Gives up after two seconds of silence, so a client that never closes cannot hang the
        // test.
        if (::poll(&p, 1, 2000) <= 0) break;
        if (::recv(conn_, sink, sizeof sink, 0) <= 0) break;
    }
    ::close(conn_);
    // Marks the connection as gone, which turns a second CloseClient, such as the destructor's,
    // into a no-op.
    conn_ = -1;
}

// Blocks until the kernel has taken all the bytes. A failed send throws, so a test cannot go on
// with half a message sent.
void LoopbackPeer::SendRaw(const Bytes& bytes) {
    size_t at = 0;
    while (at < bytes.size()) {
        ssize_t n = ::send(conn_, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
        if (n <= 0) throw std::runtime_error("peer send failed");
        at += static_cast<size_t>(n);
    }
}

void LoopbackPeer::SendFrame(uint16_t id, const Bytes& body) {
    Bytes b = body;
    // Ids up to 50 always travel in the clear. Above that the body is enciphered once a key is
    // set; without one encrypt leaves it as it is.
    if (id > 50) crypto_.encrypt(b.data(), b.size());
    SendRaw(net::EncodeFrame(id, b.data(), b.size()));
}

void LoopbackPeer::SendKey(const Bytes& key) {
    SendFrame(51, key);  // enciphered only when a key is already in force
    // The switch comes after the send, since the client can use the new key only once it has read
    // this frame. The halves are swapped to mirror the client's directions, so the key needs 32
    // bytes.
    Bytes swapped(key.begin() + 16, key.end());
    swapped.insert(swapped.end(), key.begin(), key.begin() + 16);
    crypto_.set_key(swapped.data(), swapped.size());
}

// The wait applies to each poll and not to the whole read, so a slow trickle can take longer. On
// false, some bytes may already have been consumed.
bool LoopbackPeer::ReadExactly(uint8_t* out, size_t n, double waitSeconds) {
    size_t at = 0;
    while (at < n) {
        pollfd p{conn_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(waitSeconds * 1000)) <= 0) return false;
        ssize_t got = ::recv(conn_, out + at, n - at, 0);
        if (got <= 0) return false;
        at += static_cast<size_t>(got);
    }
    return true;
}

std::optional<Frame> LoopbackPeer::ReadFrame(double waitSeconds) {
    uint8_t head[6];
    if (!ReadExactly(head, 6, waitSeconds)) return std::nullopt;
    Frame f;
    f.id = net::ReadU16(head);
    // Two bytes of id, then four of length. A negative length is refused before the cast would
    // turn it into a huge size.
    int32_t length = net::ReadI32(head + 2);
    if (length < 0) return std::nullopt;
    f.body.resize(static_cast<size_t>(length));
    if (length > 0 && !ReadExactly(f.body.data(), f.body.size(), waitSeconds)) return std::nullopt;
    // Applied whatever the id, unlike in SendFrame. Without a key, or with an empty body, it
    // changes nothing.
    crypto_.decrypt(f.body.data(), f.body.size());
    return f;
}

// Reads and discards what the client still sends, so pending data does not hide the close. Each
// byte received starts the wait anew.
bool LoopbackPeer::ClientClosed(double waitSeconds) {
    uint8_t b;
    while (true) {
        pollfd p{conn_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(waitSeconds * 1000)) <= 0) return false;
        ssize_t got = ::recv(conn_, &b, 1, 0);
        if (got <= 0) return true;  // end of stream, or reset by the linger-0 close
    }
}

}  // namespace nettest
