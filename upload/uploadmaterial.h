// What every upload dialog shares: the material (one recording or the entries of a ".opl"
// playlist, probed by the renderer), the render of that material into one transfer file in a
// private folder, the refusal of names that would leave that folder, and error texts without the
// user information of the URLs they quote.
// Threads: GUI thread only. The render runs on the caller's thread and processes pending events
// after every block, so that a Stop button, a progress bar and repaints work meanwhile.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include <QDateTime>
#include <QString>
#include <QUrl>

#include "publisher.h"

class QFile;
class QTemporaryDir;

// The material of an upload. It owns the render job, its item array and every item's buffers.
class UploadMaterial {
public:
    UploadMaterial() = default;
    ~UploadMaterial() { Clear(); }
    UploadMaterial(const UploadMaterial&) = delete;
    UploadMaterial& operator=(const UploadMaterial&) = delete;

    // Frees every item and zeroes the job.
    void Clear();
    // Takes the material of path after a Clear: a path ending in ".opl" (any case) gives the
    // playlist's entries (PlaylistFile::Load without missing files: all or none), with their
    // display names, totals and parts; any other path gives one item. A path that does not fit
    // an item (UTF-8, kWavPathBytes) gives none. The items are then probed (ParseOnly), and a
    // part stored as [0, 0) (a playlist written without totals) becomes the whole file.
    // Returns the item count. An empty path takes nothing.
    int TakePath(const QString& path);

    int itemCount() const { return job_.items != nullptr ? job_.itemCount : 0; }
    const PlaylistItem* items() const { return job_.items; }
    // The channels the probe found (the most among the items); 1 without items.
    int channels() const { return itemCount() > 0 && channels_ > 0 ? channels_ : 1; }
    // Frames the probe found to play (0: nothing) and the first error it met (a WavFileError).
    int32_t totalFrames() const { return probeFrames_; }
    int32_t probeError() const { return probeError_; }
    // The job the renderer works on; its items are the material.
    RenderJob* job() { return &job_; }

private:
    void Probe();
    RenderJob job_;
    int32_t channels_ = 0;
    int32_t probeFrames_ = 0;
    int32_t probeError_ = 0;
};

// The private folder of the transfer files: made on first use inside the temporary location
// (mode 0700, a random name), removed with its files when the object goes. A predictable name in
// the shared temporary folder would let another user plant a link there or read the recording.
class UploadTransferFolder {
public:
    // base: the folder to make it in (QStandardPaths::TempLocation when empty).
    explicit UploadTransferFolder(QString base = QString());
    ~UploadTransferFolder();
    UploadTransferFolder(const UploadTransferFolder&) = delete;
    UploadTransferFolder& operator=(const UploadTransferFolder&) = delete;

    // Makes the folder unless it exists; false when it cannot be made.
    bool Ready();
    // The folder; empty until Ready succeeded.
    QString path() const;
    // A file name that stays inside the folder: not empty, not "." or "..", without "/", "\"
    // or NUL. Qt's FTP code decodes a percent-encoded "/" again, so such a name would also name
    // a remote folder.
    static bool NameIsSafe(const QString& name);

private:
    QString base_;
    std::unique_ptr<QTemporaryDir> dir_;
};

// The output format of a render.
struct UploadFormat {
    int32_t codec = 3;        // CodecId: 3 AAC-HE, 0 Layer II, 10 16-bit linear PCM
    int32_t bitrate = 64000;  // [bit/s]
    bool bwf = false;         // Layer II in a Broadcast Wave file (codec 0 only)
    // The BWF texts.
    QString originator;
    QString description;
    QString countryCode;
    QString organisation;
    QDateTime when;  // local time of the rendering; invalid: now
};

enum UploadRenderStatus : int {
    kUploadRenderDone = 0,
    kUploadRenderStopped = 1,       // the stop test said yes; no file is left
    kUploadRenderNothing = -1,      // nothing to render, or the renderer refused the job
    kUploadRenderNameRefused = -2,  // the name would leave the folder
    kUploadRenderNoFile = -3,       // the folder or the file could not be made
    kUploadRenderWriteFailed = -4,  // a write failed (disk full); the file is removed
};

struct UploadRenderHooks {
    // After the header, before the file is made: the extension the renderer gives (".bwf",
    // ".mp2", ".aac" or ".wav").
    std::function<void(const QString& extension)> started;
    // Asked before every block; true ends the render.
    std::function<bool()> stopRequested;
    // After every block: frames done of total (frames at the renderer's work rate).
    std::function<void(int64_t done, int64_t total)> progress;
};

// Renders the material into folder/<baseName><extension>, a new file of mode 0600, and reports
// the path and the extension. The render job gets the format, the first item's rate as its rate
// and 48000 Hz as the output rate; kind 1 only for codec 0 with bwf. The texts are UTF-8 copies
// alive until the renderer is destroyed. Pending events are processed after every block. Every
// result but kUploadRenderDone leaves no file behind.
int RenderTransferFile(UploadMaterial* material,
                       const UploadFormat& format,
                       UploadTransferFolder* folder,
                       const QString& baseName,
                       const UploadRenderHooks& hooks,
                       QString* filePath,
                       QString* extension);

// Closes the transfer file, removes it when it has a name and forgets the name.
void RemoveTransferFile(QFile* file);

// The put URL of a transfer: "/" between the server URL, the directory and the
// remote name exactly once, no empty segment for an empty directory, and the remote name
// percent-encoded (a "#" or "?" would cut it). A URL beginning with "ftp:", "sftp:" or "https:"
// (schemes compared without regard to case) is used as typed; any other text is an FTP host and
// gets "ftp://" in front. The user and password are set decoded.
QUrl BuildPutUrl(const QString& server,
                 const QString& directory,
                 const QString& remoteName,
                 const QString& user,
                 const QString& password);

// Whether a put to url asks with a HEAD request first: over HTTP(S) with a user name. Qt answers
// a server's Basic challenge only after it has sent the whole body once without credentials,
// then sends the body again; the HEAD takes the challenge, so the body goes out once, already
// authorised (the manager keeps the credentials for its later requests).
bool PutNeedsCredentialProbe(const QUrl& url);

// text without the user information of the URLs it quotes ("scheme://user:pw@host" becomes
// "scheme://host"); any further copy of password (4 characters or more) becomes "***".
QString WithoutUserInfo(QString text, const QString& password = QString());

// A progress bar's int range for a size in bytes: the bytes themselves up to INT_MAX, else KiB
// (16-bit stereo WAVE at 48 kHz passes 2 GiB after about 3 hours).
int ProgressShift(int64_t totalBytes);
