// The about window offscreen: its form, the product-logo and maker-logo gestures, Close, and
// the texts after a change of language and at the end of the start.
#include <gtest/gtest.h>
#include <sys/utsname.h>

#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include "about.h"
#include "mainwindow.h"
#include "options.h"
#include "theme_test_support.h"
#include "ui_about.h"

namespace about_test {

namespace {

// Texts that VersionNr alternates between when OrvaLogo is clicked. They are compared whole, so a
// new version or build number has to be entered here too.
const QString kVersionLine = QStringLiteral("ORVACAST Varnok V 4.9.3");
const QString kBuildLine = QStringLiteral("ORVACAST VK Build 506");

// The version line is 30 px high where the font allows and never wider than its label: a wider
// font gets the largest size that shows the whole line.
void ExpectVersionLineFits(const about& a)
{
    // The pattern is anchored at both ends and includes the line breaks, so a change to the layout
    // of this style sheet fails here before a size is read.
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^QLabel \\{\nfont: (\\d+)px; min-height: 1.0em;\n\\}$"))
            .match(a.ui->VersionNr->styleSheet());
    // A fatal assertion in a helper leaves only the helper: the calling test is marked failed but
    // carries on with its next line.
    ASSERT_TRUE(m.hasMatch()) << qPrintable(a.ui->VersionNr->styleSheet());
    const int px = m.captured(1).toInt();
    EXPECT_LE(px, 30);
    EXPECT_GE(px, 12);
    // A copy of the label's own font is measured, so family and weight match what is drawn and
    // only the pixel size varies.
    QFont f = a.ui->VersionNr->font();
    f.setPixelSize(px);
    EXPECT_LE(QFontMetrics(f).horizontalAdvance(a.ui->VersionNr->text()), a.ui->VersionNr->width())
        << px << " px";
    // Below the 30 px cap the size must be the largest that fits. With 24 px in the sheet, for
    // example, the text must fit the label at 24 and overflow it at 25.
    if (px < 30) {
        f.setPixelSize(px + 1);
        EXPECT_GT(QFontMetrics(f).horizontalAdvance(a.ui->VersionNr->text()),
                  a.ui->VersionNr->width())
            << "a size larger would fit too";
    }
}

TEST(About, FormAsTabled)
{
    about a;
    EXPECT_EQ(a.objectName(), QStringLiteral("about"));
    EXPECT_EQ(a.minimumSize(), QSize(600, 600));
    EXPECT_EQ(a.maximumSize(), QSize(600, 600));
    EXPECT_TRUE(a.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(a.windowFlags() & Qt::CustomizeWindowHint);
    EXPECT_EQ(a.parentWidget(), nullptr);
    EXPECT_FALSE(a.isVisible());
    EXPECT_EQ(a.windowTitle(), QStringLiteral("About Info"));
    EXPECT_TRUE(a.styleSheet().contains(QStringLiteral("border-image: url(:/About);")));
    // Rectangles are x, y, width, height inside the 600 x 600 window.
    const struct {
        QWidget* widget;
        QRect geometry;
    } rows[] = {
        {a.ui->HLVLogo, QRect(50, 518, 126, 57)},
        {a.ui->VersionNr, QRect(220, 30, 330, 38)},
        {a.ui->MakerLine, QRect(217, 550, 371, 30)},
        {a.ui->Close, QRect(220, 480, 330, 32)},
        {a.ui->OrvaLogo, QRect(40, 15, 150, 200)},
    };
    for (const auto& r : rows)
        EXPECT_EQ(r.widget->geometry(), r.geometry) << qPrintable(r.widget->objectName());
    for (QPushButton* logo : {a.ui->HLVLogo, a.ui->OrvaLogo}) {
        EXPECT_EQ(logo->accessibleName(), QStringLiteral("Halvorn"));
        EXPECT_EQ(logo->accessibleDescription(), QStringLiteral("Halvorn"));
        EXPECT_TRUE(logo->text().isEmpty());
        EXPECT_EQ(logo->autoRepeatDelay(), 0);  // the transparent-button marker
    }
    EXPECT_TRUE(a.ui->OrvaLogo->styleSheet().contains(QStringLiteral("url(:/ButtonAbout)")));
    EXPECT_TRUE(a.ui->HLVLogo->styleSheet().contains(QStringLiteral("url(:/LogoHLV)")));
    ExpectVersionLineFits(a);
    EXPECT_EQ(a.ui->Close->text(), QStringLiteral("Close"));
    EXPECT_EQ(a.ui->VersionNr->text(), kVersionLine);
    // The maker line is rich text with this year.
    EXPECT_EQ(a.ui->MakerLine->textFormat(), Qt::RichText);
    EXPECT_TRUE(a.ui->MakerLine->text().contains(QString::number(Today().year())));
    // The window registers the images it names, so it renders on its own.
    for (const char* image : {":/About", ":/LogoHLV", ":/ButtonAbout"})
        EXPECT_FALSE(QImage(QLatin1String(image)).isNull()) << image;
    // The background has the window's fixed size and the maker logo the size of its button, 126 x
    // 57, so a replacement image needs the same dimensions.
    EXPECT_EQ(QImage(QStringLiteral(":/About")).size(), QSize(600, 600));
    EXPECT_EQ(QImage(QStringLiteral(":/LogoHLV")).size(), QSize(126, 57));
}

TEST(About, ProductLogoTogglesTheBuildLineAndCloseResetsItFirst)
{
    about a;
    QTest::mouseClick(a.ui->OrvaLogo, Qt::LeftButton);
    EXPECT_EQ(a.ui->VersionNr->text(), kBuildLine);
    ExpectVersionLineFits(a);
    QTest::mouseClick(a.ui->OrvaLogo, Qt::LeftButton);
    EXPECT_EQ(a.ui->VersionNr->text(), kVersionLine);

    // The build line is switched on a third time so that Close has something to reset.
    QTest::mouseClick(a.ui->OrvaLogo, Qt::LeftButton);
    QStringList atSwitch;
    // The text is recorded while the signal is being emitted. Reading the label after the click
    // could not tell a reset before the signal from one after it.
    QObject::connect(&a, &about::SwitchToLive, [&] { atSwitch << a.ui->VersionNr->text(); });
    QTest::mouseClick(a.ui->Close, Qt::LeftButton);
    EXPECT_EQ(atSwitch, QStringList{kVersionLine});
    EXPECT_FALSE(a.buildShown);
    QTest::mouseClick(a.ui->Close, Qt::LeftButton);  // without the build line: only the switch
    EXPECT_EQ(atSwitch.size(), 2);
}

TEST(About, EveryFifthMakerClickShowsDpiQtAndKernel)
{
    about a;
    // The counter belongs to the process: earlier clicks count.
    while (about::MakerClicks() % 5 != 0)
        QTest::mouseClick(a.ui->HLVLogo, Qt::LeftButton);
    // The last click of the loop may have written the diagnostic line: from a count of 7, three
    // clicks reach 10, a multiple of five. UpdateTexts brings the ordinary line back, so the
    // comparison below starts from it.
    a.UpdateTexts();
    const QString maker = a.ui->MakerLine->text();
    const int start = about::MakerClicks();
    // Starting at a multiple of five, four clicks must leave the line alone, for example 11 to 14;
    // the next one, 15, writes the diagnostic.
    for (int i = 0; i < 4; ++i)
        QTest::mouseClick(a.ui->HLVLogo, Qt::LeftButton);
    EXPECT_EQ(a.ui->MakerLine->text(), maker);
    EXPECT_EQ(about::MakerClicks(), start + 4);
    QTest::mouseClick(a.ui->HLVLogo, Qt::LeftButton);
    // The kernel's release as uname gives it, cut to three numbers.
    utsname u{};
    ASSERT_EQ(::uname(&u), 0);
    // The third number is optional in the pattern. A release such as "5.10" leaves that capture
    // empty, and the expected text then gets "0" in its place.
    const auto numbers =
        QRegularExpression(QStringLiteral("^(\\d+)\\.(\\d+)(?:\\.(\\d+))?")).match(u.release);
    ASSERT_TRUE(numbers.hasMatch()) << u.release;
    const QString os =
        QStringLiteral("OS %1.%2.%3")
            .arg(numbers.captured(1), numbers.captured(2))
            .arg(numbers.captured(3).isEmpty() ? QStringLiteral("0") : numbers.captured(3));
    // Both resolutions are read from the window under test, so the expected text follows the
    // screen the test runs on.
    const QString diagnostic = QStringLiteral("%1 Dpi/%2 Dpi - Qt %3-64r %4")
                                   .arg(a.physicalDpiX())
                                   .arg(a.logicalDpiX())
                                   .arg(QLatin1String(qVersion()), os);
    EXPECT_EQ(a.ui->MakerLine->text(), diagnostic);
    EXPECT_EQ(a.ui->VersionNr->text(), kVersionLine);
    // It stays until the next UpdateTexts; the tenth click writes it again.
    for (int i = 0; i < 4; ++i)
        QTest::mouseClick(a.ui->HLVLogo, Qt::LeftButton);
    EXPECT_EQ(a.ui->MakerLine->text(), diagnostic);
    // Overwriting the line first shows that the tenth click really writes it, since the old
    // diagnostic would otherwise still be there and pass.
    a.ui->MakerLine->setText(QStringLiteral("x"));
    QTest::mouseClick(a.ui->HLVLogo, Qt::LeftButton);
    EXPECT_EQ(a.ui->MakerLine->text(), diagnostic);
}

// Text after the leading numbers is dropped, a missing third number becomes 0, and a release
// without leading numbers gives 0.0.0.
TEST(About, OperatingSystemTextFromTheKernelRelease)
{
    const struct {
        const char* release;
        const char* text;
    } rows[] = {
        {"6.1.0-18-amd64", "OS 6.1.0"},
        {"5.10", "OS 5.10.0"},
        {"4.19.112+", "OS 4.19.112"},
        {"6.5.0.1.2", "OS 6.5.0"},
        {"", "OS 0.0.0"},
        {"unknown", "OS 0.0.0"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(about::OsText(QLatin1String(r.release)), QLatin1String(r.text)) << r.release;
}

class AboutInMainWindow : public MainWindowFixture {
protected:
    // Null when aboutWindow is unset or of another type, which is why the first test asserts on it
    // before using it.
    about* About() { return qobject_cast<about*>(w->aboutWindow); }
};

TEST_F(AboutInMainWindow, CreatedWithoutParentAndSwitchesToLive)
{
    ASSERT_NE(About(), nullptr);
    EXPECT_EQ(About()->parent(), nullptr);
    w->ShowAboutWindow();
    EXPECT_TRUE(About()->isVisible());
    QTest::mouseClick(About()->ui->Close, Qt::LeftButton);
    EXPECT_FALSE(About()->isVisible());
}

TEST_F(AboutInMainWindow, LanguageChangeWhileOpenRestoresAndTranslatesTheTexts)
{
    w->ShowAboutWindow();
    About()->ui->VersionNr->setText(QStringLiteral("x"));
    // Stops one click short of a multiple of five, so the single click after it writes the
    // diagnostic whatever earlier tests left in the counter. From 12, two clicks reach 14 and the
    // next is 15.
    while (about::MakerClicks() % 5 != 4)
        QTest::mouseClick(About()->ui->HLVLogo, Qt::LeftButton);
    QTest::mouseClick(About()->ui->HLVLogo, Qt::LeftButton);
    ASSERT_TRUE(About()->ui->MakerLine->text().contains(QStringLiteral("Dpi")));
    w->options->languageSet = QLocale::German;
    w->ApplyOptions();
    EXPECT_EQ(About()->ui->VersionNr->text(), kVersionLine);
    // German wording shows that the line was built anew in the new language; putting back the
    // earlier English text would fail.
    EXPECT_TRUE(About()->ui->MakerLine->text().contains(QStringLiteral("Mit Sorgfalt")));
    EXPECT_EQ(About()->ui->Close->text(), QStringLiteral("Schließen"));
    EXPECT_EQ(About()->windowTitle(), QStringLiteral("Info"));
}

TEST_F(AboutInMainWindow, TheEndOfTheStartRefreshesAVisibleWindowOnly)
{
    // A marker no real text equals: if it survives CompleteStartup, the hidden window was not
    // refreshed.
    About()->ui->MakerLine->setText(QStringLiteral("hidden"));
    w->CompleteStartup();
    EXPECT_EQ(About()->ui->MakerLine->text(), QStringLiteral("hidden"));
    w->StartupPending = true;
    w->ShowAboutWindow();
    // Set after ShowAboutWindow, so a text change made by showing the window cannot be mistaken
    // for the refresh by CompleteStartup.
    About()->ui->MakerLine->setText(QStringLiteral("shown"));
    w->CompleteStartup();
    EXPECT_NE(About()->ui->MakerLine->text(), QStringLiteral("shown"));
}

}  // namespace

}  // namespace about_test
