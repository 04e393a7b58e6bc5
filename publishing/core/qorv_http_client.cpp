/*
 * Builds request addresses, sends one HTTP request through the engine's transport and turns date
 * text into timestamps. ConstructUrl resolves the caller's address against the optional base, by
 * splitting both into parts and joining the result, then appends the encoded query. Send gives
 * back the finished request or throws QorvHttpError, and both request families end in it.
 * QorvTimestamp::Parse stands apart and serves JSON decoding through from_json.
 */
#include "publishing/core/qorv_http_client.h"

#include <cctype>
#include <cstdio>
#include <ctime>

namespace {
// The flags tell an empty part from an absent one: "/p?" has an empty query, whose "?" Join must
// write again, while "/p" has none.
struct Parts {
    std::string scheme, authority, path, query, fragment;
    bool hasAuthority = false, hasQuery = false, hasFragment = false;
};

// Splits a URI reference into its five parts (RFC 3986, appendix B).
Parts Split(const std::string& s) {
    Parts p;
    size_t i = 0;
    size_t colon = s.find(':');
    size_t stop = s.find_first_of("/?#");
    // A colon ends a scheme only when it comes before the first "/", "?" or "#" and a letter
    // starts the text; in "a/b:c" it belongs to the path.
    if (colon != std::string::npos && colon > 0 && (stop == std::string::npos || colon < stop) &&
        std::isalpha(static_cast<unsigned char>(s[0]))) {
        p.scheme = s.substr(0, colon);
        i = colon + 1;
    }
    if (s.compare(i, 2, "//") == 0) {
        p.hasAuthority = true;
        size_t end = s.find_first_of("/?#", i + 2);
        p.authority = s.substr(i + 2, end == std::string::npos ? std::string::npos : end - i - 2);
        i = end == std::string::npos ? s.size() : end;
    }
    size_t end = s.find_first_of("?#", i);
    p.path = s.substr(i, end == std::string::npos ? std::string::npos : end - i);
    i = end == std::string::npos ? s.size() : end;
    if (i < s.size() && s[i] == '?') {
        p.hasQuery = true;
        size_t e = s.find('#', i);
        p.query = s.substr(i + 1, e == std::string::npos ? std::string::npos : e - i - 1);
        i = e == std::string::npos ? s.size() : e;
    }
    if (i < s.size() && s[i] == '#') {
        p.hasFragment = true;
        p.fragment = s.substr(i + 1);
    }
    return p;
}

// Each pass shortens `in`, so the loop ends. For "/a/b/../c", `out` grows to "/a/b" with "/../c"
// left; that step makes `in` "/c" and cuts `out` to "/a", giving "/a/c".
std::string RemoveDotSegments(std::string in) {
    std::string out;
    while (!in.empty()) {
        if (in.rfind("../", 0) == 0)
            in.erase(0, 3);
        else if (in.rfind("./", 0) == 0)
            in.erase(0, 2);
        else if (in.rfind("/./", 0) == 0)
            in.replace(0, 3, "/");
        else if (in == "/.")
            in = "/";
        else if (in.rfind("/../", 0) == 0 || in == "/..") {
            in = in == "/.." ? "/" : in.substr(3);
            size_t cut = out.rfind('/');
            out.erase(cut == std::string::npos ? 0 : cut);
        } else if (in == "." || in == "..")
            in.clear();
        else {
            // Searching from 0 would find the leading slash itself, move nothing and loop forever.
            size_t start = in[0] == '/' ? 1 : 0;
            size_t next = in.find('/', start);
            out += in.substr(0, next);
            in.erase(0, next == std::string::npos ? in.size() : next);
        }
    }
    return out;
}

std::string Join(const Parts& t) {
    std::string s;
    if (!t.scheme.empty()) s += t.scheme + ":";
    if (t.hasAuthority) s += "//" + t.authority;
    s += t.path;
    if (t.hasQuery) s += "?" + t.query;
    if (t.hasFragment) s += "#" + t.fragment;
    return s;
}

// Strings go out without the quotes dump() would add; a number or bool keeps its JSON text.
std::string ValueText(const nlohmann::ordered_json& v) {
    if (v.is_string()) return v.get<std::string>();
    return v.dump();
}
}  // namespace

std::string ResolveUrlReference(const std::string& base, const std::string& reference) {
    Parts b = Split(base), r = Split(reference), t;
    if (!r.scheme.empty()) {
        t = r;
        t.path = RemoveDotSegments(r.path);
    } else {
        if (r.hasAuthority) {
            t.authority = r.authority;
            t.hasAuthority = true;
            t.path = RemoveDotSegments(r.path);
            t.query = r.query;
            t.hasQuery = r.hasQuery;
        } else {
            if (r.path.empty()) {
                t.path = b.path;
                t.query = r.hasQuery ? r.query : b.query;
                t.hasQuery = r.hasQuery || b.hasQuery;
            } else {
                if (r.path[0] == '/') {
                    t.path = RemoveDotSegments(r.path);
                } else {
                    std::string merged;
                    if (b.hasAuthority && b.path.empty())
                        merged = "/" + r.path;
                    else {
                        size_t cut = b.path.rfind('/');
                        merged = (cut == std::string::npos ? "" : b.path.substr(0, cut + 1)) + r.path;
                    }
                    t.path = RemoveDotSegments(merged);
                }
                t.query = r.query;
                t.hasQuery = r.hasQuery;
            }
            t.authority = b.authority;
            t.hasAuthority = b.hasAuthority;
        }
        t.scheme = b.scheme;
    }
    t.fragment = r.fragment;
    t.hasFragment = r.hasFragment;
    return Join(t);
}

