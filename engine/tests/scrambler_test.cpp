// Scrambler: the CRC-16 check, the key cut rule, the exact stored layout with a fixed seed, round
// trips, refusals and damaged strings.
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "hex.h"
#include "scrambler.h"

namespace scrambler_test {

namespace {

std::vector<uint8_t> Pattern(size_t count)
{
    std::vector<uint8_t> b(count);
    for (size_t i = 0; i < count; ++i)
        b[i] = static_cast<uint8_t>(i * 37 + 1);
    return b;
}

std::vector<uint8_t> Bytes(const uint8_t* p, size_t n)
{
    return std::vector<uint8_t>(p, p + n);
}

TEST(Crc16Ccitt, CheckValues)
{
    EXPECT_EQ(0x29B1, Crc16Ccitt("123456789", 9));
    EXPECT_EQ(0xFFFF, Crc16Ccitt("", 0));
    EXPECT_EQ(0xE1F0, Crc16Ccitt("\x00", 1));  // 0xFFFF shifted through eight zero bits
}

struct KeyCase {
    const char* name;
    size_t count;
    const char* key;
};

class ScramblerKey : public testing::TestWithParam<KeyCase> {};

TEST_P(ScramblerKey, IsBase64CutTo24WithThePaddingOfTheFullEncoding)
{
    const KeyCase& p = GetParam();
    Scrambler s(1);
    const std::vector<uint8_t> bytes = Pattern(p.count);
    s.SetKey(bytes.data(), bytes.size());
    EXPECT_EQ(std::string(p.key), std::string(s.Key(), s.KeyLength()));
    // Every key length works both ways.
    const uint8_t plain[] = {'a', 'b', 'c'};
    const uint8_t* scrambled = s.Scramble(plain, sizeof plain);
    ASSERT_NE(nullptr, scrambled);
    const std::vector<uint8_t> copy = Bytes(scrambled, sizeof plain + 4);
    const uint8_t* back = s.Unscramble(copy.data(), copy.size());
    ASSERT_NE(nullptr, back);
    EXPECT_EQ(0, std::memcmp(plain, back, sizeof plain));
}

const KeyCase kKeys[] = {
    {"one_byte", 1, "AQ=="},
    {"two_bytes", 2, "ASY="},
    {"three_bytes", 3, "ASZL"},
    {"sixteen_bytes", 16, "ASZLcJW63wQpTnOYveIHLA=="},  // 22 characters and "=="
    {"eighteen_bytes", 18, "ASZLcJW63wQpTnOYveIHLFF2"},
    {"nineteen_bytes", 19, "ASZLcJW63wQpTnOYveIHLF=="},
    {"twenty_bytes", 20, "ASZLcJW63wQpTnOYveIHLFF="},
    {"hundred_bytes", 100, "ASZLcJW63wQpTnOYveIHLF=="},
};
INSTANTIATE_TEST_SUITE_P(Table, ScramblerKey, testing::ValuesIn(kKeys), [](const auto& i) {
    return std::string(i.param.name);
});

class ScramblerTest : public testing::Test {
protected:
    void SetUp() override
    {
        uint8_t key[16];
        for (int i = 0; i < 16; ++i)
            key[i] = static_cast<uint8_t>(i);
        s.SetKey(key, sizeof key);  // "AAECAwQFBgcICQoLDA0ODw=="
    }
    // Scrambles and copies the result out, as callers must.
    std::vector<uint8_t> Scrambled(const std::vector<uint8_t>& plain)
    {
        const uint8_t* p = s.Scramble(plain.data(), plain.size());
        return p ? Bytes(p, plain.size() + 4) : std::vector<uint8_t>();
    }
    Scrambler s{42};
};

// The stored layout, byte for byte: version, salt, the check bytes, the chained body. With seed 42
// the object's first two salt draws are 174 and 132 (0xAE, 0x84).
TEST_F(ScramblerTest, GoldenOutputWithAFixedSeed)
{
    const std::vector<uint8_t> plain = {'O', 'r', 'v', 'a', 'c', 'a', 's', 't', 0, 'V', 'K'};
    const std::vector<uint8_t> first = Scrambled(plain);
    const std::vector<uint8_t> second = Scrambled(plain);
    EXPECT_EQ("01ef32010736111f301527632c3e02", ToHex(first.data(), first.size()));
    EXPECT_EQ("01c5182b2d1c3b351a3f0d49061428", ToHex(second.data(), second.size()));
    EXPECT_EQ('A' ^ 0xAE, first[1]);  // key[0] XOR the salt draw
}

TEST_F(ScramblerTest, TwoScramblesDifferAndBothUnscramble)
{
    const std::vector<uint8_t> plain = {'p', 'a', 's', 's', 'w', 'o', 'r', 'd'};
    const std::vector<uint8_t> a = Scrambled(plain);
    const std::vector<uint8_t> b = Scrambled(plain);
    ASSERT_EQ(12u, a.size());
    EXPECT_NE(a, b);
    for (const auto& x : {a, b}) {
        const uint8_t* back = s.Unscramble(x.data(), x.size());
        ASSERT_NE(nullptr, back);
        EXPECT_EQ(plain, Bytes(back, plain.size()));
        EXPECT_EQ(0, back[plain.size()]);
    }
    // Two objects made at the same moment draw different salts.
    Scrambler other;
    Scrambler third;
    other.SetKey(reinterpret_cast<const uint8_t*>("k"), 1);
    third.SetKey(reinterpret_cast<const uint8_t*>("k"), 1);
    int differ = 0;
    for (int i = 0; i < 8; ++i)
        differ += other.Scramble(plain.data(), plain.size())[1] !=
                  third.Scramble(plain.data(), plain.size())[1];
    EXPECT_GT(differ, 0);
}

TEST_F(ScramblerTest, LengthsAndNulBytes)
{
    const std::vector<uint8_t> one = {0x7F};
    EXPECT_EQ(5u, Scrambled(one).size());

    // NUL bytes inside and at the end come back; the result is NUL-terminated after m - 4.
    const std::vector<uint8_t> nul = {0, 'a', 0, 0, 'b', 0};
    const std::vector<uint8_t> x = Scrambled(nul);
    const uint8_t* back = s.Unscramble(x.data(), x.size());
    ASSERT_NE(nullptr, back);
    EXPECT_EQ(nul, Bytes(back, nul.size()));
    EXPECT_EQ(0, back[nul.size()]);

    // Longer than the object holds inline, then short again: both round trip.
    for (const size_t n : {size_t{1000}, size_t{61}, size_t{5000}, size_t{12}}) {
        const std::vector<uint8_t> plain = Pattern(n);
        const std::vector<uint8_t> y = Scrambled(plain);
        ASSERT_EQ(n + 4, y.size());
        const uint8_t* p = s.Unscramble(y.data(), y.size());
        ASSERT_NE(nullptr, p) << n;
        EXPECT_EQ(plain, Bytes(p, n));
    }
}

TEST_F(ScramblerTest, RefusalsReturnNull)
{
    const uint8_t plain[] = {1, 2, 3};
    const std::vector<uint8_t> good = Scrambled({1, 2, 3});
    EXPECT_EQ(nullptr, s.Scramble(nullptr, 3));
    EXPECT_EQ(nullptr, s.Scramble(plain, 0));
    EXPECT_EQ(nullptr, s.Unscramble(nullptr, 7));
    EXPECT_EQ(nullptr, s.Unscramble(good.data(), 4));  // m of 4 or less
    EXPECT_EQ(nullptr, s.Unscramble(good.data(), 0));
    std::vector<uint8_t> v2 = good;
    v2[0] = 2;  // a format version this build does not know
    EXPECT_EQ(nullptr, s.Unscramble(v2.data(), v2.size()));
    // A length far beyond any input is refused before anything is read or allocated.
    EXPECT_EQ(nullptr, s.Unscramble(good.data(), Scrambler::kMaxPlainBytes + 5));
    EXPECT_EQ(nullptr, s.Unscramble(good.data(), SIZE_MAX));
    EXPECT_EQ(nullptr, s.Scramble(plain, SIZE_MAX));

    Scrambler noKey(7);
    noKey.SetKey(plain, 0);
    EXPECT_EQ(0u, noKey.KeyLength());
    EXPECT_EQ(nullptr, noKey.Scramble(plain, 3));
    EXPECT_EQ(nullptr, noKey.Unscramble(good.data(), good.size()));

    for (const size_t count : {size_t{19}, size_t{100}, size_t{16}}) {
        Scrambler otherKey(7);
        const std::vector<uint8_t> k = Pattern(count);
        otherKey.SetKey(k.data(), k.size());
        EXPECT_EQ(nullptr, otherKey.Unscramble(good.data(), good.size())) << count;
    }
}

// Every single-byte change is caught by the check (this string has no lucky 1-in-65536 case),
// and a failed check leaves no plain bytes behind in the object.
TEST_F(ScramblerTest, DamagedStringsAreRefused)
{
    const std::vector<uint8_t> plain = {'s', 'e', 'c', 'r', 'e', 't', '!', '1'};
    const std::vector<uint8_t> good = Scrambled(plain);
    for (size_t i = 1; i < good.size(); ++i) {
        for (const uint8_t flip : {0x01, 0x80, 0xFF}) {
            std::vector<uint8_t> bad = good;
            bad[i] ^= flip;
            ASSERT_EQ(nullptr, s.Unscramble(bad.data(), bad.size())) << i << " ^ " << int(flip);
        }
    }
    // White box: short results live in the object, so the pointer of a good result still shows
    // what a failed check left there.
    const uint8_t* p = s.Unscramble(good.data(), good.size());
    ASSERT_NE(nullptr, p);
    std::vector<uint8_t> bad = good;
    bad[6] ^= 0x10;
    ASSERT_EQ(nullptr, s.Unscramble(bad.data(), bad.size()));
    EXPECT_EQ(std::vector<uint8_t>(plain.size(), 0), Bytes(p, plain.size()));
}

}  // namespace

}  // namespace scrambler_test
