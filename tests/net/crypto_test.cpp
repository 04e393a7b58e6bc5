/*
 * Checks the RC4 stream cipher against known outputs and the two-way body cipher built for the
 * session. Byte and hex helpers turn readable text into buffers, which the ciphers change in
 * place. The two-way tests pair a client with a server that holds the same key with its halves
 * swapped, so what one side encrypts the other can decrypt. Both sides are stateful: bodies must
 * be decrypted in the order they were encrypted, and the tests lean on that to notice a stream
 * that moved or restarted.
 */
#include "net/crypto.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<uint8_t> Bytes(const std::string& s) {
    return {s.begin(), s.end()};
}

// Takes two digits per byte. The bound i + 1 < size drops an odd last digit instead of reading
// half a pair: "0a1" gives the single byte 0x0a.
std::vector<uint8_t> Hex(const std::string& h) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i + 1 < h.size(); i += 2)
        out.push_back(static_cast<uint8_t>(std::stoi(h.substr(i, 2), nullptr, 16)));
    return out;
}

std::string ToHex(const std::vector<uint8_t>& b) {
    return Tarnby::Crypto::bytesToHexString(b.data(), b.size());
}

// One known answer: the key, the text to encipher, how far to advance the stream first, and the
// expected result in lower-case hex.
struct VectorCase {
    const char* name;
    std::vector<uint8_t> key;
    std::vector<uint8_t> plain;
    size_t skip;  // keystream bytes before the compared ones
    const char* cipher;
};

