// Bounded texts of the station profile: a text that does not fit is stored empty, never cut, and
// a reader never runs past the array's end.
#include <cstring>
#include <gtest/gtest.h>
#include <string>

#include "stationprofile.h"

namespace stationprofile_test {

namespace {

// One row of the fit table. length leaves out the terminator, so kept must equal length <
// capacity: 255 characters fill a 256-byte field, 256 do not fit.
struct FitCase {
    const char* name;
    size_t capacity;
    size_t length;
    bool kept;
};

class BoundedCopy : public testing::TestWithParam<FitCase> {};

TEST_P(BoundedCopy, StoresWholeOrEmpty)
{
    const FitCase& c = GetParam();
    StationProfile p;
    ClearStationProfile(&p, 0);
    // The capacity picks a field of that width. Any value other than 256 or 32 falls through to
    // hostCode, which has 64 bytes, so a row with a new width needs its own branch here.
    char* field = c.capacity == kProfileText        ? p.name
                  : c.capacity == kProfileShortText ? p.startTime
                                                    : p.hostCode;
    // The cleared record already holds empty texts; without this old text, the emptied cases would
    // pass even if the copy wrote nothing.
    std::strcpy(field, "previous");
    const std::string text(c.length, 'a');
    const int status = CopyBoundedString(field, c.capacity, text.c_str());
    if (c.kept) {
        EXPECT_EQ(0, status);
        EXPECT_EQ(text, field);
    } else {
        EXPECT_EQ(-1, status);
        EXPECT_STREQ("", field);
    }
}

const FitCase kFitCases[] = {
    {"text_255_kept", kProfileText, 255, true},
    {"text_256_emptied", kProfileText, 256, false},
    {"text_empty", kProfileText, 0, true},
    {"start_time_31_kept", kProfileShortText, 31, true},
    {"start_time_32_emptied", kProfileShortText, 32, false},
    {"host_code_63_kept", kProfileCodeText, 63, true},
    {"host_code_64_emptied", kProfileCodeText, 64, false},
};
// The row's name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Table, BoundedCopy, testing::ValuesIn(kFitCases), [](const auto& i) {
    return std::string(i.param.name);
});

TEST(StationProfileText, NullSourceAndArrayTemplate)
{
    StationProfile p;
    ClearStationProfile(&p, 1);
    // The array overload takes the capacity, 32, from the type of duration.
    EXPECT_EQ(0, CopyBoundedString(p.duration, "00:10:00"));
    EXPECT_STREQ("00:10:00", p.duration);
    EXPECT_EQ(-1, CopyBoundedString(p.duration, nullptr));
    EXPECT_STREQ("", p.duration);
    EXPECT_EQ(1, p.locked);
}

TEST(StationProfileText, ReaderStopsAtTheArrayEnd)
{
    StationProfile p;
    ClearStationProfile(&p, 0);
    std::memset(p.server, 'x', sizeof p.server);  // no terminator anywhere
    EXPECT_STREQ("", BoundedText(p.server));
    std::strcpy(p.name, "Studio");
    EXPECT_STREQ("Studio", BoundedText(p.name));
    // A bare null cannot bind to the array overload, so this reaches the pointer form, which
    // returns before it measures the text.
    EXPECT_STREQ("", BoundedText(nullptr, 16));
}

TEST(StationProfileDefaults, ReaderStartValues)
{
    StationProfile p;
    // Non-zero bytes everywhere, so the zeros expected below can only come from the clear.
    std::memset(&p, 0x5A, sizeof p);
    ClearStationProfile(&p, 0);
    EXPECT_EQ(100u, p.jitterBuffer & 0xFFFF);  // 100 ms extra
    EXPECT_EQ(0u, p.jitterBuffer >> 16);       // no dynamic range
    EXPECT_EQ(kCodecUnknown, p.reqCodec);
    EXPECT_EQ(48000, p.sampleRate);
    EXPECT_EQ(0, p.protocol);
    EXPECT_STREQ("", p.name);
    EXPECT_EQ(0, p.codec);
    // 200 x 65536 + 100: 100 ms extra and a 200 ms dynamic range.
    p.jitterBuffer = 200u * 65536u + 100u;
    EXPECT_EQ(100u, p.jitterBuffer & 0xFFFF);
    EXPECT_EQ(200u, p.jitterBuffer >> 16);
}

}  // namespace

}  // namespace stationprofile_test
