#pragma once
// Stand-in of the device's protected key storage: private keys held under
// entry names, which the game can use to sign but never read. The keys live
// in "keystore.json" in the platform folder, a JSON object of entry names to
// PEM private keys, readable by its owner only (a file that others may read
// or write is refused, as it is not protected). Nothing here logs a key.
#include <stdexcept>
#include <string>

namespace platform {

class KeyStoreError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class KeyStore {
  public:
    static constexpr const char* kFileName = "keystore.json";
    // The RSA signature (SHA-256, PKCS #1 v1.5) of `data` with the key of
    // `entry`, as raw bytes. Throws KeyStoreError for an empty or unknown
    // entry, a store that is missing, unprotected or unreadable, and a key
    // that is not an RSA private key.
    static std::string SignRsaSha256(const std::string& entry, const std::string& data);
    // The store's path (where a test or the device's setup puts its keys).
    static std::string Path();
};

}  // namespace platform
