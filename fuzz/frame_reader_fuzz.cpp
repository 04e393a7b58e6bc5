// The session's frame reader on arbitrary bytes, cut into arbitrary reads.
// It must hand over exactly the frames a plain walk over the whole stream
// finds, in order, and stop where that walk meets an impossible length.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "net/frame_reader.h"

namespace {
struct Frame {
    uint16_t id;
    std::vector<uint8_t> body;
    bool operator==(const Frame&) const = default;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    // The first byte picks the read sizes; the rest is the stream.
    const size_t step = 1 + data[0] % 16;
    const uint8_t* stream = data + 1;
    const size_t n = size - 1;

    std::vector<Frame> expected;
    bool expectBad = false;
    for (size_t p = 0; n - p >= 6;) {
        int32_t length = net::ReadI32(stream + p + 2);
        if (length < 0 || length > net::kMaxFrameBody) {
            expectBad = true;
            break;
        }
        if (n - p < 6 + static_cast<size_t>(length)) break;
        expected.push_back({net::ReadU16(stream + p), {stream + p + 6, stream + p + 6 + length}});
        p += 6 + static_cast<size_t>(length);
    }

    net::FrameReader reader;
    std::vector<Frame> got;
    bool ok = true;
    for (size_t at = 0; at < n && ok;) {
        size_t chunk = std::min({step, n - at, reader.ReadRoom()});
        std::memcpy(reader.ReadPlace(), stream + at, chunk);
        at += chunk;
        ok = reader.Received(chunk, [&](uint16_t id, const uint8_t* buf, int offset, int length) {
            if (offset < 0 || length < 0 || offset + length > net::kFrameBufferSize) std::abort();
            got.push_back({id, {buf + offset, buf + offset + length}});
        });
    }
    if (ok == expectBad || got != expected) std::abort();
    return 0;
}
