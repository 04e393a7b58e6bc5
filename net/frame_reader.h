#pragma once
// Cuts the received byte stream into frames: a 16-bit message id and a 32-bit
// body length (both little-endian, the length counting the body only), then
// the body. Frames are handed over straight from the fixed receive buffer;
// only a partial tail is moved to the front.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace net {

inline constexpr int kFrameHeaderSize = 6;
inline constexpr int kFrameBufferSize = 524288;  // 0x80000, one whole frame at most
inline constexpr int kMaxFrameBody = kFrameBufferSize - kFrameHeaderSize;

// Little-endian reads and writes of the frame fields.
inline uint16_t ReadU16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline int32_t ReadI32(const uint8_t* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}
void AppendU16(std::vector<uint8_t>& out, uint16_t v);
void AppendI32(std::vector<uint8_t>& out, int32_t v);
// The frame's bytes on the wire.
std::vector<uint8_t> EncodeFrame(uint16_t id, const uint8_t* body, size_t length);

class FrameReader {
  public:
    // id, the receive buffer, offset of the body in it, body length. The
    // buffer is reused after the call returns.
    using FrameHandler = std::function<void(uint16_t, const uint8_t*, int, int)>;

    FrameReader() : recvBuffer(kFrameBufferSize) {}

    // Starts a new stream.
    void Reset() { bytesRead = 0; }
    // Where the next read lands and how much it may bring.
    uint8_t* ReadPlace() { return recvBuffer.data() + bytesRead; }
    size_t ReadRoom() const { return kFrameBufferSize - bytesRead; }
    size_t held() const { return bytesRead; }

    // `n` more bytes arrived at ReadPlace(). Dispatches every whole frame in
    // stream order. False when a frame declares a body length below 0 or
    // above kMaxFrameBody: it can never fit, so the stream is unusable.
    // A handler that throws ends the call; the caller then drops the stream.
    bool Received(size_t n, const FrameHandler& onFrame);

  private:
    std::vector<uint8_t> recvBuffer;
    size_t bytesRead = 0;
};

}  // namespace net
