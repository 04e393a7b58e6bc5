/*
 * Builds the message body for one HTTP result by appending fields in wire order and returning as
 * soon as an outcome cuts the reply short, so the order of the checks is part of the format. A
 * binary body is copied raw. A text body is first decoded according to its leading bytes, then
 * written as UTF-8 behind its length. The three decoders pass multi-byte and replacement
 * characters to one encoder, which is what keeps the text they produce valid UTF-8.
 */
#include "net/http_reply.h"

#include "net/frame_reader.h"

namespace net {
namespace {

void AppendUtf8(std::string& out, uint32_t cp) {
    // Surrogates and values above 0x10FFFF have no UTF-8 form. The decoders rely on this
    // substitution and pass such values in without checking them.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        // U+00E9 becomes C3 A9: 0xE9 >> 6 is 3, and the low six bits are 0x29.
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string FromUtf8(const uint8_t* p, size_t n) {
    std::string out;
    // Only a first guess: a bad byte grows into the three bytes of U+FFFD, so the output can be
    // longer than the input.
    out.reserve(n);
    size_t i = 0;
    while (i < n) {
        uint8_t b = p[i];
        if (b < 0x80) {
            out += static_cast<char>(b);
            ++i;
            continue;
        }
        int extra;
        uint32_t cp, min;
        // min is the smallest code point that needs this many bytes. C0 80 decodes to 0, below
        // 0x80, and is therefore refused as overlong.
        if ((b & 0xE0) == 0xC0)
            extra = 1, cp = b & 0x1F, min = 0x80;
        else if ((b & 0xF0) == 0xE0)
            extra = 2, cp = b & 0x0F, min = 0x800;
        else if ((b & 0xF8) == 0xF0)
            extra = 3, cp = b & 0x07, min = 0x10000;
        else {
            AppendUtf8(out, 0xFFFD);
            ++i;
            continue;
        }
        size_t j = 1;
        // Stops at the first byte that is no continuation and leaves it unread, so E2 82 41 yields
        // one U+FFFD and then "A".
        for (; j <= static_cast<size_t>(extra) && i + j < n && (p[i + j] & 0xC0) == 0x80; ++j)
            cp = (cp << 6) | (p[i + j] & 0x3F);
        if (j <= static_cast<size_t>(extra) || cp < min) {
            // A cut or overlong sequence: one replacement for what was taken.
            AppendUtf8(out, 0xFFFD);
            i += j;
            continue;
        }
        AppendUtf8(out, cp);
        i += j;
    }
    return out;
}

std::string FromUtf16(const uint8_t* p, size_t n, bool bigEndian) {
    std::string out;
    auto unit = [&](size_t i) -> uint32_t {
        return bigEndian ? (p[i] << 8) | p[i + 1] : p[i] | (p[i + 1] << 8);
    };
    size_t i = 0;
    for (; i + 1 < n; i += 2) {
        uint32_t u = unit(i);
        // The i + 3 test makes sure that a whole second unit is there before it is read.
        if (u >= 0xD800 && u <= 0xDBFF && i + 3 < n) {
            uint32_t lo = unit(i + 2);
            if (lo >= 0xDC00 && lo <= 0xDFFF) {
                // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00));
                // Together with the loop's own step this passes both halves of the pair.
                i += 2;
                continue;
            }
        }
        AppendUtf8(out, u);  // a lone surrogate becomes U+FFFD there
    }
    if (i < n) AppendUtf8(out, 0xFFFD);
    return out;
}

std::string FromUtf32(const uint8_t* p, size_t n, bool bigEndian) {
    std::string out;
    size_t i = 0;
    for (; i + 3 < n; i += 4) {
        // The byte shifted by 24 is widened first, since as a signed int its top bit would
        // overflow.
        uint32_t cp = bigEndian ? (uint32_t(p[i]) << 24) | (p[i + 1] << 16) | (p[i + 2] << 8) | p[i + 3]
                                : p[i] | (p[i + 1] << 8) | (p[i + 2] << 16) | (uint32_t(p[i + 3]) << 24);
        AppendUtf8(out, cp);
    }
    // One to three leftover bytes count as a single broken character.
    if (i < n) AppendUtf8(out, 0xFFFD);
    return out;
}

}  // namespace

std::string DecodeReplyText(const uint8_t* p, size_t n) {
    auto starts = [&](std::initializer_list<uint8_t> bom) {
        if (n < bom.size()) return false;
        size_t k = 0;
        for (uint8_t b : bom)
            if (p[k++] != b) return false;
        return true;
    };
    if (starts({0xEF, 0xBB, 0xBF})) return FromUtf8(p + 3, n - 3);
    // Must come before the UTF-16 test, because FF FE is also the start of this longer mark.
    if (starts({0xFF, 0xFE, 0x00, 0x00})) return FromUtf32(p + 4, n - 4, false);
    if (starts({0x00, 0x00, 0xFE, 0xFF})) return FromUtf32(p + 4, n - 4, true);
    if (starts({0xFF, 0xFE})) return FromUtf16(p + 2, n - 2, false);
    if (starts({0xFE, 0xFF})) return FromUtf16(p + 2, n - 2, true);
    return FromUtf8(p, n);
}

void AppendLengthPrefixed(std::vector<uint8_t>& out, const std::string& text) {
    uint32_t n = static_cast<uint32_t>(text.size());
    while (n >= 0x80) {
        // The cast keeps the low seven bits plus the flag: 300 is written as AC 02, and an empty
        // text as a single 00.
        out.push_back(static_cast<uint8_t>(n | 0x80));
        n >>= 7;
    }
    out.push_back(static_cast<uint8_t>(n));
    out.insert(out.end(), text.begin(), text.end());
}

std::vector<uint8_t> EncodeHttpReply(bool isPost, bool binary,
                                     const std::optional<std::vector<uint8_t>>& userData,
                                     const HttpResult& r) {
    std::vector<uint8_t> out;
    if (isPost && r.stage == HttpStage::Sending) {
        AppendI32(out, kHttpSendFailed);
        return out;
    }
    // Written before the outcome is looked at, so a failed GET still returns its user data.
    if (!isPost && userData) {
        AppendI32(out, static_cast<int32_t>(userData->size()));
        out.insert(out.end(), userData->begin(), userData->end());
    }
    // The code takes the place of the status here: a GET without user data that met status 500
    // yields just 404.
    if (r.stage != HttpStage::Responded || r.status >= 400) {
        AppendI32(out, kHttpWebError);
        return out;
    }
    AppendI32(out, r.status);
    // From here on the status is already out and a code follows it, as in 200, 417. When both
    // flags are set, tooLarge wins over failed.
    if (r.tooLarge) {
        AppendI32(out, kHttpOtherError);
        return out;
    }
    if (r.failed) {
        AppendI32(out, kHttpWebError);
        return out;
    }
    if (binary) {
        // An undeclared length (-1) is refused as well, since the raw bytes carry no length of
        // their own.
        if (r.contentLength < 0 || r.contentLength > kMaxBinaryReply) {
            AppendI32(out, kHttpOtherError);
            return out;
        }
        if (static_cast<int64_t>(r.body.size()) < r.contentLength) {  // the stream ended short
            AppendI32(out, kHttpWebError);
            return out;
        }
        // Bytes beyond the declared length are dropped; the check above keeps the end iterator
        // inside the body.
        out.insert(out.end(), r.body.begin(), r.body.begin() + static_cast<std::ptrdiff_t>(r.contentLength));
        return out;
    }
    AppendLengthPrefixed(out, DecodeReplyText(r.body.data(), r.body.size()));
    return out;
}

}  // namespace net
