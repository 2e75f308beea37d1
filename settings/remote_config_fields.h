// How the settings holder reads the fields of a remote configuration document, and the checks a
// field must pass before it may touch the disk or the network settings. A document comes from a
// provisioning service and is untrusted input: every function here is pure (no store, no widget,
// no file system) and total (any JSON value, any text).
//
// Reading rules, the same for every field of every layout:
// - a field is present when the object has the key, whatever its type (null included);
// - a text field takes a JSON string; any other type gives the empty text;
// - a number or switch field takes a JSON number with an integral value that fits a 32-bit int;
//   any other type (true and false included), a fraction, or an integral number outside the int
//   range gives 0; a switch is on when that number is not 0.
#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace remoteconfig {

bool Present(const QJsonObject& doc, const char* key);
QString Text(const QJsonValue& value);
int Number(const QJsonValue& value);
bool Switch(const QJsonValue& value);

// Sets *target from the field when it is present; an absent field leaves it unchanged.
void TakeText(const QJsonObject& doc, const char* key, QString* target);
void TakeNumber(const QJsonObject& doc, const char* key, int* target);
void TakeSwitch(const QJsonObject& doc, const char* key, bool* target);

// The RTP port a document may set: 1 to 65535. Anything else (0 included) keeps the current one.
bool AcceptedRtpPort(int port);

// Longest folder name segment and whole folder path a document may make, in UTF-8 bytes; below
// the usual NAME_MAX (255) and well below PATH_MAX.
constexpr int kMaxFolderSegmentBytes = 255;
constexpr int kMaxFolderPathBytes = 1023;

// The recording folder a document's text names below musicFolder (an absolute path), or an empty
// text when the text is refused. "\" counts as a separator as "/" does. Refused: an empty text,
// an absolute path ("/x", "\x", a drive letter "C:..."), a path from the home folder ("~..."), a
// ".." segment anywhere, a NUL character, a segment longer than kMaxFolderSegmentBytes, a result
// longer than kMaxFolderPathBytes, and a text that names the music folder itself. The result is
// the cleaned music folder joined with the cleaned relative text, without a trailing "/".
QString RecordingFolderBelow(const QString& musicFolder, const QString& text);

// A server list entry's name and address are joined with "," into the stored entry, so a text
// holding "," would shift the fields after it.
bool UsableListField(const QString& text);

}  // namespace remoteconfig
