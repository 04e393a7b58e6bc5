/*
 * Supplies the key, cipher and file steps behind an enciphered text store. Text being saved is
 * enciphered, then Base64-encoded, then written; loading reverses these steps. The key is shared
 * process-wide and must be set before either, and again after an engine reset, which empties it.
 * Failed reads and writes throw, whereas the existence checks answer false.
 */
#include "net/encrypt_helper.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "core/crypto.h"
#include "core/file_utils.h"
#include "engine/log.h"
#include "engine/scene_dump.h"

namespace {
std::string& StoreKey() {
    static std::string key;
    // The static initialiser registers the reset hook once, on the first call. The StoreKey call
    // inside belongs to the hook's later run; making it during registration would re-enter this
    // initialiser.
    static const bool hooked = [] {
        eng::AddEngineResetHook([] { StoreKey().clear(); });
        return true;
    }();
    (void)hooked;
    return key;
}
}  // namespace

void EncryptHelper::SetKey(std::string key) {
    StoreKey() = std::move(key);
}
const std::string& EncryptHelper::Key() {
    return StoreKey();
}

// Only an empty key is refused here; a wrong length is caught later, by the encrypt and decrypt
// calls.
const std::string& EncryptHelper::RequireKey() {
    const std::string& key = StoreKey();
    if (key.empty()) {
        eng::Log::Error("EncryptHelper: no store key is set");
        throw std::runtime_error("EncryptHelper: no store key is set");
    }
    return key;
}

namespace {
// The store is AES-256 only: a shorter key must not quietly pick AES-128 or
// -192.
void RequireStoreKeyLength(std::string_view key) {
    if (key.size() != EncryptHelper::kKeyBytes)
        throw crypto::CryptoError("the store key needs " + std::to_string(EncryptHelper::kKeyBytes) +
                                  " bytes, not " + std::to_string(key.size()));
}
}  // namespace

std::string EncryptHelper::RijndaelEncrypt(std::string_view plain, std::string_view key) {
    RequireStoreKeyLength(key);
    return crypto::Base64Encode(crypto::AesEcbEncrypt(plain, key));
}

std::string EncryptHelper::RijndaelDecrypt(std::string_view base64, std::string_view key) {
    RequireStoreKeyLength(key);
    return crypto::AesEcbDecrypt(crypto::Base64Decode(base64), key);
}

bool EncryptHelper::IsFileExists(const std::string& path) {
    std::error_code ec;
    // The error_code overload turns a missing or unreachable path into false instead of an
    // exception.
    return std::filesystem::is_regular_file(path, ec);
}

bool EncryptHelper::IsDirectoryExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

void EncryptHelper::CreateDirectory(const std::string& path) {
    // Missing parent directories are created too, and a failure throws filesystem_error.
    if (!IsDirectoryExists(path)) std::filesystem::create_directories(path);
}

void EncryptHelper::CreateFile(const std::string& path, std::string_view text) {
    WriteText(path, text);
}

std::string EncryptHelper::ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A leading UTF-8 byte order mark is dropped so that it does not reach the Base64 decoder as
    // content.
    if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
    return text;
}

void EncryptHelper::WriteText(const std::string& path, std::string_view text) {
    // Beside the file and moved over it: a failed write leaves the old one.
    if (!FileUtils::SaveStringFile(path, text)) throw std::runtime_error("cannot write " + path);
}
