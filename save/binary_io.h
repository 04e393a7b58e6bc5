#pragma once
// Little-endian readers and writers for the save files. The reader is bounded:
// every read checks the bytes left and fails with `ReadError` instead of
// running past the end, and counts read from a file are checked against what
// the file can still hold before anything is read for them.
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace save {

class ReadError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class BinaryWriter {
  public:
    void WriteInt32(int32_t v);
    void WriteBool32(bool v) { WriteInt32(v ? 1 : 0); }
    void WriteByte(uint8_t v) { bytes_.push_back(v); }
    void WriteBoolByte(bool v) { WriteByte(v ? 1 : 0); }

    const std::vector<uint8_t>& Bytes() const { return bytes_; }
    std::vector<uint8_t> Take() { return std::move(bytes_); }

  private:
    std::vector<uint8_t> bytes_;
};

class BinaryReader {
  public:
    explicit BinaryReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    int32_t ReadInt32();
    uint8_t ReadByte();
    // A count of entries that each take at least `minEntryBytes`. A negative
    // count means no entries (0 is returned). A count that the rest of the
    // input cannot hold fails here, before any entry is read.
    int32_t ReadCount(size_t minEntryBytes, size_t reserveAfter = 0);

    size_t Position() const { return pos_; }
    size_t Remaining() const { return bytes_.size() - pos_; }
    bool AtEnd() const { return pos_ == bytes_.size(); }

  private:
    [[noreturn]] void Fail(size_t need) const;

    std::span<const uint8_t> bytes_;
    size_t pos_ = 0;
};

}  // namespace save
