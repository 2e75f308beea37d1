// The incoming-call notification (call window, ring tone, buttons and their signals), the
// station-call offer, the theme values and the ring tone resource. Offscreen; the sound server
// named below does not exist, so the ring tone plays into nothing.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <vector>

#include <QApplication>
#include <QDBusConnection>
#include <QDBusVariant>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QSound>
#include <QStandardPaths>
#include <QTest>
#include <QThread>

#include "asktocall.h"
#include "callwarning.h"
#include "private_bus.h"
#include "scoped_env.h"
#include "xplatform.h"

namespace xplatform_notify_test {

namespace {

// Before the application object exists, whatever the test runner's environment says.
const bool kNoSoundServer =
    setenv("PULSE_SERVER", "unix:/nonexistent/orvacast/pulse-native", 1) == 0;

// The leading colon makes this a Qt resource path, so QFile and the ring player both take it like
// a file name.
const QString kRingTone = QStringLiteral(":/files/ringtone.wav");

// Sets the application palette and restores the old one when it goes.
class ScopedPalette {
public:
    // The palette is application-wide. The old one is copied before the body changes anything, so
    // the destructor can put back exactly what was there, also when an ASSERT leaves the test
    // early.
    ScopedPalette(QColor window, QColor highlight) : old_(QApplication::palette())
    {
        QPalette p = old_;
        p.setColor(QPalette::Window, window);
        p.setColor(QPalette::Highlight, highlight);
        QApplication::setPalette(p);
    }
    ~ScopedPalette() { QApplication::setPalette(old_); }

private:
    QPalette old_;
};

// One xplatform object per test, with a spy on each of its three signals. Tests drive it through
// Notify and read the outcome through the helpers. The ring state is static, not a member of the
// object, so a test that left it at 1 would disturb the next one; TearDown checks for that.
class Notification : public testing::Test {
protected:
    void SetUp() override
    {
        // The variable is set during static initialization. If that had failed, the ring tone
        // could reach a real sound server, so no test of the fixture goes on.
        ASSERT_TRUE(kNoSoundServer);
        platform_ = std::make_unique<xplatform>();
        // Connected before the first Notify, so the spies see each emission of the test.
        pickups_ = std::make_unique<QSignalSpy>(platform_.get(), &xplatform::Pickup);
        dismisses_ = std::make_unique<QSignalSpy>(platform_.get(), &xplatform::Dismiss);
        opens_ = std::make_unique<QSignalSpy>(platform_.get(), &xplatform::Open);
    }
    void TearDown() override
    {
        // No test of this fixture expects Open, so one check here covers them all.
        EXPECT_EQ(opens_->count(), 0);
        // The spies go before the object they listen to. Once that object is gone, the
        // process-wide pointer must be null and the ring state 0, or the next test would start
        // from this one's leftovers.
        opens_.reset();
        dismisses_.reset();
        pickups_.reset();
        platform_.reset();
        EXPECT_EQ(xplatform::Instance(), nullptr);
        EXPECT_EQ(xplatform::RingState(), 0);
    }

    // Null until the first announcement has made the window, then the same window for the rest of
    // the test, shown or not.
    callwarning* Window() const { return platform_->CallWindow(); }
    QPushButton* Button(const char* name) const
    {
        // Without a window this gives null as well, which Click reports as a failure instead of
        // dereferencing it.
        return Window() ? Window()->findChild<QPushButton*>(QLatin1String(name)) : nullptr;
    }
    QLabel* Label() const
    {
        return Window() ? Window()->findChild<QLabel*>(QStringLiteral("label")) : nullptr;
    }
    // click() emits its signals before it returns, so callers check the outcome on the next line
    // without running the event loop. The ASSERT ends this helper, not the test that called it.
    void Click(const char* name)
    {
        QPushButton* button = Button(name);
        ASSERT_NE(button, nullptr) << name;
        button->click();
    }
    // Up: window shown, tone looping, state 1.
    void ExpectRinging()
    {
        // The state is a soft check, but window and player are asserted, because the lines after
        // each dereference them.
        EXPECT_EQ(xplatform::RingState(), 1);
        ASSERT_NE(Window(), nullptr);
        EXPECT_TRUE(Window()->isVisible());
        ASSERT_NE(platform_->RingPlayer(), nullptr);
        EXPECT_EQ(platform_->RingPlayer()->fileName(), kRingTone);
        EXPECT_EQ(platform_->RingPlayer()->loops(), int(QSound::Infinite));
    }
    // Window closed and tone stopped (ringState is checked by the caller).
    void ExpectQuiet()
    {
        // A closed window is hidden and kept, so its visibility is what counts; having no window
        // yet is quiet too. The player, in contrast, must be gone altogether, not just stopped.
        if (Window()) {
            EXPECT_FALSE(Window()->isVisible());
        }
        EXPECT_EQ(platform_->RingPlayer(), nullptr);
    }

