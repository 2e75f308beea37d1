// StoryTransferProtocol: the conversion of an entry, the token request, the signed chunks, the
// story file as metadata file and the closing request. GUI thread only.
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMessageAuthenticationCode>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProgressBar>
#include <QRegularExpression>
#include <QSettings>
#include <QUrl>

#include "appcore.h"
#include "boundedbody.h"
#include "ftransfer.h"
#include "ftransfer_private.h"
#include "jsontext.h"
#include "uploadmaterial.h"

using namespace ftransfer_private;

namespace {

// Turns a story's entries into signed posts, one request per call. RequestToken first converts
// what needs converting and asks for a token, and TakeTokenAnswer stores that token with its key.
// After that SendNext posts a single chunk per call, and AdvanceChunk records it once the server
// has accepted it. SendNext walks the files in order, then the metadata file, and ends with the
// closing request that carries the chunk count. Progress lives in each entry's lastChunkId and
// finished, so a repeated SendNext without AdvanceChunk posts the same chunk again.
const char kConvertedFolder[] = "converted";

// name=value pairs joined with "&", every value percent-encoded, so that a "+" arrives as "+"
// at a form decoder too.
QByteArray FormBody(const QList<QPair<QByteArray, QString>>& items)
{
    QByteArray body;
    for (const auto& item : items) {
        if (!body.isEmpty())
            body += '&';
        // Only the value is encoded, so the names have to be plain form names. A password "a+b&c"
        // goes out as "a%2Bb%26c" and cannot split into a second pair.
        body += item.first + '=' + QUrl::toPercentEncoding(item.second);
    }
    return body;
}

QNetworkRequest StoryRequest(const QUrl& url, const char* type)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, UserAgentString);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray(type));
    return request;
}

void ShowStatus(const QString& text)
{
    // The label is a QPointer and turns null when its widget is destroyed, so a status text that
    // comes late is simply dropped.
    if (shared.label != nullptr)
        shared.label->setText(text);
}

void ShowProgress(int minimum, int maximum, int value)
{
    if (shared.bar == nullptr)
        return;
    // The range goes first because QProgressBar ignores a value outside its current range.
    shared.bar->setRange(minimum, maximum);
    shared.bar->setValue(value);
}

}  // namespace

bool ftransfer_private::HeaderSafe(const QString& text)
{
    if (text.isEmpty())
        return false;
    // A line break in a token would end its header line and start another, which is why control
    // characters are refused. Characters above U+007F pass and travel as UTF-8.
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    }
    return true;
}

QUrl StoryTransferBase(bool http)
{
    // The setting is read at every call, so a changed host takes effect with the next request.
    // Without a settings store the host is empty, fails the pattern and gives an invalid URL.
    const QString host = SettingsStore != nullptr
                             ? SettingsStore->value(QLatin1String(kFtHostSetting)).toString()
                             : QString();
    // Accepts a bracketed IPv6 address or a name made of letters, digits, dots and hyphens, then
    // at most five port digits. A path, a user name or a space therefore cannot get into the base
    // address.
    static const QRegularExpression shape(
        QStringLiteral("^(\\[[0-9A-Fa-f:.]+\\]|[A-Za-z0-9.-]+)(:[0-9]{1,5})?$"));
    if (!shape.match(host).hasMatch())
        return QUrl();
    const QUrl url(QLatin1String(http ? "http://" : "https://") + host +
                       QLatin1String("//upload/api/"),
                   QUrl::StrictMode);
    // The pattern lets some bad ports through: ":70000" is refused by QUrl itself, ":0" by the
    // port test here. Without a port, port() is -1 and passes.
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty() || url.port() == 0)
        return QUrl();
    return url;
}

QByteArray StorySignature(const QString& key, const QByteArray& data)
{
    // hash() takes the message first and the key second; swapped, they would still give 64 digits,
    // but another signature.
    return QMessageAuthenticationCode::hash(data, key.toUtf8(), QCryptographicHash::Sha256).toHex();
}

