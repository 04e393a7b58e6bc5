/*
 * Runs a TCP connection on a worker thread: Connect looks the host up and starts Run, which
 * finishes the connect, reports the result and then stays in ReadLoop until the socket ends. Other
 * threads steer that worker by changing state under obj and waking its poll through an eventfd.
 * Send fills one buffer while WriteSome drains the other, and they swap when the drained one is
 * out. ReadLoop ends through Shutdown, which reports a disconnect if the socket is still the
 * current one.
 */
#include "net/net_tcp_client.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "engine/log.h"

namespace net {
namespace {

// What the network or the peer did is logged as an error, without a trace:
// traces are for faults of the program.
void LogFailure(const std::string& what) {
    eng::Log::Error(what);
}

std::string ErrnoText(const char* step, int err) {
    return std::string(step) + ": " + std::strerror(err);
}

}  // namespace

// Shared by client, workers_ and the worker's own lambda. The descriptors are closed in the
// destructor, when the last of these lets go, so a worker cannot poll a number the system has
// already reused.
struct NetTcpClient::Socket {
    int fd = -1;
    std::string where;  // HOST:PORT, for messages
    int wake = -1;      // eventfd: a write was queued, or the socket was closed
    std::vector<sockaddr_storage> addresses;
    std::vector<socklen_t> lengths;
    std::atomic<bool> connected{false};
    std::atomic<bool> closed{false};
    std::atomic<bool> finished{false};
    std::thread thread;
    // Each connection cuts its own stream: an old worker may still be winding
    // down while the next connection reads.
    FrameReader reader;

