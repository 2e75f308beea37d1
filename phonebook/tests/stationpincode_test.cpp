// The station PIN dialog: its form, the code comparisons behind Ok with what each stores, and a
// wrong PIN at the keyboard. Offscreen, with a fresh settings store per test.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include "appcore.h"
#include "credentials.h"
#include "stationpincode.h"

namespace stationpincode_test {

namespace {

// SetUp seeds this key. A comparison is expected to remove it whether the PIN is granted or not,
// while Cancel leaves it.
const QString kLastPin = QStringLiteral("Stations/LastPinUsedEn");

class PinDialog : public testing::Test {
protected:
    void SetUp() override
    {
        d.SetStation(QStringLiteral("Studio 1"));
        // The last two codes differ only in case, so a comparison that ignored case would grant
        // "alpha" or store the wrong spelling.
        d.SetCodes(QStringLiteral("7391"), QStringLiteral("Alpha"), QStringLiteral("ALPHA"));
        // Without this value, the later checks that the key is gone would pass even if nothing
        // removed it.
        S()->setValue(kLastPin, QStringLiteral("1"));
    }
    QSettings* S() { return settings.settings(); }
    // Looks children up by object name and type; the result is null when none matches, hence the
    // null checks in Form before the first use.
    QLineEdit* Edit(const char* name) { return d.findChild<QLineEdit*>(QLatin1String(name)); }
    QPushButton* Button(const char* name) { return d.findChild<QPushButton*>(QLatin1String(name)); }
    // The code stored for a station key, unscrambled; empty when there is none.
    QString Stored(const QString& key)
    {
        return UnscrambleCredential(S()->value(QStringLiteral("LastAccessEn/") + key).toString());
    }

