// The envelope's pane as the editor window drives it: the time labels and the overview bar after
// a load, kicks and jumps; the kick buttons' styles; the cursor shown to the live window or a
// jump of the playback; the scroll bar's zoom steps; and a stored change followed by the request
// that the live window re-open its file.
#include <gtest/gtest.h>

#include <QAbstractSlider>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include "envelope.h"
#include "envelope_fixture.h"
#include "envelopepane.h"
#include "slideback.h"

namespace envelopepane_test {

constexpr int kM = Envelope::kMargin;
// The style sheets are compared as whole strings, so the missing space between the two rules
// matters. These are the styles expected while the cursor stands on a selection edge.
const QString kEdgeBack =
    QStringLiteral("QPushButton { image: url(:/EditKickBack); }QPushButton { border-image: "
                   "url(:/pushbuttongreen) stretch;}");
const QString kEdgeFwd =
    QStringLiteral("QPushButton { image: url(:/EditKickFwd); }QPushButton { border-image: "
                   "url(:/pushbuttongreen) stretch;}");

// The pane's widgets, wired as the editor's form and slots wire them.
struct PaneView {
    // The pane receives pointers to members declared above it, so it is built after them and
    // destroyed before them. The widgets are children of window but also members: reverse
    // destruction detaches each from its parent first, so none is deleted twice. Keep window first
    // and pane after the widgets.
    PaneView() : pane({&window, &env, &bar, &slider, &cursorTime, &lengthTime, &kickBack, &kickFwd})
    {
        // With 500 pixels between the margins, a 10 s item of 500 columns shows one column per
        // pixel, 20 ms each.
        env.resize(500 + 2 * kM, 112);
        QObject::connect(&env, &Envelope::Clicked, &pane, &EnvelopePane::Envelope_clicked);
        QObject::connect(&env, &Envelope::NewTime, &pane, &EnvelopePane::Envelope_NewTime);
        QObject::connect(&env, &Envelope::NewLength, &pane, &EnvelopePane::Envelope_NewLength);
        QObject::connect(&env, &Envelope::NewZoomDisplay, &pane, &EnvelopePane::NewZoomDisplay);
        QObject::connect(
            &slider, &QScrollBar::valueChanged, &pane, &EnvelopePane::on_envslider_valueChanged);
    }
    // The pane gets the item first because env.SetItems emits the length and zoom signals during
    // the call, and the pane's slots handle them at once. A null item is passed on with a count of
    // 0.
    void Load(PlaylistItem* item)
    {
        pane.SetItems(item, item ? 1 : 0, nullptr);
        env.SetItems(item, item ? 1 : 0, 0);
    }
    QWidget window;
    Envelope env{&window};
    slideback bar{&window};
    QScrollBar slider{Qt::Horizontal, &bar};
    QLabel cursorTime{&window};
    QLabel lengthTime{&window};
    QPushButton kickBack{&window};
    QPushButton kickFwd{&window};
    EnvelopePane pane;
    QSignalSpy show{&pane, &EnvelopePane::EditShow};
    QSignalSpy play{&pane, &EnvelopePane::EditPlay};
    QSignalSpy reopen{&pane, &EnvelopePane::NewPlayFile};
};

TEST(EnvelopePane, LoadShowsTheStoredSelectionAndStoresNothing)
{
    TestItems items;
    items.Set(0, 48000, 480000, 2, {});
    // At 960 samples a column this is columns 100 to 250: 150 columns of 20 ms give 3 s, and out
    // of 500 columns the bar shows 200 and 300 per mille.
    items.SetPart(0, 96000, 240000);
    PaneView v;
    v.Load(items.data());
    EXPECT_EQ(v.lengthTime.text(), QStringLiteral("3s.00"));
    EXPECT_EQ(v.bar.SelectionStart(), 200);
    EXPECT_EQ(v.bar.SelectionLength(), 300);
    EXPECT_FALSE(v.pane.Store()->Pending());
    EXPECT_EQ(v.slider.pageStep(), 500);

    v.pane.Next();  // the cursor on the selection start
    EXPECT_EQ(v.cursorTime.text(), QStringLiteral("2s.00"));
    EXPECT_EQ(v.bar.CursorPerMille(), 200);
    ASSERT_FALSE(v.show.isEmpty());
    EXPECT_EQ(v.show.last().at(0).toLongLong(), 2000);
    EXPECT_EQ(v.kickBack.styleSheet(), kEdgeBack);
    EXPECT_EQ(v.kickFwd.styleSheet(), kEdgeFwd);
    EXPECT_FALSE(v.pane.Store()->Pending());

    // The cursor is on the start edge, so the kick moves the start to column 101 and leaves 149
    // columns, 2980 ms.
    v.pane.KickFwd();  // moves the start: a change to store
    EXPECT_EQ(v.lengthTime.text(), QStringLiteral("2s.98"));
    EXPECT_TRUE(v.pane.Store()->Pending());
    v.pane.SetItems(nullptr, 0, nullptr);  // (a synthetic item: never written)

    // 3000 ms is column 150, between the edges at 101 and 250, so both buttons return to their
    // plain images.
    v.env.SetCursorMs(3000);
    v.pane.CheckKickColor();
    EXPECT_EQ(v.kickBack.styleSheet(), QStringLiteral("image: url(:/EditKickBack);"));
    EXPECT_EQ(v.kickFwd.styleSheet(), QStringLiteral("image: url(:/EditKickFwd);"));
}

TEST(EnvelopePane, ClicksShowTheCursorOrMoveThePlayback)
{
    TestItems items;
    items.Set(0, 48000, 480000, 1, {});
    PaneView v;
    v.Load(items.data());
    // Pixel 100 past the margin is column 100, hence 2000 ms.
    QTest::mouseClick(&v.env, Qt::LeftButton, Qt::NoModifier, QPoint(kM + 100, 50));
    EXPECT_EQ(v.show.last().at(0).toLongLong(), 2000);
    EXPECT_TRUE(v.play.isEmpty());
    EXPECT_EQ(v.cursorTime.text(), QStringLiteral("2s.00"));

    v.pane.SetPlaying(true);
    // The count is taken before the second click, so the check below proves that a click during
    // playback emits EditPlay and no further EditShow.
    const int shown = v.show.count();
    QTest::mouseClick(&v.env, Qt::LeftButton, Qt::NoModifier, QPoint(kM + 250, 50));
    ASSERT_EQ(v.play.count(), 1);
    EXPECT_EQ(v.play.at(0).at(0).toLongLong(), 5000);
    EXPECT_EQ(v.show.count(), shown) << "the live window plays: no cursor to show";
    EXPECT_EQ(v.cursorTime.text(), QStringLiteral("5s.00"));
}

TEST(EnvelopePane, ScrollBarStepsZoom)
{
    TestItems items;
    items.Set(0, 48000, 480000, 1, {});
    PaneView v;
    v.Load(items.data());
    // A single step halves the visible columns from 500 to 250, and the page step follows the
    // view. A page step leaves the zoom alone.
    v.pane.on_envslider_actionTriggered(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(v.env.DisplayWidth(), 250);
    EXPECT_EQ(v.slider.pageStep(), 250);
    v.pane.on_envslider_actionTriggered(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(v.env.DisplayWidth(), 250);
    v.pane.on_envslider_actionTriggered(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(v.env.DisplayWidth(), 500);
    v.pane.ZoomIn();
    // With 250 of 500 columns visible the view may start anywhere from 0 to 250, so 100 is kept.
    // Zooming out shows all 500 again, which forces the start back to 0.
    v.slider.setValue(100);
    EXPECT_EQ(v.env.ViewStart(), 100);
    v.pane.ZoomOut();
    EXPECT_EQ(v.env.ViewStart(), 0);
}

TEST(EnvelopePane, StoredChangeAsksTheLiveWindowToReopen)
{
    QTemporaryDir dir;
    const QString path = MakeWav(dir, "pane.wav");
    Probed probed(path);
    PaneView v;
    v.Load(&probed.item);
    // 4000 ms is column 200. Setting both edges there makes two changes and an empty selection,
    // and the two are merged into one store.
    v.env.SetCursorMs(4000);
    v.pane.SetStart();
    v.pane.SetEnd();
    EXPECT_TRUE(v.reopen.isEmpty()) << "nothing stored before the change settles";
    // The wait runs the event loop, without which the delayed store could not happen.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !v.reopen.isEmpty(); }));
    EXPECT_EQ(v.reopen.count(), 1);
    EXPECT_EQ(v.reopen.at(0).at(0).toString(), QString());
    EXPECT_EQ(v.pane.Store()->Stores(), 1);
    // Parsing the file anew checks what reached the disk, not the item still held in memory.
    Probed again(path);
    EXPECT_EQ(again.item.parts[0].start, 200 * 960);
    EXPECT_EQ(again.item.parts[0].end, 200 * 960);
}

}  // namespace envelopepane_test
