#pragma once
// A message body as a readable byte stream: handlers read it from position 0.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace net {

class NetStream {
  public:
    NetStream() = default;
    explicit NetStream(std::vector<uint8_t> bytes) : data_(std::move(bytes)) {}

    std::vector<uint8_t>& bytes() { return data_; }
    const std::vector<uint8_t>& bytes() const { return data_; }
    size_t size() const { return data_.size(); }
    size_t position() const { return pos_; }
    void set_position(size_t p) { pos_ = p < data_.size() ? p : data_.size(); }
    size_t remaining() const { return data_.size() - pos_; }

    // Little-endian reads; reading past the end throws std::out_of_range.
    int32_t ReadInt32();
    std::vector<uint8_t> ReadBytes(size_t n);
    std::vector<uint8_t> ReadToEnd() { return ReadBytes(remaining()); }
    // A string preceded by its UTF-8 byte count in 7-bit groups, low first.
    std::string ReadString();

  private:
    std::vector<uint8_t> data_;
    size_t pos_ = 0;
};

}  // namespace net
