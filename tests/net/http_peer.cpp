/*
 * Serves canned HTTP answers to one client at a time on a background thread. The constructor binds
 * and starts the thread; Serve accepts a connection and Handle reads one request, asks the
 * handler, records the request and sends the answer. The handler therefore runs on the server
 * thread, and the recorded list is shared with the test under a mutex. An eventfd wakes the polls
 * that wait for a client or a request, which is how the destructor ends the thread.
 */
#include "http_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>

namespace nettest {

HttpPeer::HttpPeer(Handler handler) : handler_(std::move(handler)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays zero, which asks the kernel for a free one; getsockname reads back which it
    // was.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&a), len) != 0 ||
        ::listen(listener_, 8) != 0)
        throw std::runtime_error("http peer: bind/listen");
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    stop_ = ::eventfd(0, EFD_CLOEXEC);
    // Started last, because Serve uses the listener and the stop descriptor at once.
    thread_ = std::thread([this] { Serve(); });
}

HttpPeer::~HttpPeer() {
    uint64_t one = 1;
    // An eventfd takes writes of eight bytes. Nobody reads it back, so it stays readable and stops
    // whichever poll comes next.
    [[maybe_unused]] auto n = ::write(stop_, &one, sizeof one);
    // Joined before the descriptors are closed, since the thread still polls them until it
    // returns.
    thread_.join();
    ::close(listener_);
    ::close(stop_);
}

std::string HttpPeer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<HttpSeen> HttpPeer::Seen() {
    std::lock_guard lock(mutex_);
    return seen_;
}

// extraHeaders goes in as it is, so each line in it must bring its own "\r\n". The "\r\n" after it
// is the blank line that ends the head.
std::string HttpPeer::Reply(int status, const std::string& body, const std::string& extraHeaders) {
    return "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n" + extraHeaders + "\r\n" + body;
}

void HttpPeer::Serve() {
    while (true) {
        pollfd fds[2] = {{listener_, POLLIN, 0}, {stop_, POLLIN, 0}};
        // Waits without a limit; a failed poll, for example one interrupted by a signal, is simply
        // tried again.
        if (::poll(fds, 2, -1) < 0) continue;
        if (fds[1].revents) return;
        int conn = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (conn < 0) continue;
        // Runs on this same thread, so further clients wait in the listen backlog until it
        // returns.
        Handle(conn);
        ::close(conn);
    }
}

void HttpPeer::Handle(int conn) {
    std::string data;
    char buf[65536];
    // Appends whatever has arrived to data. False means stop, five seconds of silence, end of
    // stream or an error.
    auto readMore = [&]() {
        pollfd fds[2] = {{conn, POLLIN, 0}, {stop_, POLLIN, 0}};
        if (::poll(fds, 2, 5000) <= 0 || fds[1].revents) return false;
        ssize_t n = ::recv(conn, buf, sizeof buf, 0);
        if (n <= 0) return false;
        data.append(buf, static_cast<size_t>(n));
        return true;
    };
    size_t end;
    // The head may come in several pieces. If it never completes, the connection closes with no
    // answer and nothing is recorded.
    while ((end = data.find("\r\n\r\n")) == std::string::npos)
        if (!readMore()) return;
    HttpSeen seen;
    std::string head = data.substr(0, end);
    size_t lineEnd = head.find("\r\n");
    std::string first = head.substr(0, lineEnd);
    seen.method = first.substr(0, first.find(' '));
    // The target lies between the first and the last space: in "GET /a HTTP/1.1" these are at 3
    // and 6, so two characters are taken from index 4.
    seen.target = first.substr(first.find(' ') + 1, first.rfind(' ') - first.find(' ') - 1);
    size_t at = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
    while (at < head.size()) {
        size_t next = head.find("\r\n", at);
        // head was cut before the blank line, so its last header has no line end to find.
        if (next == std::string::npos) next = head.size();
        std::string line = head.substr(at, next - at);
        auto colon = line.find(':');
        if (colon != std::string::npos) {
            std::string name = line.substr(0, colon);
            // Lower-case names make the content-length lookup below work however the client spells
            // it. A repeated header keeps its last value.
            std::transform(name.begin(), name.end(), name.begin(), ::tolower);
            std::string value = line.substr(colon + 1);
            value.erase(0, value.find_first_not_of(' '));
            seen.headers[name] = value;
        }
        at = next + 2;
    }
    size_t length = seen.headers.contains("content-length") ? std::stoul(seen.headers["content-length"]) : 0;
    // The body starts four bytes after end, past the blank line. If the client stops early, the
    // handler still sees the part that came.
    while (data.size() < end + 4 + length)
        if (!readMore()) break;
    seen.body = data.substr(end + 4, length);
    HttpAnswer answer = handler_(seen);
    {
        // Recorded before the answer goes out, so a client that has its response can rely on
        // Seen() holding the request.
        std::lock_guard lock(mutex_);
        seen_.push_back(seen);
    }
    // Keeps the connection open and silent until the destructor signals stop. No other client is
    // served meanwhile.
    if (answer.hang) {
        pollfd p{stop_, POLLIN, 0};
        ::poll(&p, 1, -1);
        return;
    }
    size_t sent = 0;
    while (sent < answer.raw.size()) {
        // send may take just a part, hence the loop. MSG_NOSIGNAL turns a client that has gone
        // into an error return instead of a SIGPIPE that would end the test program.
        ssize_t n = ::send(conn, answer.raw.data() + sent, answer.raw.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<size_t>(n);
    }
    ::shutdown(conn, SHUT_WR);
    // Let the client read to the end before the close.
    pollfd p{conn, POLLIN, 0};
    ::poll(&p, 1, 2000);
}

}  // namespace nettest
