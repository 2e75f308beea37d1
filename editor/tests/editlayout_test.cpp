// The job layouts and the commands' preconditions as a table: items, parts and fades for every
// row of the layout, the refusals, and the 64-bit arithmetic of cursor and fade lengths.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "editlayout.h"
#include "publisher.h"

namespace editlayout_test {

namespace {

using Parts = std::vector<std::pair<int64_t, int64_t>>;
// Owning copy of one layout item, so a test can compare and print whole layouts by value. Parts
// are half-open frame ranges in play order, and an empty list stands for an item without parts, as
// the clipboard has in the insert rows.
struct Item {
    std::string path;
    Parts parts;
    // Order counts: {0, 96000}, {240000, 480000} differs from the same two parts swapped.
    // EXPECT_EQ on the vectors needs this operator.
    bool operator==(const Item& o) const { return path == o.path && parts == o.parts; }
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Item. A
// failed row then prints as cur { [0, 96000) [240000, 480000) } instead of raw bytes.
void PrintTo(const Item& i, std::ostream* os)
{
    *os << i.path << " {";
    for (const auto& p : i.parts)
        *os << " [" << p.first << ", " << p.second << ")";
    *os << " }";
}

std::vector<Item> ItemsOf(const JobLayout& l)
{
    std::vector<Item> v;
    for (const PlaylistItem& it : l.items) {
        Item i{it.path, {}};
        // The count bounds the read, so an item with partCount 0 gives an empty list and its parts
        // pointer is not touched.
        for (int k = 0; k < it.partCount; ++k)
            i.parts.push_back({it.parts[k].start, it.parts[k].end});
        v.push_back(i);
    }
    return v;
}

// Filled by position in kRows: a field added or moved here must be added or moved in every row
// too.
struct Row {
    const char* name;
    EditKind kind;
    // The first three are in frames, but column counts 20 ms steps: column 250 at 44100 Hz is 250
    // x 20 x 44100 / 1000 = frame 220500.
    int64_t total, start, end, column;
    int32_t rate;
    const char* clipboard;
    bool done;
    std::vector<Item> items;
    // Milliseconds in the low 24 bits and the fade shape in the top byte. Frames 48000 to 144000
    // at 48 kHz make 96000 x 1000 / 48000 = 2000 ms.
    uint32_t fadeIn, fadeOut;
};

// Columns: name, command, total, start, end, cursor column, rate, clipboard, done, items,
// fade in, fade out. "cur" is the current file, "copy" the clipboard.
// clang-format off
const Row kRows[] = {
    {"copy",                   EditKind::Copy,   480000, 96000,  240000, 0,    48000, "",     true,  {{"cur", {{96000, 240000}}}}, 0, 0},
    {"delete_inside",          EditKind::Delete, 480000, 96000,  240000, 0,    48000, "",     true,  {{"cur", {{0, 96000}, {240000, 480000}}}}, 0, 0},
    {"delete_at_start",        EditKind::Delete, 480000, 0,      240000, 0,    48000, "",     true,  {{"cur", {{240000, 480000}}}}, 0, 0},
    {"delete_to_end",          EditKind::Delete, 480000, 96000,  480000, 0,    48000, "",     true,  {{"cur", {{0, 96000}}}}, 0, 0},
    {"delete_leaves_4799",     EditKind::Delete, 48000,  0,      43201,  0,    48000, "",     false, {}, 0, 0},
    {"delete_leaves_4800",     EditKind::Delete, 48000,  0,      43200,  0,    48000, "",     true,  {{"cur", {{43200, 48000}}}}, 0, 0},
    {"crop",                   EditKind::Crop,   480000, 96000,  240000, 0,    48000, "",     true,  {{"cur", {{96000, 240000}}}}, 0, 0},
    {"crop_whole_file",        EditKind::Crop,   480000, 0,      480000, 0,    48000, "",     false, {}, 0, 0},
    {"crop_empty_selection",   EditKind::Crop,   480000, 960,    960,    0,    48000, "",     true,  {{"cur", {{960, 960}}}}, 0, 0},
    {"fade_in",                EditKind::FadeIn, 480000, 48000,  144000, 0,    48000, "",     true,  {{"cur", {{48000, 480000}}}}, MakeFade(2000, 0), 0},
    {"fade_out",               EditKind::FadeOut,480000, 48000,  144000, 0,    48000, "",     true,  {{"cur", {{0, 144000}}}}, 0, MakeFade(2000, 0)},
    {"fade_in_empty",          EditKind::FadeIn, 480000, 960,    960,    0,    48000, "",     false, {}, 0, 0},
    {"fade_out_empty",         EditKind::FadeOut,480000, 960,    960,    0,    48000, "",     false, {}, 0, 0},
    {"insert_inside",          EditKind::Insert, 441000, 0,      0,      250,  44100, "copy", true,  {{"cur", {{0, 220500}}}, {"copy", {}}, {"cur", {{220500, 441000}}}}, 0, 0},
    {"insert_at_0",            EditKind::Insert, 480000, 96000,  240000, 0,    48000, "copy", true,  {{"copy", {}}, {"cur", {{0, 480000}}}}, 0, 0},
    {"insert_at_end",          EditKind::Insert, 480000, 0,      0,      500,  48000, "copy", true,  {{"cur", {{0, 480000}}}, {"copy", {}}}, 0, 0},
    {"insert_cursor_past_end", EditKind::Insert, 480000, 0,      0,      9999, 48000, "copy", true,  {{"cur", {{0, 480000}}}, {"copy", {}}}, 0, 0},
    {"insert_empty_clipboard", EditKind::Insert, 480000, 0,      0,      50,   48000, "",     false, {}, 0, 0},
    {"failed_probe_rate",      EditKind::Delete, 480000, 0,      960,    0,    0,     "",     false, {}, 0, 0},
    {"failed_probe_total",     EditKind::Copy,   0,      0,      0,      0,    48000, "",     false, {}, 0, 0},
    // Stored parts past the end and an end before the start are clamped into the file.
    {"selection_past_end",     EditKind::Crop,   480000, 96000,  999999, 0,    48000, "",     true,  {{"cur", {{96000, 480000}}}}, 0, 0},
    {"end_before_start",       EditKind::Delete, 480000, 96000,  960,    0,    48000, "",     true,  {{"cur", {{0, 96000}, {96000, 480000}}}}, 0, 0},
    {"negative_start",         EditKind::Copy,   480000, -50,    960,    0,    48000, "",     true,  {{"cur", {{0, 960}}}}, 0, 0},
};
// clang-format on

class Layout : public ::testing::TestWithParam<Row> {};

TEST_P(Layout, ItemsPartsAndFades)
{
    const Row& r = GetParam();
    EditInput in;
    in.path = "cur";
    in.total = r.total;
    in.rate = r.rate;
    in.start = r.start;
    in.end = r.end;
    in.cursorColumn = r.column;
    JobLayout out;
    // Every row runs with fade type 0; the other types have their own test below.
    ASSERT_EQ(LayoutEdit(r.kind, in, r.clipboard, 0, &out), r.done);
    // Checked for refused rows as well: they expect no items and zero fades, not a half-built
    // layout.
    EXPECT_EQ(ItemsOf(out), r.items);
    EXPECT_EQ(out.fadeIn, r.fadeIn);
    EXPECT_EQ(out.fadeOut, r.fadeOut);
}

// The row name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Table,
                         Layout,
                         ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& i) { return i.param.name; });

TEST(LayoutArithmetic, CursorAndFadeLengthsUse64Bits)
{
    // 44.8 s at 48 kHz: column x 20 x rate overflows 32 bits from 44.7 s on.
    EXPECT_EQ(CursorFrames(2240, 48000), 2150400);
    // One hour at 50 columns a second: 180000 x 20 x 48000 is 172.8 billion before the division by
    // 1000.
    EXPECT_EQ(CursorFrames(50 * 3600, 48000), 172800000);
    // (end - start) x 1000 overflows 32 bits past 2147483 frames (44.7 s at 48 kHz).
    EXPECT_EQ(FadeMs(0, 4800000, 48000), 100000);
    EXPECT_EQ(FadeMs(0, 441, 44100), 10);
}

TEST(LayoutArithmetic, FadeTypeStaysInItsByteAndLongFadesAreRefused)
{
    // 8000 Hz makes 8 frames per millisecond, and the total lies far beyond the longest selection
    // below, so clamping to the file's end cannot shorten a fade.
    EditInput in{"cur", 2000000000, 8000, 0, 0, 0};
    JobLayout out;
    // Types outside 0 to 2 fall back to shape 0. 258 matters because cut to a byte it would pass
    // as 2, and -1 would set every bit of the byte.
    for (const auto& [type, shape] :
         std::vector<std::pair<int, uint32_t>>{{0, 0}, {1, 1}, {2, 2}, {3, 0}, {-1, 0}, {258, 0}}) {
        in.end = 80000;  // 10 s
        ASSERT_TRUE(LayoutEdit(EditKind::FadeOut, in, "", type, &out)) << type;
        // The shift binds tighter than the OR, so type 2 gives 0x02002710.
        EXPECT_EQ(out.fadeOut, 10000u | shape << 24) << type;
    }
    // 16 777 215 ms is the most 24 bits hold; one ms more is refused, never wrapped.
    in.end = 16777215LL * 8;
    ASSERT_TRUE(LayoutEdit(EditKind::FadeIn, in, "", 2, &out));
    EXPECT_EQ(out.fadeIn, 0x02FFFFFFu);
    // 16777216 is 0x1000000: its top bit would land in the shape byte and turn shape 2 into 3 with
    // length 0.
    in.end = 16777216LL * 8;
    EXPECT_FALSE(LayoutEdit(EditKind::FadeIn, in, "", 2, &out));
    // The successful call before left an item in out, so this shows that a refusal also clears an
    // old result.
    EXPECT_TRUE(out.items.empty());
}

TEST(LayoutArithmetic, PathThatDoesNotFitIsRefused)
{
    // The length is exactly kWavPathBytes, the shortest that must be refused; the selection itself
    // is valid, so only the path can be the cause.
    EditInput in{std::string(kWavPathBytes, 'a'), 48000, 48000, 0, 960, 0};
    JobLayout out;
    EXPECT_FALSE(LayoutEdit(EditKind::Copy, in, "", 0, &out));
    // A short path again, so the refusal of the insert can come only from the clipboard's path.
    in.path = "cur";
    EXPECT_FALSE(LayoutEdit(EditKind::Insert, in, std::string(kWavPathBytes, 'c'), 0, &out));
    EXPECT_TRUE(out.items.empty());
}

}  // namespace

}  // namespace editlayout_test
