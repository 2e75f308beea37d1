// The conversions between device samples and engine samples, and the channel mapping: the byte
// layouts of each sample size, every device-to-engine channel rule, and the mono rule.
#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

#include "sample_convert.h"

namespace sample_convert_test {

using namespace audioconv;

namespace {

// --- device samples to 32 bits and back ---

struct SampleCase {
    const char* name;
    int bits;
    std::vector<uint8_t> device;  // one or two samples, little-endian
    std::vector<uint32_t> engine;
    std::vector<uint8_t> back;  // Int32ToDevice of engine
};

const SampleCase kSampleCases[] = {
    {"Bits24BytesGoToTheUpperThree", 24, {0x01, 0x02, 0x03}, {0x03020100u}, {0x01, 0x02, 0x03}},
    {"Bits24NegativeKeepsSign", 24, {0x00, 0x00, 0x80}, {0x80000000u}, {0x00, 0x00, 0x80}},
    {"Bits16ShiftedLeftBy16",
     16,
     {0x34, 0x12, 0xff, 0xff},
     {0x12340000u, 0xffff0000u},
     {0x34, 0x12, 0xff, 0xff}},
    {"Bits32Copied", 32, {0x04, 0x03, 0x02, 0x81}, {0x81020304u}, {0x04, 0x03, 0x02, 0x81}},
    {"UnknownSizeIsSilence", 20, {0x11, 0x22, 0x33, 0x44}, {0u}, {0x11, 0x22, 0x33, 0x44}},
};

class SampleConversion : public testing::TestWithParam<SampleCase> {};

TEST_P(SampleConversion, RoundTrip)
{
    const SampleCase& c = GetParam();
    std::vector<int32_t> engine(c.engine.size(), 0x5a5a5a5a);
    DeviceToInt32(c.device.data(), c.bits, int32_t(engine.size()), engine.data());
    for (size_t i = 0; i < engine.size(); ++i)
        EXPECT_EQ(c.engine[i], uint32_t(engine[i])) << i;
    std::vector<uint8_t> back(c.device);  // an unknown size leaves the bytes as they were
    Int32ToDevice(engine.data(), int32_t(engine.size()), c.bits, back.data());
    EXPECT_EQ(c.back, back);
}

INSTANTIATE_TEST_SUITE_P(Table,
                         SampleConversion,
                         testing::ValuesIn(kSampleCases),
                         [](const auto& i) { return std::string(i.param.name); });

// Output takes the upper bytes: the low bits the engine carries are cut, not rounded.
TEST(SampleConversionPacking, OutputTakesTheUpperBytes)
{
    const int32_t engine[] = {int32_t(0x7fffffffu), int32_t(0x80000001u)};
    uint8_t b16[4], b24[6];
    Int32ToDevice(engine, 2, 16, b16);
    Int32ToDevice(engine, 2, 24, b24);
    EXPECT_EQ((std::vector<uint8_t>{0xff, 0x7f, 0x00, 0x80}), std::vector<uint8_t>(b16, b16 + 4));
    EXPECT_EQ((std::vector<uint8_t>{0xff, 0xff, 0x7f, 0x00, 0x00, 0x80}),
              std::vector<uint8_t>(b24, b24 + 6));
}

// --- channel mapping ---

struct MapCase {
    const char* name;
    int d;                     // device channels
    int e;                     // profile channels
    std::vector<int32_t> out;  // of two device frames: sample c of frame f is 10 * (f + 1) + c
};

const MapCase kMapCases[] = {
    {"MonoToMonoTwice", 1, 1, {10, 10, 20, 20}},
    {"StereoToStereoCopied", 2, 2, {10, 11, 20, 21}},
    {"FourToFourCopied", 4, 4, {10, 11, 12, 13, 20, 21, 22, 23}},
    {"MonoToStereoBoth", 1, 2, {10, 10, 20, 20}},
    {"MonoToFourFirstTwo", 1, 4, {10, 10, 0, 0, 20, 20, 0, 0}},
    {"TwoToFourThenZeros", 2, 4, {10, 11, 0, 0, 20, 21, 0, 0}},
    {"StereoToMonoBothAsTheyAre", 2, 1, {10, 11, 20, 21}},
    {"FourToMonoChannelZeroTwice", 4, 1, {10, 10, 20, 20}},
    {"FourToStereoFirstTwo", 4, 2, {10, 11, 20, 21}},
    {"SixToThreeFirstThree", 6, 3, {10, 11, 12, 20, 21, 22}},
    {"ZeroChannelsCountAsOne", 0, 0, {10, 10, 20, 20}},
    {"NineChannelsCountAsEight",
     9,
     9,
     {10, 11, 12, 13, 14, 15, 16, 17, 20, 21, 22, 23, 24, 25, 26, 27}},
};

class ChannelMapping : public testing::TestWithParam<MapCase> {};

TEST_P(ChannelMapping, DeviceToEngine)
{
    const MapCase& c = GetParam();
    const int d = ClampChannels(c.d);
    std::vector<int32_t> in;
    for (int f = 0; f < 2; ++f)
        for (int ch = 0; ch < d; ++ch)
            in.push_back(10 * (f + 1) + ch);
    std::vector<int32_t> out(2 * EngineFrameWidth(c.e) + 1, -1);  // one guard sample
    MapDeviceToEngine(in.data(), 2, c.d, c.e, out.data());
    EXPECT_EQ(-1, out.back()) << "wrote past the frames";
    out.pop_back();
    EXPECT_EQ(c.out, out);
}

INSTANTIATE_TEST_SUITE_P(Table, ChannelMapping, testing::ValuesIn(kMapCases), [](const auto& i) {
    return std::string(i.param.name);
});

// A 16-bit stereo device with a mono profile: two samples per frame, left and right, each
// shifted left by 16.
TEST(ChannelMappingFormats, StereoSixteenBitToMonoProfile)
{
    const uint8_t device[] = {0x01, 0x00, 0x02, 0x00};
    int32_t converted[2], mapped[2];
    DeviceToInt32(device, 16, 2, converted);
    MapDeviceToEngine(converted, 1, 2, 1, mapped);
    EXPECT_EQ(0x10000, mapped[0]);
    EXPECT_EQ(0x20000, mapped[1]);
}

// --- mono rule ---

TEST(MonoRule, SilencesOneSideOfStereoOnly)
{
    int32_t s[] = {1, 2, 3, 4};
    ApplyMonoRule(s, 2, 2, 1);
    EXPECT_EQ((std::vector<int32_t>{1, 0, 3, 0}), std::vector<int32_t>(s, s + 4));
    int32_t t[] = {1, 2, 3, 4};
    ApplyMonoRule(t, 2, 2, 2);
    EXPECT_EQ((std::vector<int32_t>{0, 2, 0, 4}), std::vector<int32_t>(t, t + 4));
    int32_t u[] = {1, 2, 3, 4};
    ApplyMonoRule(u, 1, 4, 1);  // not stereo: untouched
    ApplyMonoRule(u, 2, 2, 0);  // mode 0: both sides
    EXPECT_EQ((std::vector<int32_t>{1, 2, 3, 4}), std::vector<int32_t>(u, u + 4));
}

}  // namespace

}  // namespace sample_convert_test
