// Checks shared by the settings tests: the pruning this build always holds, and the settings file
// as programs other than this one read it.
#pragma once

#include <QJsonObject>
#include <QString>

class Options;

// The members and widgets that this build always prunes, whatever the store or a later document
// held: the forced-off switches, the five remaining tabs, the hidden widgets.
void ExpectPruned(Options& o);
// The ini file as python's configparser reads it: "Section/Key/Sub" -> value, quotes removed.
QJsonObject ReadIniWithConfigParser(const QString& file);
// The plain text of a stored credential, read by the independent implementation
// (scrambled_layout.py).
QString UnscrambleOutside(const QString& stored);
