// Codec catalogue: bitrate lists (with the Layer II lists checked against the bitrates each MPEG
// version allows), keyword lookups, partner families and the protocol list.
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

#include "codec_catalogue.h"

namespace codec_catalogue_test {

namespace {

// Copies the first Count() entries, so the closing 0 is left out of the comparison. A codec
// without a bitrate list comes back as one entry, -1, not as an empty vector.
std::vector<int32_t> Values(const CodecBitrates& b)
{
    return std::vector<int32_t>(b.values, b.values + b.Count());
}

// Writes the table rows in kbit/s while the catalogue holds bit/s: 24 becomes 24000, with 1000 and
// not 1024 as the factor.
std::vector<int32_t> Kbit(std::initializer_list<int32_t> k)
{
    std::vector<int32_t> v;
    for (int32_t x : k)
        v.push_back(x * 1000);
    return v;
}

// One row of the bitrate table. The name becomes the last part of the test's name, so it must be
// unique among the rows and hold only letters, digits and underscores.
struct BitrateCase {
    const char* name;
    int32_t codec;
    int32_t channels;
    int32_t rateHz;
    std::vector<int32_t> expected;  // [bit/s]
};

class Bitrates : public testing::TestWithParam<BitrateCase> {};

TEST_P(Bitrates, ListForCodecChannelsAndRate)
{
    const BitrateCase& c = GetParam();
    const CodecBitrates b = GetCodecBitrates(c.codec, c.channels, c.rateHz);
    EXPECT_EQ(c.expected, Values(b));
    // Count() and the closing 0 have to agree. This reads one entry past the list, so even the
    // longest list needs a spare element in its array.
    EXPECT_EQ(0, b.values[b.Count()]);  // terminated
}

// Rows with a single computed value check arithmetic: 16-bit linear stereo at 48000 Hz is 2 x
// 48000 x 16 = 1536000, and 24-bit with eight channels at 192000 Hz is 8 x 192000 x 24 = 36864000.
// The last row would need 384000000000 bit/s, more than an int32_t holds, and must give -1 instead
// of a wrapped number. Unoffered codecs, ids outside the catalogue and zero channels give the same
// -1.
const BitrateCase kBitrateCases[] = {
    {"mp2_mono_22050", 0, 1, 22050, Kbit({24, 32, 40, 48, 56, 64, 80, 96, 112, 128})},
    {"mp2_mono_16000", 0, 1, 16000, Kbit({24, 32, 40, 48, 56, 64})},
    {"mp2_mono_32000_without_24_40",
     0,
     1,
     32000,
     Kbit({32, 48, 56, 64, 80, 96, 112, 128, 160, 192})},
    {"mp2_mono_48000_without_40", 0, 1, 48000, Kbit({48, 56, 64, 80, 96, 112, 128, 160, 192})},
    {"mp2_stereo_32000", 0, 2, 32000, Kbit({112, 128, 160, 192, 224, 256})},
    {"mp2_stereo_48000", 0, 2, 48000, Kbit({112, 128, 160, 192, 224, 256, 320, 384})},
    {"mp2_stereo_24000_ends_at_160", 0, 2, 24000, Kbit({112, 128, 160})},
    {"mp2_more", 0, 6, 48000, Kbit({112, 128, 160, 192})},
    {"aac_he", 3, 2, 48000, Kbit({12, 14, 16, 20, 24, 32, 40, 48, 56, 64})},
    {"g722", 9, 1, 48000, Kbit({64})},
    {"l16_stereo_48000", 10, 2, 48000, {1536000}},
    {"ulcc_mono_48000", 11, 1, 48000, {252000}},
    {"ulcc_stereo_48000", 11, 2, 48000, {492000}},
    {"ulcc24_eight_44100", 12, 8, 44100, {1995525}},
    {"ulcc24_six_48000", 12, 6, 48000, {1080000 + 552000}},
    {"ulccs_16000", 16, 1, 16000, {17066}},
    {"opus_audio_stereo_48000",
     20,
     2,
     48000,
     Kbit({64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384})},
    {"opus_audio_mono_thirteen",
     20,
     1,
     48000,
     Kbit({16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192})},
    {"l24_eight_192000", 21, 8, 192000, {36864000}},
    {"aac_ld_mono", 23, 1, 48000, Kbit({50, 64, 80, 96, 128, 160, 192})},
    {"aac_eldv2", 25, 2, 48000, Kbit({32, 40, 48, 56, 64, 80, 96, 128, 160, 192})},
    {"follow_caller", 26, 2, 48000, {-1}},
    {"no_encoding", 27, 2, 48000, {-1}},
    {"aac_not_offered", 2, 2, 48000, {-1}},
    {"flac_not_offered", 17, 2, 48000, {-1}},
    {"id_out_of_range", 99, 2, 48000, {-1}},
    {"negative_id", -1, 2, 48000, {-1}},
    {"l16_zero_channels", 10, 0, 48000, {-1}},
    {"l24_overflowing_rate", 21, 8, 2000000000, {-1}},
};
// Uses the row's name instead of its index, so a failure names the case and a filter can select it
// even after rows are moved.
INSTANTIATE_TEST_SUITE_P(Table, Bitrates, testing::ValuesIn(kBitrateCases), [](const auto& i) {
    return std::string(i.param.name);
});

// Every Layer II list may only name bitrates its MPEG version and mode can code: MPEG-1 at 32000,
// 44100 and 48000 Hz (mono 32 to 192 kbit/s, stereo 64 to 384 without 80, 56 and 48), MPEG-2 at
// the half rates (8 to 160 kbit/s in every mode).
TEST(Mp2Bitrates, EveryRateAndModeNamesOnlyCodableBitrates)
{
    const std::set<int32_t> mpeg1Mono = {32, 48, 56, 64, 80, 96, 112, 128, 160, 192};
    const std::set<int32_t> mpeg1Stereo = {64, 96, 112, 128, 160, 192, 224, 256, 320, 384};
    const std::set<int32_t> mpeg2 = {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
    for (int32_t rate : {16000, 22050, 24000, 32000, 44100, 48000}) {
        for (int32_t channels : {1, 2}) {
            // The highest half rate is 24000 and the lowest MPEG-1 rate is 32000, so one
            // comparison separates the versions. At the half rates the channel count does not
            // matter for the allowed set.
            const bool half = rate <= 24000;
            const std::set<int32_t>& allowed = half            ? mpeg2
                                               : channels == 1 ? mpeg1Mono
                                                               : mpeg1Stereo;
            const std::vector<int32_t> list = Values(GetCodecBitrates(0, channels, rate));
            // An empty list would pass the loop below without a single check.
            EXPECT_FALSE(list.empty()) << rate << " Hz, " << channels << " ch";
            // The sets hold kbit/s, hence the division. The -1 of a missing list becomes 0, which
            // none of the sets contains, so a rate without a list fails here too.
            for (int32_t bps : list)
                EXPECT_EQ(1u, allowed.count(bps / 1000))
                    << bps << " bit/s at " << rate << " Hz, " << channels << " ch";
        }
    }
}

TEST(CodecCatalogue, OfferedRowsAndTheirLists)
{
    // Ids 26 and 27 are not offered but keep display names of their own, which is why the check
    // for "NI" stops below 26. A codec that becomes available has to leave this set.
    const std::set<int32_t> notOffered = {1, 2, 5, 6, 13, 14, 15, 17, 26, 27};
    for (int32_t id = 0; id < kCodecCount; ++id) {
        const CodecDescriptor* d = GetCodecDescriptor(id, kDeviceTypeApplication);
        ASSERT_NE(nullptr, d) << id;
        EXPECT_EQ(notOffered.count(id) == 0, IsCodecOffered(id, kDeviceTypeDefault)) << id;
        if (notOffered.count(id) != 0 && id < 26) {
            EXPECT_STREQ("NI", d->displayName) << id;
        }
        // Every list ends within its array.
        bool ended = false;
        // Stops at the first channel count of 0. The bound makes a row without that end mark fail
        // instead of reading on without limit.
        for (int i = 0; i < 32 && !ended; ++i)
            ended = d->channels[i] == 0;
        EXPECT_TRUE(ended) << id;
    }
    // Valid ids run from 0 to kCodecCount - 1. The first number on either side must give null, and
    // the offer check must refuse the upper one without a descriptor to look at.
    EXPECT_EQ(nullptr, GetCodecDescriptor(-1, 0));
    EXPECT_EQ(nullptr, GetCodecDescriptor(kCodecCount, 0));
    EXPECT_FALSE(IsCodecOffered(kCodecCount, 0));
    // Multichannel linear and ULCC-24 offer 5.1 and 7.1.
    for (int32_t id : {12, 21}) {
        const int32_t* ch = GetCodecDescriptor(id, 0)->channels;
        // The first argument has its own parentheses because the preprocessor would otherwise
        // split the braced list at its commas.
        EXPECT_EQ((std::vector<int32_t>{1, 2, 6, 8}), std::vector<int32_t>(ch, ch + 4)) << id;
    }
}

// One keyword lookup: the text to search for and the id expected, -1 when nothing matches.
struct KeywordCase {
    const char* name;
    const char* text;
    int32_t id;
};

class Keyword : public testing::TestWithParam<KeywordCase> {};

TEST_P(Keyword, FirstMatchIgnoringCase)
{
    EXPECT_EQ(GetParam().id, FindCodecByKeyword(GetParam().text, kDeviceTypeDefault));
}

// The lookup does not skip unoffered codecs: "AAC" gives 2, an id the catalogue does not offer, so
// a caller that needs a usable codec must also ask IsCodecOffered. Empty and null text are
// ordinary misses with -1.
const KeywordCase kKeywordCases[] = {
    {"aac_finds_unoffered_2", "AAC", 2},
    {"lower_case", "mp2", 0},
    {"with_space", "OPUS AUDIO", 20},
    {"eldv2_any_case", "aac-eldv2", 25},
    {"no_encoding", "No Encoding", 27},
    {"unknown", "speex", -1},
    {"empty", "", -1},
    {"null", nullptr, -1},
};
INSTANTIATE_TEST_SUITE_P(Table, Keyword, testing::ValuesIn(kKeywordCases), [](const auto& i) {
    return std::string(i.param.name);
});

TEST(PartnerFamily, DeviceTypesMapAsListed)
{
    // Each pair is a device type and its family. Types 15 and 16 share family 1, for example,
    // while the negative number shows that a value outside the device types gives family 0 and not
    // an error.
    const std::pair<int32_t, int32_t> rows[] = {{31, 0},
                                                {0, 0},
                                                {16, 1},
                                                {15, 1},
                                                {13, 4},
                                                {14, 4},
                                                {17, 2},
                                                {18, 2},
                                                {19, 3},
                                                {20, 3},
                                                {27, 5},
                                                {28, 5},
                                                {21, 0},
                                                {-3, 0}};
    for (const auto& r : rows)
        EXPECT_EQ(r.second, PartnerFamily(r.first)) << r.first;
}

TEST(ProtocolList, DefaultOrderEndsWithMinusOne)
{
    // Compared as a sequence, so a changed order fails just as a missing or renamed entry does.
    const std::vector<std::pair<int32_t, std::string>> expected = {{32, "RTP"},
                                                                   {38, "SC-RTP"},
                                                                   {34, "SIP"},
                                                                   {40, "Audio/Video via RTP"},
                                                                   {41, "Audio/Video via SC-RTP"},
                                                                   {35, "RTP Multicast receiver"},
                                                                   {36, "RTP Multicast source"},
                                                                   {2, "SHOUTcast"},
                                                                   {0, "Icecast"}};
    for (DeviceType type : {kDeviceTypeDefault, kDeviceTypeApplication}) {
        std::vector<std::pair<int32_t, std::string>> got;
        // The end mark is -1 because 0 is a real protocol here, the Icecast entry. A loop that
        // stopped at 0 would lose it.
        for (const ProtocolListEntry* e = GetProtocolList(type); e->protocol != -1; ++e)
            got.emplace_back(e->protocol, e->name);
        EXPECT_EQ(expected, got) << type;
    }
}

}  // namespace

}  // namespace codec_catalogue_test
