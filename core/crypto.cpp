/*
 * Converts byte strings to and from Base64, hashes them to MD5 hex and runs AES through OpenSSL.
 * The four AES functions are thin wrappers over one routine, Run, which chooses the cipher from
 * the key length and reads a null IV pointer as ECB mode. No state is kept between calls, and
 * failures are raised as CryptoError.
 */
#include "core/crypto.h"

#include <openssl/evp.h>

#include <array>
#include <memory>

namespace crypto {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Gives the 6-bit value of a Base64 character, or -1 for anything else. "=" is also -1, so the
// decoder has to handle padding before calling this.
int Sextet(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

const EVP_CIPHER* Cipher(size_t keySize, bool cbc) {
    switch (keySize) {
        case 16:
            return cbc ? EVP_aes_128_cbc() : EVP_aes_128_ecb();
        case 24:
            return cbc ? EVP_aes_192_cbc() : EVP_aes_192_ecb();
        case 32:
            return cbc ? EVP_aes_256_cbc() : EVP_aes_256_ecb();
        default:
            throw CryptoError("AES key must be 16, 24 or 32 bytes, not " + std::to_string(keySize));
    }
}

std::string Run(bool encrypt, std::string_view in, std::string_view key, const std::string_view* iv) {
    const EVP_CIPHER* cipher = Cipher(key.size(), iv != nullptr);
    // Only a null pointer selects ECB. An empty IV passed to a CBC function is refused here rather
    // than changing the mode.
    if (iv && iv->size() != 16)
        throw CryptoError("AES IV must be 16 bytes, not " + std::to_string(iv->size()));
    // An empty ciphertext passes this check but fails in the final step, since even empty plain
    // text encrypts to one block of padding.
    if (!encrypt && in.size() % 16 != 0) throw CryptoError("ciphertext length is not a multiple of 16");
    // The smart pointer frees the context on each of the throws below.
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                        EVP_CIPHER_CTX_free);
    if (!ctx) throw CryptoError("no cipher context");
    const auto* k = reinterpret_cast<const unsigned char*>(key.data());
    const auto* v = iv ? reinterpret_cast<const unsigned char*>(iv->data()) : nullptr;
    if (EVP_CipherInit_ex(ctx.get(), cipher, nullptr, k, v, encrypt ? 1 : 0) != 1)
        throw CryptoError("cipher set-up failed");
    // Padding adds 1 to 16 bytes, so one spare block is enough: 20 bytes encrypt to 32 and the
    // buffer holds 36.
    std::string out(in.size() + 16, '\0');
    int len = 0, tail = 0;
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    if (EVP_CipherUpdate(ctx.get(), o, &len, reinterpret_cast<const unsigned char*>(in.data()),
                         static_cast<int>(in.size())) != 1)
        throw CryptoError("cipher failed");
    // Writes behind the len bytes already produced. Encrypting emits the padded last block here;
    // decrypting checks the padding and strips it, so the output is complete only after this call.
    if (EVP_CipherFinal_ex(ctx.get(), o + len, &tail) != 1)
        throw CryptoError(encrypt ? "cipher failed" : "bad padding (wrong key or damaged data)");
    out.resize(static_cast<size_t>(len + tail));
    return out;
}

}  // namespace

std::string Base64Encode(std::string_view bytes) {
    std::string out;
    // Rounds up to whole groups: 4 bytes need (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        // The uint8_t casts stop bytes above 127 from being sign-extended into the other fields.
        // "Man" splits into 19, 22, 5 and 46, which gives "TWFu".
        uint32_t n = (uint8_t(bytes[i]) << 16) | (uint8_t(bytes[i + 1]) << 8) | uint8_t(bytes[i + 2]);
        out += kAlphabet[n >> 18];
        out += kAlphabet[(n >> 12) & 63];
        out += kAlphabet[(n >> 6) & 63];
        out += kAlphabet[n & 63];
    }
    // One byte left over gives two characters and "==", two give three and "=". "M" becomes
    // "TQ==".
    if (size_t rest = bytes.size() - i) {
        uint32_t n = uint8_t(bytes[i]) << 16;
        if (rest == 2) n |= uint8_t(bytes[i + 1]) << 8;
        out += kAlphabet[n >> 18];
        out += kAlphabet[(n >> 12) & 63];
        out += rest == 2 ? kAlphabet[(n >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::string Base64Decode(std::string_view text) {
    if (text.size() % 4 != 0) throw CryptoError("Base64 length is not a multiple of 4");
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        int pad = 0;
        uint32_t n = 0;
        for (size_t j = 0; j < 4; ++j) {
            char c = text[i + j];
            int s;
            if (c == '=') {
                // Padding only in the last group's last one or two places.
                if (i + 4 != text.size() || j < 2 || (j == 2 && text[i + 3] != '='))
                    throw CryptoError("bad Base64 padding");
                // Padding shifts in zero bits, so the real bits still land in their usual places.
                s = 0;
                ++pad;
            } else {
                s = Sextet(c);
                if (s < 0 || pad) throw CryptoError("not Base64 text");
            }
            n = (n << 6) | uint32_t(s);
        }
        out += char(n >> 16);
        // Each "=" takes one byte off the group: "TQ==" has pad 2 and yields only "M".
        if (pad < 2) out += char((n >> 8) & 0xFF);
        if (pad < 1) out += char(n & 0xFF);
    }
    return out;
}

std::string Md5Hex(std::string_view bytes) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int size = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &size, EVP_md5(), nullptr) != 1)
        throw CryptoError("MD5 failed");
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    // The buffer fits the largest digest OpenSSL has, so size, which is 16 for MD5, sets the 32
    // characters of output.
    for (unsigned int i = 0; i < size; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

std::string AesEcbEncrypt(std::string_view plain, std::string_view key) {
    return Run(true, plain, key, nullptr);
}
std::string AesEcbDecrypt(std::string_view cipher, std::string_view key) {
    return Run(false, cipher, key, nullptr);
}
std::string AesCbcEncrypt(std::string_view plain, std::string_view key, std::string_view iv) {
    return Run(true, plain, key, &iv);
}
std::string AesCbcDecrypt(std::string_view cipher, std::string_view key, std::string_view iv) {
    return Run(false, cipher, key, &iv);
}

}  // namespace crypto
