#pragma once
// Objects stored as enciphered text files: the object's JSON, enciphered
// with AES-256 (ECB, PKCS#7) under the store key, written as one line of
// Base64. The key is a deployment setting (32 characters), never built in;
// without it nothing is written or read. Errors reach the caller as
// exceptions (crypto::CryptoError, nlohmann::json errors, std::runtime_error).
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

class EncryptHelper {
  public:
    // The store key setting; "" (the default) means none.
    static void SetKey(std::string key);
    // The key's length in bytes; any other is refused.
    static constexpr size_t kKeyBytes = 32;
    static const std::string& Key();

    template <class T>
    static void SetData(const std::string& path, const T& object) {
        WriteText(path, RijndaelEncrypt(SerializeObject(object), RequireKey()));
    }
    template <class T>
    static T GetData(const std::string& path) {
        return DeserializeObject<T>(RijndaelDecrypt(ReadText(path), RequireKey()));
    }

    static std::string RijndaelEncrypt(std::string_view plain, std::string_view key);
    static std::string RijndaelDecrypt(std::string_view base64, std::string_view key);

    template <class T>
    static std::string SerializeObject(const T& object) {
        return nlohmann::json(object).dump();
    }
    template <class T>
    static T DeserializeObject(std::string_view json) {
        return nlohmann::json::parse(json).get<T>();
    }

    static bool IsFileExists(const std::string& path);
    static bool IsDirectoryExists(const std::string& path);
    static void CreateDirectory(const std::string& path);
    static void CreateFile(const std::string& path, std::string_view text);

  private:
    static const std::string& RequireKey();
    static std::string ReadText(const std::string& path);
    static void WriteText(const std::string& path, std::string_view text);
};
