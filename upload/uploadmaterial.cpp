// The upload material, its render into the private transfer folder, the put URL and the error
// texts without user information. GUI thread only.
#include "uploadmaterial.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "playlistfile.h"

// Each item's own buffers go first, because the array that points to them is freed right after.
// TakePath and the destructor both rely on this also working for an empty job: the loop tests the
// array pointer, and free accepts null.
void UploadMaterial::Clear()
{
    for (int i = 0; i < job_.itemCount && job_.items != nullptr; ++i)
        FreePlaylistItem(&job_.items[i]);
    std::free(job_.items);
    // Resetting the job drops the freed array pointer and its count, so a second Clear finds
    // nothing to free.
    job_ = RenderJob();
    channels_ = 0;
    probeFrames_ = 0;
    probeError_ = 0;
}

int UploadMaterial::TakePath(const QString& path)
{
    Clear();
    if (path.isEmpty())
        return 0;
    if (path.endsWith(QLatin1String(".opl"), Qt::CaseInsensitive)) {
        PlaylistFile list;
        const int count = list.Load(path, false);
        if (count <= 0 || list.items == nullptr)
            return 0;
        // The memory is zeroed, so an entry whose parts are not copied keeps a null pointer and a
        // part count of 0.
        auto* items = static_cast<PlaylistItem*>(std::calloc(size_t(count), sizeof(PlaylistItem)));
        if (items == nullptr)
            return 0;
        // From here the job owns the array, so Clear can release it. Names and parts are copied
        // below instead of shared with the list, because Clear frees every item of the material.
        job_.items = items;
        job_.itemCount = count;
        for (int i = 0; i < count; ++i) {
            PlaylistItem& to = items[i];
            const PlaylistItem& from = list.items[i];
            SetPlaylistItemPath(&to, from.path);  // Load took only paths that fit
            std::memcpy(to.displayName, from.displayName, sizeof to.displayName);
            // Ends the text even when the source name filled the array without a NUL.
            to.displayName[255] = 0;
            to.totalFrames = from.totalFrames;
            if (from.partCount > 0 && from.parts != nullptr) {
                to.parts = static_cast<PlaylistPart*>(
                    std::malloc(size_t(from.partCount) * sizeof(PlaylistPart)));
                // The count is set only after the copy. When memory runs out the item stays in the
                // material without parts, and its count never promises parts that are not there.
                if (to.parts != nullptr) {
                    std::memcpy(
                        to.parts, from.parts, size_t(from.partCount) * sizeof(PlaylistPart));
                    to.partCount = from.partCount;
                }
            }
        }
    } else {
        auto* item = static_cast<PlaylistItem*>(std::calloc(1, sizeof(PlaylistItem)));
        if (item == nullptr)
            return 0;
        // The item does not belong to the job yet, so a path that does not fit is cleaned up here
        // and not by Clear.
        if (!SetPlaylistItemPath(item, QFile::encodeName(path).constData())) {
            std::free(item);
            return 0;
        }
        job_.items = item;
        job_.itemCount = 1;
    }
    Probe();
    return job_.itemCount;
}

// Opens the renderer on the job in parse-only mode and closes it at once. The results stay in the
// job, and they are copied into members because RenderTransferFile later resets the job's
// channels, frames and error for its own run.
void UploadMaterial::Probe()
{
    job_.kind = kRenderParseOnly;
    job_.startItem = -1;
    job_.startPosition = -1;
    Publisher* probe = nullptr;
    PublishCreate(&probe, &job_);
    PublishDestroy(&probe);
    channels_ = job_.channels;
    probeFrames_ = job_.totalFrames;
    probeError_ = job_.error;
    // A playlist written without totals stores its parts as [0, 0): "the whole file" in the
    // list's terms, which the renderer would widen to a single frame.
    for (int i = 0; i < job_.itemCount; ++i) {
        PlaylistItem& item = job_.items[i];
        for (int k = 0; k < item.partCount && item.parts != nullptr; ++k) {
            // With 480000 total frames a part [0, 0) becomes [0, 480000), while [0, 96000) stays
            // as it is.
            if (item.parts[k].start == 0 && item.parts[k].end == 0)
                item.parts[k].end = item.totalFrames;
        }
    }
}

// ---- The private transfer folder

UploadTransferFolder::UploadTransferFolder(QString base) : base_(std::move(base))
{
    if (base_.isEmpty())
        base_ = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
}

// Defined here because the header only declares QTemporaryDir, and the unique_ptr needs the
// complete type to delete it. Deleting it also removes the folder with its contents.
UploadTransferFolder::~UploadTransferFolder() = default;

