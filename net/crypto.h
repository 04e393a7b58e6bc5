#pragma once
// The session's body cipher: one RC4 stream per direction, keyed by the
// 32-byte key the server sends after connecting. OpenSSL 3 no longer offers
// RC4, and the server's streams are plain RC4, so it is kept here.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace Tarnby {

// One RC4 stream. The keystream runs on across `process` calls.
class RC4 {
  public:
    void set_key(const uint8_t* key, size_t length);
    // XORs the first `length` bytes with the next bytes of the keystream.
    void process(uint8_t* bytes, size_t length);

  private:
    std::array<uint8_t, 256> m_data{};
    uint8_t x = 0, y = 0;
};

// The session's pair: bytes 0-15 of the key decipher what arrives, 16-31
// encipher what leaves. Unkeyed, both directions pass bodies unchanged.
class Crypto {
  public:
    static constexpr size_t kKeySize = 32;

    // Ignored unless exactly 32 bytes are given; a second key restarts both streams.
    void set_key(const uint8_t* key, size_t length);
    bool inited() const { return m_inited; }
    void clear_key() { m_inited = false; }
    void encrypt(uint8_t* bytes, size_t length);
    void decrypt(uint8_t* bytes, size_t length);

    static std::string bytesToHexString(const uint8_t* bytes, size_t length);

  private:
    static constexpr const char* HEX = "0123456789abcdef";
    RC4 m_encrypt;
    RC4 m_decrypt;
    bool m_inited = false;
};

}  // namespace Tarnby
