#pragma once
// HTTP requests on the I/O pool (io_pool.h): the transport the game's web
// clients build on.
//
//   eng::HttpRequest r;
//   r.method = "POST";
//   r.url = "https://example.org/orders";
//   r.headers = {{"Content-Type", "application/json"}};
//   r.body = R"({"id":1})";
//   r.timeoutSeconds = 3;
//   eng::HttpResponse res = co_await eng::GetHttpClient()->Send(r).response;
//   if (res.error == eng::HttpError::None && res.status == 200) Use(res.body);
//
// Rules:
//  - The response task always completes normally, on the main thread at a
//    frame start (the pool's rules); what went wrong is in `error`. A reply
//    with any status, 404 and 500 included, is a reply: `error` stays None.
//  - Bodies are bytes both ways (std::string holds any byte). An empty body
//    sends none (a POST then carries Content-Length: 0).
//  - A non-empty `form` sends multipart/form-data (POST unless `method` says
//    otherwise); a part with a file name is a file part of those bytes.
//  - Headers go out in the given order; "Name" with an empty value sends the
//    header empty. Response headers are kept in the order received (of the
//    final reply only).
//  - Only http and https; TLS verifies the peer's certificate chain and that
//    it names the host. Redirects are not followed.
//  - `timeoutSeconds` bounds the whole exchange (default 30 s; 0 or less:
//    the I/O pool's own limit).
//  - `maxBodyBytes` bounds the reply body (16 MiB by default): a reply that
//    declares or brings more stops there with TooLarge, "reply too large:
//    more than N bytes". The headers of a reply are bounded too.
//  - A body quoted in a log goes through BodyForLog.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/task.h"

namespace eng {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpFormPart {
    std::string name;
    std::string value;        // the text of a field, or a file part's bytes
    std::string fileName;     // set: a file part
    std::string contentType;  // of a file part; empty: application/octet-stream
};

inline constexpr size_t kDefaultMaxReplyBytes = 16 * 1024 * 1024;
inline constexpr size_t kMaxReplyHeaderBytes = 256 * 1024;
// How much of a body a log line quotes.
inline constexpr size_t kLoggedBodyBytes = 512;

struct HttpRequest {
    std::string method = "GET";
    std::string url;
    HttpHeaders headers;
    std::string body;
    std::vector<HttpFormPart> form;
    double timeoutSeconds = 30;
    size_t maxBodyBytes = kDefaultMaxReplyBytes;
};

enum class HttpError {
    None,
    Timeout,
    Cancelled,
    BadUrl,    // malformed, or not http/https
    Connect,   // the host could not be resolved or reached
    Tls,       // handshake failed, or the peer is not who it claims to be
    Transfer,  // the connection broke, or the reply was not HTTP
    TooLarge,  // the reply was past the request's bound
};
const char* HttpErrorName(HttpError e);

struct HttpResponse {
    HttpError error = HttpError::None;
    std::string errorText;  // the transport's words, for logs
    int status = 0;         // 0 when no reply came
    HttpHeaders headers;
    std::string body;  // what arrived, also after an error (never past the bound)

    // The first header of that name (any case), or "".
    std::string Header(const std::string& name) const;
};

// At most kLoggedBodyBytes of `body` (cut before a partial UTF-8 sequence),
// and when cut, how long the whole was: "<head>... (N bytes)".
std::string BodyForLog(std::string_view body);

// A request under way.
struct HttpCall {
    Task<HttpResponse> response;
    std::function<void()> cancel;
    // The response reports Cancelled at the next frame start unless it was
    // already handed back. Any thread.
    void Cancel() const {
        if (cancel) cancel();
    }
};

class HttpClient {
  public:
    virtual ~HttpClient() = default;
    virtual HttpCall Send(HttpRequest request) = 0;
};

struct HttpClientOptions {
    // PEM file of the certificate authorities to trust instead of the
    // system's; empty: the system's.
    std::string caFile;
};

// The libcurl client on the I/O pool.
std::shared_ptr<HttpClient> MakeCurlHttpClient(HttpClientOptions options = {});

// The installed client; without one, a libcurl client with the system's
// authorities. ResetEngineState removes an installed one.
std::shared_ptr<HttpClient> GetHttpClient();
void SetHttpClient(std::shared_ptr<HttpClient> client);

}  // namespace eng
