/*
 * Builds outgoing frames and cuts incoming bytes into whole ones. The caller reads into ReadPlace
 * and reports the count to Received, which hands over complete frames and keeps an unfinished tail
 * for the next read. After a false result, Reset must come before the buffer is used for a new
 * stream.
 */
#include "net/frame_reader.h"

#include <cstring>

namespace net {

void AppendU16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void AppendI32(std::vector<uint8_t>& out, int32_t v) {
    auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

std::vector<uint8_t> EncodeFrame(uint16_t id, const uint8_t* body, size_t length) {
    std::vector<uint8_t> out;
    out.reserve(kFrameHeaderSize + length);
    AppendU16(out, id);
    // Id 51 with 32 body bytes gives the header 33 00 20 00 00 00.
    AppendI32(out, static_cast<int32_t>(length));
    if (length != 0) out.insert(out.end(), body, body + length);
    return out;
}

bool FrameReader::Received(size_t n, const FrameHandler& onFrame) {
    bytesRead += n;
    const uint8_t* buf = recvBuffer.data();
    size_t p = 0;
    while (bytesRead - p >= static_cast<size_t>(kFrameHeaderSize)) {
        int32_t length = ReadI32(buf + p + 2);
        // This comes before the casts to size_t, which would turn a negative length into a huge
        // one.
        if (length < 0 || length > kMaxFrameBody) return false;
        if (bytesRead - p < static_cast<size_t>(kFrameHeaderSize) + static_cast<size_t>(length)) break;
        size_t at = p;
        // Advance first: a throwing handler must not see its frame again.
        p += kFrameHeaderSize + static_cast<size_t>(length);
        onFrame(ReadU16(buf + at), buf, static_cast<int>(at + kFrameHeaderSize), length);
    }
    if (p == bytesRead) {
        bytesRead = 0;
    } else if (p != 0) {
        // The ranges can overlap, hence memmove. With 25 bytes held and a first frame of 10, the
        // last 15 move to offset 0.
        std::memmove(recvBuffer.data(), recvBuffer.data() + p, bytesRead - p);
        bytesRead -= p;
    }
    return true;
}

}  // namespace net
