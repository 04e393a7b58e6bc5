/*
 * Reads little-endian integers, byte runs and length-prefixed strings from a message in memory,
 * each read moving one shared position on. Running past the end throws std::out_of_range.
 */
#include "net/net_stream.h"

namespace net {

int32_t NetStream::ReadInt32() {
    auto b = ReadBytes(4);
    return static_cast<int32_t>(static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
                                (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24));
}

std::vector<uint8_t> NetStream::ReadBytes(size_t n) {
    // Comparing with what remains avoids overflow in pos_ + n, and a refused read leaves the
    // position unmoved.
    if (n > remaining()) throw std::out_of_range("read past the end of the message");
    std::vector<uint8_t> out(data_.begin() + static_cast<std::ptrdiff_t>(pos_),
                             data_.begin() + static_cast<std::ptrdiff_t>(pos_ + n));
    pos_ += n;
    return out;
}

std::string NetStream::ReadString() {
    uint64_t length = 0;
    for (int shift = 0;; shift += 7) {
        // At most five groups are taken; AC 02 gives 44 + (2 << 7) = 300.
        if (shift > 28 || remaining() == 0) throw std::out_of_range("bad string length");
        uint8_t b = data_[pos_++];
        length |= static_cast<uint64_t>(b & 0x7f) << shift;
        if ((b & 0x80) == 0) break;
    }
    auto bytes = ReadBytes(static_cast<size_t>(length));
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace net
