/*
 * Signs data with an RSA private key that is looked up by entry name in a JSON file. SignRsaSha256
 * checks the file's permissions, parses it, loads the PEM text and signs, and each stage that
 * fails throws KeyStoreError. The file is read afresh on each call and no key is kept in between,
 * so a changed file takes effect at the next signature.
 */
#include "platform/key_store.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/application.h"

namespace platform {

std::string KeyStore::Path() {
    return (std::filesystem::path(eng::Application::platformDataPath()) / kFileName).string();
}

std::string KeyStore::SignRsaSha256(const std::string& entry, const std::string& data) {
    if (entry.empty()) throw KeyStoreError("no key entry named");
    const std::string path = Path();
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) throw KeyStoreError("the key store " + path + " is missing");
    // The octal mask 077 covers all group and other permission bits: mode 0600 gives 0 and passes,
    // while 0640 gives 040 and is refused before the file is opened.
    if ((st.st_mode & 077) != 0)
        throw KeyStoreError("the key store " + path + " may be read by others; refused");
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions turned off, bad JSON yields a discarded value, which fails the is_object
    // test below and so ends as a KeyStoreError.
    nlohmann::json store = nlohmann::json::parse(text.str(), nullptr, false);
    if (!in || !store.is_object()) throw KeyStoreError("the key store " + path + " is unreadable");
    auto it = store.find(entry);
    if (it == store.end() || !it->is_string())
        throw KeyStoreError("no key under the entry \"" + entry + "\"");
    const std::string pem = it->get<std::string>();

    // The BIO reads pem's memory without copying it, so pem must outlive it; being declared
    // earlier, it does.
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())),
                                                  BIO_free);
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr, EVP_PKEY_free);
    if (!key || EVP_PKEY_base_id(key.get()) != EVP_PKEY_RSA)
        throw KeyStoreError("the key under the entry \"" + entry + "\" is not an RSA private key");
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    size_t size = 0;
    // RSA keys sign with PKCS #1 v1.5 padding unless told otherwise.
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1 ||
        EVP_DigestSign(ctx.get(), nullptr, &size, reinterpret_cast<const unsigned char*>(data.data()),
                       data.size()) != 1)
        throw KeyStoreError("signing with the entry \"" + entry + "\" failed");
    // The first EVP_DigestSign call, with no buffer, gave the largest possible size, 256 bytes for
    // a 2048-bit key. The second writes the signature and sets size to the real length, hence the
    // resize.
    std::string sig(size, '\0');
    if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(sig.data()), &size,
                       reinterpret_cast<const unsigned char*>(data.data()), data.size()) != 1)
        throw KeyStoreError("signing with the entry \"" + entry + "\" failed");
    sig.resize(size);
    return sig;
}

}  // namespace platform
