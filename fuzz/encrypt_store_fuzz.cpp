// Fuzzes the enciphered store's reader: any file text either deciphers or
// raises an error, and any plain text comes back from a round trip.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>

#include "net/encrypt_helper.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string key = "fuzz-key-0123456789abcdefghijklm";
    const std::string input(reinterpret_cast<const char*>(data), size);
    try {
        std::string plain = EncryptHelper::RijndaelDecrypt(input, key);
        (void)nlohmann::json::parse(plain, nullptr, false);
    } catch (const std::exception&) {
    }
    if (EncryptHelper::RijndaelDecrypt(EncryptHelper::RijndaelEncrypt(input, key), key) != input)
        std::abort();
    return 0;
}
