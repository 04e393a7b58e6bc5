#include "net/encrypt_helper.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "core/crypto.h"
#include "engine/log.h"
#include "engine/scene_dump.h"

namespace {
std::string& StoreKey() {
    static std::string key;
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

const std::string& EncryptHelper::RequireKey() {
    const std::string& key = StoreKey();
    if (key.empty()) {
        eng::Log::Error("EncryptHelper: no store key is set");
        throw std::runtime_error("EncryptHelper: no store key is set");
    }
    return key;
}

std::string EncryptHelper::RijndaelEncrypt(std::string_view plain, std::string_view key) {
    return crypto::Base64Encode(crypto::AesEcbEncrypt(plain, key));
}

std::string EncryptHelper::RijndaelDecrypt(std::string_view base64, std::string_view key) {
    return crypto::AesEcbDecrypt(crypto::Base64Decode(base64), key);
}

bool EncryptHelper::IsFileExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

bool EncryptHelper::IsDirectoryExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

void EncryptHelper::CreateDirectory(const std::string& path) {
    if (!IsDirectoryExists(path)) std::filesystem::create_directories(path);
}

void EncryptHelper::CreateFile(const std::string& path, std::string_view text) {
    WriteText(path, text);
}

std::string EncryptHelper::ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
    return text;
}

void EncryptHelper::WriteText(const std::string& path, std::string_view text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.flush();
    if (!out) throw std::runtime_error("cannot write " + path);
}
