// Shared fixture of the phonebook tests: a fresh settings store and data folder per test, the
// store under test, message boxes closed through choosestation::runMessageBox and their texts
// kept, and the python helpers.
#pragma once

#include <gtest/gtest.h>
#include <memory>

#include <QByteArray>
#include <QDateTime>
#include <QIcon>
#include <QImage>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include "appcore.h"
#include "choosestation.h"
#include "scratch_home.h"

// Runs python3 with script and args; returns standard output. exitCode (optional) receives the
// exit code, -1 when python did not run.
QByteArray RunPython(const QString& script, const QStringList& args, int* exitCode = nullptr);
// phonebook_fixtures.py with args; expects exit code 0.
QByteArray RunFixtures(const QStringList& args);
// phonebook_fixtures.py read: the header, the rows and whether every line ends in CR LF.
QJsonObject ReadCsvBack(const QString& path);
// The plain bytes of a scrambled file body, as the settings tests' independent scrambler reads
// them under the built-in key; a null array when it refuses.
QByteArray UnscrambleWithPython(const QByteArray& stored);

QByteArray ReadBytes(const QString& path);
void WriteBytes(const QString& path, const QByteArray& bytes);
// Every file and folder below root, relative to it, sorted.
QStringList ListTree(const QString& root);
// A small PNG made by Qt.
QByteArray MakePng(int width, int height);
// An icon as drawn at 24 pixels, and a resource image drawn the same way, for comparing the two.
QImage ImageOf(const QIcon& icon);
QImage ResourceImage(const char* name);

class PhonebookStore : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new choosestation (the placeholder load) on the current settings and data folder.
    void Recreate();
    QString Folder() const { return cs->phonebookFolder; }
    QString PathOf(const QString& name) const { return cs->phonebookFolder + name; }
    // Station names of phonebook pb in order.
    QStringList Names(int pb) const;
    // Index of the first phonebook with that display name, -1 when none.
    int BookNamed(const QString& displayName) const;
    // Writes a CSV of count stations named prefix0.. with the groups in turn (comma-separated)
    // and, when locked is not empty, a "Locked" column of that value.
    void WriteRows(const QString& path,
                   int count,
                   const QString& prefix,
                   const QString& groups = {},
                   const QString& locked = {});

    std::unique_ptr<ScopedSettingsStore> settings;
    std::unique_ptr<choosestation> cs;
    QStringList boxes;  // texts of the message boxes shown
    // The box runner the tests replace, as it was before SetUp.
    std::function<int(QMessageBox*)> defaultRunMessageBox;
};

// The store after the full load (local: "Echo server", "Call the Orva office", neither SIP, the
// first selected; "Web links" empty), with last-used texts pinned: the default locale is en_US
// and choosestation::lastUsedClock returns now.
class PinnedClockStore : public PhonebookStore {
protected:
    void SetUp() override;
    void TearDown() override;

    QDateTime now;
};
