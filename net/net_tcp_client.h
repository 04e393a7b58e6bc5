#pragma once
// The session's socket layer: one TCP connection, the incoming stream cut
// into frames (frame_reader.h), outgoing frames queued in two alternating
// buffers so that frames can be added while a write is in flight.
//
// Each connection has one worker thread that connects, reads and writes
// (poll over a non-blocking socket); the three callbacks are called from it.
// Lock order: the transport calls the disconnect callback holding its own
// lock, so an owner must never call into the transport holding its lock.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/frame_reader.h"

namespace net {

// A callback list: handlers called in the order they were added. Adding
// while a worker calls the list is safe; calling allocates nothing.
template <class... Args>
class Callbacks {
  public:
    using Handler = std::function<void(Args...)>;
    void Add(Handler h) {
        std::lock_guard lock(mutex_);
        auto next = std::make_shared<std::vector<Handler>>(list_ ? *list_ : std::vector<Handler>{});
        next->push_back(std::move(h));
        list_ = std::move(next);
    }
    void Clear() {
        std::lock_guard lock(mutex_);
        list_.reset();
    }
    void operator()(Args... args) const {
        std::shared_ptr<const std::vector<Handler>> list;
        {
            std::lock_guard lock(mutex_);
            list = list_;
        }
        if (!list) return;
        for (auto& h : *list) h(args...);
    }

  private:
    mutable std::mutex mutex_;
    std::shared_ptr<const std::vector<Handler>> list_;
};

class NetTcpClient {
  public:
    // 0 connected, 1 the connect failed with an error, 2 it ended without a connection.
    using OnConnectCallback = Callbacks<int>;
    // id, receive buffer, body offset, body length; copy the body during the call.
    using OnDataRecevieCallback = Callbacks<uint16_t, const uint8_t*, int, int>;
    using OnDisconnectCallback = Callbacks<>;

    NetTcpClient();
    ~NetTcpClient();
    NetTcpClient(const NetTcpClient&) = delete;
    NetTcpClient& operator=(const NetTcpClient&) = delete;

    OnConnectCallback OnConnectEvent;
    OnDataRecevieCallback OnDataRecevieEvent;
    OnDisconnectCallback OnDisconnectEvent;

    // Starts a connect (IPv6 when the host has a colon); false while connected
    // or when the host cannot be resolved or the socket made.
    bool Connect(const std::string& host, int port);
    // Queues one frame; false without a connection, for a body that cannot
    // fit a frame, or when the free buffer is full.
    bool Send(uint16_t id, const uint8_t* body, int length);
    // Closes the current socket if connected; its worker then reports the
    // disconnect, unless a new Connect replaced it meanwhile.
    void Close();
    // Ends every connection and its worker without calling any callback.
    // The owner calls it before the state its callbacks use goes away.
    void Stop();

    // The owner's receive gate, asked by the worker before each read: while
    // it says no, nothing more is read (the peer's sends back up in TCP,
    // which holds the sender back) but queued frames still go out.
    // ResumeReceive wakes a worker held at the gate. Set before Connect.
    using ReceiveGate = std::function<bool()>;
    void SetReceiveGate(ReceiveGate gate) { gate_ = std::move(gate); }
    void ResumeReceive();

    // Counts the connects that made a current socket: a report made for an
    // older one is stale (a callback reads it for the socket it reports on).
    uint32_t ConnectionSerial() const { return serial_; }
    // Whether a current socket exists and is connected.
    bool Connected() const;
    // Why the last connect failed ("cannot connect to HOST:PORT: reason"),
    // "" after one that did not.
    std::string LastConnectError() const;
    // Test support: bytes waiting in the send buffers.
    size_t PendingSendBytes() const;

  private:
    struct Socket;
    void Run(std::shared_ptr<Socket> sock);
    int FinishConnect(Socket& sock);
    void ReadLoop(const std::shared_ptr<Socket>& sock);
    // Writes what the socket takes of the in-flight buffer; false on an error.
    bool WriteSome(const std::shared_ptr<Socket>& sock);
    void Shutdown(const std::shared_ptr<Socket>& sock);
    void ReapFinished();

    mutable std::recursive_mutex obj;
    std::shared_ptr<Socket> client;
    std::vector<std::shared_ptr<Socket>> workers_;
    std::vector<uint8_t> sendBuffer[2];
    int sendIndex = 0;
    size_t sendOffset_ = 0;  // how much of sendBuffer[sendIndex] is written
    bool isSending = false;
    uint32_t msgHead = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<uint32_t> serial_{0};
    ReceiveGate gate_;
    std::string lastConnectError_;
};

}  // namespace net