// Encodes byte by byte, so UTF-8 "é" (C3 A9) becomes "%C3%A9", and a space "%20", not "+". The
// unsigned type matters: a negative char would break isalnum and the index into `hex`.
std::string PercentEncode(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string QorvWebRequest::GetResponseHeader(const std::string& name) const {
    auto lower = [](std::string s) {
        for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    for (auto& [k, v] : responseHeaders)
        if (lower(k) == lower(name)) return v;
    return "";
}

// The query {"a":1,"b":null,"c":["x","y z"]} gives "?a=1&c=x&c=y%20z". Only values are
// percent-encoded, so keys must already fit a URL. A given query adds "?" even without items, so
// `url` should then bring none of its own.
std::string QorvHttpClient::ConstructUrl(const std::string& url,
                                         const std::optional<QorvQuery>& query) const {
    std::string address = _baseUrl ? ResolveUrlReference(*_baseUrl, url) : url;
    if (!query) return address;
    std::string items;
    bool first = true;
    auto add = [&](const std::string& item) {
        if (!first) items += "&";
        items += item;
        first = false;
    };
    if (query->is_object()) {
        for (auto& [key, v] : query->items()) {
            if (v.is_null()) continue;
            if (v.is_array()) {
                std::string joined;
                for (size_t i = 0; i < v.size(); ++i)
                    joined += (i ? "&" : "") + key + "=" + PercentEncode(ValueText(v[i]));
                add(joined);
            } else {
                add(key + "=" + PercentEncode(ValueText(v)));
            }
        }
    }
    return address + "?" + items;
}

QorvHttpClient::Result QorvHttpClient::RequestRaw(const std::string& url, const std::string& method,
                                                  const std::string& body,
                                                  const std::optional<QorvQuery>& query,
                                                  const std::optional<QorvHeaders>& headers,
                                                  int32_t timeout) const {
    // Not a coroutine: the address is built and logged before this returns, and Send takes copies,
    // so the caller's references need not outlive the call.
    std::string built = ConstructUrl(url, query);
    eng::Log::Info("VESK Request Raw " + method + " " + built);
    return Send(method, built, body, headers, timeout);
}

QorvHttpClient::Result QorvHttpClient::Send(std::string method, std::string url, std::string body,
                                            std::optional<QorvHeaders> headers, int32_t timeout) const {
    // Copies, not moves, since `method` and `url` are needed again for the finished request.
    eng::HttpRequest req;
    req.method = method;
    req.url = url;
    if (headers) req.headers = *headers;
    req.body = body;  // an empty body sends none
    // 0 or less would be the transport's own limit; a request always has one.
    req.timeoutSeconds = timeout > 0 ? timeout : 3;
    req.maxBodyBytes = maxReplyBytes_;
    eng::HttpResponse res = co_await eng::GetHttpClient()->Send(std::move(req)).response;
    // A 3xx reply that gets here counts as finished, so responseCode is left for the caller to
    // check.
    if (res.error != eng::HttpError::None || res.status >= 400) {
        // After a timeout or no connection there is no reply body to pass on.
        std::string message = res.error == eng::HttpError::None ? res.body : std::string();
        throw QorvHttpError(message, res.error, res.status, res.errorText);
    }
    auto done = std::make_shared<QorvWebRequest>();
    done->method = method;
    done->url = url;
    done->responseCode = res.status;
    done->responseHeaders = std::move(res.headers);
    done->text = std::move(res.body);
    co_return done;
}

std::optional<QorvTimestamp> QorvTimestamp::Parse(const std::string& text) {
    int y, mo, d, h = 0, mi = 0;
    double sec = 0;
    char sep = 0;
    int used = 0;
    // All seven fields must be read, so a date alone is refused; %n is not counted among them but
    // stores where the zone text begins.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d%c%2d:%2d:%lf%n", &y, &mo, &d, &sep, &h, &mi, &sec, &used) <
            7 ||
        (sep != 'T' && sep != ' '))
        return std::nullopt;
    std::string zone = text.substr(static_cast<size_t>(used));
    int offset = 0;
    if (!zone.empty() && zone != "Z") {
        int zh, zm;
        if (std::sscanf(zone.c_str() + 1, "%2d:%2d", &zh, &zm) != 2 || (zone[0] != '+' && zone[0] != '-'))
            return std::nullopt;
        // The offset is how far local time is ahead of UTC, hence subtracted below: 10:00 with
        // "+08:00" gives 28800 seconds and so 02:00 UTC.
        offset = (zh * 3600 + zm * 60) * (zone[0] == '-' ? -1 : 1);
    }
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = static_cast<int>(sec);
    QorvTimestamp t;
    t.seconds = static_cast<int64_t>(timegm(&tm)) - offset;
    // Adding 0.5 rounds to the nearest nanosecond; truncation alone could turn .123 into
    // 122999999, as the fraction is inexact in binary.
    t.nanos = static_cast<int32_t>((sec - static_cast<int>(sec)) * 1e9 + 0.5);
    return t;
}

// JSON null empties the optional, but text that does not parse throws, so a malformed date fails
// the typed decode instead of passing for an absent one.
void from_json(const nlohmann::json& j, std::optional<QorvTimestamp>& t) {
    if (j.is_null()) {
        t.reset();
        return;
    }
    auto parsed = QorvTimestamp::Parse(j.is_string() ? j.get<std::string>() : j.dump());
    if (!parsed) throw std::runtime_error("not a date and time: " + j.dump());
    t = parsed;
}
