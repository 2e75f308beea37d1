// The transport as a table of what the user presses and what the live window reports: Stop
// toggling between where playing started and where it stopped, rewind near the start, fast
// forward to the end, the snap onto the selection end when playing stops just before it, and the
// controls and the Play button while playing.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QSignalSpy>

#include "envelope.h"
#include "envelope_fixture.h"
#include "envelopetransport.h"

namespace envelopetransport_test {

// A 20 s mono item selected from 5 s to 18 s.
struct Deck {
    Deck()
    {
        items.Set(0, 48000, 20 * 48000, 1, {});
        items.SetPart(0, 5 * 48000, 18 * 48000);
        env.resize(1012, 112);
        env.SetItems(items.data(), 1, 0);
        play.setCheckable(true);
    }
    qint64 CursorMs() const { return qint64(env.Cursor()) * 20; }
    TestItems items;
    QWidget window;
    Envelope env{&window};
    QPushButton play{&window};
    QPushButton kick{&window};
    EnvelopeTransport t{&env, &window, &play, {&kick}};
    QSignalSpy edits{&t, &EnvelopeTransport::EditPlay};
    QSignalSpy stops{&t, &EnvelopeTransport::EditStop};
    QSignalSpy before{&t, &EnvelopeTransport::AboutToPlay};
    QSignalSpy times{&env, &Envelope::NewTime};
};

TEST(EnvelopeTransport, StopTogglesBetweenStartAndStop)
{
    Deck d;
    d.env.SetCursorMs(10000);
    d.t.PlayPressed();
    ASSERT_EQ(d.edits.count(), 1);
    EXPECT_EQ(d.edits.at(0).at(0).toLongLong(), 10000);
    EXPECT_TRUE(d.t.Playing());
    EXPECT_TRUE(d.play.isChecked());
    EXPECT_FALSE(d.kick.isEnabled());
    for (int ms = 10000; ms <= 15000; ms += 100)
        d.t.NewPlayingSample(ms);
    EXPECT_EQ(d.CursorMs(), 15000);
    d.t.StopPressed();
    EXPECT_FALSE(d.t.Playing());
    EXPECT_EQ(d.stops.count(), 1);
    EXPECT_TRUE(d.kick.isEnabled());
    EXPECT_FALSE(d.play.isChecked());
    const qint64 expected[] = {15000, 10000, 15000, 10000};
    for (qint64 ms : expected) {
        EXPECT_EQ(d.CursorMs(), ms);
        d.t.StopPressed();
    }
    EXPECT_EQ(d.edits.count(), 1);
    EXPECT_EQ(d.before.count(), d.edits.count());
}

TEST(EnvelopeTransport, RewindNeedsTwoSecondsBeforeTheCursor)
{
    Deck d;
    d.env.SetCursorMs(1980);
    d.t.RewClicked();
    EXPECT_TRUE(d.edits.isEmpty());
    EXPECT_FALSE(d.t.Playing());
    d.env.SetCursorMs(2000);
    d.t.RewClicked();
    ASSERT_EQ(d.edits.count(), 1);
    EXPECT_EQ(d.edits.at(0).at(0).toLongLong(), 0);
    EXPECT_EQ(d.t.Step(), -1);
    EXPECT_TRUE(d.t.WindTimerActive());
    d.t.NewPlayingSample(0);
    d.t.WindTimer();  // at the start: rewinding stops
    EXPECT_FALSE(d.t.Playing());
    EXPECT_FALSE(d.t.WindTimerActive());
    EXPECT_EQ(d.stops.count(), 1);
}

TEST(EnvelopeTransport, FastForwardStopsBeforeTheEnd)
{
    Deck d;
    d.env.SetCursorMs(15000);
    d.t.FFwdClicked();
    EXPECT_EQ(d.CursorMs(), 17000);
    ASSERT_EQ(d.edits.count(), 1);
    EXPECT_EQ(d.edits.at(0).at(0).toLongLong(), 17000);
    EXPECT_EQ(d.t.Step(), 1);
    d.t.WindTimer();
    ASSERT_EQ(d.edits.count(), 2);
    EXPECT_EQ(d.edits.at(1).at(0).toLongLong(), 19000);
    d.t.NewPlayingSample(19000);
    d.t.WindTimer();  // the next step would reach the end
    EXPECT_EQ(d.edits.count(), 2);
    EXPECT_FALSE(d.t.Playing());
    EXPECT_EQ(d.stops.count(), 1);
    // From 19 s a step reaches the end: the cursor goes there and nothing plays.
    d.t.FFwdClicked();
    EXPECT_EQ(d.CursorMs(), 20000);
    EXPECT_EQ(d.edits.count(), 2);
    EXPECT_FALSE(d.t.Playing());
    d.t.PlayPressed();  // at the end: nothing to play
    EXPECT_EQ(d.edits.count(), 2);
}

TEST(EnvelopeTransport, StoppingJustBeforeTheSelectionEndSnapsOntoIt)
{
    const struct {
        int stoppedMs;
        qint64 cursorMs;
    } rows[] = {{17850, 18000}, {17750, 17740}, {18100, 18000}, {18300, 18300}};
    for (const auto& r : rows) {
        Deck d;
        d.env.SetCursorMs(16000);
        d.t.PlayPressed();
        d.t.NewPlayingSample(r.stoppedMs);
        d.t.EditStopped();
        EXPECT_FALSE(d.t.Playing());
        EXPECT_EQ(d.CursorMs(), r.cursorMs) << r.stoppedMs;
        EXPECT_TRUE(d.kick.isEnabled());
    }
}

TEST(EnvelopeTransport, SpaceTogglesAndTheLiveWindowCanDisable)
{
    Deck d;
    d.env.SetCursorMs(4000);
    d.t.PlayStopAction();
    EXPECT_TRUE(d.t.Playing());
    EXPECT_TRUE(d.play.isChecked());
    d.t.PlayStopAction();
    EXPECT_FALSE(d.t.Playing());
    EXPECT_FALSE(d.play.isChecked());
    EXPECT_EQ(d.stops.count(), 1);
    d.t.DisableEditWindow();
    EXPECT_TRUE(d.t.Playing());
    EXPECT_FALSE(d.kick.isEnabled());
    EXPECT_TRUE(d.play.isChecked());
}

TEST(EnvelopeTransport, PlaybackRefreshesTheTimesPast200Ms)
{
    Deck d;
    d.env.SetCursorMs(1000);
    d.t.PlayPressed();
    d.t.NewPlayingSample(3000);  // far from any value shown before
    const int refreshed = d.times.count();
    EXPECT_GE(refreshed, 1);
    d.t.NewPlayingSample(3150);
    d.t.NewPlayingSample(3200);
    EXPECT_EQ(d.times.count(), refreshed);
    d.t.NewPlayingSample(3220);
    EXPECT_EQ(d.times.count(), refreshed + 1);
    EXPECT_EQ(d.CursorMs(), 3220);
}

}  // namespace envelopetransport_test
