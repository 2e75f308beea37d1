// Fixtures of the settings backup tests: files, folder trees, archives and a seeded store.
#pragma once

#include <ostream>

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "qt_printers.h"  // readable QString values in the failure messages of the tests that include this

class QSettings;

namespace backuptest {

bool WriteFile(const QString& path, const QByteArray& bytes);
QByteArray ReadBytes(const QString& path);

// Every file below folder (hidden ones too) by its relative path, with its bytes.
QMap<QString, QByteArray> TreeBytes(const QString& folder);

// The entry names of an archive in archive order, read with the program's zip reader; empty
// when it cannot be opened.
QStringList ArchiveNames(const QString& archive);
// An archive of the given entries (name, bytes), written with the program's zip writer.
bool MakeZip(const QString& archive, const QList<QPair<QString, QByteArray>>& entries);

// A data folder with two phonebooks, a top INI file, and files the filters or the "orva.ini"
// rule leave out ("Phonebooks/Studio-icons.zip", "notes.txt", "ORVA.INI").
void MakeDataFolder(const QString& folder);
// The names MakeDataFolder's backup holds before "settings.ini.bak", sorted.
QStringList BackedUpNames();

// Keys of every stored form: a scrambled credential ("Options/eDefaultPassword", plain
// "s3cret"), a rectangle, a list, a value holding "=", a non-ASCII value, an array and a station
// key with "/".
void SeedStore(QSettings* store);
QMap<QString, QVariant> StoreValues(QSettings* store);

}  // namespace backuptest
