// The writer's deflate encoder against zlib's inflater: every stream must inflate back to its
// input, byte for byte, across the window slide, block cuts and each block form.
#include <gtest/gtest.h>
#include <zlib.h>

#include "zip_deflate.h"
#include "zip_test_util.h"

namespace deflate_test {

namespace {

struct Io {
    const Bytes* in;
    size_t pos = 0;
    size_t pieceLimit;  // largest read handed back at once, to vary the refill pattern
    Bytes out;
    size_t failAfter = SIZE_MAX;  // refuse writes once this many bytes went out
};

uint32_t Read(void* user, uint8_t* buf, uint32_t n)
{
    Io* io = static_cast<Io*>(user);
    const size_t k = std::min<size_t>({n, io->in->size() - io->pos, io->pieceLimit});
    std::copy_n(io->in->data() + io->pos, k, buf);
    io->pos += k;
    return static_cast<uint32_t>(k);
}

bool Write(void* user, const uint8_t* buf, uint32_t n)
{
    Io* io = static_cast<Io*>(user);
    if (io->out.size() + n > io->failAfter)
        return false;
    io->out.insert(io->out.end(), buf, buf + n);
    return true;
}

Bytes Deflate(Deflater& d, const Bytes& in, size_t pieceLimit = SIZE_MAX)
{
    Io io{&in, 0, pieceLimit, {}};
    EXPECT_EQ(Deflater::kOk, d.Run(Read, Write, &io)) << d.CheckText();
    EXPECT_EQ(io.out.size(), d.CompressedBytes());
    return io.out;
}

struct RoundTripCase {
    const char* name;
    Bytes (*make)();
};

Bytes Concat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const RoundTripCase kRoundTrips[] = {
    {"empty", [] { return Bytes{}; }},
    {"one_byte", [] { return Bytes{0x41}; }},
    {"two_bytes",
     [] {
         return Bytes{0x41, 0x41};
     }},
    {"three_equal", [] { return Bytes(3, 7); }},
    {"random_1k", [] { return Incompressible(1000, 1); }},
    {"random_70k", [] { return Incompressible(70000, 2); }},
    {"random_65273", [] { return Incompressible(65273, 3); }},
    {"random_65274", [] { return Incompressible(65274, 4); }},
    {"random_65536", [] { return Incompressible(65536, 5); }},
    {"repetitive_70k", [] { return Repetitive(70000); }},
    {"text_70k", [] { return Text(70000, 6); }},
    {"text_600k", [] { return Text(600000, 7); }},
    {"runs_300k", [] { return Runs(300000, 8); }},
    {"zeros_1m", [] { return Bytes(1 << 20, 0); }},
    // A random block repeated: matches at distances near the window's reach, across slides.
    {"random_repeated_at_32506",
     [] {
         const Bytes r = Incompressible(32506, 9);
         return Concat(Concat(r, r), r);
     }},
    {"random_repeated_at_32507",
     [] {
         const Bytes r = Incompressible(32507, 10);
         return Concat(Concat(r, r), r);
     }},
    // Text, then noise, then text again: blocks change form in one stream.
    {"text_noise_text",
     [] { return Concat(Concat(Text(40000, 11), Incompressible(50000, 12)), Text(40000, 13)); }},
    // Far 3-byte matches only (distance over 4096): dropped, so literals.
    {"far_triples",
     [] {
         Bytes b = Incompressible(20000, 14);
         for (size_t i = 0; i + 3 < b.size(); i += 5000)
             std::copy_n(b.data(), 3, b.data() + i + 4999 - 3);
         return b;
     }},
};

class DeflateRoundTrip : public testing::TestWithParam<RoundTripCase> {};

TEST_P(DeflateRoundTrip, ZlibInflatesTheInputBack)
{
    const Bytes in = GetParam().make();
    Deflater d;
    for (size_t piece : {size_t{SIZE_MAX}, size_t{777}}) {
        const Bytes out = Deflate(d, in, piece);
        const Bytes back = RawInflate(out.data(), out.size(), in.size());
        ASSERT_EQ(in.size(), back.size()) << "piece " << piece;
        EXPECT_TRUE(in == back) << "piece " << piece;
        // Stored blocks bound the growth: 5 bytes per block of at most 65535.
        EXPECT_LE(out.size(), in.size() + 5 * (in.size() / 16384 + 1) + 2);
    }
    EXPECT_STREQ("", d.CheckText());
}

INSTANTIATE_TEST_SUITE_P(Table,
                         DeflateRoundTrip,
                         testing::ValuesIn(kRoundTrips),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(Deflate, BlockFormFollowsTheInput)
{
    Deflater d;
    // A tiny input is cheapest with the fixed codes: first block, final, type 01.
    const Bytes tiny = Deflate(d, Bytes{'a', 'b', 'c'});
    ASSERT_FALSE(tiny.empty());
    EXPECT_EQ(0x3, tiny[0] & 0x7);
    // Noise is stored: final bit, type 00, then LEN and NLEN.
    const Bytes noise = Incompressible(4000, 21);
    const Bytes stored = Deflate(d, noise);
    ASSERT_GE(stored.size(), 5u);
    EXPECT_EQ(0x1, stored[0] & 0x7);
    EXPECT_EQ(4000u, static_cast<unsigned>(stored[1] | stored[2] << 8));
    EXPECT_EQ(0xFFFF ^ 4000u, static_cast<unsigned>(stored[3] | stored[4] << 8));
    // Text gets dynamic codes.
    const Bytes text = Deflate(d, Text(20000, 22));
    EXPECT_EQ(0x2, (text[0] >> 1) & 0x3);
}

TEST(Deflate, SizeStaysCloseToZlibLevel8)
{
    // Same algorithm family and parameters as zlib's level 8; the block limits differ a little.
    Deflater d;
    for (const Bytes& in : {Text(2000000, 31), Repetitive(500000), Runs(500000, 32)}) {
        const size_t ours = Deflate(d, in).size();
        const size_t zlib = ZlibLevel8(in).size();
        EXPECT_LE(ours, zlib + zlib / 50 + 64) << "ours " << ours << " zlib " << zlib;
    }
}

TEST(Deflate, ReusedEncoderGivesTheSameStream)
{
    Deflater a, b;
    const Bytes in = Text(100000, 41);
    Deflate(a, Incompressible(80000, 42));  // leaves old data in a's window
    EXPECT_TRUE(Deflate(a, in) == Deflate(b, in));
}

TEST(Deflate, RefusedWriteEndsTheRun)
{
    Deflater d;
    const Bytes in = Incompressible(100000, 51);
    Io io{&in, 0, SIZE_MAX, {}, 16384};
    EXPECT_EQ(Deflater::kWriteFailed, d.Run(Read, Write, &io));
    EXPECT_STREQ("", d.CheckText());
}

TEST(Deflate, LevelOutsideLazyRangeIsABadPackLevel)
{
    Deflater d;
    const Bytes in = Text(100, 61);
    Io io{&in, 0, SIZE_MAX, {}};
    EXPECT_EQ(Deflater::kCheckFailed, d.Run(Read, Write, &io, 9));
    EXPECT_STREQ("bad pack level", d.CheckText());
    EXPECT_TRUE(io.out.empty());
}

}  // namespace

}  // namespace deflate_test