bool UploadTransferFolder::Ready()
{
    // The disk is asked as well: if something removed the folder meanwhile, a new one with another
    // random name is made, so path() may change between renders.
    if (dir_ != nullptr && dir_->isValid() && QFileInfo(dir_->path()).isDir())
        return true;
    dir_ = std::make_unique<QTemporaryDir>(base_ + QLatin1String("/orvacast-upload-XXXXXX"));
    if (!dir_->isValid()) {
        // Without the invalid object path() stays empty, and the next call tries again.
        dir_.reset();
        return false;
    }
    return true;
}

QString UploadTransferFolder::path() const
{
    return dir_ != nullptr && dir_->isValid() ? dir_->path() : QString();
}

bool UploadTransferFolder::NameIsSafe(const QString& name)
{
    // A NUL would end the name early once it reaches the C call that creates the file.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           !name.contains(QChar(0));
}

// ---- The render

namespace {

// Creates path as a new file for writing only by its owner; it never follows a link.
bool CreatePrivateFile(const QString& path, QFile* file)
{
    // A leftover of the same name has to go first, because O_EXCL refuses an existing file. If the
    // name reappears before the open, the open fails instead of writing into that file.
    QFile::remove(path);
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          0600);
    if (fd < 0)
        return false;
    // On success the QFile owns the descriptor and closes it. On failure it is still ours, so it
    // is closed and the empty file removed.
    if (!file->open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        QFile::remove(path);
        return false;
    }
    return true;
}

}  // namespace

void RemoveTransferFile(QFile* file)
{
    if (file->isOpen())
        file->close();
    if (!file->fileName().isEmpty())
        file->remove();
    // An empty name makes a second call do nothing. The file is closed before this, since a name
    // may only be changed on a closed file.
    file->setFileName(QString());
}

int RenderTransferFile(UploadMaterial* material,
                       const UploadFormat& format,
                       UploadTransferFolder* folder,
                       const QString& baseName,
                       const UploadRenderHooks& hooks,
                       QString* filePath,
                       QString* extension)
{
    if (filePath != nullptr)
        filePath->clear();
    if (extension != nullptr)
        extension->clear();
    if (!UploadTransferFolder::NameIsSafe(baseName))
        return kUploadRenderNameRefused;
    if (material == nullptr || material->itemCount() <= 0)
        return kUploadRenderNothing;

    RenderJob* job = material->job();
    // The renderer keeps the pointers until it is destroyed.
    const QByteArray originator = format.originator.toUtf8();
    const QByteArray description = format.description.toUtf8();
    const QByteArray country = format.countryCode.toUtf8();
    const QByteArray organisation = format.organisation.toUtf8();
    const QDateTime when = format.when.isValid() ? format.when : QDateTime::currentDateTime();
    // The bwf flag counts only with codec 0: codec 3 with bwf set still renders plain.
    job->kind = format.codec == 0 && format.bwf ? kRenderBwf : kRenderPlain;
    job->originator = originator.constData();
    job->description = description.constData();
    job->countryCode = country.constData();
    job->organisation = organisation.constData();
    job->hour = uint8_t(when.time().hour());
    job->minute = uint8_t(when.time().minute());
    job->second = uint8_t(when.time().second());
    // The year is stored as an offset from 2000 in one byte: 2031 gives 31, 1999 gives 0, and
    // years after 2255 give 255.
    job->year = uint8_t(qBound(0, when.date().year() - 2000, 255));
    job->month = uint8_t(when.date().month());
    job->day = uint8_t(when.date().day());
    job->rate = job->items[0].sampleRate;
    job->outputRate = 48000;
    job->channels = 0;
    // The probe left its values here. Zeroing them makes the check after PublishCreate judge this
    // run alone.
    job->totalFrames = 0;
    job->codec = format.codec;
    job->bitrate = format.bitrate;
    job->startItem = -1;
    job->startPosition = -1;
    job->error = 0;

    Publisher* handle = nullptr;
    QFile out;
    QString path;
    // Every exit after this point goes through here. The renderer is destroyed before the text
    // pointers are cleared, and both happen before the byte arrays behind them end with the
    // function.
    const auto finish = [&](int status) {
        if (out.isOpen())
            out.close();
        if (status != kUploadRenderDone && !path.isEmpty())
            QFile::remove(path);
        PublishDestroy(&handle);
        job->originator = job->description = job->countryCode = job->organisation = nullptr;
        if (status == kUploadRenderDone && filePath != nullptr)
            *filePath = path;
        return status;
    };

    PublishCreate(&handle, job);
    if (handle == nullptr || job->error != 0 || job->totalFrames <= 0)
        return finish(kUploadRenderNothing);
    int32_t length = 0;
    char ext[8] = {};
    // The header comes before the file because the extension it reports is part of the file name.
    const uint8_t* header = PublishHeader(&handle, &length, ext, 0);
    ext[sizeof ext - 1] = '\0';
    if (ext[0] == '\0' || job->error != 0)
        return finish(kUploadRenderNothing);
    const QString suffix = QString::fromLatin1(ext);
    if (extension != nullptr)
        *extension = suffix;
    if (hooks.started)
        hooks.started(suffix);

    if (!folder->Ready())
        return finish(kUploadRenderNoFile);
    const QString wanted = folder->path() + QLatin1Char('/') + baseName + suffix;
    if (!CreatePrivateFile(wanted, &out))
        return finish(kUploadRenderNoFile);
    // Set only once the file exists, so an earlier failure removes nothing. The path is kept
    // separately because a QFile opened from a descriptor has no name to remove by.
    path = wanted;
    if (header != nullptr && length > 0 &&
        out.write(reinterpret_cast<const char*>(header), length) != length)
        return finish(kUploadRenderWriteFailed);

    const PublishInfo* info = PublishGetInfo(&handle);
    const int64_t total = info != nullptr ? info->totalFrames : 0;
    for (;;) {
        if (hooks.stopRequested && hooks.stopRequested())
            return finish(kUploadRenderStopped);
        AudioBlock* block = PublishNextBlock(&handle, 0);
        if (block == nullptr || block->count <= 0)
            break;
        if (out.write(reinterpret_cast<const char*>(block->samples), block->count) != block->count)
            return finish(kUploadRenderWriteFailed);
        if (hooks.progress && info != nullptr)
            hooks.progress(info->framesDone.load(std::memory_order_relaxed), total);
        // Button handlers run inside this call, and a stop they request is seen before the next
        // block. They must not clear or replace the material, since the renderer is still working
        // on its items.
        QCoreApplication::processEvents();
    }
    // QFile buffers writes, so a full disk may show only here. Closing without this test could
    // report an incomplete file as done.
    if (!out.flush())
        return finish(kUploadRenderWriteFailed);
    return finish(kUploadRenderDone);
}

