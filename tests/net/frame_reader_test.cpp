/*
 * Tests how a byte stream is cut back into frames, however the reads happen to split it. Feed
 * plays the socket: it copies chunks into the reader's own buffer, reports the byte count, and
 * collects the frames delivered during each read. Good frames come from net::EncodeFrame, while
 * bare headers are put together here so that they can announce lengths no real body has.
 */
#include "net/frame_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

struct Frame {
    uint16_t id;
    Bytes body;
    // The defaulted comparison covers id and body, and lets the nested vectors of frames be
    // compared whole.
    friend bool operator==(const Frame&, const Frame&) = default;
};

// Six bytes, two for the id and four for the length, with no body behind them.
Bytes Header(uint16_t id, int32_t length) {
    Bytes b;
    net::AppendU16(b, id);
    net::AppendI32(b, length);
    return b;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Feeds the chunks as successive reads; the frames seen after each read.
struct Run {
    std::vector<std::vector<Frame>> perRead;
    bool ok = true;
};

Run Feed(const std::vector<Bytes>& chunks) {
    // A new reader for each run, so an unfinished frame cannot leak into the next case.
    net::FrameReader reader;
    Run run;
    for (const auto& c : chunks) {
        std::vector<Frame> seen;
        size_t at = 0;
        while (at < c.size() && run.ok) {
            // A chunk may be larger than the room the reader offers, so it is handed over in
            // pieces. Room and place are asked for again each time round, because Received may
            // have changed both.
            size_t n = std::min(c.size() - at, reader.ReadRoom());
            std::memcpy(reader.ReadPlace(), c.data() + at, n);
            at += n;
            run.ok = reader.Received(n, [&](uint16_t id, const uint8_t* buf, int offset, int length) {
                // Copies the body out, so the recorded frame does not depend on the reader's
                // buffer after the callback.
                seen.push_back({id, Bytes(buf + offset, buf + offset + length)});
            });
        }
        // Recorded even when nothing was completed: a read that ends in mid-frame shows up as an
        // empty list in the expected results.
        run.perRead.push_back(seen);
        if (!run.ok) break;
    }
    return run;
}

TEST(FrameReader, CutsTheStreamIntoFrames) {
    auto frameA = net::EncodeFrame(7, nullptr, 0);
    Bytes abc = {'a', 'b', 'c'};
    auto frameB = net::EncodeFrame(0x1234, abc.data(), abc.size());
    auto frameC = net::EncodeFrame(65535, abc.data(), 1);
    EXPECT_EQ(frameA.size(), 6u);

    struct Case {
        const char* name;
        std::vector<Bytes> chunks;
        std::vector<std::vector<Frame>> expected;
    };
    // frameB is 9 bytes long, a 6-byte header and "abc". The cut at 7 leaves one body byte in the
    // first read, the cut at 4 falls inside the length field, and the cut at 2 falls between id
    // and length.
    const std::vector<Case> cases = {
        {"empty body", {frameA}, {{{7, {}}}}},
        {"three in one read", {Cat({frameA, frameB, frameC})}, {{{7, {}}, {0x1234, abc}, {65535, {'a'}}}}},
        {"split body",
         {Bytes(frameB.begin(), frameB.begin() + 7), Bytes(frameB.begin() + 7, frameB.end())},
         {{}, {{0x1234, abc}}}},
        {"header split after four bytes",
         {Bytes(frameB.begin(), frameB.begin() + 4), Bytes(frameB.begin() + 4, frameB.end())},
         {{}, {{0x1234, abc}}}},
        {"whole frame and a tail",
         {Cat({frameA, Bytes(frameB.begin(), frameB.begin() + 2)}), Bytes(frameB.begin() + 2, frameB.end())},
         {{{7, {}}}, {{0x1234, abc}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto run = Feed(c.chunks);
        EXPECT_TRUE(run.ok);
        EXPECT_EQ(run.perRead, c.expected);
    }
}

TEST(FrameReader, BodyLengthsAtAndBeyondTheLimit) {
    Bytes largest(net::kMaxFrameBody, 0x5a);
    auto run = Feed({net::EncodeFrame(9, largest.data(), largest.size())});
    ASSERT_TRUE(run.ok);
    ASSERT_EQ(run.perRead.back().size(), 1u);
    EXPECT_EQ(run.perRead.back()[0].body, largest);

    // One above the limit, then the negative lengths nearest to and furthest from zero. Just the
    // header is fed, so the refusal has to come from the length alone, without waiting for a body.
    for (int32_t bad : {net::kMaxFrameBody + 1, -1, INT32_MIN}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(Feed({Header(9, bad)}).ok);
        // Also behind a good frame in the same read.
        EXPECT_FALSE(Feed({Cat({net::EncodeFrame(3, nullptr, 0), Header(9, bad)})}).ok);
    }
}

}  // namespace