    std::unique_ptr<xplatform> platform_;
    std::unique_ptr<QSignalSpy> pickups_, dismisses_, opens_;
};

TEST_F(Notification, IsTheProcessWideObject)
{
    EXPECT_EQ(xplatform::Instance(), platform_.get());
    EXPECT_EQ(Window(), nullptr);  // made on the first call only
    // Nothing is checked right after these three calls; TearDown still finds out if they emitted
    // Open or left the ring state up.
    platform_->RequestAudioAccess();
    platform_->SetLiveActive(true);
    platform_->SetLiveActive(false);
    EXPECT_FALSE(DestroyStringPair(QStringLiteral("/tmp/x.wav"), QStringLiteral("audio/wav")));
}

TEST_F(Notification, PickupEmitsOnceOnEveryCallUpToTheTenth)
{
    // All ten rounds use one object and never clear the spy, so the count must equal the round. A
    // handler connected anew on each call would show in round 2: two emissions there would make
    // the count 3, not 2.
    for (int call = 1; call <= 10; ++call) {
        SCOPED_TRACE(call);
        platform_->Notify(1, QStringLiteral("Studio %1").arg(call), 34);
        ExpectRinging();
        EXPECT_EQ(Window()->windowTitle(), QStringLiteral("ORVACAST VK"));
        EXPECT_TRUE(Window()->windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_FALSE(Window()->testAttribute(Qt::WA_QuitOnClose));  // closing it ends nothing
        EXPECT_EQ(Label()->text(), QStringLiteral("Incoming call from:\nStudio %1").arg(call));
        Click("pickup");
        ExpectQuiet();
        EXPECT_EQ(pickups_->count(), call);
        // The signal carries an empty string, not the caller's name.
        EXPECT_EQ(pickups_->last().at(0).toString(), QString());
        EXPECT_EQ(xplatform::RingState(), 1);  // until the call is withdrawn
        // Without this withdrawal the state would stay 1, and the Notify of the next round would
        // withdraw instead of ringing.
        platform_->Notify(0, QString(), 34);
        EXPECT_EQ(xplatform::RingState(), 0);
    }
    EXPECT_EQ(dismisses_->count(), 0);
}

TEST_F(Notification, IgnoreAndRejectStopTheToneAndCloseTheWindow)
{
    struct Case {
        const char* button;
        int pickups, dismisses;
    };
    // Both buttons end the ringing, but just "reject" tells the other side through Dismiss;
    // "ignore" emits neither signal.
    for (const Case& c : {Case{"ignore", 0, 0}, Case{"reject", 0, 1}}) {
        SCOPED_TRACE(c.button);
        // The spies live as long as the fixture, so they are emptied for each case and the counts
        // below stand for one click.
        pickups_->clear();
        dismisses_->clear();
        platform_->Notify(1, QStringLiteral("Studio"), 34);
        ExpectRinging();
        Click(c.button);
        ExpectQuiet();
        EXPECT_EQ(pickups_->count(), c.pickups);
        EXPECT_EQ(dismisses_->count(), c.dismisses);
        EXPECT_EQ(xplatform::RingState(), 1);
        // With the state still up, the next invitation's announcement withdraws instead of
        // ringing; only the withdrawal of the call makes the next one ring.
        platform_->Notify(1, QStringLiteral("Next"), 34);
        ExpectQuiet();
        EXPECT_EQ(xplatform::RingState(), 0);
        platform_->Notify(1, QStringLiteral("Next"), 34);
        ExpectRinging();
        platform_->Notify(0, QString(), 34);
        ExpectQuiet();
    }
}

// Escape answers as "Ignore": the tone stops with the window and nothing is emitted. A
// withdrawal closes the window without answering.
TEST_F(Notification, EscapeIgnores)
{
    platform_->Notify(1, QStringLiteral("Studio"), 34);
    ExpectRinging();
    QTest::keyClick(Window(), Qt::Key_Escape);
    ExpectQuiet();
    EXPECT_EQ(pickups_->count(), 0);
    EXPECT_EQ(dismisses_->count(), 0);
    // Escape left the state at 1. This withdrawal brings it to 0, so that the next announcement
    // rings.
    platform_->Notify(0, QString(), 34);
    platform_->Notify(1, QStringLiteral("Studio"), 34);
    // The spy sits on the window's own signal, because the platform's signals cannot tell the two
    // ways of closing apart: an ignored call and a withdrawn one both leave Pickup and Dismiss
    // silent.
    QSignalSpy answers(Window(), &callwarning::cwbutton);
    platform_->Notify(0, QString(), 34);
    ExpectQuiet();
    EXPECT_EQ(answers.count(), 0);
}

TEST_F(Notification, ReminderChangesNothing)
{
    // With nothing ringing, a reminder must not start anything: no window is made, no tone plays
    // and the state stays 0.
    platform_->Notify(2, QStringLiteral("Studio"), 34);
    EXPECT_EQ(Window(), nullptr);
    EXPECT_EQ(platform_->RingPlayer(), nullptr);
    EXPECT_EQ(xplatform::RingState(), 0);

    platform_->Notify(1, QStringLiteral("Studio"), 34);
    // Kept to compare the pointer after the reminder: a tone that was restarted with a new player
    // would be a different object.
    const QSound* tone = platform_->RingPlayer();
    // Caller and protocol both differ from the ringing call, so a reminder taken for a new call
    // would show: the label would read "Other", and protocol 37 would hide the reject button.
    platform_->Notify(2, QStringLiteral("Other"), 37);
    ExpectRinging();
    EXPECT_EQ(platform_->RingPlayer(), tone);
    EXPECT_EQ(Label()->text(), QStringLiteral("Incoming call from:\nStudio"));
    EXPECT_FALSE(Button("reject")->isHidden());
    platform_->Notify(0, QString(), 34);
}

TEST_F(Notification, SecondCallWhileRingingWithdraws)
{
    // An announcement acts on the state it finds. Here the three calls take it from 0 to 1
    // (rings), from 1 to 0 (withdraws) and from 0 to 1 again (rings).
    platform_->Notify(1, QStringLiteral("First"), 34);
    callwarning* first = Window();
    platform_->Notify(1, QStringLiteral("Second"), 34);
    ExpectQuiet();
    EXPECT_EQ(xplatform::RingState(), 0);
    // The withdrawal leaves the label alone, so the old name shows that the second caller was
    // never announced.
    EXPECT_EQ(Label()->text(), QStringLiteral("Incoming call from:\nFirst"));
    platform_->Notify(1, QStringLiteral("Second"), 34);
    ExpectRinging();
    EXPECT_EQ(Window(), first);  // made once and kept
    EXPECT_EQ(Label()->text(), QStringLiteral("Incoming call from:\nSecond"));
    platform_->Notify(0, QString(), 34);
    // Counts cannot be negative, so a sum of 0 means that neither signal was emitted.
    EXPECT_EQ(pickups_->count() + dismisses_->count(), 0);
}

TEST_F(Notification, EveryOtherKindWithdraws)
{
    // 0 is the ordinary withdrawal. 3 lies just past the two kinds with a meaning of their own, 1
    // and 2, while -1 and 1000 are far outside.
    for (int kind : {0, 3, -1, 1000}) {
        SCOPED_TRACE(kind);
        platform_->Notify(1, QStringLiteral("Studio"), 34);
        ExpectRinging();
        platform_->Notify(kind, QString(), 34);
        ExpectQuiet();
        EXPECT_EQ(xplatform::RingState(), 0);
    }
    // Withdrawing when nothing rings is harmless.
    platform_->Notify(0, QString(), 34);
    // The window still exists from the loop, so this also checks that it was not shown again.
    ExpectQuiet();
}

TEST_F(Notification, RejectIsHiddenForProtocol37Only)
{
    platform_->Notify(1, QStringLiteral("Studio"), 37);
    ExpectRinging();
    // isHidden() reports whether the button itself was hidden, whatever the state of its window,
    // which isVisible() would mix in.
    EXPECT_TRUE(Button("reject")->isHidden());
    EXPECT_FALSE(Button("pickup")->isHidden());
    EXPECT_FALSE(Button("ignore")->isHidden());
    // The same window serves the next call, so a button hidden for protocol 37 has to be brought
    // back for 34.
    platform_->Notify(0, QString(), 37);
    platform_->Notify(1, QStringLiteral("Studio"), 34);
    EXPECT_FALSE(Button("reject")->isHidden());
    platform_->Notify(0, QString(), 34);
}

// Caller names come from the network: rich text is shown as it stands, and no name makes the
// window larger than a small fixed box or leaves a control character in the label.
TEST_F(Notification, CallerTextIsPlainAndTheWindowStaysBounded)
{
    // shownAsIs marks callers whose text must come back complete, apart from zero-width spaces.
    // The others are cut or have characters replaced, so for them just the prefix, the limits and
    // the character checks apply.
    struct Case {
        const char* name;
        QString caller;
        bool shownAsIs;
    };
    // Bytes that are no valid UTF-8, among them sequences that break off early. fromUtf8 decodes
    // them to U+FFFD, a printable character, so the label may show the result unchanged.
    const QByteArray badUtf8("\xff\xfe\xc3\x28 studio \xe2\x82 \xf0\x9f\x92", 19);
    // Control characters mixed with U+202E, which overrides the text direction, and U+2028, a line
    // separator. Those two are not in the Other_Control category the loop below looks for; the
    // replacement of U+202E is checked in CutsLinesLengthAndRuns.
    QString controls = QStringLiteral("a\tb\rc\x1b[31md");
    controls += QChar(0);
    controls += QStringLiteral("e\x7f\u0085f\u202eg\u2028h");
    QString emojis;
    for (int i = 0; i < 300; ++i)
        emojis += QString::fromUtf8("\xf0\x9f\x93\x9e");  // U+1F4DE, a surrogate pair
    // The long cases press on different limits: 10240 letters without a space on the run length,
    // 1463 times 7 characters (10241) on the line length, 2000 lines on the line count, and 300
    // emojis (600 QChars) on cuts inside a surrogate pair.
    const Case cases[] = {
        {"image", QStringLiteral("<img src=\"file:///etc/hosts\" width=4000>"), true},
        {"link", QStringLiteral("<a href=\"https://example.org/\">Studio</a>"), true},
        {"bold_entity", QStringLiteral("<b>Studio</b> &amp; &lt;"), true},
        {"empty", QString(), true},
        {"ten_kib_word", QString(10240, QLatin1Char('W')), false},
        {"ten_kib_words", QStringLiteral("Studio ").repeated(1463), false},
        {"many_lines", QStringLiteral("line\n").repeated(2000), false},
        {"controls", controls, false},
        {"invalid_utf8", QString::fromUtf8(badUtf8), true},
        {"surrogate_pairs", emojis, false},
    };
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform_->Notify(1, c.caller, 34);
        ExpectRinging();
        // Lets pending layout and resize events run, so that the size measured below is the
        // settled one.
        QCoreApplication::processEvents();
        // With QLabel's default, Qt::AutoText, a name such as "<b>Studio</b>" would be rendered as
        // markup.
        ASSERT_EQ(Label()->textFormat(), Qt::PlainText);
        const QString shown = Label()->text();
        if (c.shownAsIs) {
            // Long runs may carry zero-width spaces, where wrapping can break them.
            EXPECT_EQ(QString(shown).remove(QChar(0x200b)),
                      QStringLiteral("Incoming call from:\n") + c.caller);
        }
        EXPECT_TRUE(shown.startsWith(QStringLiteral("Incoming call from:\n")));
        // Line feeds plus one gives the number of lines, the fixed first line included.
        EXPECT_LE(shown.count(QLatin1Char('\n')) + 1, kLabelMaxLines);
        for (int i = 0; i < shown.size(); ++i) {
            const QChar ch = shown.at(i);
            EXPECT_TRUE(ch == QLatin1Char('\n') || ch.category() != QChar::Other_Control)
                << "control character " << ch.unicode() << " at " << i;
            // A cut between the two halves of a pair would leave a broken character. U+1F4DE is
            // stored as D83D DCDE, so each high half needs a low one after it and each low half a
            // high one before it.
            if (ch.isHighSurrogate()) {
                EXPECT_TRUE(i + 1 < shown.size() && shown.at(i + 1).isLowSurrogate()) << i;
            } else if (ch.isLowSurrogate()) {
                EXPECT_TRUE(i > 0 && shown.at(i - 1).isHighSurrogate()) << i;
            }
        }
        // The form is 400 x 190; a caller may add a few wrapped lines, never more.
        const QSize size = Window()->size().expandedTo(Window()->minimumSizeHint());
        // The size is the larger of what the window has and what its layout asks for at least, so
        // a label that demands more room than it was given is caught too.
        EXPECT_LE(size.width(), 640);
        EXPECT_LE(size.height(), 400);
        // On a smaller screen the window might be held down by the screen, and the two checks
        // above would then say nothing about the caller's text.
        EXPECT_TRUE(screen.size().width() >= 640 && screen.size().height() >= 400)
            << "the offscreen screen is " << screen.width() << "x" << screen.height();
        platform_->Notify(0, QString(), 34);
    }
}

// The cuts themselves: lines, characters per line, runs without a space.
TEST(BoundedLabelText, CutsLinesLengthAndRuns)
{
    // U+2026 marks where text was cut. U+200B is invisible and gives a long run a place to wrap.
    const QChar ellipsis(0x2026), zwsp(0x200b);
    EXPECT_EQ(BoundedLabelText(QStringLiteral("Incoming call from:\nStudio 4")),
              QStringLiteral("Incoming call from:\nStudio 4"));

    // 300 characters on one line. The ellipsis counts towards the limit, so the result is exactly
    // kLabelMaxLineChars long, not one more.
    const QString longLine = BoundedLabelText(QStringLiteral("ab ").repeated(100));
    EXPECT_EQ(longLine.size(), kLabelMaxLineChars);
    EXPECT_TRUE(longLine.endsWith(ellipsis));

    // More lines than are kept. The ellipsis is added to the last line that stays instead of
    // taking a line of its own.
    const QStringList lines = BoundedLabelText(QStringLiteral("x\n").repeated(10)).split('\n');
    ASSERT_EQ(lines.size(), kLabelMaxLines);
    EXPECT_EQ(lines.last(), QStringLiteral("x") + ellipsis);

    // For a limit of N the run has 2N + 1 letters, so breaks fall after N and after 2N: two
    // zero-width spaces, the first at index N. Taking them out gives the input back, so no letter
    // is lost.
    const QString run = BoundedLabelText(QString(kLabelMaxRunChars * 2 + 1, QLatin1Char('A')));
    EXPECT_EQ(run.count(zwsp), 2);
    EXPECT_EQ(run.indexOf(zwsp), kLabelMaxRunChars);
    EXPECT_EQ(QString(run).remove(zwsp), QString(kLabelMaxRunChars * 2 + 1, QLatin1Char('A')));

    // The tab and U+202E each turn into one space, so the words around them do not run together.
    EXPECT_EQ(BoundedLabelText(QStringLiteral("a\tb\u202ec")), QStringLiteral("a b c"));
}

TEST(CallWindows, FormsAsDesigned)
{
    callwarning warning;
    EXPECT_EQ(warning.size(), QSize(400, 190));
    // Set to the stay-on-top hint alone: a plain top-level window (not a dialog) that stays on
    // top; Qt adds the usual title bar hints of such a window.
    EXPECT_EQ(warning.windowFlags() & Qt::WindowType_Mask, Qt::Window);
    // The window type is a field of several bits and needs the mask above, whereas the stay-on-top
    // hint is a bit of its own that can be tested directly.
    EXPECT_TRUE(warning.windowFlags() & Qt::WindowStaysOnTopHint);
    auto* pickup = warning.findChild<QPushButton*>(QStringLiteral("pickup"));
    ASSERT_NE(pickup, nullptr);
    // A push button with autoDefault on becomes the default while it has the focus. With it off
    // for all three, pickup remains the default wherever the focus goes.
    EXPECT_TRUE(pickup->isDefault());
    for (const char* name : {"pickup", "ignore", "reject"})
        EXPECT_FALSE(warning.findChild<QPushButton*>(QLatin1String(name))->autoDefault()) << name;
    EXPECT_EQ(pickup->text(), QStringLiteral("Pickup call"));

    asktocall ask;
    EXPECT_EQ(ask.size(), QSize(403, 144));
    auto* call = ask.findChild<QPushButton*>(QStringLiteral("call"));
    // The object name differs from the caption: the button called "reject" reads "Done".
    auto* done = ask.findChild<QPushButton*>(QStringLiteral("reject"));
    ASSERT_TRUE(call && done);
    EXPECT_TRUE(call->isDefault());
    EXPECT_FALSE(call->autoDefault() || done->autoDefault());
    EXPECT_EQ(done->text(), QStringLiteral("Done"));
    ask.SetText(QStringLiteral("Added to station list:\n<b>Studio</b>"));
    EXPECT_EQ(ask.findChild<QLabel*>(QStringLiteral("label"))->text(),
              QStringLiteral("Added to station list:\n<b>Studio</b>"));
}

TEST(CallWindows, AskToCallHidesBeforeItCalls)
{
    struct Case {
        const char* button;
        QStringList expected;
    };
    // "call" must hide the window first and then ask for the call; "reject" just hides it.
    const Case cases[] = {
        {"call", {QStringLiteral("hideme"), QStringLiteral("Call(true)")}},
        {"reject", {QStringLiteral("hideme")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        asktocall ask;
        // Both handlers append to one list, which keeps the order across the two signals; a spy
        // per signal would give counts without it.
        QStringList seen;
        QObject::connect(&ask, &asktocall::hideme, [&] { seen << QStringLiteral("hideme"); });
        QObject::connect(&ask, &asktocall::Call, [&](bool on) {
            seen << QStringLiteral("Call(%1)").arg(on ? "true" : "false");
        });
        ask.show();
        ask.findChild<QPushButton*>(QLatin1String(c.button))->click();
        EXPECT_EQ(seen, c.expected);
    }
}

// Goertzel power of one frequency over the samples.
double PowerAt(const std::vector<int16_t>& s, double hz, int rateHz)
{
    // The phase step per sample in radians: 440 Hz at 48000 gives about 0.0576.
    const double w = 2 * M_PI * hz / rateHz;
    double s1 = 0, s2 = 0;
    for (int16_t x : s) {
        // The recurrence is a resonator tuned to w. s1 and s2 carry its last two outputs from
        // sample to sample, so no spectrum has to be stored.
        const double s0 = x + 2 * std::cos(w) * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    // The squared magnitude at hz. It is not divided by the number of samples, so results compare
    // only between runs of equal length.
    return s1 * s1 + s2 * s2 - 2 * std::cos(w) * s1 * s2;
}

TEST(RingTone, ResourceIsATwoToneRingThatLoopsWithoutAClick)
{
    xplatform platform;  // links and registers the resource
    QFile file(kRingTone);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray wav = file.readAll();
    // The header fields are read at fixed offsets up to byte 43, so a shorter file has to stop the
    // test here.
    ASSERT_GE(wav.size(), 44);
    EXPECT_LT(wav.size(), 200 * 1024);
    // WAV numbers are little-endian. The cast to uchar keeps a byte such as 0x80 from being
    // sign-extended: 48000 is stored as 80 bb 00 00, and 0x80 | 0xbb << 8 gives 0xbb80.
    auto u16 = [&](int at) { return uint(uchar(wav[at])) | uint(uchar(wav[at + 1])) << 8; };
    auto u32 = [&](int at) { return u16(at) | u16(at + 2) << 16; };
    EXPECT_EQ(wav.left(4), QByteArray("RIFF"));
    // The RIFF size leaves out the first 8 bytes, which are the tag and the size field itself.
    EXPECT_EQ(u32(4), uint(wav.size() - 8));
    EXPECT_EQ(wav.mid(8, 8), QByteArray("WAVEfmt "));
    EXPECT_EQ(u16(20), 1u);      // PCM
    EXPECT_EQ(u16(22), 1u);      // mono
    EXPECT_EQ(u32(24), 48000u);  // rate
    EXPECT_EQ(u16(34), 16u);     // bits
    // The data chunk must follow the format chunk directly, because the samples are read from byte
    // 44 to the end of the file.
    EXPECT_EQ(wav.mid(36, 4), QByteArray("data"));
    ASSERT_EQ(u32(40), uint(wav.size() - 44));

    std::vector<int16_t> samples;
    // The bound at + 1 keeps u16 from reading past the end if the byte count is odd.
    for (int at = 44; at + 1 < wav.size(); at += 2)
        samples.push_back(int16_t(u16(at)));
    const double seconds = samples.size() / 48000.0;
    EXPECT_GE(seconds, 1.0);
    EXPECT_LE(seconds, 2.0);
    // Audible, with room below full scale, and quiet at both ends so the loop joins smoothly.
    int peak = 0;
    for (int16_t x : samples)
        peak = std::max(peak, std::abs(int(x)));
    EXPECT_GT(peak, 8000);
    EXPECT_LT(peak, 30000);
    EXPECT_LT(std::abs(int(samples.front())), 200);
    EXPECT_LT(std::abs(int(samples.back())), 200);
    // A pause in the cycle: the last 0.5 s are silent.
    EXPECT_TRUE(
        std::all_of(samples.end() - 24000, samples.end(), [](int16_t x) { return x == 0; }));
    // The first 0.4 s burst is 440 Hz and 480 Hz, far above any other tone.
    const std::vector<int16_t> burst(samples.begin(), samples.begin() + 19200);
    // The burst is 19200 samples, 0.4 s, in which 350, 440, 480 and 1000 Hz all complete whole
    // cycles (140, 176, 192 and 400), so steady tones leak little into each other's measurement. A
    // factor of 100 in power is 20 dB.
    const double other = PowerAt(burst, 1000, 48000) + PowerAt(burst, 350, 48000);
    EXPECT_GT(PowerAt(burst, 440, 48000), 100 * other);
    EXPECT_GT(PowerAt(burst, 480, 48000), 100 * other);
}

TEST(RingTone, PlaysIntoNothingWithoutASoundServer)
{
    ASSERT_TRUE(kNoSoundServer);
    xplatform platform;
    platform.PlaySound(kRingTone, true);
    ASSERT_NE(platform.RingPlayer(), nullptr);
    const QSound* first = platform.RingPlayer();
    // Gives the player up to 200 ms of events to run into the absent server; it has to survive
    // that.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
    // A sound played once must not take the place of the looping tone, hence the same pointer
    // afterwards.
    platform.PlaySound(kRingTone, false);  // once, beside the loop
    EXPECT_EQ(platform.RingPlayer(), first);
    // A file that cannot be opened still leaves a player behind, so the caller needs no special
    // case for it.
    platform.PlaySound(QStringLiteral("/nonexistent/orvacast/tone.wav"), true);
    EXPECT_NE(platform.RingPlayer(), nullptr);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
    // An empty name is how a looping sound is stopped: no player is left when the call returns.
    platform.PlaySound(QString(), true);
    EXPECT_EQ(platform.RingPlayer(), nullptr);
    platform.PlaySound(kRingTone, true);  // the destructor ends this one
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
}

TEST(ThemeValues, AccentColourFromBytes)
{
    struct Case {
        quint32 value;
        const char* name;
    };
    // Red is the lowest byte, then green, then blue. 0x00c07800 has the bytes 00, 78 and c0 from
    // the bottom up, which gives #0078c0.
    const Case cases[] = {
        {0x00c07800u, "#0078c0"},
        {0u, "#000000"},
        {0xffffffffu, "#ffffff"},  // the top byte is not a colour
        {0x00030201u, "#010203"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(xplatform::AccentColorFromBytes(c.value), QLatin1String(c.name)) << c.name;
}

TEST(ThemeValues, AccentColourOverrideElsePaletteHighlight)
{
    // 120 is 0x78 and 192 is 0xc0, so this highlight reads #0078c0 wherever the palette decides.
    ScopedPalette palette(QColor(240, 240, 240), QColor(0, 120, 192));
    {
        ScopedEnv env("ORVACAST_ACCENT_COLOR", nullptr);
        EXPECT_EQ(xplatform::AccentColor(), QStringLiteral("#0078c0"));
    }
    {
        ScopedEnv env("ORVACAST_ACCENT_COLOR", "#12AB3f");
        // The override is normalized to lower case, the form the palette colour has too.
        EXPECT_EQ(xplatform::AccentColor(), QStringLiteral("#12ab3f"));
    }
    {
        ScopedEnv env("ORVACAST_ACCENT_COLOR", "no colour");
        // Text that is no colour counts as no override, and the highlight is used.
        EXPECT_EQ(xplatform::AccentColor(), QStringLiteral("#0078c0"));
    }
}

TEST(ThemeValues, OverrideElsePaletteWithoutABus)
{
    // No connection was registered under this name, so the object is a disconnected one. The
    // portal lookup then answers -1, and the choice falls to the override or the palette.
    const QDBusConnection noBus(QStringLiteral("orvacast-no-bus"));
    ASSERT_FALSE(noBus.isConnected());
    EXPECT_EQ(xplatform::PortalColorScheme(noBus), -1);
    struct Case {
        const char* name;
        const char* env;
        QColor window;
        bool dark;
    };
    // Each override contradicts its palette, so the result shows which one won. The greys 127 and
    // 128 pin the border between dark and light, and "yes" is no valid override, so the dark
    // palette decides.
    const Case cases[] = {
        {"override_dark_on_light", "1", QColor(240, 240, 240), true},
        {"override_light_on_dark", "0", QColor(30, 30, 30), false},
        {"palette_dark", nullptr, QColor(30, 30, 30), true},
        {"palette_light", nullptr, QColor(240, 240, 240), false},
        {"palette_edge_127", nullptr, QColor(127, 127, 127), true},
        {"palette_edge_128", nullptr, QColor(128, 128, 128), false},
        {"unknown_override_ignored", "yes", QColor(30, 30, 30), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnv env("ORVACAST_THEME_DARK", c.env);
        ScopedPalette palette(c.window, QColor(0, 120, 192));
        // AppsUseLightTheme answers true for a dark theme, so its result is compared with dark
        // directly, without a negation.
        EXPECT_EQ(xplatform::AppsUseLightTheme(noBus), c.dark);
    }
}

// The settings portal as a desktop offers it: Read answers the value inside two variants.
class FakePortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    // What Read answers next. Tests set it on the main thread before they ask.
    QVariant scheme;
    // False makes Read answer with a single variant, which the lookup has to understand as well.
    bool nested = true;
    QStringList asked;

public slots:
    QDBusVariant Read(const QString& space, const QString& key)
    {
        // Each request is logged as one "space/key" entry, so a test can check what was asked for;
        // the answer does not depend on it.
        asked << space + QLatin1Char('/') + key;
        return nested ? QDBusVariant(QVariant::fromValue(QDBusVariant(scheme)))
                      : QDBusVariant(scheme);
    }
};

// A bus daemon of the test's own with two connections from this process: one asks as the
// application, the other answers as the desktop. The user's session bus is not involved.
class PortalBus : public testing::Test {
protected:
    void SetUp() override
    {
        const QString error = daemon_.Start();
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        address_ = daemon_.address;
        // Qt keeps connections in a process-wide list by name, and connectToBus returns an
        // existing one of the same name. TearDown therefore has to drop both names, or the next
        // test would get a connection to this test's daemon.
        client_ = QDBusConnection::connectToBus(address_, "portal-client");
        ASSERT_TRUE(client_.isConnected());
    }
    void TearDown() override
    {
        QDBusConnection::disconnectFromBus("portal-service");
        QDBusConnection::disconnectFromBus("portal-client");
    }
    // Not part of SetUp, so that a test can also run on a bus without a portal.
    void StartPortal()
    {
        service_ = QDBusConnection::connectToBus(address_, "portal-service");
        ASSERT_TRUE(service_.isConnected());
        ASSERT_TRUE(service_.registerService("org.freedesktop.portal.Desktop"));
        ASSERT_TRUE(service_.registerObject(
            "/org/freedesktop/portal/desktop", &portal_, QDBusConnection::ExportAllSlots));
    }
    // Asks on a worker thread, so that the portal on this thread can answer.
    int Ask(const std::function<int()>& question)
    {
        // None of the expected answers is -2, so a question that never delivered a result shows up
        // as a mismatch.
        int answer = -2;
        std::unique_ptr<QThread> asker(QThread::create([&] { answer = question(); }));
        asker->start();
        EXPECT_TRUE(SpinUntil([&] { return asker->isFinished(); }));
        // Even if the spin above timed out, this waits for the worker to end: it writes to answer,
        // a local of this function, and a QThread must not be destroyed while it runs.
        asker->wait();
        return answer;
    }

    PrivateBusDaemon daemon_;
    QString address_;
    // QDBusConnection has no default constructor, so both members need an initial value, which
    // SetUp and StartPortal replace.
    QDBusConnection client_{QString()};
    QDBusConnection service_{QString()};
    FakePortal portal_;
};

TEST_F(PortalBus, NoPortalOnTheBusGivesNoAnswer)
{
    // Asked directly on this thread, since no object living here has to answer.
    EXPECT_EQ(xplatform::PortalColorScheme(client_), -1);
    ScopedEnv env("ORVACAST_THEME_DARK", nullptr);
    ScopedPalette palette(QColor(30, 30, 30), QColor(0, 120, 192));
    EXPECT_TRUE(xplatform::AppsUseLightTheme(client_));
}

TEST_F(PortalBus, ColourSchemeOfTheDesktop)
{
    StartPortal();
    struct Case {
        const char* name;
        QVariant value;
        bool nested;
        int scheme;
    };
    // Only the numbers 0 to 2 are passed on. Another number, such as 7, or another type gives -1,
    // the same as no answer.
    const Case cases[] = {
        {"dark", QVariant(uint(1)), true, 1},
        {"light", QVariant(uint(2)), true, 2},
        {"no_preference", QVariant(uint(0)), true, 0},
        {"dark_single_variant", QVariant(uint(1)), false, 1},
        {"unknown_value", QVariant(uint(7)), true, -1},
        {"wrong_type", QVariant(QStringLiteral("dark")), true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        portal_.scheme = c.value;
        portal_.nested = c.nested;
        EXPECT_EQ(Ask([&] { return xplatform::PortalColorScheme(client_, 30000); }), c.scheme);
    }
    // value(0) gives an empty string if nothing was asked, so a missing request fails the
    // comparison instead of reading past the list.
    EXPECT_EQ(portal_.asked.value(0), QStringLiteral("org.freedesktop.appearance/color-scheme"));
}

// The override before the desktop, the desktop before the palette.
TEST_F(PortalBus, DesktopSchemeComesBetweenOverrideAndPalette)
{
    StartPortal();
    struct Case {
        const char* name;
        const char* env;
        uint scheme;
        QColor window;
        bool dark;
    };
    // The first two rows set desktop and palette against each other, and the desktop wins. Scheme
    // 0 expresses no preference and passes the choice on to the palette. In the last row the
    // override "0" beats a dark desktop and a dark palette together.
    const Case cases[] = {
        {"desktop_dark_light_palette", nullptr, 1, QColor(240, 240, 240), true},
        {"desktop_light_dark_palette", nullptr, 2, QColor(30, 30, 30), false},
        {"no_preference_dark_palette", nullptr, 0, QColor(30, 30, 30), true},
        {"override_light_desktop_dark", "0", 1, QColor(30, 30, 30), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnv env("ORVACAST_THEME_DARK", c.env);
        ScopedPalette palette(c.window, QColor(0, 120, 192));
        portal_.scheme = QVariant(c.scheme);
        // Ask carries an int, so the flag travels as 0 or 1; its initial -2 would match neither.
        EXPECT_EQ(Ask([&] { return int(xplatform::AppsUseLightTheme(client_)); }), int(c.dark));
    }
}

}  // namespace

#include "qt_printers.h"
#include "xplatform_notify_test.moc"

}  // namespace xplatform_notify_test
