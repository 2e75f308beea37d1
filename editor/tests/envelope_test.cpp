// The envelope's arithmetic without a mouse: the level table, the time text, columns per item,
// the selection read from part 0 and written back, zoom, scrolling, kicks and edge jumps, and
// items that are empty, tiny, damaged or twelve hours long.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "envelope.h"
#include "envelope_fixture.h"
#include "slideback.h"

namespace envelope_test {

constexpr int kRate = 48000;
constexpr int kTenSeconds = 10 * kRate;

// An envelope with a drawing area of w x 100 pixels.
struct View {
    explicit View(int w = 500) { env.resize(w + 2 * Envelope::kMargin, 112); }
    // Shows a 10 s mono item with part 0 [start, end) (no part when end is 0).
    void LoadTenSeconds(int start = 0, int end = 0)
    {
        items.Set(0, kRate, kTenSeconds, 1, {});
        if (end > 0)
            items.SetPart(0, start, end);
        env.SetItems(items.data(), 1, 0);
    }
    TestItems items;
    Envelope env;
    QSignalSpy length{&env, &Envelope::NewLength};
    QSignalSpy zoom{&env, &Envelope::NewZoomDisplay};
    QSignalSpy time{&env, &Envelope::NewTime};
};

TEST(EnvelopeLevelTable, RowsAndBounds)
{
    const struct {
        int level, tenths;
    } rows[] = {{0, -380},
                {1, -370},
                {7, -310},
                {8, -300},
                {10, -281},
                {16, -240},
                {32, -180},
                {64, -120},
                {128, -59},
                {254, 0},
                {255, 0},
                {256, 0},
                {100000, 0},
                {-5, -380}};
    for (const auto& r : rows)
        EXPECT_EQ(EnvelopeLevelTable::Value(r.level), r.tenths) << "level " << r.level;
}

TEST(EnvelopeTimeText, Formats)
{
    const struct {
        qint64 ms;
        const char* text;
    } rows[] = {{3723450, "1h:02m:03s.45"},
                {83450, "1m:23s.45"},
                {450, "0s.45"},
                {0, "0s.00"},
                {59999, "59s.99"},
                {60000, "1m:00s.00"},
                {3600000, "1h:00m:00s.00"},
                {43200000, "12h:00m:00s.00"},
                {-83450, "1m:23s.45"},
                {9, "0s.00"}};
    for (const auto& r : rows)
        EXPECT_EQ(EnvelopeTimeText(r.ms), QLatin1String(r.text)) << r.ms;
}

TEST(Envelope, ColumnsPerItem)
{
    // rate / 50 samples a column (integer division: 441 at 22.05 kHz, 220 at 11.025 kHz).
    const struct {
        int rate, frames, columns;
    } rows[] = {{48000, kTenSeconds, 500},
                {44100, 441000, 500},
                {22050, 220500, 500},
                {11025, 110250, 501},
                {48000, 959, 0},
                {48000, 960, 1},
                {48000, 1, 0},
                {50, 100, 100},
                {49, 100000, 0},
                {1, 100000, 0},
                {0, 100000, 0},
                {48000, -5, 0}};
    for (const auto& r : rows) {
        PlaylistItem item{};
        item.sampleRate = r.rate;
        item.totalFrames = r.frames;
        EXPECT_EQ(Envelope::ItemColumns(item), r.columns) << r.rate << " Hz, " << r.frames;
    }
}

TEST(Envelope, LoadShowsStoredSelectionWithoutStoring)
{
    TestItems items;
    items.Set(0, kRate, kTenSeconds, 2, FlatPeaks(kTenSeconds, 2, 100));
    items.SetPart(0, 2 * kRate + 500, 5 * kRate);  // a start inside column 100
    View v;
    v.env.SetItems(items.data(), 1, 0);
    EXPECT_EQ(v.env.Total(), 500);
    EXPECT_EQ(v.env.SelectionStart(), 100);
    EXPECT_EQ(v.env.SelectionEnd(), 250);
    EXPECT_EQ(v.env.Cursor(), 0);
    EXPECT_EQ(v.env.DisplayWidth(), 500);
    EXPECT_EQ(v.env.ViewStart(), 0);
    // The load reports the length as a negative value, which the editor shows and never stores.
    ASSERT_EQ(v.length.count(), 1);
    EXPECT_EQ(v.length.at(0).at(0).toLongLong(), -3000);
    ASSERT_EQ(v.zoom.count(), 1);
    EXPECT_EQ(v.zoom.at(0), (QList<QVariant>{0, 500, 500}));
    // The part is left as stored until the selection changes.
    EXPECT_EQ(items[0].parts[0].start, 2 * kRate + 500);
    v.env.JumpEdge(0);
    v.env.KickSelection(1);
    EXPECT_EQ(items[0].parts[0].start, 101 * 960);
    EXPECT_EQ(items[0].parts[0].end, 250 * 960);
    EXPECT_EQ(v.length.last().at(0).toLongLong(), 149 * 20);
}

TEST(Envelope, ItemWithoutPartsGetsWholeColumns)
{
    TestItems items;
    items.Set(0, kRate, kTenSeconds + 500, 1, {});
    View v;
    v.env.SetItems(items.data(), 1, 0);
    ASSERT_EQ(items[0].partCount, 1);
    EXPECT_EQ(items[0].parts[0].start, 0);
    EXPECT_EQ(items[0].parts[0].end, kTenSeconds);
    EXPECT_EQ(v.env.SelectionEnd(), 500);
    EXPECT_EQ(v.length.last().at(0).toLongLong(), -10000);
    for (int c : {0, 250, 499})
        EXPECT_EQ(v.env.Level(c), 0) << "no peaks: silent";
}

TEST(Envelope, LevelsTakeTheLoudestValueOfEachColumn)
{
    // 3 columns over 10 values: [0, 3), [3, 6), [6, 10); then 2 values over 3 columns, where the
    // first column's range is empty.
    TestItems items(2);
    items.Set(0, 50, 3, 1, {1, 9, 2, 3, 4, 8, 5, 6, 7, 0});
    items.Set(1, 50, 3, 1, {40, 30});
    View v;
    v.env.SetItems(items.data(), 2, -1);
    ASSERT_EQ(v.env.Total(), 6);
    EXPECT_EQ(v.env.StartColumn(1), 3);
    const int levels[] = {9, 8, 7, 0, 40, 30};
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ(v.env.Level(c), levels[c]) << "column " << c;
    // Several items: the whole envelope is selected.
    EXPECT_EQ(v.env.SelectionStart(), 0);
    EXPECT_EQ(v.env.SelectionEnd(), 6);
}

TEST(Envelope, ShowsTheIndexedItemOnly)
{
    TestItems items(3);
    items.Set(0, kRate, kRate, 1, {});
    items.Set(1, kRate, 2 * kRate, 1, {});
    items.Set(2, kRate, 3 * kRate, 1, {});
    View v;
    v.env.SetItems(items.data(), 3, 2);
    EXPECT_EQ(v.env.ItemCount(), 1);
    EXPECT_EQ(v.env.Total(), 150);
    v.env.SetItems(items.data(), 3, 7);  // past the end: the first item
    EXPECT_EQ(v.env.Total(), 50);
}

TEST(Envelope, EmptyAndDamagedItemsDrawNothingAndReadZero)
{
    // A file shorter than one column, rates that give no column, no items at all.
    const struct {
        int rate, frames;
    } rows[] = {{kRate, 959}, {kRate, 1}, {0, kTenSeconds}, {1, kTenSeconds}, {49, kTenSeconds}};
    for (const auto& r : rows) {
        TestItems items;
        items.Set(0, r.rate, r.frames, 1, FlatPeaks(r.frames, 1, 200));
        View v;
        v.env.SetItems(items.data(), 1, 0);
        EXPECT_EQ(v.env.Total(), 0);
        EXPECT_EQ(items[0].partCount, 0) << "nothing written into the item";
        for (int x : {-10, 0, 6, 7, 300, 10000})
            EXPECT_EQ(v.env.PositionFromX(x), 0);
        EXPECT_EQ(v.env.XFromPosition(0), -1);
        v.env.Zoom(1);
        v.env.Zoom(-1);
        v.env.KickSelection(-1);
        v.env.KickSelection(1);
        v.env.JumpEdge(1);
        v.env.JumpEdge(-1);
        EXPECT_EQ(v.env.Cursor(), 0);
        EXPECT_EQ(v.env.DisplayWidth(), 0);
        EXPECT_FALSE(v.env.grab().isNull());
        EXPECT_EQ(v.env.PathBuilds(), 0);
    }
    View none;
    none.env.SetItems(nullptr, 3, 0);
    EXPECT_EQ(none.env.ItemCount(), 0);
    EXPECT_EQ(none.env.PositionFromX(100), 0);
    none.env.KickSelection(5);
    EXPECT_EQ(none.env.Cursor(), 0);
}

TEST(Envelope, PositionsAndPixels)
{
    View v(1000);  // two pixels a column
    v.LoadTenSeconds();
    EXPECT_EQ(v.env.XFromPosition(0), 0);
    EXPECT_EQ(v.env.XFromPosition(250), 500);
    EXPECT_EQ(v.env.XFromPosition(500), 1000);
    EXPECT_EQ(v.env.XFromPosition(501), -1);
    EXPECT_EQ(v.env.PositionFromX(6 + 500), 250);
    EXPECT_EQ(v.env.PositionFromX(6 + 501), 250);
    EXPECT_EQ(v.env.PositionFromX(2000), 500);
}

TEST(Envelope, ZoomLimitsAndTheCursorStaysPut)
{
    View v(400);  // zooming in stops at 4 pixels a column: 100 columns visible
    v.LoadTenSeconds();
    v.env.SetCursorMs(300 * 20);
    const int x = v.env.XFromPosition(300);
    std::vector<int> widths;
    for (int i = 0; i < 5; ++i) {
        v.env.Zoom(1);
        widths.push_back(v.env.DisplayWidth());
        // The cursor keeps its pixel, within one column's width.
        EXPECT_NEAR(v.env.XFromPosition(300), x, 400 / v.env.DisplayWidth() + 1);
    }
    // 500, 250, 125, then 62 (over 4 px a column is refused; never below 400 / 8 = 50).
    EXPECT_EQ(widths, (std::vector<int>{250, 125, 62, 62, 62}));
    EXPECT_GE(v.env.ViewStart(), 0);
    EXPECT_LE(v.env.ViewStart() + v.env.DisplayWidth(), v.env.Total());
    EXPECT_EQ(v.zoom.last().at(2).toInt(), 62);
    widths.clear();
    for (int i = 0; i < 4; ++i) {
        v.env.Zoom(-1);
        widths.push_back(v.env.DisplayWidth());
    }
    EXPECT_EQ(widths, (std::vector<int>{124, 248, 496, 500}));
    EXPECT_EQ(v.env.ViewStart(), 0);
}

TEST(Envelope, ZoomOnATinyWidgetKeepsAColumn)
{
    View v(2);
    v.LoadTenSeconds();
    for (int i = 0; i < 20; ++i)
        v.env.Zoom(1);
    EXPECT_GE(v.env.DisplayWidth(), 1);
    v.env.SetCursorMs(9000);
    EXPECT_FALSE(v.env.grab().isNull());
}

TEST(Envelope, ScrollToCursorKeepsTheViewInsideTheFile)
{
    View v(400);
    v.LoadTenSeconds();
    v.env.show();
    v.env.Zoom(1);
    v.env.Zoom(1);  // 125 columns from 0
    ASSERT_EQ(v.env.DisplayWidth(), 125);
    ASSERT_EQ(v.env.ViewStart(), 0);
    v.env.SetCursorMs(300 * 20);  // past the view: a quarter of the view before the cursor
    EXPECT_EQ(v.env.ViewStart(), 300 - 125 / 4);
    v.env.SetCursorMs(100 * 20);  // before it: half a view
    EXPECT_EQ(v.env.ViewStart(), 100 - 125 / 2);
    v.env.SetCursorMs(499 * 20);
    EXPECT_EQ(v.env.ViewStart(), 500 - 125);
    v.env.SetCursorMs(0);
    EXPECT_EQ(v.env.ViewStart(), 0);
    v.env.SetViewStart(10000);  // the scroll bar: clamped as well
    EXPECT_EQ(v.env.ViewStart(), 375);
    v.env.SetViewStart(-4);
    EXPECT_EQ(v.env.ViewStart(), 0);
}

TEST(Envelope, KicksMoveTheEdgeUnderTheCursor)
{
    View v;
    v.LoadTenSeconds(100 * 960, 102 * 960);
    v.env.JumpEdge(0);  // on the start
    for (int i = 0; i < 5; ++i)
        v.env.KickSelection(1);  // past the end: the end is pushed along
    EXPECT_EQ(v.env.SelectionStart(), 105);
    EXPECT_EQ(v.env.SelectionEnd(), 105);
    EXPECT_EQ(v.env.Cursor(), 105);
    EXPECT_EQ(v.items[0].parts[0].start, 105 * 960);
    EXPECT_EQ(v.items[0].parts[0].end, 105 * 960);
    EXPECT_EQ(v.length.last().at(0).toLongLong(), 0);
    v.env.KickSelection(-200);  // below 0 stops at 0
    EXPECT_EQ(v.env.SelectionStart(), 0);
    EXPECT_EQ(v.env.SelectionEnd(), 105);
    EXPECT_EQ(v.length.last().at(0).toLongLong(), 2100);
    v.env.JumpEdge(1);  // on the end
    ASSERT_EQ(v.env.Cursor(), 105);
    v.env.KickSelection(1000);  // past the total stops at the total
    EXPECT_EQ(v.env.SelectionEnd(), 500);
    EXPECT_EQ(v.items[0].parts[0].end, kTenSeconds);
    // The cursor on no edge: only the cursor moves.
    v.env.SetCursorMs(200 * 20);
    const int lengths = v.length.count();
    v.env.KickSelection(-3);
    EXPECT_EQ(v.env.Cursor(), 197);
    EXPECT_EQ(v.env.SelectionStart(), 0);
    EXPECT_EQ(v.length.count(), lengths);
    // 0 only asks for the times.
    const int times = v.time.count();
    v.env.KickSelection(0);
    EXPECT_EQ(v.time.count(), times + 1);
    EXPECT_EQ(v.env.Cursor(), 197);
}

TEST(Envelope, JumpEdgeVisitsStartEndAndTheEnds)
{
    View v;
    v.LoadTenSeconds(100 * 960, 200 * 960);
    const struct {
        int cursor, direction, to;
    } rows[] = {{50, 1, 100},
                {100, 1, 200},
                {150, 1, 200},
                {200, 1, 500},
                {500, 1, 500},
                {300, -1, 200},
                {200, -1, 100},
                {150, -1, 100},
                {100, -1, 0},
                {0, -1, 0},
                {400, 0, 100}};
    for (const auto& r : rows) {
        v.env.SetCursorMs(r.cursor * 20);
        v.env.JumpEdge(r.direction);
        EXPECT_EQ(v.env.Cursor(), r.to) << r.cursor << " " << r.direction;
    }
}

TEST(Envelope, SetStartAndEndAtTheCursor)
{
    View v;
    v.LoadTenSeconds(100 * 960, 200 * 960);
    v.env.SetCursorMs(300 * 20);
    v.env.SetStartAtCursor();  // past the end: the end follows
    EXPECT_EQ(v.env.SelectionStart(), 300);
    EXPECT_EQ(v.env.SelectionEnd(), 300);
    v.env.SetCursorMs(50 * 20);
    v.env.SetEndAtCursor();  // before the start: the start follows
    EXPECT_EQ(v.env.SelectionStart(), 50);
    EXPECT_EQ(v.env.SelectionEnd(), 50);
    v.env.SetCursorMs(80 * 20);
    v.env.SetEndAtCursor();
    EXPECT_EQ(v.items[0].parts[0].start, 50 * 960);
    EXPECT_EQ(v.items[0].parts[0].end, 80 * 960);
    EXPECT_EQ(v.length.last().at(0).toLongLong(), 600);
}

TEST(Envelope, TwelveHourItemPositionsAndProgress)
{
    // 2 073 600 000 frames of mono at 48 kHz: 2 160 000 columns; levels that do not divide.
    constexpr int kFrames = 2073600000;
    TestItems items;
    items.Set(0, kRate, kFrames, 1, std::vector<unsigned char>(8100001, 7));
    items.SetPart(0, kFrames / 2, kFrames);
    View v(1000);
    v.env.SetItems(items.data(), 1, 0);
    ASSERT_EQ(v.env.Total(), 2160000);
    EXPECT_EQ(v.env.SelectionStart(), 1080000);
    EXPECT_EQ(v.length.last().at(0).toLongLong(), -1080000LL * 20);
    EXPECT_EQ(v.env.XFromPosition(1080000), 500);
    EXPECT_EQ(v.env.XFromPosition(2160000), 1000);
    EXPECT_EQ(v.env.XFromPosition(2159999), 999);
    EXPECT_EQ(v.env.PositionFromX(6 + 500), 1080000);
    EXPECT_EQ(v.env.PositionFromX(6 + 999), 2157840);
    v.env.SetCursorMs(qint64(2160000) * 20);  // on the end edge
    v.env.KickSelection(-1);
    EXPECT_EQ(items[0].parts[0].end, kFrames - 960);
    v.env.KickSelection(1);  // the last sample, stored in 32 bits without wrapping
    EXPECT_EQ(items[0].parts[0].end, kFrames);
    EXPECT_EQ(v.env.Level(2159999), 7);
    EXPECT_FALSE(v.env.grab().isNull());
    EXPECT_EQ(v.env.PathBuilds(), 1);

    slideback bar;
    bar.resize(1000, 20);
    bar.SetColumns(v.env.SelectionStart(), v.env.SelectionEnd(), 1620000, v.env.Total());
    EXPECT_EQ(bar.SelectionStart(), 500);
    EXPECT_EQ(bar.SelectionLength(), 500);
    EXPECT_EQ(bar.CursorPerMille(), 750);
    bar.SetProgress(kFrames / 2, kFrames);
    EXPECT_EQ(bar.ProgressX(1000), 500);
    bar.SetProgress(kFrames - 48000, kFrames);
    EXPECT_EQ(bar.ProgressX(1000), 999);
    bar.SetProgress(0, 0);
    EXPECT_EQ(bar.ProgressX(1000), 0);
}

TEST(Slideback, PerMilleOfAnEmptyEnvelopeIsZero)
{
    slideback bar;
    bar.SetColumns(10, 20, 5, 0);
    EXPECT_EQ(bar.SelectionStart(), 0);
    EXPECT_EQ(bar.SelectionLength(), 0);
    EXPECT_EQ(bar.CursorPerMille(), 0);
    bar.SetColumns(100, 250, 0, 500);
    EXPECT_EQ(bar.SelectionStart(), 200);
    EXPECT_EQ(bar.SelectionLength(), 300);
    EXPECT_EQ(bar.CursorPerMille(), 0);
}

}  // namespace envelope_test
