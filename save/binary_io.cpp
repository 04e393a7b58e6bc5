/*
 * Writes and reads integers lowest byte first, so the file does not depend on the byte order of
 * the machine. The reader moves one position through a span it does not own, whose bytes must
 * outlive it, and checks what is left before it moves.
 */
#include "save/binary_io.h"

namespace save {

void BinaryWriter::WriteInt32(int32_t v) {
    // Shifting the unsigned form keeps negative values intact: -10 is written as F6 FF FF FF.
    const auto u = static_cast<uint32_t>(v);
    bytes_.push_back(static_cast<uint8_t>(u));
    bytes_.push_back(static_cast<uint8_t>(u >> 8));
    bytes_.push_back(static_cast<uint8_t>(u >> 16));
    bytes_.push_back(static_cast<uint8_t>(u >> 24));
}

void BinaryReader::Fail(size_t need) const {
    throw ReadError("Unable to read beyond the end of the stream (offset " + std::to_string(pos_) +
                    ", need " + std::to_string(need) + " bytes, " + std::to_string(Remaining()) + " left).");
}

int32_t BinaryReader::ReadInt32() {
    if (Remaining() < 4) Fail(4);
    const uint8_t* p = bytes_.data() + pos_;
    pos_ += 4;
    const uint32_t u = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                       (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
    return static_cast<int32_t>(u);
}

uint8_t BinaryReader::ReadByte() {
    if (Remaining() < 1) Fail(1);
    return bytes_[pos_++];
}

int32_t BinaryReader::ReadCount(size_t minEntryBytes, size_t reserveAfter) {
    const size_t at = pos_;
    const int32_t n = ReadInt32();
    if (n <= 0) return 0;
    const size_t left = Remaining();
    // With 33 bytes left and 1 reserved, 32 are usable, so two 16-byte entries pass and three
    // fail. The product below is taken in 64 bits so that a huge count does not wrap to a small
    // one.
    const size_t usable = left > reserveAfter ? left - reserveAfter : 0;
    if (minEntryBytes > 0 && static_cast<uint64_t>(n) * minEntryBytes > usable) {
        throw ReadError("Count " + std::to_string(n) + " at offset " + std::to_string(at) +
                        " runs past the end of the stream (" + std::to_string(left) + " bytes left).");
    }
    return n;
}

}  // namespace save
