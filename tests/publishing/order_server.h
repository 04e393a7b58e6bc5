#pragma once
// The publisher's order server as a real HTTP server on 127.0.0.1 (a free
// port), answering the four payment paths with plain text: each path
// scripted (status, reply, or held past the client's timeout), every request
// body recorded byte for byte. The payment tests and the kill drill run it.
#include <httplib.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "publishing/core/qorv_http_client.h"

namespace paytest {

inline const std::vector<std::string> kPaths = {"/alipayAppPay", "/wxpayAppPay", "/alipayTradeQuery",
                                                "/wxpayTradeQuery"};

// Form encoding, as the order server's replies carry it.
inline std::string FormEncode(const std::string& s) {
    return PercentEncode(s);
}

class OrderServer {
  public:
    struct Reply {
        int status = 200;
        std::string text;   // "" on an order path: the made order string or prepay id
        bool hold = false;  // never answers while the client waits
    };
    struct Request {
        std::string path, body;
    };

    OrderServer();
    ~OrderServer();
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    void Script(const std::string& path, Reply reply);
    void ResetScripts();
    std::vector<Request> Requests();
    std::vector<std::string> Paths();
    std::set<std::string> HeldPaths();
    void ClearRequests();

  private:
    void Answer(const std::string& path, const httplib::Request& req, httplib::Response& res);
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::mutex m_;
    std::condition_variable released_;
    bool stopping_ = false;
    std::map<std::string, Reply> scripts_;
    std::vector<Request> requests_;
};

}  // namespace paytest