// ---- URLs and texts

QUrl BuildPutUrl(const QString& server,
                 const QString& directory,
                 const QString& remoteName,
                 const QString& user,
                 const QString& password)
{
    // Server "host", directory "/in/news" and name "a#1.mp2" give an FTP URL for host with the
    // path /in/news/a%231.mp2.
    QString text = server;
    const bool known = text.startsWith(QLatin1String("ftp:"), Qt::CaseInsensitive) ||
                       text.startsWith(QLatin1String("sftp:"), Qt::CaseInsensitive) ||
                       text.startsWith(QLatin1String("https:"), Qt::CaseInsensitive);
    if (!known)
        text.prepend(QLatin1String("ftp://"));
    // "ftp://" alone has no host: the name must not become one.
    if (!text.endsWith(QLatin1Char('/')) || text.endsWith(QLatin1String("://")))
        text += QLatin1Char('/');
    QString folder = directory;
    while (folder.startsWith(QLatin1Char('/')))
        folder.remove(0, 1);
    if (!folder.isEmpty()) {
        text += folder;
        if (!text.endsWith(QLatin1Char('/')))
            text += QLatin1Char('/');
    }
    text += QString::fromLatin1(QUrl::toPercentEncoding(remoteName));
    QUrl url(text, QUrl::TolerantMode);
    // Decoded mode takes the texts literally, so a "%" or "@" in a password is data and cannot
    // shift the host part.
    url.setUserName(user, QUrl::DecodedMode);
    url.setPassword(password, QUrl::DecodedMode);
    return url;
}

bool PutNeedsCredentialProbe(const QUrl& url)
{
    const QString scheme = url.scheme();
    return (scheme.compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ||
            scheme.compare(QLatin1String("http"), Qt::CaseInsensitive) == 0) &&
           !url.userName().isEmpty();
}

QString WithoutUserInfo(QString text, const QString& password)
{
    // The excluded characters keep the match between "://" and the first "/", "?" or "#", so an
    // "@" later in a path is left alone.
    static const QRegularExpression userInfo(
        QStringLiteral("([A-Za-z][A-Za-z0-9+.-]*://)[^/?#@\\s]*@"));
    text.replace(userInfo, QStringLiteral("\\1"));
    // Too short a password would hide parts of ordinary words.
    if (password.size() >= 4)
        text.replace(password, QStringLiteral("***"));
    return text;
}

int ProgressShift(int64_t totalBytes)
{
    // A size of 3 GiB gives 10, and 3221225472 >> 10 is 3145728, which fits an int. The bar's
    // maximum and its value must both be shifted by the same result.
    return totalBytes > INT_MAX ? 10 : 0;
}
