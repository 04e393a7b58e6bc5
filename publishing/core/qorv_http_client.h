#pragma once
// The publishing layer's small asynchronous HTTP client over the engine's
// transport (engine/http.h). One call makes one request from an optional
// base address, an address or path, query parameters, headers, a text body
// and a timeout in seconds; the raw family hands back the finished request,
// the typed family decodes the reply body as JSON into the caller's type.
// No connection, cookie or cache of its own; never retries.
//
// Failures (no connection, timeout, a reply past the client's bound, a reply
// status of 400 or more) end the task with QorvHttpError, whose message is
// the reply body text as a log quotes it (eng::BodyForLog; empty when no
// reply came); `body` keeps the whole of it, `transportText` the transport's
// words.
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/http.h"
#include "engine/log.h"
#include "engine/task.h"

// A finished request: what the caller reads of it.
struct QorvWebRequest {
    std::string method;
    std::string url;
    int responseCode = 0;
    eng::HttpHeaders responseHeaders;
    std::string text;  // the reply body
    // The first reply header of that name (any case), or "".
    std::string GetResponseHeader(const std::string& name) const;
};

class QorvHttpError : public std::runtime_error {
  public:
    QorvHttpError(const std::string& body, eng::HttpError transport, int status,
                  std::string transportText = "")
        : std::runtime_error(eng::BodyForLog(body)),
          transport(transport),
          status(status),
          body(body),
          transportText(std::move(transportText)) {}
    eng::HttpError transport;
    int status;
    std::string body;
    std::string transportText;
};

// Query parameters in their order: a null value is skipped, an array gives
// one item per element, anything else its text.
using QorvQuery = nlohmann::ordered_json;
using QorvHeaders = std::vector<std::pair<std::string, std::string>>;

// A time in a typed reply: seconds and nanoseconds since the Unix epoch.
// Read from JSON text as a date and time; a text without a zone is UTC.
struct QorvTimestamp {
    int64_t seconds = 0;
    int32_t nanos = 0;
    bool operator==(const QorvTimestamp&) const = default;
    // Parses "yyyy-MM-ddTHH:mm:ss[.fff][Z|+hh:mm]" (a blank for the T too).
    static std::optional<QorvTimestamp> Parse(const std::string& text);
};
void from_json(const nlohmann::json& j, std::optional<QorvTimestamp>& t);

class QorvHttpClient {
  public:
    // `maxReplyBytes` bounds each reply body (see engine/http.h).
    explicit QorvHttpClient(std::optional<std::string> baseUrl = std::nullopt,
                            size_t maxReplyBytes = eng::kDefaultMaxReplyBytes)
        : _baseUrl(std::move(baseUrl)), maxReplyBytes_(maxReplyBytes) {}

    using Result = eng::Task<std::shared_ptr<QorvWebRequest>>;

    Result RequestRaw(const std::string& url, const std::string& method, const std::string& body = "",
                      const std::optional<QorvQuery>& query = std::nullopt,
                      const std::optional<QorvHeaders>& headers = std::nullopt, int32_t timeout = 3) const;
    Result GetRaw(const std::string& url, const std::optional<QorvQuery>& query = std::nullopt,
                  const std::optional<QorvHeaders>& headers = std::nullopt, int32_t timeout = 3) const {
        return RequestRaw(url, "GET", "", query, headers, timeout);
    }
    Result PostRaw(const std::string& url, const std::string& body = "",
                   const std::optional<QorvQuery>& query = std::nullopt,
                   const std::optional<QorvHeaders>& headers = std::nullopt, int32_t timeout = 3) const {
        return RequestRaw(url, "POST", body, query, headers, timeout);
    }
    Result PutRaw(const std::string& url, const std::string& body = "",
                  const std::optional<QorvQuery>& query = std::nullopt,
                  const std::optional<QorvHeaders>& headers = std::nullopt, int32_t timeout = 3) const {
        return RequestRaw(url, "PUT", body, query, headers, timeout);
    }
    Result DeleteRaw(const std::string& url, const std::string& body = "",
                     const std::optional<QorvQuery>& query = std::nullopt,
                     const std::optional<QorvHeaders>& headers = std::nullopt, int32_t timeout = 3) const {
        return RequestRaw(url, "DELETE", body, query, headers, timeout);
    }
    Result PatchRaw(const std::string& url, const std::string& body = "",
                    const std::optional<QorvQuery>& query = std::nullopt,
                    const std::optional<QorvHeaders>& headers = std::nullopt, int32_t timeout = 3) const {
        return RequestRaw(url, "PATCH", body, query, headers, timeout);
    }

    // Typed: the reply body decoded as JSON into a T (nlohmann's from_json).
    template <class T>
    eng::Task<T> Request(std::string url, std::string method, std::string body = "",
                         std::optional<QorvQuery> query = std::nullopt,
                         std::optional<QorvHeaders> headers = std::nullopt, int32_t timeout = 3,
                         bool log = true) const {
        std::string built = ConstructUrl(url, query);
        if (log) eng::Log::Info("VESK Request " + method + " " + built);
        std::shared_ptr<QorvWebRequest> done = co_await Send(method, built, body, headers, timeout);
        nlohmann::json j = nlohmann::json::parse(done->text);
        co_return j.template get<T>();
    }
    template <class T>
    eng::Task<T> Get(std::string url, std::optional<QorvQuery> query = std::nullopt,
                     std::optional<QorvHeaders> headers = std::nullopt, int32_t timeout = 3) const {
        return Request<T>(std::move(url), "GET", "", std::move(query), std::move(headers), timeout);
    }
    template <class T>
    eng::Task<T> Post(std::string url, std::string body = "", std::optional<QorvQuery> query = std::nullopt,
                      std::optional<QorvHeaders> headers = std::nullopt, int32_t timeout = 3) const {
        return Request<T>(std::move(url), "POST", std::move(body), std::move(query), std::move(headers),
                          timeout);
    }

    // The address of a request: `url` resolved against the base address by
    // RFC 3986, then "?" and the query items when a query is given.
    std::string ConstructUrl(const std::string& url, const std::optional<QorvQuery>& query) const;

  private:
    // Sends a built address; fails as described above.
    Result Send(std::string method, std::string url, std::string body, std::optional<QorvHeaders> headers,
                int32_t timeout) const;

    std::optional<std::string> _baseUrl;
    size_t maxReplyBytes_;
};

// RFC 3986 reference resolution and percent-encoding, for the client and
// its tests.
std::string ResolveUrlReference(const std::string& base, const std::string& reference);
std::string PercentEncode(const std::string& text);
