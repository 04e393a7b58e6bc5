#pragma once
// A small HTTP/1.1 server of ours on 127.0.0.1 (a port the kernel picks) for
// the session's HTTP tests: it records each request and answers with the raw
// bytes its handler gives, or not at all while `hang` is set.
#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace nettest {

struct HttpSeen {
    std::string method, target;
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
};

struct HttpAnswer {
    std::string raw;    // the whole response, sent as is, then the connection closes
    bool hang = false;  // read the request, never answer
};

class HttpPeer {
  public:
    using Handler = std::function<HttpAnswer(const HttpSeen&)>;
    explicit HttpPeer(Handler handler);
    ~HttpPeer();
    HttpPeer(const HttpPeer&) = delete;
    HttpPeer& operator=(const HttpPeer&) = delete;

    std::string Url(const std::string& path = "/") const;
    std::vector<HttpSeen> Seen();

    // A response with a status, a Content-Length and the body.
    static std::string Reply(int status, const std::string& body, const std::string& extraHeaders = "");

  private:
    void Serve();
    void Handle(int conn);

    Handler handler_;
    int listener_ = -1;
    int stop_ = -1;
    int port_ = 0;
    std::mutex mutex_;
    std::vector<HttpSeen> seen_;
    std::thread thread_;
};

}  // namespace nettest
