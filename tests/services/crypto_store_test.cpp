// Base64, MD5 and AES against published vectors, and the enciphered store.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../support/reset.h"
#include "core/crypto.h"
#include "engine/log.h"
#include "net/encrypt_helper.h"
#include "tests/support/expect_log.h"

namespace {

// Reads bytes as unsigned so that values from 0x80 up do not become negative indexes. Byte 0xAB
// gives d[10] and d[11], that is "ab".
std::string Hex(const std::string& bytes) {
    static constexpr char d[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += d[c >> 4];
        out += d[c & 15];
    }
    return out;
}

std::string Unhex(const std::string& hex) {
    std::string out;
    // Takes two digits at a time, so an odd last digit is dropped. A pair that does not start with
    // a hex digit makes stoi throw, which fails the test.
    for (size_t i = 0; i + 1 < hex.size(); i += 2) out += char(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

TEST(Crypto, Base64Vectors) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, coded] : cases) {
        SCOPED_TRACE(plain);
        EXPECT_EQ(crypto::Base64Encode(plain), coded);
        EXPECT_EQ(crypto::Base64Decode(coded), plain);
    }
    // In order: a length that is not a multiple of four, three padding signs, a character outside
    // the alphabet, padding in the middle of the text, and padding in front of data.
    for (const char* bad : {"Zg=", "Z===", "Zm9v!A==", "Zg==Zg==", "=Zg="}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(crypto::Base64Decode(bad), crypto::CryptoError);
    }
}