    ~Socket() {
        if (fd >= 0) ::close(fd);
        if (wake >= 0) ::close(wake);
    }
    void Wake() const {
        uint64_t one = 1;
        [[maybe_unused]] auto n = ::write(wake, &one, sizeof one);
    }
    void CloseSocket() {
        connected = false;
        // The exchange lets just the first caller shut the socket down. It is shutdown and not
        // close because the worker may still be using fd.
        if (!closed.exchange(true)) {
            ::shutdown(fd, SHUT_RDWR);
            Wake();
        }
    }
};

NetTcpClient::NetTcpClient() {
    for (auto& b : sendBuffer) b.reserve(kFrameBufferSize);
}

NetTcpClient::~NetTcpClient() {
    Stop();
}

// Sockets are closed under obj but joined without it: workers take obj on their way out and would
// deadlock with a joining holder. Must not be called from a callback, since a worker cannot join
// itself.
void NetTcpClient::Stop() {
    std::vector<std::shared_ptr<Socket>> all;
    {
        std::lock_guard lock(obj);
        stopping_ = true;
        all.swap(workers_);
        client.reset();
        for (auto& s : all) s->CloseSocket();
    }
    for (auto& s : all)
        if (s->thread.joinable()) s->thread.join();
    std::lock_guard lock(obj);
    stopping_ = false;
}

bool NetTcpClient::Connected() const {
    std::lock_guard lock(obj);
    return client && client->connected;
}

size_t NetTcpClient::PendingSendBytes() const {
    std::lock_guard lock(obj);
    // In-flight bytes already sent are not counted: with 100 in flight, 40 of them sent, and 30
    // queued behind, the result is 90.
    return sendBuffer[0].size() + sendBuffer[1].size() - (isSending ? sendOffset_ : 0);
}

void NetTcpClient::ReapFinished() {
    for (auto it = workers_.begin(); it != workers_.end();) {
        // finished is set by the last statement of Run, so this join waits for no lock or
        // callback, even though obj is held here.
        if ((*it)->finished) {
            (*it)->thread.join();
            it = workers_.erase(it);
        } else {
            ++it;
        }
    }
}

// The name lookup runs on the calling thread with obj held, so it can block other calls. True
// means that a worker has started; the outcome comes through OnConnectEvent.
bool NetTcpClient::Connect(const std::string& host, int port) {
    std::lock_guard lock(obj);
    if (client && client->connected) return false;
    ReapFinished();
    auto sock = std::make_shared<Socket>();
    int family = host.find(':') != std::string::npos ? AF_INET6 : AF_INET;
    try {
        sock->fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (sock->fd < 0) throw std::runtime_error(ErrnoText("socket", errno));
        sock->wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (sock->wake < 0) throw std::runtime_error(ErrnoText("eventfd", errno));
        int size = kFrameBufferSize, off = 0;
        linger lg{1, 0};
        ::setsockopt(sock->fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
        ::setsockopt(sock->fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
        ::setsockopt(sock->fd, IPPROTO_TCP, TCP_NODELAY, &off, sizeof off);
        ::setsockopt(sock->fd, SOL_SOCKET, SO_LINGER, &lg, sizeof lg);
        sock->where = (family == AF_INET6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
        client = sock;
        ++serial_;
        lastConnectError_.clear();

        // Bytes left from the previous connection must go: the tail of a half-sent frame would put
        // the new stream out of step.
        for (auto& b : sendBuffer) b.clear();
        sendIndex = 0;
        sendOffset_ = 0;
        isSending = false;
        msgHead = 0;

        addrinfo hints{};
        hints.ai_family = family;
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_flags = AI_NUMERICSERV;
        addrinfo* found = nullptr;
        std::string service = std::to_string(port);
        if (port < 0 || port > 65535) throw std::runtime_error("bad port " + service);
        int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
        if (rc != 0) throw std::runtime_error("resolve " + host + ": " + ::gai_strerror(rc));
        for (auto* a = found; a; a = a->ai_next) {
            sockaddr_storage ss{};
            std::memcpy(&ss, a->ai_addr, a->ai_addrlen);
            sock->addresses.push_back(ss);
            sock->lengths.push_back(static_cast<socklen_t>(a->ai_addrlen));
        }
        ::freeaddrinfo(found);
        if (sock->addresses.empty()) throw std::runtime_error("resolve " + host + ": no address");

        // obj is still held here, so the worker cannot mark itself connected before it is in
        // workers_.
        sock->thread = std::thread([this, sock] { Run(sock); });
        workers_.push_back(sock);
    } catch (const std::exception& e) {
        lastConnectError_ =
            std::string("cannot connect to ") + host + ":" + std::to_string(port) + ": " + e.what();
        LogFailure(lastConnectError_);
        // No worker runs for this socket, so the failure is told by the return value and not by
        // OnConnectEvent.
        client.reset();
        return false;
    }
    return true;
}

int NetTcpClient::FinishConnect(Socket& sock) {
    int lastError = 0;
    for (size_t i = 0; i < sock.addresses.size() && !sock.closed; ++i) {
        int rc = ::connect(sock.fd, reinterpret_cast<const sockaddr*>(&sock.addresses[i]), sock.lengths[i]);
        int err = rc == 0 ? 0 : errno;
        if (err == EINPROGRESS) {
            pollfd fds[2] = {{sock.fd, POLLOUT, 0}, {sock.wake, POLLIN, 0}};
            while (::poll(fds, 2, -1) < 0 && errno == EINTR) {
            }
            // Stop ends the wait through the eventfd. Testing closed before the socket's error
            // makes that come out as 2 and not as a failed connect.
            if (sock.closed) return 2;
            socklen_t len = sizeof err;
            ::getsockopt(sock.fd, SOL_SOCKET, SO_ERROR, &err, &len);
        }
        if (err == 0) return 0;
        lastError = err;
    }
    if (sock.closed) return 2;
    std::string why = "cannot connect to " + sock.where + ": " + std::strerror(lastError);
    {
        std::lock_guard lock(obj);
        lastConnectError_ = why;
    }
    LogFailure(why);
    return 1;
}

void NetTcpClient::Run(std::shared_ptr<Socket> sock) {
    int result = FinishConnect(*sock);
    if (result == 0) {
        std::lock_guard lock(obj);
        // Tested under obj, where Stop closes sockets, so a close cannot slip in between the test
        // and the flag.
        if (sock->closed)
            result = 2;
        else
            sock->connected = true;
    }
    if (!stopping_) OnConnectEvent(result);
    if (result == 0) ReadLoop(sock);
    sock->finished = true;
}

void NetTcpClient::ReadLoop(const std::shared_ptr<Socket>& sock) {
    sock->reader.Reset();
    auto dispatch = [this, &sock](uint16_t id, const uint8_t* buffer, int offset, int length) {
        // One read may hold several frames; once a handler closes the socket, the rest are
        // dropped.
        if (sock->closed || stopping_) return;
        OnDataRecevieEvent(id, buffer, offset, length);
    };
    bool hungUp = false;  // seen while held at the gate: the socket is left alone until it opens
    while (true) {
        bool wantWrite;
        {
            std::lock_guard lock(obj);
            wantWrite = client == sock && isSending;
        }
        const bool open = !gate_ || gate_();
        if (open) hungUp = false;
        const short events = static_cast<short>((open ? POLLIN : 0) | (wantWrite ? POLLOUT : 0));
        // poll reports a hang-up even when no events are asked for. With the gate shut and nothing
        // to write, fd becomes -1, which poll skips; otherwise a dead peer would make the loop
        // spin.
        const bool watchSocket = open || (wantWrite && !hungUp);
        pollfd fds[2] = {{watchSocket ? sock->fd : -1, events, 0}, {sock->wake, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            eng::Log::Exception(std::runtime_error(ErrnoText("poll", errno)));
            Shutdown(sock);
            return;
        }
        if (fds[1].revents) {
            uint64_t n;
            // Reading sets the counter back to zero; left alone, it would make the following polls
            // return at once.
            [[maybe_unused]] auto r = ::read(sock->wake, &n, sizeof n);
        }
        if (sock->closed) {
            Shutdown(sock);
            return;
        }
        if (fds[0].revents & POLLOUT) {
            if (!WriteSome(sock)) return;
        }
        if (!open) {
            if (fds[0].revents & (POLLHUP | POLLERR)) hungUp = true;
            continue;
        }
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            ssize_t n = ::recv(sock->fd, sock->reader.ReadPlace(), sock->reader.ReadRoom(), 0);
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) continue;
            if (n < 0) {
                LogFailure(ErrnoText("read", errno));
                Shutdown(sock);
                return;
            }
            if (n == 0) {  // the peer closed the stream
                Shutdown(sock);
                return;
            }
            try {
                if (!sock->reader.Received(static_cast<size_t>(n), dispatch))
                    throw std::runtime_error("frame body length out of range");
            } catch (const std::exception& e) {
                LogFailure(e.what());
                Shutdown(sock);
                return;
            }
        }
    }
}

bool NetTcpClient::WriteSome(const std::shared_ptr<Socket>& sock) {
    std::unique_lock lock(obj);
    if (client != sock || !isSending) return true;
    auto& buf = sendBuffer[sendIndex];
    while (sendOffset_ < buf.size()) {
        ssize_t n = ::send(sock->fd, buf.data() + sendOffset_, buf.size() - sendOffset_, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        // The offset is kept and isSending stays set, so ReadLoop asks for POLLOUT and resumes at
        // this byte.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
        if (n < 0) {
            // Saved first: the calls in Shutdown can overwrite errno.
            int err = errno;
            Shutdown(sock);
            LogFailure(ErrnoText("write", err));
            return false;
        }
        sendOffset_ += static_cast<size_t>(n);
    }
    // The buffer is out: the other one, filled meanwhile, goes next.
    buf.clear();
    sendOffset_ = 0;
    sendIndex = (sendIndex + 1) % 2;
    // If Send queued nothing meanwhile, isSending drops and the next Send has to start the writing
    // again.
    isSending = !sendBuffer[sendIndex].empty();
    return true;
}

bool NetTcpClient::Send(uint16_t id, const uint8_t* body, int length) {
    std::lock_guard lock(obj);
    if (!client || !client->connected || length < 0 || length > kFrameBufferSize) return false;
    // Frames go to the buffer not in flight. From idle with sendIndex 0, the first frame fills
    // buffer 1, which becomes the one in flight; the next ones collect in buffer 0.
    int target = (sendIndex + 1) % 2;
    auto& buf = sendBuffer[target];
    if (buf.size() + kFrameHeaderSize + static_cast<size_t>(length) > static_cast<size_t>(kFrameBufferSize))
        return false;
    AppendU16(buf, id);
    AppendI32(buf, length);
    if (length > 0) buf.insert(buf.end(), body, body + length);
    if (!isSending) {
        isSending = true;
        sendIndex = target;
        sendOffset_ = 0;
        // The worker may be in a poll that did not ask for POLLOUT.
        client->Wake();
    }
    return true;
}

std::string NetTcpClient::LastConnectError() const {
    std::lock_guard lock(obj);
    return lastConnectError_;
}

void NetTcpClient::ResumeReceive() {
    std::lock_guard lock(obj);
    if (client) client->Wake();
}

void NetTcpClient::Close() {
    std::lock_guard lock(obj);
    // client stays set, so that Shutdown, run by the worker, still finds it current and reports.
    if (client && client->connected) client->CloseSocket();
}

void NetTcpClient::Shutdown(const std::shared_ptr<Socket>& sock) {
    std::lock_guard lock(obj);
    sock->CloseSocket();
    if (sock == client) {
        // Cleared before the callback, so a handler sees no connection and a second Shutdown of
        // the same socket reports nothing. obj is recursive, so a handler can call back into this
        // client on this thread.
        client.reset();
        if (!stopping_) OnDisconnectEvent();
    }
}

}  // namespace net
