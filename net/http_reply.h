#pragma once
// The body of the message that carries an HTTP reply through the session's
// queue, little-endian throughout:
//   [GET with user data: its length (int32) and bytes]
//   status code (int32), then the reply body: with the binary flag exactly the
//   declared content length of raw bytes, else the reply read as text (UTF-8
//   unless a byte-order mark says otherwise) as a length-prefixed UTF-8 string.
// A failed request ends the body with one code in place of what is missing:
// 503 the POST body could not be sent, 404 a web error (an HTTP status of 400
// or more, a network error, a wait that ran out), 417 any other error.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace net {

inline constexpr int32_t kHttpSendFailed = 503;
inline constexpr int32_t kHttpWebError = 404;
inline constexpr int32_t kHttpOtherError = 417;
// A binary reply declaring more than this is refused (417), not allocated.
inline constexpr int64_t kMaxBinaryReply = 16 * 1024 * 1024;
// A text reply that declares or brings more than this is refused (417) too.
inline constexpr int64_t kMaxTextReply = 16 * 1024 * 1024;

// How far a request got.
enum class HttpStage {
    Sending,    // POST: the body had not all gone out
    Awaiting,   // the request was out, no response yet
    Responded,  // status and headers arrived
};

struct HttpResult {
    HttpStage stage = HttpStage::Awaiting;
    bool failed = false;         // a network error or an abort, at `stage`
    int32_t status = 0;          // valid from Responded on
    int64_t contentLength = -1;  // declared, -1 when none
    std::vector<uint8_t> body;   // what arrived of the body
    bool tooLarge = false;       // the body went past its bound and was cut off
};

// The reply message body for `result`.
std::vector<uint8_t> EncodeHttpReply(bool isPost, bool binary,
                                     const std::optional<std::vector<uint8_t>>& userData,
                                     const HttpResult& result);

// The reply read as text, as UTF-8: a byte-order mark (UTF-8, UTF-16 or
// UTF-32, either order) is dropped and decides the encoding; invalid
// sequences become U+FFFD.
std::string DecodeReplyText(const uint8_t* bytes, size_t length);
// A string as the reply carries it: the UTF-8 byte count in 7-bit groups, low
// first, high bit set on all but the last, then the bytes.
void AppendLengthPrefixed(std::vector<uint8_t>& out, const std::string& text);

}  // namespace net
