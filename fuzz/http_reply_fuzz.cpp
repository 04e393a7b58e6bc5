// The HTTP reply as the session hands it to a handler, from arbitrary
// outcomes and bodies. A handler must be able to read it back as the layout
// says: user data, status, then the raw body or one valid UTF-8 string, or a
// failure code, and nothing after.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "net/http_reply.h"
#include "net/net_stream.h"

namespace {
// Goes one code point at a time: the lead byte fixes how many continuation bytes must follow, and
// a stray, truncated, overlong, surrogate or too large sequence ends the walk with false. An empty
// string passes.
bool ValidUtf8(const std::string& s) {
    size_t i = 0;
    while (i < s.size()) {
        auto b = static_cast<uint8_t>(s[i]);
        int extra = b < 0x80             ? 0
                    : (b & 0xE0) == 0xC0 ? 1
                    : (b & 0xF0) == 0xE0 ? 2
                    : (b & 0xF8) == 0xF0 ? 3
                                         : -1;
        // The added 1 lets a single-byte character at the very end pass. For the two bytes E2 82,
        // extra is 2 and 0 + 2 >= 2, so the text is refused before s[i + k] could run past its
        // end.
        if (extra < 0 || i + extra >= s.size() + (extra == 0 ? 1 : 0)) return false;
        uint32_t cp = extra == 0 ? b : b & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) {
            auto c = static_cast<uint8_t>(s[i + k]);
            if ((c & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (c & 0x3F);
        }
        // Smallest code point for each sequence length: C0 80 decodes to 0, below 0x80, and is
        // refused as overlong.
        static const uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += 1 + extra;
    }
    return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The body starts at byte 8. User data takes at most two bytes from data[5], whose own value
    // also picks their count, so it ends before the body.
    if (size < 8) return 0;
    const uint8_t flags = data[0];
    const bool post = flags & 1, binary = flags & 2, withUserData = flags & 4;
    net::HttpResult r;
    r.stage = static_cast<net::HttpStage>((flags >> 3) % 3);
    r.failed = flags & 0x20;
    r.status = static_cast<int32_t>(data[1] | (data[2] << 8));
    // The third entry equals the body's real size; the others mostly disagree with it.
    const int64_t lengths[] = {-1, 0, static_cast<int64_t>(size - 8), net::kMaxBinaryReply + 1,
                               static_cast<int64_t>(data[3])};
    r.contentLength = lengths[data[4] % 5];
    std::vector<uint8_t> userData(data + 5, data + 5 + data[5] % 3);
    std::optional<std::vector<uint8_t>> ud;
    if (withUserData) ud = userData;
    r.body.assign(data + 8, data + size);

    auto reply = net::EncodeHttpReply(post, binary, ud, r);
    net::NetStream s(reply);
    try {
        if (post && r.stage == net::HttpStage::Sending) {
            if (s.ReadInt32() != net::kHttpSendFailed || s.remaining() != 0) std::abort();
            return 0;
        }
        if (!post && ud) {
            auto n = s.ReadInt32();
            if (n != static_cast<int32_t>(ud->size()) || s.ReadBytes(static_cast<size_t>(n)) != *ud)
                std::abort();
        }
        int32_t status = s.ReadInt32();
        if (status == net::kHttpWebError && s.remaining() == 0) return 0;
        if (status != r.status) std::abort();
        // The last four bytes are read through a second stream so that s does not advance: if they
        // are no failure code, they are still read below as content.
        if (s.remaining() == 4) {
            net::NetStream tail(std::vector<uint8_t>(reply.end() - 4, reply.end()));
            int32_t code = tail.ReadInt32();
            if ((code == net::kHttpWebError || code == net::kHttpOtherError) && (r.failed || binary))
                return 0;
        }
        if (binary) {
            auto rest = s.ReadToEnd();
            // A length of -1 can never match here, so such a binary reply must have ended in a
            // failure code above.
            if (static_cast<int64_t>(rest.size()) != r.contentLength) std::abort();
            if (!std::equal(rest.begin(), rest.end(), r.body.begin())) std::abort();
        } else {
            std::string text = s.ReadString();
            if (s.remaining() != 0 || !ValidUtf8(text)) std::abort();
        }
    } catch (const std::out_of_range&) {
        std::abort();  // the layout promised more than was there
    }
    return 0;
}
