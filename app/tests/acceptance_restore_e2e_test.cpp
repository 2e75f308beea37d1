// The settings backup through the windows (acceptance_support.h): Options' Backup writes the
// archive; the user then deletes a station and changes the SIP account; Options' Restore brings
// the archive back and asks for the restart, and the restarted program, a new main window on the
// same folders, shows the deleted station and uses the old account.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QMessageBox>

#include "acceptance_support.h"
#include "acceptance_widgets.h"
#include "clivelib.h"
#include "peer_runner.h"

namespace acceptance_restore_e2e_test {

namespace {

// Options → SIP: the account typed in and confirmed.
void TypeAccount(AcceptanceApp& app, const QString& user, const QString& password)
{
    Options* o = AcceptanceOpenOptions(app, "tab_SIP");
    AcceptanceType(o, "User", user);
    AcceptanceType(o, "Password", password);
    AcceptanceOptionsOk(app, o);
    ASSERT_EQ(user.toUtf8(), liveLib->defaultUser);
}

TEST(Acceptance, RestoreBringsBackWhatTheBackupHeld)
{
    ScratchDir dir("acceptance-restore");
    ASSERT_TRUE(dir.ok()) << dir.error;
    AcceptanceApp app(dir);
    // The user agrees to the deletion and to the restore.
    app.boxAnswer = [](const QString& title, const QString&) {
        return int(title == QLatin1String("Delete Station") ||
                           title == QLatin1String("Restore data")
                       ? QMessageBox::Yes
                       : QMessageBox::Ok);
    };
    ASSERT_TRUE(app.Start()) << app.Failure().toStdString();
    const QString echo = QStringLiteral("Echo server");
    TypeAccount(app, QStringLiteral("reporter"), QStringLiteral("secret"));

    // Backup: the save dialog answered with a file of the scratch folder.
    const QString archive = QString::fromStdString(dir.File("settings-backup.zip"));
    app.saveAnswers << archive;
    AcceptanceClick(AcceptanceOpenOptions(app, "tab_general"), "BackupData");
    ASSERT_TRUE(app.WaitUntil([&app] { return !app.boxes.isEmpty(); }, "the backup's box"));
    ASSERT_EQ(1, app.boxes.size()) << app.Failure().toStdString();
    EXPECT_TRUE(app.boxes[0].startsWith(QStringLiteral("Backup data done: ")))
        << app.boxes[0].toStdString();
    ASSERT_TRUE(QFileInfo::exists(archive));

    // The user deletes a station and changes the account.
    choosestation* book = AcceptanceOpenPhonebook(app);
    ASSERT_NE(nullptr, book);
    AcceptanceClickStation(book, echo);
    AcceptanceClick(book, "Trashcan");
    ASSERT_EQ(2, app.boxes.size()) << app.Failure().toStdString();
    EXPECT_TRUE(app.boxes[1].startsWith(QStringLiteral("Delete Station: ")))
        << app.boxes[1].toStdString();
    ASSERT_EQ(nullptr, AcceptanceStationItem(book, echo));
    AcceptanceClick(book, "done");
    TypeAccount(app, QStringLiteral("somebody.else"), QStringLiteral("other"));

    // Restore: the open dialog names the archive, the question is answered Yes.
    app.openAnswers << archive;
    AcceptanceClick(AcceptanceOpenOptions(app, "tab_general"), "RestoreData");
    ASSERT_TRUE(app.WaitUntil([&app] { return app.restarts > 0; }, "the restart"))
        << app.Failure().toStdString();
    ASSERT_EQ(4, app.boxes.size()) << app.Failure().toStdString();
    EXPECT_TRUE(app.boxes[2].startsWith(QStringLiteral("Restore data: ")))
        << app.boxes[2].toStdString();
    EXPECT_EQ(
        QStringLiteral("Restore data done: All Data Restored\n\nApplication needs to restart"),
        app.boxes[3]);
    EXPECT_EQ(1, app.restarts);
    EXPECT_EQ(1, app.saveCaptions.size());
    EXPECT_EQ(1, app.openCaptions.size());

    // The restarted program on the same folders.
    app.Stop();
    ASSERT_TRUE(app.Start()) << app.Failure().toStdString();
    EXPECT_EQ(QByteArray("reporter"), liveLib->defaultUser);
    book = AcceptanceOpenPhonebook(app);
    ASSERT_NE(nullptr, book);
    EXPECT_NE(nullptr, AcceptanceStationItem(book, echo));
    EXPECT_EQ(1, app.restarts);
}

}  // namespace

}  // namespace acceptance_restore_e2e_test