QByteArray ChunkSignedText(int32_t chunkId, const QString& locator, const QByteArray& chunk)
{
    // OpenSSL's digest uses the processor's SHA extensions, many times the speed of Qt's own
    // SHA-256 on a 1 MiB chunk.
    unsigned char digest[SHA256_DIGEST_LENGTH];
    unsigned int length = 0;
    // A failed digest gives an empty text rather than one built from an unfilled buffer.
    if (EVP_Digest(
            chunk.constData(), size_t(chunk.size()), digest, &length, EVP_sha256(), nullptr) != 1 ||
        length != SHA256_DIGEST_LENGTH)
        return {};
    // The parts are joined without separators: id 3 and locator "s_001_a.wav" give "3s_001_a.wav"
    // followed by 64 hex digits. fromRawData only points at the local digest, and toHex makes the
    // copy that outlives it.
    return QByteArray::number(chunkId) + locator.toUtf8() +
           QByteArray::fromRawData(reinterpret_cast<const char*>(digest), int(length)).toHex();
}

// ---- Conversion

bool FtFileEntry::PrepareFile(int codec)
{
    // This false leaves errorText alone, which is how RequestToken tells "nothing to convert" from
    // a failed conversion.
    if (!convert || file.fileName().isEmpty())
        return false;
    FreeRenderItems();
    const QString path = file.fileName();
    const bool playlist = path.endsWith(QLatin1String(".opl"), Qt::CaseInsensitive);
    if (material->TakePath(path) <= 0 || material->totalFrames() <= 0) {
        FreeRenderItems();
        return true;  // nothing to play: sent as it is, probed again at the next send
    }
    UploadFormat format;
    format.codec = codec;
    // The first item alone decides: 128000 for mono, 384000 otherwise, whatever the codec.
    format.bitrate = material->items()[0].channels == 1 ? 128000 : 384000;
    // completeBaseName drops only the last extension, so "take.1.wav" gives "take.1". A playlist
    // "show.opl" becomes "show_opl", which keeps it apart from a conversion of "show.wav".
    const QString name = SanitizeFileName(QFileInfo(path).completeBaseName()) +
                         QLatin1String(playlist ? "_opl" : "");
    UploadRenderHooks hooks;
    // name is captured by reference; that works because the hooks are used only while this call
    // runs.
    hooks.started = [&name](const QString& extension) {
        ShowStatus(tr("Creating File: ") + name + extension);
    };
    // The counts are 64-bit and the bar takes int, so larger values are held at INT32_MAX instead
    // of wrapping to negative ones.
    hooks.progress = [](int64_t done, int64_t total) {
        ShowProgress(
            0, int(qBound<int64_t>(0, total, INT32_MAX)), int(qBound<int64_t>(0, done, INT32_MAX)));
    };
    // Each conversion gets a folder of its own, named after the entry's locator (unique within
    // the story), so that two "take.wav" from different folders stay two files.
    const QString root = FTransfer::StoryFolder();
    const QString own = root + QLatin1Char('/') + kConvertedFolder + QLatin1Char('/') +
                        (fileLocator.isEmpty() ? QStringLiteral("file") : fileLocator);
    QString rendered;
    QString extension;
    // Starting from the failure status means that a missing story folder or one that cannot be
    // made ends in the same error as a failed rendering.
    int status = kUploadRenderNoFile;
    if (!root.isEmpty() && MakePrivateFolder(own)) {
        // Rendering goes to a scratch folder first, so the target name appears only once a
        // rendering is complete.
        UploadTransferFolder scratch(root);
        status = RenderTransferFile(
            material.get(), format, &scratch, name, hooks, &rendered, &extension);
        if (status == kUploadRenderDone) {
            const QString target = own + QLatin1Char('/') + name + extension;
            // QFile::rename does not overwrite, so the result of an earlier conversion has to go
            // first.
            QFile::remove(target);
            if (!QFile::rename(rendered, target))
                status = kUploadRenderNoFile;
            rendered = target;
        }
    }
    // The rendering reads from material, so the items can be released only now, and they are
    // released whatever the outcome.
    FreeRenderItems();
    if (status == kUploadRenderNothing)
        return true;
    if (status != kUploadRenderDone) {
        // rmdir removes only an empty folder; one that still holds an earlier conversion stays.
        QDir().rmdir(own);
        errorText = tr("Cannot create file for uploading");
        return false;
    }
    const char* type = codec == 0 ? "audio/MPA" : codec == 3 ? "audio/aac" : "audio/x-wav";
    // The empty story id makes SetFile keep the locator's prefix, swap its name part and clear
    // convert, so a later token request does not convert the result again.
    return SetFile(rendered, QLatin1String(type), QString(), 0);
}

