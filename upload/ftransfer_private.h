// What the story model and the story-transfer protocol share inside the upload library.
// GUI thread only.
#pragma once

#include <QLabel>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QProgressBar>
#include <QString>

namespace ftransfer_private {

constexpr char kModelVersion[] = "0.1";
// A story file, a token answer or a closing answer is read up to this size [bytes].
constexpr qint64 kMaxStoryFileBytes = 1 << 20;
// The chunk size of an account list without one [bytes].
constexpr int kFallbackChunkSize = 16384;

// The values every FTransfer shares.
struct Shared {
    QString storyFolder;
    QString historyFolder;
    QPointer<QNetworkAccessManager> manager;
    QPointer<QProgressBar> bar;
    QPointer<QLabel> label;
    QString password;
    QString device;
};
extern Shared shared;

// Makes path (missing parents too) and gives it mode 0700; false when it is no folder after.
bool MakePrivateFolder(const QString& path);
// Copies from over to (an existing to is replaced) and gives the copy mode 0600.
bool CopyPrivate(const QString& from, const QString& to);
// Now in UTC plus days, ISO 8601 with "Z".
QString NowIso(qint64 plusDays);
// No control character (below U+0020, U+007F) and not empty: a text that may go into a header.
bool HeaderSafe(const QString& text);

}  // namespace ftransfer_private
