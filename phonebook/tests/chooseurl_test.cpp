// The phonebook URL dialog: the first proposal, OK and Cancel, the answer after a load, and the
// remembered rectangle. Offscreen, with a fresh settings store per test.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include "appcore.h"
#include "chooseurl.h"

namespace chooseurl_test {

namespace {

class ChooseUrlDialog : public testing::Test {
protected:
    QLineEdit* Edit(ChooseURL& d) { return d.findChild<QLineEdit*>(QStringLiteral("lineEdit")); }
    QPushButton* Button(ChooseURL& d, const char* name)
    {
        return d.findChild<QPushButton*>(QLatin1String(name));
    }
    ScopedSettingsStore settings;
};

TEST_F(ChooseUrlDialog, FormAsDrawn)
{
    ChooseURL d;
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Add phonebook from a URL"));
    EXPECT_EQ(d.size(), QSize(508, 131));
    EXPECT_TRUE(d.isSizeGripEnabled());
    ASSERT_NE(Edit(d), nullptr);
    EXPECT_EQ(Edit(d)->accessibleName(), QStringLiteral("url"));
    EXPECT_EQ(Button(d, "OK")->text(), QStringLiteral("Ok"));
    EXPECT_TRUE(Button(d, "OK")->isDefault());
    EXPECT_FALSE(Button(d, "OK")->autoDefault());
    EXPECT_EQ(Button(d, "Cancel")->text(), QStringLiteral("Cancel"));
    EXPECT_FALSE(Button(d, "Cancel")->autoDefault());
}

TEST_F(ChooseUrlDialog, FirstProposalIsTheLastUrlElseTheSettingsUrlElseNothing)
{
    EXPECT_EQ(Edit(*std::make_unique<ChooseURL>())->text(), QString());
    SettingsStore->setValue(QStringLiteral("Options/pbURL"), QStringLiteral("https://a/pb.csv"));
    EXPECT_EQ(Edit(*std::make_unique<ChooseURL>())->text(), QStringLiteral("https://a/pb.csv"));
    SettingsStore->setValue(QStringLiteral("Last phonebook URL"),
                            QStringLiteral("https://b/x.csv"));
    EXPECT_EQ(Edit(*std::make_unique<ChooseURL>())->text(), QStringLiteral("https://b/x.csv"));
}

TEST_F(ChooseUrlDialog, OkHandsOnOnlyATextAndStaysOpen)
{
    ChooseURL d;
    d.show();
    QSignalSpy urls(&d, &ChooseURL::NewURL);
    QSignalSpy hides(&d, &ChooseURL::hideme);
    QTest::mouseClick(Button(d, "OK"), Qt::LeftButton);
    EXPECT_EQ(urls.count(), 0);
    Edit(d)->setText(QStringLiteral("https://pb.example.org/a.csv"));
    QTest::mouseClick(Button(d, "OK"), Qt::LeftButton);
    ASSERT_EQ(urls.count(), 1);
    EXPECT_EQ(urls[0][0].toString(), QStringLiteral("https://pb.example.org/a.csv"));
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(hides.count(), 0);
    QTest::mouseClick(Button(d, "Cancel"), Qt::LeftButton);
    EXPECT_EQ(hides.count(), 1);
}

TEST_F(ChooseUrlDialog, RememberUrlOnlyAfterASuccess)
{
    ChooseURL d;
    d.ShowWithUrl(QStringLiteral("https://pb.example.org/b.csv"));
    EXPECT_TRUE(d.isVisible());
    QSignalSpy hides(&d, &ChooseURL::hideme);
    d.RememberUrl(true);
    EXPECT_EQ(hides.count(), 0);
    EXPECT_FALSE(SettingsStore->contains(QStringLiteral("Last phonebook URL")));
    EXPECT_EQ(Edit(d)->text(), QStringLiteral("https://pb.example.org/b.csv"));
    d.RememberUrl(false);
    EXPECT_EQ(hides.count(), 1);
    EXPECT_EQ(SettingsStore->value(QStringLiteral("Last phonebook URL")).toString(),
              QStringLiteral("https://pb.example.org/b.csv"));
}

TEST_F(ChooseUrlDialog, TopAbove20BecomesTwentyAndOnlyCloseStoresTheRectangle)
{
    SettingsStore->setValue(QStringLiteral("Geometry/ChooseURL"), QRect(100, 5, 508, 131));
    ChooseURL d;
    d.show();
    EXPECT_EQ(d.geometry().top(), 20);
    d.hide();
    EXPECT_EQ(SettingsStore->value(QStringLiteral("Geometry/ChooseURL")).toRect(),
              QRect(100, 5, 508, 131));
    d.show();
    d.close();
    EXPECT_EQ(SettingsStore->value(QStringLiteral("Geometry/ChooseURL")).toRect(), d.geometry());
}

}  // namespace

}  // namespace chooseurl_test