// ---- One chunk

QNetworkReply* FtFileEntry::SendChunk(QNetworkAccessManager* manager,
                                      const QString& token,
                                      const QString& key,
                                      bool useHttp,
                                      int size)
{
    // A finished entry returns nullptr without an error text; SendNext looks at finished to tell
    // this from a failure.
    if (manager == nullptr || finished)
        return nullptr;
    if (size < 1)
        size = kFallbackChunkSize;
    // A locator has to pass sanitising unchanged, because it goes into a header and into the
    // signed text. It may come from a story file, so it is checked at each chunk.
    if (fileLocator.isEmpty() || SanitizeFileName(fileLocator) != fileLocator ||
        !HeaderSafe(token)) {
        errorText = tr("Invalid file locator or token: %1").arg(originalName);
        return nullptr;
    }
    bool sizeKnown = false;
    const qint64 expected = fileSize.toLongLong(&sizeKnown);
    // The file stays open between chunks, so these checks and the opening happen only for the
    // first chunk or after a close.
    if (!file.isOpen()) {
        // A FIFO or a folder named in a story file would block or fail the read.
        if (!QFileInfo(file.fileName()).isFile() || !file.open(QIODevice::ReadOnly)) {
            errorText = tr("Cannot read File: %1").arg(originalName);
            return nullptr;
        }
    }
    // lastChunkId is the last accepted chunk, -1 for none. With lastChunkId 2 and size 16384, n is
    // 3 and the position 49152. The position follows from the size, so the size must stay the same
    // during a transfer. The arithmetic is 64-bit to keep large files from overflowing.
    const qint64 n = qint64(lastChunkId) + 1;
    const qint64 position = n * qint64(size);
    if (!sizeKnown || file.size() != expected || position > expected) {
        file.close();
        errorText = tr("The file has changed since it was added: %1").arg(originalName);
        return nullptr;
    }
    // Reached by an empty file, which finishes without any chunk, and by a resumed file whose last
    // chunk was already accepted. An entry that still carries an error text is not marked
    // finished, and SendNext then reports that text.
    if (position == file.size()) {
        file.close();
        if (errorText.isEmpty())
            finished = true;
        return nullptr;
    }
    // The previous read moved the file position, so without the seek a repeated send would pick up
    // the following bytes under the same id.
    if (!file.seek(position)) {
        errorText = tr("Read Error %1").arg(file.errorString());
        return nullptr;
    }
    // The last chunk may be shorter: 40000 bytes at 16384 make chunks of 16384, 16384 and 7232.
    const QByteArray chunk = file.read(size);
    if (chunk.isEmpty()) {
        errorText = tr("Read Error %1").arg(file.errorString());
        return nullptr;
    }
    const QUrl base = StoryTransferBase(useHttp);
    if (!base.isValid()) {
        errorText = tr("The story-transfer server (Upload/FT/Host) is not set or not usable");
        return nullptr;
    }
    const QByteArray id = QByteArray::number(n);
    QNetworkRequest request = StoryRequest(QUrl(base.toString() + QLatin1String("auth/upload")),
                                           "application/octet-stream");
    request.setRawHeader("X-TELVO-TOKEN", token.toUtf8());
    request.setRawHeader("X-TELVO-CHUNK-ID", id);
    request.setRawHeader("X-TELVO-FILE-ID", fileLocator.toUtf8());
    // The MAC binds the bytes to their id and locator, so the id and locator signed here must be
    // those in the headers above.
    request.setRawHeader("X-TELVO-MAC",
                         StorySignature(key, ChunkSignedText(int32_t(n), fileLocator, chunk)));
    return manager->post(request, chunk);
}

