// The theme offscreen: nightMode's sheets and palettes for the fixed and the desktop-following
// modes, the colour sheets' rules, the base sheet's units, ReadTextFile, and the colours the
// settings dialog and the phonebook window show in pixels. The desktop is told by
// ORVACAST_THEME_DARK and ORVACAST_ACCENT_COLOR; no session bus is asked.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "appcore.h"
#include "choosestation.h"
#include "mainwindow.h"
#include "options.h"
#include "theme.h"
#include "theme_test_support.h"

namespace theme_test {

namespace {

// These tests drive nightMode on a real main window and then read back what it left behind: the
// application's style sheet and palette, the override cursor and currentTheme. All of that is
// shared by the whole process, so the fixture resets it around each window test, and within a test
// the order of the nightMode calls is part of what is checked. Expected sheets come from the same
// resources through ReadTextFile, while expected palettes are literal tables or the window's
// savedPalette. The ThemeFiles tests need no window and load the resources themselves before they
// read files and sheets directly.
class Theme : public MainWindowFixture {};

TEST_F(Theme, SameModeTwiceStylesOnce)
{
    for (int mode : {0, 1, -1}) {
        SCOPED_TRACE(mode);
        ScopedEnv dark("ORVACAST_THEME_DARK", "1");
        w->nightMode(mode);
        // A marker sheet stands in for the one nightMode just set. If the second call with the
        // same mode styled again, it would overwrite the marker.
        qApp->setStyleSheet(QStringLiteral("QWidget { color: #123456; }"));
        w->nightMode(mode);
        EXPECT_EQ(qApp->styleSheet(), QStringLiteral("QWidget { color: #123456; }"));
        // Null means that no wait cursor is left on Qt's stack of override cursors, also after the
        // call that changes nothing.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

TEST_F(Theme, FixedModesSetBaseAndColourSheets)
{
    const QString base = ReadTextFile(QStringLiteral(":/baseDesktop"));
    const QString dark = ReadTextFile(QStringLiteral(":/darkStyleOrvaDesk"));
    const QString light = ReadTextFile(QStringLiteral(":/lightStyleOrvaDesk"));
    // ReadTextFile gives an empty text for a path it cannot read. Without these three checks a
    // missing resource would make both sides of the comparison below equally empty, and the test
    // would pass.
    ASSERT_FALSE(base.isEmpty());
    ASSERT_FALSE(dark.isEmpty());
    ASSERT_FALSE(light.isEmpty());
    // Mode 7 shows that a positive number other than 1 also takes the dark sheet. The closing 0
    // repeats the first row after dark modes, so the way back to light is covered too.
    const struct {
        int mode;
        QString colours;
    } rows[] = {{0, light}, {1, dark}, {7, dark}, {0, light}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.mode);
        w->nightMode(r.mode);
        // The base sheet comes first and the colour sheet after it. At equal specificity the later
        // rule wins in a Qt style sheet, so the order matters.
        EXPECT_EQ(qApp->styleSheet(), base + r.colours);
        EXPECT_EQ(QApplication::palette(), w->savedPalette);  // fixed modes keep the palette
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

TEST_F(Theme, SelectionTextFollowsTheAccentsLuminance)
{
    // Luminance here is 0.2126 red + 0.7152 green + 0.0722 blue on the plain channel values, so
    // yellow gives 0.2126 + 0.7152 = 0.9278. The two greys are neighbours on either side of one
    // half and pin the switch from white to black text between 0.498 and 0.502.
    const struct {
        const char* accent;
        const char* text;
    } rows[] = {
        {"#ffff00", "black"},  // yellow: 0.9278
        {"#0000ff", "white"},  // blue: 0.0722
        {"#00ff00", "black"},  // green alone: 0.7152
        {"#ff0000", "white"},  // red alone: 0.2126
        {"#808080", "black"},  // 128/255 = 0.502
        {"#7f7f7f", "white"},  // 127/255 = 0.498
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.accent);
        EXPECT_EQ(SelectionTextColor(QColor(QLatin1String(r.accent))), QLatin1String(r.text));
    }
}

// The dark scheme's palette, role by role, as a table of its own.
TEST_F(Theme, FollowingADarkDesktopSetsThePaletteTableAndTheInlineSheet)
{
    ScopedEnv dark("ORVACAST_THEME_DARK", "1");
    // Yellow occurs nowhere else in the expected palette, so a role that shows it must have taken
    // it from the accent. It also calls for black selection text in the sheet.
    ScopedEnv accent("ORVACAST_ACCENT_COLOR", "#ffff00");
    w->nightMode(-1);
    // The position in this array is the position in each row of colours below, so both must be
    // reordered or extended together, along with the count of 9.
    const QPalette::ColorRole roles[9] = {QPalette::WindowText,
                                          QPalette::Button,
                                          QPalette::Light,
                                          QPalette::Dark,
                                          QPalette::Mid,
                                          QPalette::Text,
                                          QPalette::BrightText,
                                          QPalette::Base,
                                          QPalette::Window};
    // Inactive differs from Active only in the two text roles, #cccccc instead of #ffffff.
    // Disabled flattens Button, Light, Dark and Mid to the Window colour. BrightText is the accent
    // in all three groups.
    const struct {
        QPalette::ColorGroup group;
        const char* colours[9];
    } table[] = {
        {QPalette::Active,
         {"#ffffff",
          "#3d3d3f",
          "#3d3d3f",
          "#050505",
          "#101010",
          "#ffffff",
          "#ffff00",
          "#000000",
          "#2a2a2e"}},
        {QPalette::Inactive,
         {"#cccccc",
          "#3d3d3f",
          "#3d3d3f",
          "#050505",
          "#101010",
          "#cccccc",
          "#ffff00",
          "#000000",
          "#2a2a2e"}},
        {QPalette::Disabled,
         {"#a0a0a4",
          "#2a2a2e",
          "#2a2a2e",
          "#2a2a2e",
          "#2a2a2e",
          "#a0a0a4",
          "#ffff00",
          "#101010",
          "#2a2a2e"}},
    };
    const QPalette p = QApplication::palette();
    for (const auto& row : table)
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(p.color(row.group, roles[i]).name(), QLatin1String(row.colours[i]))
                << "group " << row.group << " role " << roles[i];
    // #3d3d3f made 120 % lighter.
    const QString page = QColor(0x3d, 0x3d, 0x3f).lighter(120).name();
    // The whole sheet is compared, so each space and the order of the rules count, and neither the
    // base sheet nor a colour sheet may be put around it. The single arg() fills both %1 places,
    // since it replaces every occurrence of the lowest-numbered marker.
    EXPECT_EQ(qApp->styleSheet(),
              QStringLiteral(
                  "QWidget { font-family:\"Neo Sans\"; selection-color: black; "
                  "selection-background-color: #ffff00;}QAbstractItemView::item { min-height: "
                  "1.2em; padding: 0.1em; }QDialog QAbstractButton{ min-height: 1.2em;  "
                  "min-width: 1.2em; }QCheckBox { spacing: 0.3em;}QRadioButton { spacing: "
                  "0.3em;}QAbstractItemView::item:selected { outline: none; color: black; "
                  "background-color: #ffff00; }QAbstractButton[autoRepeatDelay=\"0\"] { border: "
                  "none; }QWidget#scrollAreaWidgetContents{ background-color: %1; "
                  "}QWidget#scrollAreaWidgetContents_2{ background-color: %1; "
                  "}QSlider::handle:vertical:disabled {image:none;}")
                  .arg(page));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(Theme, FollowingALightDesktopKeepsTheSavedPalette)
{
    ScopedEnv dark("ORVACAST_THEME_DARK", "0");
    // Blue has a luminance of only 0.0722, so the selection text expected below is white.
    ScopedEnv accent("ORVACAST_ACCENT_COLOR", "#0000ff");
    w->nightMode(-1);
    EXPECT_EQ(QApplication::palette(), w->savedPalette);
    // The page colour is the palette's Button made 120 % lighter. The dark case follows the same
    // rule, with #3d3d3f as its Button.
    const QString page = w->savedPalette.color(QPalette::Button).lighter(120).name();
    EXPECT_TRUE(qApp->styleSheet().contains(QStringLiteral("selection-color: white;")));
    EXPECT_TRUE(qApp->styleSheet().contains(QStringLiteral("background-color: %1;").arg(page)));
}

// The desktop's last answer comes from the application palette: it must be the start-up one, not
// the dark palette an earlier call set.
TEST_F(Theme, TheDesktopIsAskedWithTheStartUpPalette)
{
    {
        ScopedEnv dark("ORVACAST_THEME_DARK", "1");
        w->nightMode(-1);
        // Proves that the dark palette really was installed. Otherwise the comparison at the end
        // would hold even if the second call did nothing.
        ASSERT_NE(QApplication::palette(), w->savedPalette);
    }
    ScopedEnv none("ORVACAST_THEME_DARK", "");  // empty reads as unset
    // Another negative mode than before, because repeating -1 would return without styling. If the
    // desktop were judged by the palette now in place, the dark one from the first call would
    // count as a dark desktop and stay. The test relies on a light start-up palette.
    w->nightMode(-2);
    EXPECT_EQ(QApplication::palette(), w->savedPalette);
}

TEST_F(Theme, AFixedThemeAfterFollowingDarkRestoresTheSavedPalette)
{
    ScopedEnv dark("ORVACAST_THEME_DARK", "1");
    w->nightMode(-1);
    // A fixed mode brings no palette of its own, so it has to put the saved one back; otherwise
    // the dark desktop's colours would remain under the light sheet.
    w->nightMode(0);
    EXPECT_EQ(QApplication::palette(), w->savedPalette);
    // Even passes follow the dark desktop and odd ones set the fixed dark theme, so the last pass,
    // i = 99, ends in mode 1. Override cursors stack, so a single one not taken off in 100
    // switches would still show below.
    for (int i = 0; i < 100; ++i)
        w->nightMode(i % 2 == 0 ? -1 : 1);
    EXPECT_EQ(QApplication::palette(), w->savedPalette);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(currentTheme, 1);
}

TEST_F(Theme, AnAccentThatIsNoColourFallsBackToTheHighlight)
{
    // Taken from the saved palette, not the current one, because the first pass of the loop leaves
    // the dark palette installed for the second.
    const QString highlight = w->savedPalette.color(QPalette::Highlight).name();
    for (const char* value : {"not-a-colour", ""}) {
        SCOPED_TRACE(value);
        ScopedEnv dark("ORVACAST_THEME_DARK", "1");
        ScopedEnv accent("ORVACAST_ACCENT_COLOR", value);
        // Both passes use mode -5. Without this reset the second call would count as a repeat and
        // do nothing, and the checks would read the first pass's sheet.
        currentTheme = kThemeNone;
        w->nightMode(-5);
        EXPECT_TRUE(qApp->styleSheet().contains(
            QStringLiteral("selection-background-color: %1;").arg(highlight)))
            << qPrintable(qApp->styleSheet());
        // The dark palette carries the accent in BrightText, so the fallback has to reach the
        // palette as well as the sheet.
        EXPECT_EQ(QApplication::palette().color(QPalette::BrightText).name(), highlight);
    }
}

TEST(ThemeFiles, ReadTextFileStopsAtZeroAndGivesNothingForWhatCannotBeRead)
{
    // No main window is made in this test, so the resources are initialised here.
    InitThemeResources();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Returns the file's full path. The QFile is closed when the lambda ends, so the bytes are on
    // disk before anyone reads them. EXPECT is used because ASSERT cannot stand in a function that
    // returns a value.
    const auto write = [&](const char* name, const QByteArray& bytes) {
        QFile f(dir.filePath(QLatin1String(name)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    const QString unreadable = write("unreadable", "secret");
    QFile::setPermissions(unreadable, QFileDevice::Permissions());
    // Tries the open instead of asking for the user: where it succeeds despite the cleared
    // permissions, the last row expects the content, otherwise an empty text.
    const bool rootReads = QFile(unreadable).open(QIODevice::ReadOnly);  // root reads anyway
    // The length 11 is 5 + 1 + 5 bytes; without it QByteArray would end at the zero itself and the
    // file would never contain one. A lone 0xe9 is not valid UTF-8, so "café" comes out right only
    // when the bytes are read as Latin-1.
    const struct {
        const char* name;
        QString path;
        QString text;
    } rows[] = {
        {"empty path", QString(), QString()},
        {"missing", dir.filePath(QStringLiteral("none")), QString()},
        {"folder", dir.path(), QString()},
        {"zero in the middle", write("zero", QByteArray("a { }\0b { }", 11)), "a { }"},
        {"latin-1", write("latin", "caf\xe9"), QStringLiteral("caf\u00e9")},
        {"unreadable", unreadable, rootReads ? QStringLiteral("secret") : QString()},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(ReadTextFile(r.path), r.text);
    }
}

TEST(ThemeFiles, BaseSheetHasSizesInEmAndExOnly)
{
    InitThemeResources();
    const QString base = ReadTextFile(QStringLiteral(":/baseDesktop"));
    ASSERT_FALSE(base.isEmpty());
    EXPECT_FALSE(base.contains(QStringLiteral("px")));
    // Rules out id selectors along with hex colours, as both need this character.
    EXPECT_FALSE(base.contains(QLatin1Char('#')));
    EXPECT_FALSE(base.contains(QStringLiteral("rgb")));
    // Every word of the sheet (selectors, properties, values) is no colour name.
    const QRegularExpression word(QStringLiteral("[A-Za-z]+"));
    for (auto m = word.globalMatch(base); m.hasNext();) {
        const QString w = m.next().captured();
        EXPECT_FALSE(QColor::isValidColor(w)) << qPrintable(w);
    }
    // Sizes carry a unit: a number is followed by em or ex, or is 0.
    const QRegularExpression size(QStringLiteral("(\\d+(\\.\\d+)?)([a-z%]*)"));
    // Group 3 is the unit straight after the number: "1.2em" gives "em" and passes, while "12pt"
    // or "50%" would fail.
    for (auto m = size.globalMatch(base); m.hasNext();) {
        const auto s = m.next();
        if (s.captured(3).isEmpty())
            continue;  // a selector's number ("midLineWidth=\"1\"") or a plain 0
        EXPECT_TRUE(s.captured(3) == QLatin1String("em") || s.captured(3) == QLatin1String("ex"))
            << qPrintable(s.captured());
    }
}

TEST_F(Theme, ColourSheetsStyleTheFormsMarkersAndTheSliderKnob)
{
    for (const char* name : {":/darkStyleOrvaDesk", ":/lightStyleOrvaDesk"}) {
        SCOPED_TRACE(name);
        const QString sheet = ReadTextFile(QLatin1String(name));
        EXPECT_TRUE(sheet.startsWith(QStringLiteral("QWidget { font-family:\"Neo Sans\"; }")));
        // The bracketed selectors match widgets by the value of a Qt property, which the forms use
        // as a tag. A changed number in a form or in a sheet would silently unstyle those widgets.
        for (const char* marker : {"QFrame[midLineWidth=\"1\"]",
                                   "QLabel[midLineWidth=\"5\"]",
                                   "QAbstractButton[autoRepeatDelay=\"0\"]",
                                   "QCheckBox[autoRepeatDelay=\"100\"]",
                                   "url(:/SliderGroove)",
                                   "url(:/branchClosed)",
                                   "url(:/branchOpen)",
                                   "url(:/VerticalSplitterHandle)"})
            EXPECT_TRUE(sheet.contains(QLatin1String(marker))) << marker;
        // [^}]* cannot cross a closing brace, so all parts must stand in one and the same rule,
        // and in this order: image, width, height, margin.
        const QRegularExpression knob(QStringLiteral(
            "QSlider::handle:vertical \\{[^}]*url\\(:/SliderKnob\\);[^}]*width: 32px;[^}]*"
            "height: 50px;[^}]*margin: 0 -20px;"));
        EXPECT_TRUE(knob.match(sheet).hasMatch());
        const QRegularExpression disabled(
            QStringLiteral("QSlider::handle:vertical:disabled \\{[^}]*image: none;"));
        EXPECT_TRUE(disabled.match(sheet).hasMatch());
    }
    // The checks above see only the url text. An image is null when its resource is missing or
    // cannot be decoded, which a style sheet would not turn into a failure.
    for (const char* image : {":/SliderGroove",
                              ":/SliderKnob",
                              ":/branchClosed",
                              ":/branchOpen",
                              ":/VerticalSplitterHandle"})
        EXPECT_FALSE(QImage(QLatin1String(image)).isNull()) << image;
}

// The colours of the table as the windows show them, sampled in flat areas of a grab.
TEST_F(Theme, WindowsShowTheSheetsColours)
{
    struct Row {
        int mode;
        const char* dialog;
        const char* page;
        const char* input;
        const char* view;
    };
    const Row rows[] = {{1, "#646464", "#5a5a5a", "#000000", "#4a4a4a"},
                        {0, "#cecece", "#ffffff", "#ffffff", "#eeeeee"}};
    Options* o = w->options;
    choosestation* book = w->chooseStation;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.mode);
        w->nightMode(r.mode);
        // The page sampled below belongs to the first tab and must be the one in front when the
        // dialog is grabbed.
        o->findChild<QTabWidget*>(QStringLiteral("tabWidget"))->setCurrentIndex(0);
        o->show();
        book->show();
        // Lets the pending layout and style changes happen before the pixels are taken.
        QApplication::processEvents();
        const QImage dialog = o->grab().toImage();
        // Beside the Ok button, below the tabs: the dialog's own background.
        const QWidget* ok = o->findChild<QWidget*>(QStringLiteral("OK"));
        // Four pixels left of the button at half its height, turned into the dialog's coordinates.
        // Using them as image coordinates assumes a device pixel ratio of 1.
        const QPoint beside = ok->mapTo(o, QPoint(-4, ok->height() / 2));
        EXPECT_EQ(QColor(dialog.pixel(beside)).name(), QLatin1String(r.dialog));
        // The page of the General tab, at the bottom right corner of the scroll area's view.
        const QWidget* page = o->findChild<QScrollArea*>(QStringLiteral("scrollArea"))->viewport();
        const QPoint corner = page->mapTo(o, QPoint(page->width() - 3, page->height() - 3));
        EXPECT_EQ(QColor(dialog.pixel(corner)).name(), QLatin1String(r.page));
        // Inside an empty line edit, right of where text would start.
        QLineEdit* edit = o->findChild<QLineEdit*>(QStringLiteral("number"));
        edit->clear();
        const QImage inside = edit->grab().toImage();
        EXPECT_EQ(QColor(inside.pixel(edit->width() - 8, edit->height() / 2)).name(),
                  QLatin1String(r.input));
        // The station tree below its last row.
        QWidget* viewport =
            book->findChild<QTreeWidget*>(QStringLiteral("StationList"))->viewport();
        // Grabs the viewport, not the tree, so that frame, header and scroll bars stay out of the
        // picture. The sample point needs a tree short enough to leave its bottom right corner
        // empty.
        const QImage tree = viewport->grab().toImage();
        EXPECT_EQ(QColor(tree.pixel(viewport->width() - 4, viewport->height() - 4)).name(),
                  QLatin1String(r.view));
        o->hide();
        book->hide();
    }
}

}  // namespace

}  // namespace theme_test
