/*
 * Keeps two RC4 streams, one per direction, and applies them to message bodies in place.
 * Crypto::set_key splits the key between them, and encrypt and decrypt then each advance only
 * their own stream. Both ends must process the same bytes in the same order, because one skipped
 * or repeated byte shifts the keystream for what follows.
 */
#include "net/crypto.h"

#include <utility>

namespace Tarnby {

void RC4::set_key(const uint8_t* key, size_t length) {
    for (int i = 0; i < 256; ++i) m_data[i] = static_cast<uint8_t>(i);
    x = y = 0;
    if (key == nullptr || length == 0) return;
    uint8_t j = 0;
    for (int i = 0; i < 256; ++i) {
        j = static_cast<uint8_t>(j + m_data[i] + key[i % length]);
        std::swap(m_data[i], m_data[j]);
    }
}

void RC4::process(uint8_t* bytes, size_t length) {
    for (size_t k = 0; k < length; ++k) {
        x = static_cast<uint8_t>(x + 1);
        y = static_cast<uint8_t>(y + m_data[x]);
        std::swap(m_data[x], m_data[y]);
        bytes[k] ^= m_data[static_cast<uint8_t>(m_data[x] + m_data[y])];
    }
}

void Crypto::set_key(const uint8_t* key, size_t length) {
    // A refused key leaves an earlier one in force, with its streams where they were.
    if (key == nullptr || length != kKeySize) return;
    m_decrypt.set_key(key, 16);
    m_encrypt.set_key(key + 16, 16);
    m_inited = true;
}

void Crypto::encrypt(uint8_t* bytes, size_t length) {
    if (length != 0 && bytes != nullptr && m_inited) m_encrypt.process(bytes, length);
}

void Crypto::decrypt(uint8_t* bytes, size_t length) {
    if (length != 0 && bytes != nullptr && m_inited) m_decrypt.process(bytes, length);
}

std::string Crypto::bytesToHexString(const uint8_t* bytes, size_t length) {
    std::string out;
    out.reserve(length * 2);
    for (size_t i = 0; i < length; ++i) {
        out += HEX[bytes[i] >> 4];
        out += HEX[bytes[i] & 0x0f];
    }
    return out;
}

}  // namespace Tarnby