TEST(Rc4, MatchesPublishedVectors) {
    const std::vector<VectorCase> cases = {
        {"Key", Bytes("Key"), Bytes("Plaintext"), 0, "bbf316e8d940af0ad3"},
        {"Wiki", Bytes("Wiki"), Bytes("pedia"), 0, "1021bf0420"},
        {"Secret", Bytes("Secret"), Bytes("Attack at dawn"), 0, "4543cb48deea40ac797757fb1333"},
        // RFC 6229: the keystream itself (zero plain text).
        {"40-bit", Hex("0102030405"), std::vector<uint8_t>(16), 0, "b2396305f03dc027ccc3524a0a1118a8"},
        {"128-bit", Hex("0102030405060708090a0b0c0d0e0f10"), std::vector<uint8_t>(16), 0,
         "9ac7cc9a609d1ef7b2932899cde41b97"},
        {"128-bit at 16", Hex("0102030405060708090a0b0c0d0e0f10"), std::vector<uint8_t>(16), 16,
         "5248c4959014126a6e8a84f11d1a9e1c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Tarnby::RC4 rc4;
        rc4.set_key(c.key.data(), c.key.size());
        // Running zero bytes through the cipher advances the keystream and the result is thrown
        // away. With skip 16 the comparison starts at the 17th keystream byte; with skip 0 process
        // gets a length of zero and must leave the stream where it is.
        std::vector<uint8_t> skipped(c.skip);
        rc4.process(skipped.data(), skipped.size());
        auto data = c.plain;
        rc4.process(data.data(), data.size());
        EXPECT_EQ(ToHex(data), c.cipher);
    }
}

TEST(Rc4, StreamRunsOnAcrossCalls) {
    auto key = Bytes("Secret");
    auto text = Bytes("Attack at dawn!!");
    Tarnby::RC4 whole, split;
    whole.set_key(key.data(), key.size());
    split.set_key(key.data(), key.size());
    auto a = text, b = text;
    // The text is 16 bytes, so 10 + 6 covers it exactly. The split falls inside the text, and a
    // cipher that restarted at each call would differ from the eleventh byte on.
    whole.process(a.data(), 16);
    split.process(b.data(), 10);
    split.process(b.data() + 10, 6);
    EXPECT_EQ(a, b);
}

// The two 16-byte halves must differ, or swapping them in ServerPair would change nothing. Bytes
// 16 apart differ by 16 * 7 = 112: Key(3) has 3 at index 0 and 115 at index 16.
std::vector<uint8_t> Key(uint8_t seed) {
    std::vector<uint8_t> k(32);
    for (size_t i = 0; i < k.size(); ++i) k[i] = static_cast<uint8_t>(seed + i * 7);
    return k;
}

// The server's side: the same key with its halves swapped.
Tarnby::Crypto ServerPair(const std::vector<uint8_t>& key) {
    // Needs a key of 32 bytes: the last 16 come first, then the first 16. This lines up the
    // client's sending half with the server's receiving half, and the other way round.
    std::vector<uint8_t> swapped(key.begin() + 16, key.end());
    swapped.insert(swapped.end(), key.begin(), key.begin() + 16);
    Tarnby::Crypto c;
    c.set_key(swapped.data(), swapped.size());
    return c;
}

TEST(Crypto, BodiesRoundTripWithThePeerInStep) {
    auto key = Key(3);
    Tarnby::Crypto client;
    client.set_key(key.data(), key.size());
    auto server = ServerPair(key);
    // The same pair serves all three bodies, so the later ones decrypt only if both sides have
    // advanced by the same number of bytes. Their different lengths would expose a stream that
    // restarts for each body.
    for (std::string text : {"first body", "a second, longer body", "x"}) {
        SCOPED_TRACE(text);
        auto up = Bytes(text);
        client.encrypt(up.data(), up.size());
        EXPECT_NE(up, Bytes(text));
        server.decrypt(up.data(), up.size());
        EXPECT_EQ(up, Bytes(text));
        // The way back runs between the upward bodies, so this also fails if the two directions
        // disturb each other's position.
        auto down = Bytes(text);
        server.encrypt(down.data(), down.size());
        client.decrypt(down.data(), down.size());
        EXPECT_EQ(down, Bytes(text));
    }
}

TEST(Crypto, KeyOfAnyOtherLengthChangesNothing) {
    auto text = Bytes("body");
    // One byte short and one byte long, on either side of the accepted length of 32.
    for (size_t length : {31u, 33u}) {
        SCOPED_TRACE(length);
        std::vector<uint8_t> wrong(length, 9);
        Tarnby::Crypto clear;
        clear.set_key(wrong.data(), wrong.size());
        EXPECT_FALSE(clear.inited());
        auto t = text;
        clear.encrypt(t.data(), t.size());
        EXPECT_EQ(t, text);

        // A keyed pair keeps its streams: it still talks to the peer of the old key.
        auto key = Key(1);
        Tarnby::Crypto keyed;
        keyed.set_key(key.data(), key.size());
        // The second call must be ignored as a whole. If it replaced the key or cleared it, the
        // fresh server pair below could not recover the text.
        keyed.set_key(wrong.data(), wrong.size());
        EXPECT_TRUE(keyed.inited());
        auto server = ServerPair(key);
        keyed.encrypt(t.data(), t.size());
        server.decrypt(t.data(), t.size());
        EXPECT_EQ(t, text);
    }
    Tarnby::Crypto none;
    // A null key is refused even when the length given is the right one.
    none.set_key(nullptr, 32);
    EXPECT_FALSE(none.inited());
}

TEST(Crypto, ClearOrEmptyPassesUnchangedAndConsumesNoStream) {
    auto key = Key(5);
    Tarnby::Crypto client;
    client.set_key(key.data(), key.size());
    auto server = ServerPair(key);
    uint8_t nothing = 0;
    client.encrypt(&nothing, 0);  // an empty body takes no keystream
    // After this encrypt must act as a pass-through, as it does for an object that never had a
    // key.
    client.clear_key();
    auto t = Bytes("plain");
    client.encrypt(t.data(), t.size());
    EXPECT_EQ(t, Bytes("plain"));
    // The server has processed nothing yet, so the client must be back at the start of its streams
    // for the two to agree, even though the key is the same as before.
    client.set_key(key.data(), key.size());  // a new key starts both streams again
    client.encrypt(t.data(), t.size());
    server.decrypt(t.data(), t.size());
    EXPECT_EQ(t, Bytes("plain"));
}

TEST(Crypto, HexIsLowerCaseHighNibbleFirst) {
    // 0x00 must keep both its zeros and 0xAB shows the nibble order. The length argument, not the
    // buffer, decides how many bytes are printed.
    std::vector<uint8_t> b = {0x00, 0xAB, 0x5F};
    EXPECT_EQ(Tarnby::Crypto::bytesToHexString(b.data(), 2), "00ab");
    EXPECT_EQ(Tarnby::Crypto::bytesToHexString(b.data(), 3), "00ab5f");
}

}  // namespace
