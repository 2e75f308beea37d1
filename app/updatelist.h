// The version list of the update server and the order of version texts. Pure functions on
// bytes and texts, Qt Core only, so that the fuzz target and the unit tests call them directly.
//
// The list is plain text of entries key="value", one a line by convention:
//   version="4.9.4"
//   download="https://example.org/OrvacastVK-4.9.4.tar.gz"
//   instructions="Install the new version over the old one."
//   history_4.9.4="Fixes ..."      (any number of history_<version> entries)
// The reader looks for the first occurrence of each key anywhere in the body.
#pragma once

#include <QByteArray>
#include <QString>

// The instructions when the list has none.
extern const char kDefaultUpdateInstructions[];

struct UpdateList {
    bool hasVersion = false;   // "version=" was found
    bool hasDownload = false;  // "download=" was found
    QString version;
    QString download;
    QString instructions;  // kDefaultUpdateInstructions when the list has none
    QString history;       // key and text of each entry newer than the running version, in order
};

// Reads a version list. Every double quote ends a value, as does a NUL byte and the body's end;
// a value is taken at a fixed offset past its key ("version=" + 1 for the opening quote), so a
// key whose value would start past the end gives an empty value. Texts are decoded as UTF-8.
// A history entry is history_<key>=" followed by its text; it is appended (key, then text, no
// separator) when CompareVersions(key, appVersion) > 0. The search for the next entry goes on
// after the entry's text, so a text that mentions "history_" stays one text, and no value is
// ever longer than the body or holds a double quote.
UpdateList ReadUpdateList(const QByteArray& body, const QString& appVersion);

// Compares dotted versions part by part from the left as decimal integers; a missing part counts
// as 0, as does a part that is not a plain decimal number or does not fit in 64 bits. So 4.9.3
// equals 4.9.3.0, 4.10 is newer than 4.9.9, and 1.0.0.0 is older than 4.9.3.
// Returns 1 when newv is newer, -1 when older, 0 when equal; CompareVersions(a, b) is always
// -CompareVersions(b, a).
int CompareVersions(const QString& newv, const QString& oldv);