TEST(Crypto, Md5Vectors) {
    EXPECT_EQ(crypto::Md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(crypto::Md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(crypto::Md5Hex("message digest"), "f96b697d7cb7938d525a2f31aaf161d0");
}

TEST(Crypto, AesKnownAnswers) {
    const std::string plain = Unhex("00112233445566778899aabbccddeeff");
    // AES-256 and AES-128 single blocks; PKCS#7 adds a full block of padding.
    const std::string key256 = Unhex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
    // 32 hex digits are the first 16 bytes. The rest is the enciphered padding block, which the
    // published vector does not include.
    EXPECT_EQ(Hex(crypto::AesEcbEncrypt(plain, key256)).substr(0, 32), "8ea2b7ca516745bfeafc49904b496089");
    const std::string key128 = Unhex("000102030405060708090a0b0c0d0e0f");
    EXPECT_EQ(Hex(crypto::AesEcbEncrypt(plain, key128)).substr(0, 32), "69c4e0d86a7b0430d8cdb78070b4c55a");
    EXPECT_EQ(crypto::AesEcbEncrypt(plain, key256).size(), 32u);

    // CBC: the first block of the NIST SP 800-38A AES-128 example.
    const std::string k = Unhex("2b7e151628aed2a6abf7158809cf4f3c");
    const std::string iv = Unhex("000102030405060708090a0b0c0d0e0f");
    const std::string p = Unhex("6bc1bee22e409f96e93d7e117393172a");
    const std::string c = crypto::AesCbcEncrypt(p, k, iv);
    EXPECT_EQ(Hex(c).substr(0, 32), "7649abac8119b246cee98e9b12e9197d");
    // Equality with p also shows that decryption strips the padding block again.
    EXPECT_EQ(crypto::AesCbcDecrypt(c, k, iv), p);
}

TEST(Crypto, AesRefusesBadInput) {
    const std::string key(32, 'k');
    // Each of the first three calls breaks one length rule: 31 bytes is no AES key size, an IV has
    // to be 16 bytes, and ECB ciphertext has to be a whole number of 16-byte blocks.
    EXPECT_THROW(crypto::AesEcbEncrypt("x", std::string(31, 'k')), crypto::CryptoError);
    EXPECT_THROW(crypto::AesCbcEncrypt("x", key, std::string(15, 'i')), crypto::CryptoError);
    EXPECT_THROW(crypto::AesEcbDecrypt(std::string(15, 'x'), key), crypto::CryptoError);
    const std::string sealed = crypto::AesEcbEncrypt("secret", key);
    // Length and key size are valid here, so what fails is the padding check on the scrambled
    // block. Both keys are fixed because a random one could, now and then, leave bytes that look
    // like valid padding.
    EXPECT_THROW(crypto::AesEcbDecrypt(sealed, std::string(32, 'j')), crypto::CryptoError);
}

struct Profile {
    std::string name;
    int level = 0;
    std::vector<int> items;
    // Compares name, level and items, which lets EXPECT_EQ check a whole round trip at once.
    friend bool operator==(const Profile&, const Profile&) = default;
};
// Generates the JSON conversions the store needs for Profile. The macro has to stand in the same
// namespace as the type, and reading back throws if one of the three keys is absent.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(Profile, name, level, items)

class EncryptStore : public FreshProcessTest {
  protected:
    // 32 characters, the one key length the store accepts.
    const std::string key = "0123456789abcdef0123456789abcdef";
    std::string Path(const char* name) { return SandboxDataDir() + "/" + name; }
    // Returns the raw enciphered text, unlike GetData, so tests can compare files byte for byte. A
    // file that cannot be opened reads as an empty string.
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
};

TEST_F(EncryptStore, RoundTripIsDeterministic) {
    EncryptHelper::SetKey(key);
    const Profile p{"勇者", 7, {1, 2, 3}};
    EncryptHelper::SetData(Path("a.txt"), p);
    EncryptHelper::SetData(Path("b.txt"), p);
    EXPECT_EQ(EncryptHelper::GetData<Profile>(Path("a.txt")), p);
    // No salt and no IV: the same object gives the same file.
    EXPECT_EQ(Read(Path("a.txt")), Read(Path("b.txt")));
    // The Base64 text is written as a single line without breaks.
    EXPECT_EQ(Read(Path("a.txt")).find('\n'), std::string::npos);
}

TEST_F(EncryptStore, CipherLengthFollowsJsonLength) {
    // 15 bytes of JSON fill one block; 16 need a second one for the padding.
    EXPECT_EQ(EncryptHelper::RijndaelEncrypt(std::string(15, 'a'), key).size(), 24u);
    EXPECT_EQ(EncryptHelper::RijndaelEncrypt(std::string(16, 'a'), key).size(), 44u);
    EXPECT_EQ(EncryptHelper::RijndaelDecrypt(EncryptHelper::RijndaelEncrypt("{\"a\":1}", key), key),
              "{\"a\":1}");
}

TEST_F(EncryptStore, WrongKeyAndDamageFail) {
    EncryptHelper::SetKey(key);
    EncryptHelper::SetData(Path("a.txt"), Profile{"x", 1, {}});
    EncryptHelper::SetKey("fedcba9876543210fedcba9876543210");
    // Any exception will do, since a wrong key can show up either as bad padding or as text that
    // is not JSON.
    EXPECT_ANY_THROW(EncryptHelper::GetData<Profile>(Path("a.txt")));
    EncryptHelper::CreateFile(Path("junk.txt"), "not base64!");
    // The space and the exclamation mark are outside the Base64 alphabet, so this fails while
    // decoding, before the key matters.
    EXPECT_THROW(EncryptHelper::GetData<Profile>(Path("junk.txt")), crypto::CryptoError);
    EXPECT_ANY_THROW(EncryptHelper::GetData<Profile>(Path("missing.txt")));
}

TEST_F(EncryptStore, OnlyAThirtyTwoByteKeyIsTaken) {
    EncryptHelper::SetKey(key);
    EncryptHelper::SetData(Path("a.txt"), Profile{"kept", 1, {}});
    const std::string before = Read(Path("a.txt"));
    // 16 and 24 bytes are proper AES key sizes, so their refusal shows that the store is stricter
    // than the cipher; 33 is one byte too many.
    for (size_t n : {16u, 24u, 33u}) {
        SCOPED_TRACE(n);
        const std::string other(n, 'k');
        EXPECT_THROW(EncryptHelper::RijndaelEncrypt("{}", other), crypto::CryptoError);
        EXPECT_THROW(EncryptHelper::RijndaelDecrypt(before, other), crypto::CryptoError);
        // SetKey itself takes the wrong length without throwing. The refusal comes when the key is
        // used.
        EncryptHelper::SetKey(other);
        EXPECT_THROW(EncryptHelper::SetData(Path("a.txt"), Profile{"lost", 2, {}}), crypto::CryptoError);
        // The exception has to come before the file is touched, so the "kept" profile survives
        // each round.
        EXPECT_EQ(Read(Path("a.txt")), before);
    }
}

// The new text goes to a file of its own that is moved over the old name:
// the old file, seen through another name, is never rewritten in place.
TEST_F(EncryptStore, AWriteReplacesTheFileInsteadOfRewritingIt) {
    EncryptHelper::SetKey(key);
    EncryptHelper::SetData(Path("a.txt"), Profile{"old", 1, {}});
    const std::string before = Read(Path("a.txt"));
    // Both names now lead to the same file content on disk. Writing in place would change what
    // other-name.txt shows, while moving a new file over a.txt leaves it alone.
    std::filesystem::create_hard_link(Path("a.txt"), Path("other-name.txt"));
    EncryptHelper::SetData(Path("a.txt"), Profile{"new", 2, {}});
    EXPECT_EQ(EncryptHelper::GetData<Profile>(Path("a.txt")).name, "new");
    EXPECT_EQ(Read(Path("other-name.txt")), before);
    // The temporary file has been renamed, not copied, so nothing remains under its name.
    EXPECT_FALSE(std::filesystem::exists(Path("a.txt.tmp")));
}

TEST_F(EncryptStore, NoKeyWritesNothing) {
    ExpectLog noKey("EncryptHelper: no store key is set");
    // The body never calls SetKey, so this case depends on starting without a key from an earlier
    // test.
    EXPECT_ANY_THROW(EncryptHelper::SetData(Path("a.txt"), Profile{}));
    EXPECT_FALSE(std::filesystem::exists(Path("a.txt")));
    EXPECT_TRUE(eng::Log::Contains(eng::LogLevel::Error, "no store key"));
}

TEST_F(EncryptStore, FileAndFolderChecks) {
    const std::string dir = Path("sub/deeper");
    EXPECT_FALSE(EncryptHelper::IsDirectoryExists(dir));
    // Neither "sub" nor "deeper" is made beforehand, so missing parents have to be created too.
    EncryptHelper::CreateDirectory(dir);
    EXPECT_TRUE(EncryptHelper::IsDirectoryExists(dir));
    // The path exists but is a folder, which does not count as a file.
    EXPECT_FALSE(EncryptHelper::IsFileExists(dir));
    EncryptHelper::CreateFile(dir + "/f.txt", "hi");
    EXPECT_TRUE(EncryptHelper::IsFileExists(dir + "/f.txt"));
}

}  // namespace