// ---- The story's requests

int FTransfer::EffectiveChunkSize() const
{
    return chunkSize < 1 ? kFallbackChunkSize : chunkSize;
}

QNetworkReply* FTransfer::RequestToken()
{
    errorText.clear();
    if (shared.manager == nullptr || shared.bar == nullptr || shared.label == nullptr) {
        errorText = QStringLiteral("call attachNetwork 1e !!");
        return nullptr;
    }
    // Checked before the conversions, which can take long and would be wasted without a usable
    // server.
    const QUrl base = StoryTransferBase(false);
    if (!base.isValid()) {
        errorText = tr("The story-transfer server (Upload/FT/Host) is not set or not usable");
        return nullptr;
    }
    // Each conversion is written to the story file at once, so it is kept when a later one fails.
    // PrepareFile processes pending events, and files must not gain or lose entries meanwhile, as
    // that would invalidate this loop.
    for (const auto& entry : files) {
        if (entry->PrepareFile(conversionCodec)) {
            backup();
        } else if (!entry->errorText.isEmpty()) {
            errorText = tr("Error: %1").arg(entry->errorText);
            return nullptr;
        }
    }
    ShowProgress(0, 100, 0);
    QList<QPair<QByteArray, QString>> items{{"device", shared.device},
                                            {"password", shared.password}};
    // forceNew is added only when no token is held; a held token itself is not part of this
    // request.
    if (token.isEmpty())
        items.append({"forceNew", QStringLiteral("Y")});
    // The answer is read under a bound, asked for as stored (no compression Qt would inflate).
    QNetworkRequest request = BoundedRequest(QUrl(base.toString() + QLatin1String("token")));
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArray("application/x-www-form-urlencoded"));
    QNetworkReply* reply = shared.manager->post(request, FormBody(items));
    // The watch is set before control returns to the event loop, so it is in place when the first
    // bytes arrive.
    WatchBodySize(reply, kMaxStoryFileBytes);
    return reply;
}

bool FTransfer::TakeTokenAnswer(QNetworkReply* reply)
{
    QByteArray body;
    const bool read = reply != nullptr && reply->error() == QNetworkReply::NoError &&
                      TakeBoundedBody(reply, kMaxStoryFileBytes, &body);
    // A failed or oversized read becomes an empty object, whose values are not strings, so all
    // failures end in the one check below.
    const QJsonObject o = read ? ParseJsonText(body).object() : QJsonObject();
    const QJsonValue t = o.value(QLatin1String("token"));
    const QJsonValue k = o.value(QLatin1String("key"));
    if (!t.isString() || !k.isString() || !HeaderSafe(t.toString()) || k.toString().isEmpty()) {
        errorText = tr("Invalid Response");
        return false;
    }
    token = t.toString();
    key = k.toString();
    // False here means that the story file could not be written; the new token and key are held
    // all the same.
    return backup();
}

