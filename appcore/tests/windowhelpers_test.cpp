/*
 * Checks window helpers with real Qt objects: fitting rectangles to a screen, preparing and
 * running message boxes, applying the system proxy, and letting key releases reach a parent
 * widget. The fitting rules are tried first as plain arithmetic from a table, then through the
 * application's primary screen. The message box hook and SystemProxyList are shared by the whole
 * process, so the code that changes them puts them back before later tests can see them. Widgets
 * and screens need a QApplication that exists before the tests run.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include "appcore.h"
#include "windowhelpers.h"

namespace windowhelpers_test {

namespace {

// One row of the fitting table. The name ends up in the test's name, so it may hold only letters,
// digits and underscores and must differ from row to row.
struct FitCase {
    const char* name;
    QRect in;
    QRect expected;
};

// Screen 800 x 600 at (0, 0): right() is 799, bottom() is 599.
const QRect kScreen(0, 0, 800, 600);

class FitRect : public testing::TestWithParam<FitCase> {};

TEST_P(FitRect, KeepsRectangleOnScreen)
{
    EXPECT_EQ(GetParam().expected, FitRectToScreen(GetParam().in, kScreen));
}

// Rows can be traced with right = left + width - 1. The larger rectangle has its right edge at
// 1099, so it first moves to left = 799 - 1000 = -201, then to 0, and only then is cut from 1000
// to 800 wide. The corner one lands at 799 - 100 = 699 and 599 - 100 = 499.
const FitCase kFitCases[] = {
    {"inside_unchanged", QRect(10, 20, 300, 200), QRect(10, 20, 300, 200)},
    {"five_by_five_grows_to_ten", QRect(100, 100, 5, 5), QRect(100, 100, 10, 10)},
    {"narrow_only_widened", QRect(100, 100, 3, 50), QRect(100, 100, 10, 50)},
    {"larger_than_screen_top_left_and_cut", QRect(100, 100, 1000, 700), QRect(0, 0, 800, 600)},
    // moved back: left = 799 - 300, so the right edge is 798, one pixel inside the last column.
    {"past_right_ends_one_inside", QRect(700, 50, 300, 200), QRect(499, 50, 300, 200)},
    {"past_bottom_ends_one_inside", QRect(50, 500, 300, 200), QRect(50, 399, 300, 200)},
    {"past_corner", QRect(790, 590, 100, 100), QRect(699, 499, 100, 100)},
    // Not properly contained, but no edge lies beyond the screen's: nothing moves.
    {"whole_screen", QRect(0, 0, 800, 600), QRect(0, 0, 800, 600)},
    {"touching_right_edge", QRect(500, 100, 300, 100), QRect(500, 100, 300, 100)},
    {"left_of_screen", QRect(-50, 100, 200, 100), QRect(0, 100, 200, 100)},
    {"above_screen", QRect(100, -30, 200, 100), QRect(100, 0, 200, 100)},
    {"wider_than_screen_only", QRect(0, 100, 900, 100), QRect(0, 100, 800, 100)},
};

INSTANTIATE_TEST_SUITE_P(Table, FitRect, testing::ValuesIn(kFitCases), [](const auto& i) {
    return std::string(i.param.name);
});

// With a screen that starts at x = 800, right() is 1823. A window at 1700 ends at 1999, so it
// moves to 1823 - 300 = 1523; one at 780 starts on the first monitor and moves to 800. Code that
// took the screen's width for its right edge would pass the table above but not this.
TEST(FitRect, OffsetScreenUsesItsOwnEdges)
{
    const QRect second(800, 0, 1024, 768);  // a second monitor right of the first
    EXPECT_EQ(QRect(1523, 10, 300, 200), FitRectToScreen(QRect(1700, 10, 300, 200), second));
    EXPECT_EQ(QRect(800, 10, 300, 200), FitRectToScreen(QRect(780, 10, 300, 200), second));
}

TEST(FitGeometryToScreen, OffscreenWindowTakesTheFittedRectangle)
{
    ASSERT_NE(nullptr, QGuiApplication::primaryScreen());
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The expected numbers below hold only for this screen size, so another platform set in the
    // environment stops the test here: 799 - 300 = 499 and 599 - 200 = 399.
    ASSERT_EQ(QRect(0, 0, 800, 600), screen);  // the offscreen platform's screen

    QWidget window;
    QRect rect(700, 500, 300, 200);
    FitGeometryToScreen(&window, &rect);
    EXPECT_EQ(QRect(499, 399, 300, 200), rect);
    EXPECT_EQ(rect, window.geometry());
}

TEST(FitGeometryToScreen, DetachedMonitorLeavesWindowUntouched)
{
    QWidget window;
    window.setGeometry(20, 30, 200, 100);
    QRect rect(5000, 5000, 300, 200);  // top-left on no screen
    FitGeometryToScreen(&window, &rect);
    EXPECT_EQ(QRect(5000, 5000, 300, 200), rect);
    EXPECT_EQ(QRect(20, 30, 200, 100), window.geometry());
    // A null rectangle must return before anything reads its top-left corner, and the window keeps
    // its place.
    FitGeometryToScreen(&window, nullptr);  // absent rectangle
    EXPECT_EQ(QRect(20, 30, 200, 100), window.geometry());
}

TEST(PrepareMessageBox, EmptyBoxGetsOkAndExpandingButton)
{
    QMessageBox box;
    PrepareMessageBox(&box);
    ASSERT_EQ(1, box.buttons().size());
    EXPECT_EQ(QMessageBox::Ok, box.standardButton(box.buttons().first()));
    EXPECT_EQ(QSizePolicy::Expanding, box.buttons().first()->sizePolicy().horizontalPolicy());
    EXPECT_EQ(QSizePolicy::Expanding, box.buttons().first()->sizePolicy().verticalPolicy());
}

// The OK button is only for a box with no buttons at all. Two standard buttons and one custom
// button stay three, and the custom one is stretched like the others.
TEST(PrepareMessageBox, YesNoBoxKeepsItsButtonsAndGetsNoOk)
{
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    QPushButton* custom = box.addButton(QStringLiteral("Later"), QMessageBox::RejectRole);
    PrepareMessageBox(&box);
    EXPECT_EQ(3, box.buttons().size());
    EXPECT_EQ(nullptr, box.button(QMessageBox::Ok));
    for (QAbstractButton* b : box.buttons()) {
        EXPECT_EQ(QSizePolicy::Expanding, b->sizePolicy().horizontalPolicy());
        EXPECT_EQ(QSizePolicy::Expanding, b->sizePolicy().verticalPolicy());
    }
    EXPECT_EQ(QSizePolicy::Expanding, custom->sizePolicy().verticalPolicy());
}

// The hook sees the prepared, modal box and its answer is the result; without a hook the box
// runs its own modal loop, here ended by a click from a zero timer.
TEST(ExecMessageBox, HookAnswersThePreparedBoxAndModalLoopRunsWithout)
{
    QMessageBox box(QMessageBox::Question,
                    QStringLiteral("Title"),
                    QStringLiteral("Text"),
                    QMessageBox::Yes | QMessageBox::No);
    bool modal = false;
    int buttons = 0;
    // The lambda holds references to this test's locals, so it must be taken out again before they
    // go out of scope. It answers No without a modal loop being entered.
    MessageBoxHook previous = SetMessageBoxHook([&](QMessageBox* b) {
        modal = b->isModal();
        buttons = b->buttons().size();
        return int(QMessageBox::No);
    });
    // Holds only while no earlier test has left a hook installed.
    EXPECT_FALSE(previous);
    EXPECT_EQ(QMessageBox::No, ExecMessageBox(&box));
    EXPECT_TRUE(modal);
    EXPECT_EQ(2, buttons);
    // An empty hook switches back to the real modal loop, which the second half needs.
    SetMessageBoxHook(MessageBoxHook());

    QMessageBox plain(QMessageBox::Information, QStringLiteral("T"), QStringLiteral("x"));
    // The timer cannot fire until exec() runs an event loop. The button is looked up inside the
    // lambda because OK does not exist yet: the box was built without buttons and ExecMessageBox
    // adds it.
    QTimer::singleShot(0, &plain, [&plain] {
        QAbstractButton* ok = plain.button(QMessageBox::Ok);
        if (ok != nullptr)
            ok->click();
    });
    EXPECT_EQ(QMessageBox::Ok, ExecMessageBox(&plain));
    EXPECT_EQ(QMessageBox::NoButton, ExecMessageBox(nullptr));
}

// Gives each proxy test a manager that already carries a recognisable proxy. A manager left
// untouched still reports the marker, which would not be so if a NoProxy entry had been written
// into it.
class ApplySystemProxyTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The system proxy factory reads these; a test run must not depend on the caller's.
        for (const char* name : {"http_proxy", "https_proxy", "no_proxy"})
            qunsetenv(name);
        // Tests assign the global list freely; TearDown puts this copy back even when an assertion
        // fails.
        saved_ = SystemProxyList;
        manager_.setProxy(marker_);
    }
    void TearDown() override { SystemProxyList = saved_; }

    QNetworkAccessManager manager_;
    const QNetworkProxy marker_{QNetworkProxy::Socks5Proxy, QStringLiteral("marker.invalid"), 1};
    QList<QNetworkProxy> saved_;
};

TEST_F(ApplySystemProxyTest, EmptyListLeavesManagerUntouched)
{
    SystemProxyList.clear();
    ApplySystemProxy(&manager_);
    EXPECT_EQ(marker_, manager_.proxy());
}

// A usable proxy in second place must not be picked up: NoProxy at the front ends the matter, and
// the list is not searched further.
TEST_F(ApplySystemProxyTest, NoProxyFirstLeavesManagerUntouched)
{
    SystemProxyList = {QNetworkProxy(QNetworkProxy::NoProxy),
                       QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("p.invalid"), 8080)};
    ApplySystemProxy(&manager_);
    EXPECT_EQ(marker_, manager_.proxy());
}

TEST_F(ApplySystemProxyTest, FirstEntryOnlyIsApplied)
{
    const QNetworkProxy first(QNetworkProxy::HttpProxy, QStringLiteral("first.invalid"), 3128);
    SystemProxyList = {
        first, QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("second.invalid"), 1)};
    ApplySystemProxy(&manager_);
    EXPECT_EQ(first, manager_.proxy());
}

TEST_F(ApplySystemProxyTest, ProxyFromSystemQueryWithoutEnvironmentIsNoProxy)
{
    // What the main window's start-up query gives on a host without proxy variables.
    SystemProxyList = QNetworkProxyFactory::systemProxyForQuery(
        QNetworkProxyQuery(QUrl(QStringLiteral("https://update.orvacast.invalid/"))));
    // An empty list and one that begins with NoProxy both pass here, since ApplySystemProxy leaves
    // the manager alone in either case.
    ApplySystemProxy(&manager_);
    EXPECT_EQ(marker_, manager_.proxy());
}

// Counts the key releases that reach it and accepts them, so that they travel no further up.
class ReleaseProbe : public QWidget {
public:
    using QWidget::QWidget;
    int releases = 0;

protected:
    void keyReleaseEvent(QKeyEvent* event) override
    {
        ++releases;
        event->accept();
    }
};

TEST(KeyReleasePassOn, ReleaseTravelsToParent)
{
    // The parent is declared first so that the child is destroyed first and detaches itself; the
    // other way round, the parent would delete a child that lives on the stack.
    ReleaseProbe parent;
    KeyReleasePassOn<QWidget> child(&parent);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier);
    // Sent through the application, so Qt's own handing of an ignored key event to the parent
    // widget takes part. A count of exactly 1 also rules out a second delivery.
    QCoreApplication::sendEvent(&child, &release);
    EXPECT_EQ(1, parent.releases);
}

}  // namespace

}  // namespace windowhelpers_test
