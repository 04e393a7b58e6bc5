#pragma once
// The session's HTTP requests over libcurl, one worker thread each. Replies
// come back through `deliver` (on the worker). The owner's thread watches
// each wait on the engine's real-time clock (Watch, from Tick) and aborts a
// request whose wait ran out.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "net/http_reply.h"

namespace net {

struct HttpRequest {
    std::string url;
    bool post = false;
    std::string contentType;
    bool acceptAny = false;
    std::vector<uint8_t> body;
    bool binary = false;
    std::optional<std::vector<uint8_t>> userData;
    uint16_t replyId = 0;
};

class HttpWorkers {
  public:
    using Deliver = std::function<void(uint16_t replyId, std::vector<uint8_t> body)>;
    static constexpr const char* kUserAgent = "ma32";

    HttpWorkers();
    ~HttpWorkers();  // aborts and joins every request, delivering nothing more
    HttpWorkers(const HttpWorkers&) = delete;
    HttpWorkers& operator=(const HttpWorkers&) = delete;

    void SetDeliver(Deliver deliver) { deliver_ = std::move(deliver); }
    // False (logged) when the request cannot start, e.g. a malformed URL.
    bool Start(HttpRequest request, const char* what, double now);
    // Aborts every request whose current wait began more than `limit`
    // seconds before `now`.
    void Watch(double now, double limit);
    // Test support: requests not yet delivered.
    size_t Active();

    struct Job;  // one request and its worker (session_http.cpp)

  private:
    void Run(const std::shared_ptr<Job>& job);

    Deliver deliver_;
    std::mutex mutex_;
    std::vector<std::shared_ptr<Job>> jobs_;
    std::atomic<bool> stopping_{false};
};

}  // namespace net
