#pragma once
// Byte helpers over OpenSSL: Base64 (standard alphabet, "=" padding, no line
// breaks), MD5 as lower-case hex, and AES in ECB or CBC mode with PKCS#7
// padding. Texts are byte strings; nothing here logs what it is given.
#include <stdexcept>
#include <string>
#include <string_view>

namespace crypto {

// Raised for a bad key or IV size, text that is not Base64, or a ciphertext
// that does not decipher (wrong key, bad padding, length not a block multiple).
class CryptoError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

std::string Base64Encode(std::string_view bytes);
std::string Base64Decode(std::string_view text);

std::string Md5Hex(std::string_view bytes);

// The key is 16, 24 or 32 bytes (AES-128, -192, -256); the IV 16 bytes.
std::string AesEcbEncrypt(std::string_view plain, std::string_view key);
std::string AesEcbDecrypt(std::string_view cipher, std::string_view key);
std::string AesCbcEncrypt(std::string_view plain, std::string_view key, std::string_view iv);
std::string AesCbcDecrypt(std::string_view cipher, std::string_view key, std::string_view iv);

}  // namespace crypto
