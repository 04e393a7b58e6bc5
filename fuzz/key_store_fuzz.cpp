// The key store ("keystore.json" in the platform folder, the owner's alone):
// any file either signs with the entry's RSA key or is refused with a
// KeyStoreError; nothing else may escape. "@KEY@" in an input stands for a
// PEM key made at start, so that no key is kept with the seeds.
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/application.h"
#include "fuzz/fuzz_support.h"
#include "platform/key_store.h"

namespace {
// A fresh RSA key as PEM, its line ends written as JSON escapes.
std::string MadeKey() {
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_RSA_gen(1024), EVP_PKEY_free);
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
    if (!key || !bio ||
        PEM_write_bio_PrivateKey(bio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1)
        std::abort();
    char* data = nullptr;
    const long n = BIO_get_mem_data(bio.get(), &data);
    std::string out;
    for (long i = 0; i < n; ++i) out += data[i] == '\n' ? std::string("\\n") : std::string(1, data[i]);
    return out;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string key = [] {
        eng::Application::SetPlatformDataPath(fuzz::ScratchDir());
        return MadeKey();
    }();
    std::string text(reinterpret_cast<const char*>(data), size);
    for (size_t at = text.find("@KEY@"); at != std::string::npos; at = text.find("@KEY@", at + key.size()))
        text.replace(at, 5, key);
    const std::string path = platform::KeyStore::Path();
    fuzz::WriteFile(path, reinterpret_cast<const uint8_t*>(text.data()), text.size());
    ::chmod(path.c_str(), 0600);
    for (const char* entry : {"pay", "", "a"}) {
        try {
            if (platform::KeyStore::SignRsaSha256(entry, "order=1").empty()) __builtin_trap();
        } catch (const platform::KeyStoreError&) {
        }
    }
    return 0;
}
