// The envelope under the mouse and on screen: presses, drags (QTest and move events), what a drag
// writes into part 0 and when it reports the end of a drag; the colours of the bands, the
// waveform and the cursor; the cached path and the strips that playback repaints; the overview
// bar's picture.
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include "envelope.h"
#include "envelope_fixture.h"
#include "slideback.h"

namespace envelope_mouse_test {

constexpr int kRate = 48000;
constexpr int kTenSeconds = 10 * kRate;
constexpr int kM = Envelope::kMargin;

// A 10 s mono item on a 500-pixel drawing area: one pixel a column, column c at x = 6 + c.
struct MouseView {
    explicit MouseView(int partStart = 0, int partEnd = kTenSeconds)
    {
        items.Set(0, kRate, kTenSeconds, 1, {});
        items.SetPart(0, partStart, partEnd);
        env.resize(500 + 2 * kM, 112);
        env.SetItems(items.data(), 1, 0);
        length.clear();
    }
    void Move(int x, Qt::MouseButtons buttons = Qt::LeftButton)
    {
        QMouseEvent move(QEvent::MouseMove, QPointF(x, 50), Qt::NoButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(&env, &move);
    }
    void Drag(int from, const std::vector<int>& to)
    {
        QTest::mousePress(&env, Qt::LeftButton, Qt::NoModifier, QPoint(from, 50));
        for (int x : to)
            Move(x);
        QTest::mouseRelease(&env, Qt::LeftButton, Qt::NoModifier, QPoint(to.back(), 50));
    }
    std::pair<int, int> Part() const { return {items[0].parts[0].start, items[0].parts[0].end}; }

    mutable TestItems items;
    Envelope env;
    QSignalSpy length{&env, &Envelope::NewLength};
    QSignalSpy clicked{&env, &Envelope::Clicked};
    QSignalSpy finished{&env, &Envelope::DragFinished};
};

TEST(EnvelopeMouse, UnderThreePixelsOnlyTheCursorMoves)
{
    MouseView v(50 * 960, 60 * 960);
    QTest::mousePress(&v.env, Qt::LeftButton, Qt::NoModifier, QPoint(kM + 100, 50));
    ASSERT_EQ(v.clicked.count(), 1);
    EXPECT_EQ(v.clicked.at(0).at(0).toLongLong(), 2000);
    v.Move(kM + 102);
    v.Move(kM + 98);
    QTest::mouseRelease(&v.env, Qt::LeftButton, Qt::NoModifier, QPoint(kM + 98, 50));
    EXPECT_EQ(v.env.Cursor(), 100);
    EXPECT_EQ(v.env.SelectionStart(), 50);
    EXPECT_EQ(v.env.SelectionEnd(), 60);
    EXPECT_EQ(v.length.count(), 0);
    EXPECT_EQ(v.finished.count(), 0);
    EXPECT_EQ(v.Part(), std::make_pair(50 * 960, 60 * 960));
}

TEST(EnvelopeMouse, DragSelectsAndEndsOnce)
{
    MouseView v;
    QTest::mousePress(&v.env, Qt::LeftButton, Qt::NoModifier, QPoint(kM + 100, 50));
    v.Move(kM + 103);
    EXPECT_TRUE(v.env.Dragging());
    for (int x = kM + 110; x <= kM + 200; x += 10)
        v.Move(x);
    EXPECT_EQ(v.finished.count(), 0);
    QTest::mouseRelease(&v.env, Qt::LeftButton, Qt::NoModifier, QPoint(kM + 200, 50));
    EXPECT_FALSE(v.env.Dragging());
    EXPECT_EQ(v.finished.count(), 1);
    EXPECT_EQ(v.env.SelectionStart(), 100);
    EXPECT_EQ(v.env.SelectionEnd(), 200);
    EXPECT_EQ(v.env.Cursor(), 200);
    // Part 0 and the length follow every move; the last report is the final selection.
    EXPECT_EQ(v.Part(), std::make_pair(100 * 960, 200 * 960));
    EXPECT_GE(v.length.count(), 10);
    EXPECT_EQ(v.length.last().at(0).toLongLong(), 2000);
}

TEST(EnvelopeMouse, DraggingLeftLeavesAnEmptySelectionAtThePointer)
{
    MouseView v(10 * 960, 400 * 960);
    v.Drag(kM + 200, {kM + 190, kM + 150});
    EXPECT_EQ(v.env.SelectionStart(), 150);
    EXPECT_EQ(v.env.SelectionEnd(), 150);
    EXPECT_EQ(v.env.Cursor(), 150);
    EXPECT_EQ(v.Part(), std::make_pair(150 * 960, 150 * 960));
    EXPECT_EQ(v.length.last().at(0).toLongLong(), 0);
    EXPECT_EQ(v.finished.count(), 1);
}

TEST(EnvelopeMouse, DragLeavingTheWidgetStopsAtTheViewsEdges)
{
    MouseView v;
    v.Drag(kM + 100, {kM + 120, -40});
    EXPECT_EQ(v.env.SelectionStart(), 0);
    EXPECT_EQ(v.env.SelectionEnd(), 0);
    v.Drag(kM + 100, {kM + 120, 5000});
    EXPECT_EQ(v.env.SelectionStart(), 100);
    EXPECT_EQ(v.env.SelectionEnd(), 500);
    EXPECT_EQ(v.Part(), std::make_pair(100 * 960, kTenSeconds));

    // Zoomed in, the margins read the first and the last visible column, not the file's ends.
    v.env.SetCursorMs(300 * 20);
    v.env.Zoom(1);
    v.env.Zoom(1);
    const int first = v.env.ViewStart();
    const int last = first + v.env.DisplayWidth();
    ASSERT_GT(first, 0);
    ASSERT_LT(last, 500);
    v.Drag(kM + 250, {kM + 260, -30});
    EXPECT_EQ(v.env.SelectionStart(), first);
    v.Drag(kM + 250, {kM + 240, 3000});
    EXPECT_EQ(v.env.SelectionEnd(), last);
}

TEST(EnvelopeMouse, OnlyTheLeftButtonDrags)
{
    MouseView v(50 * 960, 60 * 960);
    QTest::mousePress(&v.env, Qt::RightButton, Qt::NoModifier, QPoint(kM + 100, 50));
    v.Move(kM + 200, Qt::RightButton);
    v.Move(kM + 250, Qt::LeftButton | Qt::RightButton);
    QTest::mouseRelease(&v.env, Qt::RightButton, Qt::NoModifier, QPoint(kM + 250, 50));
    EXPECT_EQ(v.env.Cursor(), 100);
    EXPECT_EQ(v.env.SelectionStart(), 50);
    EXPECT_EQ(v.env.SelectionEnd(), 60);
    EXPECT_EQ(v.finished.count(), 0);
}

// Records the rectangles of the paint events a widget receives.
class PaintLog : public QObject {
public:
    explicit PaintLog(QWidget* w) { w->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            rects.push_back(static_cast<QPaintEvent*>(e)->rect());
        return false;
    }
    std::vector<QRect> rects;
};

QRgb Pixel(const QImage& image, int x, int y)
{
    return image.pixel(x, y) & 0xFFFFFF;
}

TEST(EnvelopePaint, BandsWaveformAndCursor)
{
    // Silent first half, full scale from column 250 on; selection 100..200, cursor at 150.
    TestItems items;
    std::vector<unsigned char> peaks(1875, 0);
    std::fill(peaks.begin() + 937, peaks.end(), 255);
    items.Set(0, kRate, kTenSeconds, 1, peaks);
    items.SetPart(0, 100 * 960, 200 * 960);
    Envelope env;
    env.resize(500 + 2 * kM, 112);
    env.SetItems(items.data(), 1, 0);
    env.SetCursorMs(150 * 20);
    const QImage image = env.grab().toImage();
    const QRgb dark = qRgb(129, 124, 104);
    const QRgb light = qRgb(158, 152, 127);
    const QRgb wave = qRgb(78, 75, 60);
    EXPECT_EQ(Pixel(image, kM + 50, kM + 10), dark & 0xFFFFFF);
    EXPECT_EQ(Pixel(image, kM + 120, kM + 10), light & 0xFFFFFF);
    EXPECT_EQ(Pixel(image, kM + 220, kM + 10), dark & 0xFFFFFF);
    EXPECT_EQ(Pixel(image, kM + 300, kM + 10), wave & 0xFFFFFF);
    EXPECT_EQ(Pixel(image, kM + 150, kM + 10), qRgb(255, 0, 0) & 0xFFFFFF);
    EXPECT_EQ(env.PathBuilds(), 1);

    // An empty selection still shows as a light line of two pixels.
    env.SetCursorMs(120 * 20);
    env.SetEndAtCursor();
    env.SetStartAtCursor();
    env.SetCursorMs(0);
    const QImage empty = env.grab().toImage();
    EXPECT_EQ(Pixel(empty, kM + 120, kM + 10), light & 0xFFFFFF);
    EXPECT_EQ(Pixel(empty, kM + 118, kM + 10), dark & 0xFFFFFF);
    EXPECT_EQ(Pixel(empty, kM + 123, kM + 10), dark & 0xFFFFFF);
}

TEST(EnvelopePaint, PlaybackRepaintsOnlyTheCursorStrip)
{
    TestItems items;
    items.Set(0, kRate, kTenSeconds, 1, FlatPeaks(kTenSeconds, 1, 90));
    Envelope env;
    env.resize(500 + 2 * kM, 112);
    env.SetItems(items.data(), 1, 0);
    PaintLog log(&env);
    env.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&env));
    ASSERT_TRUE(QTest::qWaitFor([&] { return env.PathBuilds() == 1; }));
    for (int ms = 20; ms <= 2000; ms += 20) {
        log.rects.clear();
        env.SetPlayPosition(ms);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !log.rects.empty(); })) << ms;
        EXPECT_LE(log.rects.back().width(), 2) << ms;
    }
    // A jump of a second: the strip between the two lines.
    log.rects.clear();
    env.SetPlayPosition(3000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !log.rects.empty(); }));
    EXPECT_EQ(log.rects.back(), QRect(kM + 100, kM, 51, 100));
    EXPECT_EQ(env.PathBuilds(), 1);

    // A new view builds the path again; the scroll bar repaints once through its timer.
    env.Zoom(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return env.PathBuilds() == 2; }));
    log.rects.clear();
    env.SetViewStart(env.ViewStart() + 5);
    env.SetViewStart(env.ViewStart() + 5);
    EXPECT_TRUE(log.rects.empty()) << "nothing before the timer";
    ASSERT_TRUE(QTest::qWaitFor([&] { return env.PathBuilds() == 3; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(log.rects.size(), 1u);
}

TEST(EnvelopeScrollBar, FollowsTheViewAndMovesIt)
{
    TestItems items;
    items.Set(0, kRate, kTenSeconds, 1, {});
    Envelope env;
    env.resize(400 + 2 * kM, 112);
    QScrollBar bar(Qt::Horizontal);
    QObject::connect(&env, &Envelope::NewZoomDisplay, &bar, [&](int x, int t, int d) {
        slideback::ShowView(&bar, x, t, d);
    });
    QObject::connect(&bar, &QScrollBar::valueChanged, &env, &Envelope::SetViewStart);
    env.SetItems(items.data(), 1, 0);
    // The whole file: page and maximum never below 1, and the view cannot move.
    EXPECT_EQ(bar.pageStep(), 500);
    EXPECT_EQ(bar.maximum(), 1);
    bar.setValue(1);
    EXPECT_EQ(env.ViewStart(), 0);
    env.Zoom(1);
    env.Zoom(1);
    EXPECT_EQ(bar.pageStep(), 125);
    EXPECT_EQ(bar.maximum(), 375);
    bar.setValue(200);
    EXPECT_EQ(env.ViewStart(), 200);
    EXPECT_EQ(env.XFromPosition(200), 0);
    // An empty envelope.
    env.SetItems(nullptr, 0, 0);
    EXPECT_EQ(bar.pageStep(), 1);
    EXPECT_EQ(bar.maximum(), 1);
    EXPECT_EQ(bar.value(), 0);
}

TEST(SlidebackPaint, SelectionCursorAndProgress)
{
    slideback bar;
    bar.resize(1000, 20);
    bar.SetSelection(250, 500, 400);
    QImage image = bar.grab().toImage();
    EXPECT_EQ(Pixel(image, 100, 10), qRgb(129, 124, 104) & 0xFFFFFF);
    EXPECT_EQ(Pixel(image, 300, 10), qRgb(158, 152, 127) & 0xFFFFFF);
    EXPECT_EQ(Pixel(image, 400, 10), qRgb(255, 0, 0) & 0xFFFFFF);
    EXPECT_EQ(Pixel(image, 900, 10), qRgb(129, 124, 104) & 0xFFFFFF);
    bar.SetProgress(100, 1000);
    image = bar.grab().toImage();
    const QColor blended = image.pixelColor(50, 10);
    EXPECT_GT(blended.blue(), blended.red()) << "the blue progress over the dark band";
    EXPECT_EQ(Pixel(image, 150, 10), qRgb(129, 124, 104) & 0xFFFFFF);
    // An empty selection draws no bands, but a render's progress shows.
    bar.SetSelection(0, 0, 0);
    image = bar.grab().toImage();
    EXPECT_GT(image.pixelColor(50, 10).blue(), image.pixelColor(50, 10).red());
    EXPECT_NE(Pixel(image, 150, 10), qRgb(129, 124, 104) & 0xFFFFFF);
}

}  // namespace envelope_mouse_test