    // Declared before the dialog, so the store is built first and destroyed last, and exists for
    // the dialog's whole life.
    ScopedSettingsStore settings;
    stationpincode d;
};

TEST_F(PinDialog, Form)
{
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Station PIN code"));
    ASSERT_NE(Edit("Station"), nullptr);
    ASSERT_NE(Edit("Pin"), nullptr);
    EXPECT_TRUE(Edit("Station")->isReadOnly());
    EXPECT_EQ(Edit("Station")->text(), QStringLiteral("Studio 1"));
    EXPECT_EQ(Edit("Pin")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(Button("Ok")->text(), QStringLiteral("Ok"));
    EXPECT_EQ(Button("Cancel")->text(), QStringLiteral("Cancel"));
}

struct PinCase {
    const char* name;
    QString pin;
    bool granted;
    bool flag;
    const char* stored;  // the code stored for "Studio 1", or "" for none
};

// Each table row gets its own fixture, so a flag or stored code from one row can't reach the next.
class PinCodes : public PinDialog, public testing::WithParamInterface<PinCase> {};

TEST_P(PinCodes, ComparedExactlyInOrder)
{
    const PinCase& c = GetParam();
    EXPECT_EQ(d.RememberAccess(QStringLiteral("Studio 1"), c.pin), c.granted);
    EXPECT_EQ(d.Flag(), c.flag);
    EXPECT_EQ(Stored(QStringLiteral("Studio 1")), QString::fromLatin1(c.stored));
    EXPECT_FALSE(S()->contains(kLastPin));
    // The slash in the key makes LastAccessEn a settings group, which is listed only once a code
    // has been stored under it.
    if (QString::fromLatin1(c.stored).isEmpty())
        EXPECT_TRUE(S()->childGroups().filter(QStringLiteral("LastAccessEn")).isEmpty());
    else  // scrambled, never the plain code
        EXPECT_NE(S()->value(QStringLiteral("LastAccessEn/Studio 1")).toString(),
                  QString::fromLatin1(c.stored));
}

const PinCase kPins[] = {
    {"flag_code", QStringLiteral("7391"), true, true, ""},
    {"first_access_code", QStringLiteral("Alpha"), true, false, "Alpha"},
    {"second_access_code", QStringLiteral("ALPHA"), true, false, "ALPHA"},
    {"other_case", QStringLiteral("alpha"), false, false, ""},
    {"trailing_space", QStringLiteral("7391 "), false, false, ""},
    {"empty", QString(), false, false, ""},
    {"ten_thousand_characters", QString(10000, QLatin1Char('7')), false, false, ""},
};

// The row's name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Table, PinCodes, testing::ValuesIn(kPins), [](const auto& i) {
    return std::string(i.param.name);
});

TEST_F(PinDialog, EmptyCodesNeverMatch)
{
    // An empty PIN equals both blank codes and must still be refused, while "Beta" shows that
    // blanks don't stop the third code from matching.
    d.SetCodes(QString(), QString(), QStringLiteral("Beta"));
    EXPECT_FALSE(d.RememberAccess(QStringLiteral("Studio 1"), QString()));
    EXPECT_FALSE(d.Flag());
    EXPECT_TRUE(d.RememberAccess(QStringLiteral("Studio 1"), QStringLiteral("Beta")));
}

TEST_F(PinDialog, WrongPinKeepsTheStoredCodeAndClearsTheField)
{
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    QTest::keyClicks(Edit("Pin"), QStringLiteral("Alpha"));
    QTest::mouseClick(Button("Ok"), Qt::LeftButton);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(Stored(QStringLiteral("Studio 1")), QStringLiteral("Alpha"));

    // The accepted attempt has already used up the key; seeding it again ties the later check to
    // the wrong PIN.
    S()->setValue(kLastPin, QStringLiteral("1"));
    // Clears the Accepted left by the first attempt, which would otherwise still be there after
    // the wrong PIN.
    d.setResult(0);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    // Moves focus off the field, so finding it there afterwards shows that the refusal put it
    // back.
    Button("Ok")->setFocus();
    QTest::keyClicks(Edit("Pin"), QStringLiteral("wrong"));
    QTest::mouseClick(Button("Ok"), Qt::LeftButton);
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.result(), 0);
    // The next PIN is typed without clearing the field; leftover text would make it "wrongALPHA".
    EXPECT_TRUE(Edit("Pin")->text().isEmpty());
    EXPECT_EQ(d.focusWidget(), Edit("Pin"));
    EXPECT_FALSE(S()->contains(kLastPin));
    EXPECT_EQ(Stored(QStringLiteral("Studio 1")), QStringLiteral("Alpha"));

    // The second access code overwrites the first.
    QTest::keyClicks(Edit("Pin"), QStringLiteral("ALPHA"));
    QTest::mouseClick(Button("Ok"), Qt::LeftButton);
    EXPECT_EQ(Stored(QStringLiteral("Studio 1")), QStringLiteral("ALPHA"));
}

TEST_F(PinDialog, StationNameWithSlashAndPercentIsStoredUnderItsKey)
{
    // QSettings treats a slash as a group separator, so the key needs "%2F" for it, and "%25" for
    // the percent sign to keep escapes unambiguous.
    const QString name = QStringLiteral("News/Sport 100%");
    d.SetStation(name);
    Edit("Pin")->setText(QStringLiteral("Alpha"));
    d.on_Ok_clicked();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(Stored(QStringLiteral("News%2FSport 100%25")), QStringLiteral("Alpha"));
    // Also shows that the seeded key is gone, as its "Stations" group would be listed too.
    EXPECT_EQ(S()->childGroups(), QStringList{QStringLiteral("LastAccessEn")});
}

TEST_F(PinDialog, CancelRejects)
{
    d.show();
    // This PIN would raise the flag if compared, so the unset flag and the surviving key show that
    // Cancel skips the comparison.
    Edit("Pin")->setText(QStringLiteral("7391"));
    QTest::mouseClick(Button("Cancel"), Qt::LeftButton);
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_FALSE(d.isVisible());
    EXPECT_FALSE(d.Flag());
    EXPECT_TRUE(S()->contains(kLastPin));
}

}  // namespace

}  // namespace stationpincode_test
