// The name dialog on the offscreen platform: the cleaning of names, OK and Cancel with their
// texts, the OK button's state, the form, and the stored geometry.
#include <gtest/gtest.h>
#include <string>

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include "appcore.h"
#include "choosename.h"

namespace choosename_test {

namespace {

// Drives the dialog through its child widgets, found by object name, and watches newText with a
// signal spy. A table of typed and expected texts feeds the cleaning test; the other tests build
// their own dialogs. The geometry test follows the stored rectangle through first show, close,
// destruction and a damaged value. The dialogs live on the stack, so the write in their destructor
// happens at the end of the scope, which the geometry test relies on.
struct CleanCase {
    const char* name;
    const char* typed;
    const char* handed;
};

class CleanNames : public testing::TestWithParam<CleanCase> {};

TEST_P(CleanNames, OkHandsOnTheCleanedNameWithTheTag)
{
    const CleanCase& c = GetParam();
    ChooseName dialog(nullptr, QString(), QStringLiteral("tag-1"));
    QSignalSpy spy(&dialog, &ChooseName::newText);
    // Setting the text also enables OK; a click on the disabled button would emit nothing. OK goes
    // by the typed text, not the cleaned one, so the row with only removed characters still gets
    // its signal, with an empty name.
    dialog.findChild<QLineEdit*>(QStringLiteral("name"))->setText(QString::fromUtf8(c.typed));
    dialog.findChild<QPushButton*>(QStringLiteral("OK"))->click();
    ASSERT_EQ(1, spy.count());
    EXPECT_EQ(QString::fromUtf8(c.handed), spy[0][0].toString());
    EXPECT_EQ(QStringLiteral("tag-1"), spy[0][1].toString());
}

// The order of steps in CleanName shows in "a : b": simplified() finds nothing to collapse, then
// the colon goes and leaves two spaces side by side.
const CleanCase kCleanCases[] = {
    {"colon_and_question_mark", "  my:take?1  ", "mytake1"},
    {"backslash_between_letters", "a\\b", "ab"},
    {"percent_and_apostrophe", "it's 100%", "its 100"},
    {"every_removed_character", "a\\<>:\"/|?*%`'b", "ab"},
    {"only_removed_characters", "\\<>:\"/|?*%`'", ""},
    {"tabs_and_newlines", "\tone\t\ttwo\nthree\r\n", "one two three"},
    {"removal_after_simplifying", "a : b", "a  b"},
    // Kept as they are: a leading dot, non-ASCII letters.
    {"leading_dot_and_letters", ".take Größe", ".take Größe"},
};

// googletest accepts only letters, digits and underscores in these names and wants them unique, so
// a new row needs such a name.
INSTANTIATE_TEST_SUITE_P(Table, CleanNames, testing::ValuesIn(kCleanCases), [](const auto& i) {
    return std::string(i.param.name);
});

TEST(ChooseNameDialog, LongTextIsCleanedWhole)
{
    QString typed;
    for (int i = 0; i < 1000; ++i)
        typed += QStringLiteral("abc:/?d*ef ");  // 10000 characters
    const QString cleaned = ChooseName::CleanName(typed);
    // Each round loses : / ? and * and keeps the 7 characters "abcdef "; simplified() trims the
    // last space, so 6999 characters remain.
    EXPECT_EQ(QString(QStringLiteral("abcdef ")).repeated(1000).trimmed(), cleaned);
}

TEST(ChooseNameDialog, CancelAndEscapeEmitTwoEmptyTextsAndNothingHides)
{
    QWidget parent;
    parent.setGeometry(100, 100, 300, 300);
    ChooseName dialog(&parent, QStringLiteral("Morning"), QStringLiteral("some tag"));
    QSignalSpy spy(&dialog, &ChooseName::newText);
    dialog.show();
    dialog.findChild<QPushButton*>(QStringLiteral("Cancel"))->click();
    // QDialog turns Escape into reject(), whose override only emits, so the dialog stays visible
    // and the spy counts a second signal.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    ASSERT_EQ(2, spy.count());
    for (const QList<QVariant>& args : spy) {
        EXPECT_EQ(QString(), args[0].toString());
        EXPECT_EQ(QString(), args[1].toString());
    }
    EXPECT_TRUE(dialog.isVisible());
    dialog.findChild<QPushButton*>(QStringLiteral("OK"))->click();
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_EQ(3, spy.count());
    EXPECT_EQ(QStringLiteral("Morning"), spy[2][0].toString());
}

TEST(ChooseNameDialog, OkIsEnabledOnlyForText)
{
    ChooseName empty(nullptr, QString(), QString());
    auto* ok = empty.findChild<QPushButton*>(QStringLiteral("OK"));
    auto* name = empty.findChild<QLineEdit*>(QStringLiteral("name"));
    // Setting an empty text on an empty line edit emits no textChanged; the constructor's direct
    // call of on_name_textChanged covers this case.
    EXPECT_FALSE(ok->isEnabled());
    name->setText(QStringLiteral("x"));
    EXPECT_TRUE(ok->isEnabled());
    name->clear();
    EXPECT_FALSE(ok->isEnabled());
    ChooseName given(nullptr, QStringLiteral("Take"), QString());
    EXPECT_TRUE(given.findChild<QPushButton*>(QStringLiteral("OK"))->isEnabled());
    EXPECT_TRUE(given.findChild<QPushButton*>(QStringLiteral("OK"))->isDefault());
}

TEST(ChooseNameDialog, FormTitleAndHiddenParts)
{
    ChooseName dialog(nullptr, QStringLiteral("Take"), QString());
    EXPECT_EQ(QStringLiteral("ChooseName"), dialog.objectName());
    EXPECT_EQ(QStringLiteral("ORVACAST VK"), dialog.windowTitle());
    EXPECT_EQ(QSize(387, 350), dialog.size());
    // setupUi() connects slots by object name, so a renamed Cancel button would lose
    // on_Cancel_clicked without a compile error.
    for (const char* n : {"statustext",
                          "frame",
                          "labelName",
                          "name",
                          "frameFormat",
                          "labelBegin",
                          "comboBegin",
                          "labelCaller",
                          "comboName",
                          "labelEnd",
                          "comboEnd",
                          "example",
                          "OK",
                          "Cancel"})
        EXPECT_NE(nullptr, dialog.findChild<QWidget*>(QLatin1String(n))) << n;
    EXPECT_EQ(QStringLiteral("Project name"),
              dialog.findChild<QLabel*>(QStringLiteral("labelName"))->text());
    EXPECT_EQ(QStringLiteral("Take"), dialog.findChild<QLineEdit*>(QStringLiteral("name"))->text());
    // Children of a window that is not shown are never visible, so the checks below prove
    // something only after this call.
    dialog.show();
    auto* status = dialog.findChild<QLabel*>(QStringLiteral("statustext"));
    EXPECT_FALSE(status->isVisible());
    EXPECT_FALSE(dialog.findChild<QWidget*>(QStringLiteral("frameFormat"))->isVisible());
    dialog.showExample();
    EXPECT_FALSE(dialog.findChild<QWidget*>(QStringLiteral("frameFormat"))->isVisible());
    dialog.SetStatusText(QStringLiteral("Rename the playlist item"));
    EXPECT_TRUE(status->isVisible());
    EXPECT_EQ(QStringLiteral("Rename the playlist item"), status->text());
}

TEST(ChooseNameDialog, GeometryCentredStoredAndKeptBelowTheTop)
{
    // Declared first so that it outlives the dialogs, whose destructors still write their
    // geometry.
    ScopedSettingsStore store;
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QWidget parent;
    parent.setGeometry(screen.center().x() - 250, screen.center().y() - 200, 500, 400);
    const char key[] = "Geometry/ChooseName";
    {
        ChooseName dialog(&parent, QString(), QString());
        dialog.show();
        // Nothing is stored yet, so showEvent takes its default: the form's size, centred on the
        // parent.
        EXPECT_EQ(parent.geometry().center(), dialog.geometry().center());
        EXPECT_EQ(QSize(387, 350), dialog.size());
        // Moved off the centre, so that the stored rectangle cannot be mistaken for the default.
        // The check after close() runs before the destructor and so tests closeEvent alone.
        dialog.move(dialog.x() + 7, dialog.y() + 9);
        dialog.close();
        EXPECT_EQ(dialog.geometry(), store.settings()->value(QLatin1String(key)).toRect());
    }
    // Set only once the first dialog is gone, because its destructor would overwrite the value.
    // The top of 5 is above the limit of 20 and moves down to it; left edge and size stay.
    store.settings()->setValue(QLatin1String(key), QRect(40, 5, 387, 350));
    QRect moved;
    {
        ChooseName dialog(&parent, QString(), QString());
        dialog.show();
        EXPECT_EQ(QRect(40, 20, 387, 350), dialog.geometry());
        dialog.move(60, 70);
        moved = dialog.geometry();
    }
    // Destroyed without a close: stored as well.
    EXPECT_EQ(moved, store.settings()->value(QLatin1String(key)).toRect());
    // This text does not convert to a valid rectangle, so showEvent falls back to the centred
    // default with the form's size.
    store.settings()->setValue(QLatin1String(key), QStringLiteral("damaged"));
    ChooseName dialog(&parent, QString(), QString());
    dialog.show();
    EXPECT_EQ(QSize(387, 350), dialog.size());
}

}  // namespace

}  // namespace choosename_test