QNetworkReply* FTransfer::SendNext(bool useHttp)
{
    errorText.clear();
    const int size = EffectiveChunkSize();
    qint64 chunks = 0;
    // Returns true when SendNext has to stop: with a reply posted, or with an error and a null
    // reply. False means that the entry is finished, its chunks are counted and the next entry is
    // due.
    const auto sendOne = [&](FtFileEntry* entry, const QString& shown, QNetworkReply** reply) {
        *reply = entry->SendChunk(shared.manager, token, key, useHttp, size);
        if (*reply != nullptr) {
            ShowStatus(shown);
            const qint64 bytes = entry->fileSize.toLongLong();
            // The maximum is the whole number of chunks plus one: 40000 bytes at 16384 give 3. The
            // value is the number of chunks already accepted, 0 while the first one is under way.
            ShowProgress(
                0, int(qMin<qint64>((bytes + size) / size, INT32_MAX)), entry->lastChunkId + 1);
            return true;
        }
        if (!entry->finished) {
            errorText = tr("Error: %1").arg(entry->errorText);
            return true;
        }
        // Last ids 2, 0 and 0 add 3, 1 and 1, so the closing request reports 5; an empty file
        // keeps -1 and adds 0.
        chunks += qint64(entry->lastChunkId) + 1;
        return false;
    };
    QNetworkReply* reply = nullptr;
    for (const auto& entry : files) {
        // AdvanceChunk skips entries without a path too; both walks have to agree, or it would
        // advance an entry other than the one sent.
        if (entry->fileName().isEmpty())
            continue;
        if (sendOne(entry.get(), tr("Sending: %1").arg(entry->originalName), &reply))
            return reply;
    }
    if (metadata == nullptr) {
        // The server receives a frozen copy in the clean form, so that later writes of the
        // story file cannot change a metadata file that is partly sent.
        if (!WriteFrozenCopy())
            return nullptr;
        // The entry becomes metadata only after SetFile succeeds, so after a failure the next call
        // builds it afresh.
        auto entry = std::make_unique<FtFileEntry>();
        if (!entry->SetFile(FrozenCopyPath(), QStringLiteral("application/json"), storyId, 0)) {
            errorText = tr("Error: %1").arg(entry->errorText);
            return nullptr;
        }
        metadata = std::move(entry);
        backup();
    }
    if (sendOne(metadata.get(), tr("Sending: MetaData"), &reply))
        return reply;

    // Set before the closing request is posted, so that AdvanceChunk does not count its reply as
    // another chunk.
    complete = true;
    ShowStatus(tr("Ready, Files Send Successfully"));
    // The closing request uses https even when the chunks went over http.
    const QUrl base = StoryTransferBase(false);
    if (!base.isValid() || !HeaderSafe(token)) {
        errorText = tr("The story-transfer server (Upload/FT/Host) is not set or not usable");
        return nullptr;
    }
    const QByteArray body = "chunks=" + QByteArray::number(chunks);
    QNetworkRequest request = StoryRequest(QUrl(base.toString() + QLatin1String("auth/done")),
                                           "application/x-www-form-urlencoded");
    request.setRawHeader("X-TELVO-TOKEN", token.toUtf8());
    // What is signed is the hex text of the body's SHA-256, not the body itself.
    request.setRawHeader(
        "X-TELVO-MAC",
        StorySignature(key, QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex()));
    return shared.manager->post(request, body);
}

// To be called once for each accepted chunk, before the next SendNext. It advances the first
// unfinished file, which is the one SendNext posted from, and returns false; it returns true once
// only the metadata file or nothing is left.
bool FTransfer::AdvanceChunk()
{
    if (complete)
        return true;
    const auto advance = [](FtFileEntry* entry) {
        ++entry->lastChunkId;
        // The position is still where SendChunk stopped reading, so the end of the file means that
        // the last chunk was accepted. If the file was closed in between, SendChunk finds the end
        // by position instead.
        if (entry->file.isOpen() && entry->file.atEnd()) {
            entry->file.close();
            entry->finished = true;
        }
    };
    for (const auto& entry : files) {
        if (entry->finished || entry->fileName().isEmpty())
            continue;
        advance(entry.get());
        // Written after every chunk, so an interrupted transfer resumes at the next one.
        backup();
        return false;
    }
    if (metadata != nullptr && !metadata->finished)
        advance(metadata.get());
    if (metadata != nullptr)
        backup();
    return true;
}

void FTransfer::ResetTransfer()
{
    // The state is cleared before the write, so the story file no longer holds the old progress.
    ClearTransferState();
    backup();
}
