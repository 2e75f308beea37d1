// The story model: entries, the story file in its two forms, backup, restore, archive, history
// and the send check. GUI thread only.
#include "ftransfer.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <sys/stat.h>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTreeWidget>
#include <QUuid>

#include "credentials.h"
#include "ftransfer_private.h"
#include "jsontext.h"
#include "settingsfile.h"
#include "uploadmaterial.h"

const char kFtHostSetting[] = "Upload/FT/Host";

namespace ftransfer_private {

// Process-wide values used by all FTransfer objects: the network objects, the password, the device
// identifier and the two folders. The folders stay empty until restore is called with a folder
// name.
Shared shared;

// Missing parents are made with default rights; just the last level is closed to other users. The
// rights are set again at the end even if the folder existed, so one made earlier with wider
// rights is narrowed too. An empty path fails.
bool MakePrivateFolder(const QString& path)
{
    if (path.isEmpty())
        return false;
    if (!QFileInfo(path).isDir()) {
        const QString parent = QFileInfo(path).absolutePath();
        if (!QFileInfo(parent).isDir() && !QDir().mkpath(parent))
            return false;
        // A failed mkdir still counts as success if the folder is there now, for example because
        // another process made it after the first test.
        if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0 && !QFileInfo(path).isDir())
            return false;
    }
    return QFile::setPermissions(
        path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// The target is removed first because QFile::copy refuses to overwrite an existing file. For the
// same reason the two paths must never name the same file.
bool CopyPrivate(const QString& from, const QString& to)
{
    QFile::remove(to);
    if (!QFile::copy(from, to))
        return false;
    // QFile::copy takes over the rights of the source, so they have to be narrowed after copying.
    return QFile::setPermissions(to, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

QString NowIso(qint64 plusDays)
{
    return QDateTime::currentDateTimeUtc().addDays(plusDays).toString(Qt::ISODate);
}

}  // namespace ftransfer_private

using namespace ftransfer_private;

namespace {

// Signature texts of the operations, fixed whatever the compiler would print.
const char kBackupPrefix[] = "bool FTransfer::backup()";
const char kRestorePrefix[] = "bool FTransfer::restore(const QString&)";
const char kRemovePrefix[] = "bool FTransfer::removeFile(const QString&)";

// RemoveCopy depends on this layout: files in "converted" lie one subfolder deeper, files in
// "outbox" lie directly in it.
const char kConvertedFolder[] = "converted";
const char kOutboxFolder[] = "outbox";

// A missing value or one of another type leaves the target as it was. Callers therefore set the
// default beforehand, and must clear a variable that they use twice.
void ReadString(const QJsonObject& o, const char* name, QString* to)
{
    const QJsonValue v = o.value(QLatin1String(name));
    if (v.isString())
        *to = v.toString();
}

// An integral JSON number within int32 from minimum on.
void ReadInt(const QJsonObject& o, const char* name, int32_t minimum, int32_t* to)
{
    const QJsonValue v = o.value(QLatin1String(name));
    if (!v.isDouble())
        return;
    // The range is tested before the cast because converting a double outside int32 is undefined.
    // With a minimum of -1, 3.0 is stored as 3, while -2 and 3.5 leave the target unchanged.
    const double d = v.toDouble();
    if (d >= double(minimum) && d <= double(INT32_MAX) && std::floor(d) == d)
        *to = int32_t(d);
}

void ReadBool(const QJsonObject& o, const char* name, bool* to)
{
    const QJsonValue v = o.value(QLatin1String(name));
    if (v.isBool())
        *to = v.toBool();
}

// Files newest first, as the listing of the story and history folders asks.
QFileInfoList NewestFirst(const QString& folder, const QString& pattern)
{
    // QDir with an empty path means the current directory, so without this test files from there
    // would be listed as stories.
    if (folder.isEmpty())
        return {};
    return QDir(folder).entryInfoList(QStringList(pattern), QDir::Files, QDir::Time);
}

// A token or key read from disk: scrambled; one that does not unscramble reads as none.
QString Unscrambled(const QString& stored)
{
    return stored.isEmpty() ? QString() : UnscrambleCredential(stored);
}

}  // namespace

// Characters outside the ASCII set below are dropped, not replaced: "a/b ü.wav" becomes "ab .wav".
// Different names can therefore end up equal; the number in the file locator keeps those of one
// story apart.
QString SanitizeFileName(const QString& text)
{
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if ((u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') ||
            u == '-' || u == '+' || u == '.' || u == '_' || u == ' ')
            kept += c;
    }
    // Cutting from the left keeps the file extension.
    return kept.right(200);
}

// ---- FtFileEntry

FtFileEntry::FtFileEntry() : material(std::make_unique<UploadMaterial>()) {}

FtFileEntry::~FtFileEntry()
{
    if (file.isOpen())
        file.close();
    FreeRenderItems();
}

void FtFileEntry::FreeRenderItems()
{
    material->Clear();
}

// Works in two ways. With a story id the entry gets a new locator: id "ab", number 7 and
// "talk.wav" give "ab_007_talk.wav". With an empty id the entry is pointed at a replacement file
// and keeps its locator prefix: "talk.mp3" then gives "ab_007_talk.mp3". If the file cannot be
// read, the path is already set, but locator, size and transfer position keep their old values.
bool FtFileEntry::SetFile(const QString& path,
                          const QString& type,
                          const QString& storyId,
                          int number)
{
    if (file.isOpen())
        file.close();
    file.setFileName(path);
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable()) {
        errorText = tr("File cannot be read");
        return false;
    }
    modificationTime = info.lastModified().toUTC().toString(Qt::ISODate);
    fileSize = QString::number(info.size());
    mimeType = type;
    if (!storyId.isEmpty()) {
        originalName = info.fileName();
        // Number 0 means the plain file name, as restore uses it for the metadata file. The
        // three-argument arg() replaces all markers in one pass, so a "%1" inside a file name is
        // not taken for a marker.
        fileLocator = number == 0
                          ? originalName
                          : QStringLiteral("%1_%2_%3")
                                .arg(storyId,
                                     QStringLiteral("%1").arg(number, 3, 10, QLatin1Char('0')),
                                     originalName);
        // The limit of 200 characters cuts at the front. A UUID, the three-digit number and two
        // underscores take 41, so a name of more than 159 characters costs the start of the story
        // id.
        fileLocator = SanitizeFileName(fileLocator);
        if (originalName.endsWith(QLatin1String(".wav"), Qt::CaseInsensitive) ||
            originalName.endsWith(QLatin1String(".opl"), Qt::CaseInsensitive))
            convert = true;
    } else {
        // The locator holds the old name in its sanitized form, so the name must be sanitized the
        // same way before it can be found and taken out. What stays is the prefix of id and
        // number.
        originalName = SanitizeFileName(originalName);
        if (!originalName.isEmpty())
            fileLocator.remove(originalName, Qt::CaseSensitive);
        originalName = info.fileName();
        fileLocator += originalName;
        convert = false;
    }
    // Position -1 means that nothing has been sent. New file content must start from there,
    // whatever was sent of the previous file.
    lastChunkId = -1;
    finished = false;
    errorText.clear();
    return true;
}

// Deletes just the copies kept below the story folder, not the files the user picked elsewhere.
// With folder "/s", "/s/converted/x/a.mp3" and "/s/outbox/i.json" are removed, while
// "/music/a.wav" is merely closed. The file name stays set in the entry.
void FtFileEntry::RemoveCopy(const QString& folder)
{
    if (file.isOpen())
        file.close();
    const QString path = file.fileName();
    if (folder.isEmpty() || path.isEmpty())
        return;
    const QFileInfo info(path);
    const QString root = QDir(folder).absolutePath();
    const QString parent = info.absolutePath();
    if (QFileInfo(parent).absolutePath() == root + QLatin1Char('/') + kConvertedFolder) {
        QFile::remove(path);
        QDir().rmdir(parent);  // only when empty
    } else if (parent == root + QLatin1Char('/') + kOutboxFolder) {
        QFile::remove(path);
    }
}

// The clean form leaves out what matters on this machine alone: the local path, the finished mark
// and the conversion mark. FromJson reads both forms.
QJsonObject FtFileEntry::ToJson(bool clean) const
{
    QJsonObject o;
    o.insert(QStringLiteral("ModificationDateAndTime"), modificationTime);
    o.insert(QStringLiteral("FileLocator"), fileLocator);
    o.insert(QStringLiteral("OriginalName"), originalName);
    o.insert(QStringLiteral("MimeType"), mimeType);
    o.insert(QStringLiteral("FileSize"), fileSize);
    o.insert(QStringLiteral("LastChunkId"), lastChunkId);
    if (!clean) {
        o.insert(QStringLiteral("UploadFile"), file.fileName());
        o.insert(QStringLiteral("Finished"), finished);
        o.insert(QStringLiteral("Convert"), convert);
    }
    return o;
}

bool FtFileEntry::FromJson(const QJsonObject& o)
{
    errorText.clear();
    ReadString(o, "ModificationDateAndTime", &modificationTime);
    ReadString(o, "FileLocator", &fileLocator);
    ReadString(o, "OriginalName", &originalName);
    ReadString(o, "MimeType", &mimeType);
    ReadString(o, "FileSize", &fileSize);
    ReadInt(o, "LastChunkId", -1, &lastChunkId);
    // The clean form has no "Finished" value, so an entry read from it counts as finished. It also
    // gets an empty file name, which HasPendingFiles, TotalSizeGb and CanSend take as nothing to
    // send.
    finished = true;
    ReadBool(o, "Finished", &finished);
    ReadBool(o, "Convert", &convert);
    QString upload;
    ReadString(o, "UploadFile", &upload);
    if (file.isOpen())
        file.close();
    file.setFileName(upload);
    return true;
}

// ---- FTransfer: process-wide values

FTransfer::FTransfer() = default;
FTransfer::~FTransfer() = default;

// CanSend answers false as long as the manager is null.
bool FTransfer::attachNetwork(QNetworkAccessManager* manager, QProgressBar* bar, QLabel* label)
{
    shared.manager = manager;
    shared.bar = bar;
    shared.label = label;
    return true;
}

// Kept in memory for the whole process; StoryJson does not write it to the story file.
void FTransfer::SetPassword(const QString& password)
{
    shared.password = password;
}

void FTransfer::SetDeviceIdentifier(const QString& identifier)
{
    shared.device = identifier;
}

QString FTransfer::StoryFolder()
{
    return shared.storyFolder;
}

QString FTransfer::HistoryFolder()
{
    return shared.historyFolder;
}

// ---- The story

void FTransfer::NewStoryFile()
{
    // SetStoryFields and AddFile both call this first, so whichever comes first starts the story
    // and the other one keeps its id.
    if (!storyId.isEmpty())
        return;
    storyId = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    // Counting starts at 1 because SetFile treats 0 as a request for a name without a number.
    nextFileNumber = 1;
    token.clear();
    key.clear();
    // Without a story folder (restore not called) the story has no file: backup says so.
    storyFilePath = shared.storyFolder.isEmpty()
                        ? QString()
                        : shared.storyFolder + QLatin1Char('/') + storyId + QLatin1String(".json");
}

// Starts a story if there is none and saves it at once. The result is that of backup, so false
// means the fields are set in memory but not written.
bool FTransfer::SetStoryFields(const QString& workingTitle_,
                               const QString& givenName_,
                               const QString& familyName_,
                               const QString& telephoneNumber_,
                               const QString& organisation_,
                               const QString& locationDescription_,
                               const QString& generalComments_,
                               const QString& notificationList_)
{
    NewStoryFile();
    workingTitle = workingTitle_;
    givenName = givenName_;
    familyName = familyName_;
    telephoneNumber = telephoneNumber_;
    organisation = organisation_;
    locationDescription = locationDescription_;
    generalComments = generalComments_;
    notificationList = notificationList_;
    // Makes backup write the full form, with local paths and transfer data, instead of the clean
    // one.
    complete = false;
    errorText.clear();
    backup();
    return errorText.isEmpty();
}

// A path already in the list is accepted without a second entry. A file that cannot be read is
// still appended with its error text and uses up its number, but the call returns false.
bool FTransfer::AddFile(const QString& path, const QString& type)
{
    NewStoryFile();
    for (const auto& entry : files) {
        if (entry->fileName() == path)
            return true;
    }
    auto entry = std::make_unique<FtFileEntry>();
    const int number = nextFileNumber++;
    if (!entry->SetFile(path, type, storyId, number))
        errorText = tr("Error: %1").arg(entry->errorText);
    files.push_back(std::move(entry));
    // backup clears errorText, so the message from SetFile is put aside and put back if saving
    // went well. If both fail, the message from backup stays.
    const QString kept = errorText;
    backup();
    if (errorText.isEmpty())
        errorText = kept;
    return errorText.isEmpty();
}

bool FTransfer::removeFile(const QString& path)
{
    for (auto it = files.begin(); it != files.end(); ++it) {
        if ((*it)->fileName() != path)
            continue;
        (*it)->RemoveCopy(shared.storyFolder);
        // Erasing invalidates the iterator, so the loop must be left here. The number is not given
        // out again: after removing file 2 of 3, the next one gets 004, and no locator is used
        // twice.
        files.erase(it);
        backup();
        return errorText.isEmpty();
    }
    errorText = QLatin1String(kRemovePrefix) + tr("File was not in List");
    return false;
}

QJsonObject FTransfer::StoryJson(bool clean) const
{
    QJsonObject author;
    author.insert(QStringLiteral("GivenName"), givenName);
    author.insert(QStringLiteral("FamilyName"), familyName);
    author.insert(QStringLiteral("TelephoneNumber"), telephoneNumber);
    author.insert(QStringLiteral("Organisation"), organisation);
    QJsonArray list;
    for (const auto& entry : files)
        list.append(entry->ToJson(clean));
    // The metadata entry shares the list with the user's files, but appears in the full form
    // alone. The frozen copy, being clean, thus does not list itself. restore tells the entry
    // apart by its name.
    if (!clean && metadata != nullptr)
        list.append(metadata->ToJson(clean));
    QJsonObject o;
    o.insert(QStringLiteral("TelvoModelVersion"), QLatin1String(kModelVersion));
    o.insert(QStringLiteral("MainExternalIdentification"), storyId);
    o.insert(QStringLiteral("ModificationDateAndTime"), modificationTime);
    o.insert(QStringLiteral("WorkingTitle"), workingTitle);
    o.insert(QStringLiteral("LocationDescription"), locationDescription);
    o.insert(QStringLiteral("GeneralComments"), generalComments);
    o.insert(QStringLiteral("ExpireDateAndTime"), expiryTime);
    o.insert(QStringLiteral("Author"), author);
    o.insert(QStringLiteral("FileList"), list);
    // "a;b" becomes two array elements and restore joins them again. An empty text becomes one
    // empty element, which also joins back to an empty text.
    o.insert(QStringLiteral("Notification"),
             QJsonArray::fromStringList(notificationList.split(QLatin1Char(';'))));
    // Saved so that numbering goes on after a restart and does not repeat locators.
    o.insert(QStringLiteral("FileNumber"), nextFileNumber);
    if (!clean) {
        // The presence of this value counts, not its content: ListHistory shows a story that has
        // it as cancelled and one without it as sent.
        o.insert(QStringLiteral("Finished"), false);
        o.insert(QStringLiteral("TransferToken"),
                 token.isEmpty() ? QString() : ScrambleCredential(token));
        o.insert(QStringLiteral("TransferHmac"),
                 key.isEmpty() ? QString() : ScrambleCredential(key));
    }
    return o;
}

// Writes either form to any path and leaves the reason for a failure in errorText, behind the
// given prefix. It does not clear errorText on success; backup does that beforehand.
bool FTransfer::WriteStory(const QString& path, bool clean, const char* prefix)
{
    const QString head = QLatin1String(prefix);
    if (!PrepareSettingsFile(path)) {
        errorText = head + QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        errorText = head + out.errorString();
        return false;
    }
    // Both times must be set before StoryJson runs, since it takes them from the members. With the
    // 7 days that DiscardStory sets, the expiry lies one week after this write.
    modificationTime = NowIso(0);
    expiryTime = NowIso(expirationDays);
    const QByteArray text = QJsonDocument(StoryJson(clean)).toJson(QJsonDocument::Indented);
    // QFile buffers its output, so a full disk may not show until the flush; its result has to be
    // tested as well.
    if (out.write(text) < 1 || !out.flush()) {
        errorText = head + out.errorString();
        return false;
    }
    out.close();
    return true;
}

// The member complete picks the form: clean once it is set, full before. Any earlier message in
// errorText is lost, so callers that need it must save it.
bool FTransfer::backup()
{
    errorText.clear();
    if (storyFilePath.isEmpty()) {
        errorText = QLatin1String(kBackupPrefix) + tr("Invalid json filename");
        return false;
    }
    WriteStory(storyFilePath, complete, kBackupPrefix);
    return errorText.isEmpty();
}

// The copy has the same file name as the story file. restore relies on this to recognize the
// metadata entry.
QString FTransfer::FrozenCopyPath() const
{
    return shared.storyFolder + QLatin1Char('/') + kOutboxFolder + QLatin1Char('/') +
           QFileInfo(storyFilePath).fileName();
}

// Written in the clean form whatever complete says. Later calls of backup rewrite the story file
// but leave this copy alone, so its content stays the same while it is being sent.
bool FTransfer::WriteFrozenCopy()
{
    if (!MakePrivateFolder(shared.storyFolder + QLatin1Char('/') + kOutboxFolder)) {
        errorText = QLatin1String(kBackupPrefix) + tr("Invalid json filename");
        return false;
    }
    return WriteStory(FrozenCopyPath(), true, kBackupPrefix);
}

// A folder name sets the process-wide folders; an empty one reuses those already set, as
// RestoreFromHistory does. Finding no story file is a success and leaves an empty story.
bool FTransfer::restore(const QString& folder)
{
    const QString head = QLatin1String(kRestorePrefix);
    if (!folder.isEmpty()) {
        shared.storyFolder = QDir(folder).absolutePath();
        shared.historyFolder = shared.storyFolder + QLatin1String("/history");
        if (!MakePrivateFolder(shared.storyFolder) || !MakePrivateFolder(shared.historyFolder)) {
            errorText = head + tr("Could not create sornft directory");
            return false;
        }
    }
    // This also deletes the file of the story held so far. A caller that wants to keep that story
    // must archive it first.
    DiscardStory();
    // The search does not go into subfolders, so the history and the frozen copies in the outbox
    // are not found.
    const QFileInfoList found = NewestFirst(shared.storyFolder, QStringLiteral("*.json"));
    if (found.isEmpty())
        return true;
    storyFilePath = found.first().absoluteFilePath();
    QFile in(storyFilePath);
    if (!in.open(QIODevice::ReadOnly)) {
        errorText = head + in.errorString();
        return false;
    }
    // Reading one byte more than allowed shows that a file is too big without loading all of it.
    // Such a file is handled like one that cannot be parsed.
    const QByteArray text = in.read(kMaxStoryFileBytes + 1);
    in.close();
    const QJsonDocument doc =
        text.size() > kMaxStoryFileBytes ? QJsonDocument() : ParseJsonText(text);
    if (!doc.isObject()) {
        errorText = head + tr("The story file cannot be read");
        return false;
    }
    const QJsonObject o = doc.object();
    // A missing version counts as the current one. A different version sets the error text, but
    // reading goes on, so the story can be loaded although the result is false.
    QString version = QLatin1String(kModelVersion);
    ReadString(o, "TelvoModelVersion", &version);
    if (version != QLatin1String(kModelVersion))
        errorText = head + tr("Wrong Model Version");
    ReadString(o, "MainExternalIdentification", &storyId);
    ReadString(o, "ModificationDateAndTime", &modificationTime);
    ReadString(o, "WorkingTitle", &workingTitle);
    ReadString(o, "LocationDescription", &locationDescription);
    ReadString(o, "GeneralComments", &generalComments);
    ReadString(o, "ExpireDateAndTime", &expiryTime);
    QString stored;
    ReadString(o, "TransferToken", &stored);
    token = Unscrambled(stored);
    // ReadString leaves its target alone if the value is missing, so without this the token text
    // would be taken for the key.
    stored.clear();
    ReadString(o, "TransferHmac", &stored);
    key = Unscrambled(stored);
    // Token and key are of use only together. If one is missing or the token does not pass
    // HeaderSafe, both are dropped.
    if (!HeaderSafe(token) || key.isEmpty()) {
        token.clear();
        key.clear();
    }
    ReadInt(o, "FileNumber", INT32_MIN, &nextFileNumber);
    const QJsonObject author = o.value(QLatin1String("Author")).toObject();
    ReadString(author, "GivenName", &givenName);
    ReadString(author, "FamilyName", &familyName);
    ReadString(author, "TelephoneNumber", &telephoneNumber);
    ReadString(author, "Organisation", &organisation);
    QStringList notes;
    for (const QJsonValue& v : o.value(QLatin1String("Notification")).toArray())
        notes << v.toString();
    notificationList = notes.join(QLatin1Char(';'));

    const QString ownName = QFileInfo(storyFilePath).fileName();
    for (const QJsonValue& v : o.value(QLatin1String("FileList")).toArray()) {
        auto entry = std::make_unique<FtFileEntry>();
        entry->FromJson(v.toObject());
        if (entry->originalName == ownName) {
            metadata = std::move(entry);
        } else {
            files.push_back(std::move(entry));
        }
    }
    // A metadata file that is not sent yet: its frozen copy is (re)written in the clean form,
    // unless part of it already went out (the server then holds the start of this copy).
    if (metadata != nullptr && !metadata->finished &&
        (metadata->lastChunkId < 0 || !QFileInfo(metadata->fileName()).isFile())) {
        const QString kept = errorText;
        if (WriteFrozenCopy()) {
            // SetFile also resets the transfer position, which fits the newly written copy. Number
            // 0 keeps the plain name, so the next restore recognizes the entry again.
            metadata->SetFile(FrozenCopyPath(), QStringLiteral("application/json"), storyId, 0);
        }
        // WriteFrozenCopy replaces errorText when it fails and leaves it alone otherwise. With "A"
        // from before and a failure "B" the result is "AB"; without a failure it stays "A".
        errorText = kept + (errorText == kept ? QString() : errorText);
    }
    complete = false;
    return errorText.isEmpty();
}

// Saves first so that the history gets the current state, in the form that complete selects. The
// story itself stays in place; DiscardStory removes it.
bool FTransfer::Archive()
{
    if (storyFilePath.isEmpty())
        return false;
    backup();
    const QString target =
        shared.historyFolder + QLatin1Char('/') + QFileInfo(storyFilePath).fileName();
    if (!CopyPrivate(storyFilePath, target)) {
        errorText = tr("Cannot Archive the story");
        return false;
    }
    return errorText.isEmpty();
}

// The copies must be removed before the entries go, because the entries hold their paths. Files
// the user picked elsewhere stay on disk, and so do the process-wide folders and password.
void FTransfer::DiscardStory()
{
    if (!storyFilePath.isEmpty())
        QFile::remove(storyFilePath);
    for (auto& entry : files) {
        entry->RemoveCopy(shared.storyFolder);
        entry->FreeRenderItems();
    }
    files.clear();
    if (metadata != nullptr)
        metadata->RemoveCopy(shared.storyFolder);
    metadata.reset();
    storyId.clear();
    modificationTime.clear();
    workingTitle.clear();
    givenName.clear();
    familyName.clear();
    telephoneNumber.clear();
    organisation.clear();
    locationDescription.clear();
    generalComments.clear();
    expiryTime.clear();
    notificationList.clear();
    storyFilePath.clear();
    errorText.clear();
    expirationDays = 7;
    complete = false;
    token.clear();
    key.clear();
}

// Puts the story back to the state before any sending: no token or key, no metadata file, and each
// entry with a local file starting from its first byte again.
void FTransfer::ClearTransferState()
{
    errorText.clear();
    key.clear();
    token.clear();
    complete = false;
    if (metadata != nullptr)
        metadata->RemoveCopy(shared.storyFolder);
    metadata.reset();
    for (auto& entry : files) {
        // An entry without a local path cannot be sent again, so it keeps its finished mark.
        if (entry->fileName().isEmpty())
            continue;
        if (entry->file.isOpen())
            entry->file.close();
        entry->lastChunkId = -1;
        entry->finished = false;
        entry->errorText.clear();
    }
}

bool FTransfer::RestoreFromHistory(const QString& path)
{
    // The story being put together goes into the history as cancelled, as Cancel does, so that
    // it can be taken back in turn.
    if (!storyId.isEmpty()) {
        // Makes Archive write the full form, which ListHistory shows as cancelled.
        complete = false;
        Archive();
        DiscardStory();
    } else if (!storyFilePath.isEmpty()) {
        QFile::remove(storyFilePath);
    }
    const QString target = shared.storyFolder + QLatin1Char('/') + QFileInfo(path).fileName();
    // The folder is tested before the copy; with an empty one the target would lie in the root
    // directory.
    if (shared.storyFolder.isEmpty() || !CopyPrivate(path, target)) {
        errorText = tr("Cannot Retrieve the story");
        return false;
    }
    if (!restore(QString()))
        return false;
    // The history file may hold a token and positions from its earlier transfer. They are cleared
    // and the result is saved, so that a later restore does not read them back.
    ClearTransferState();
    backup();
    return true;
}

bool FTransfer::ClearHistory()
{
    errorText.clear();
    // An empty path would make QDir use the current directory, and the loop below would delete
    // files there.
    if (shared.historyFolder.isEmpty())
        return true;
    const QFileInfoList list =
        QDir(shared.historyFolder).entryInfoList(QStringList(QStringLiteral("*.*")), QDir::Files);
    for (const QFileInfo& info : list) {
        if (!QFile::remove(info.absoluteFilePath())) {
            errorText = tr("Error: History cannot be cleared");
            // Stops at the first file that cannot be removed; those before it are already gone.
            break;
        }
    }
    return errorText.isEmpty();
}

// Adds one row per story, newest first. A file that opens but cannot be parsed still gets a row,
// with no date, a count of 0 and the read error as title. One that cannot be opened ends the
// listing.
bool FTransfer::ListHistory(QTreeWidget* tree)
{
    errorText.clear();
    tree->clear();
    for (const QFileInfo& info : NewestFirst(shared.historyFolder, QStringLiteral("*.json"))) {
        QFile in(info.absoluteFilePath());
        if (!in.open(QIODevice::ReadOnly)) {
            errorText = in.errorString();
            break;
        }
        const QByteArray text = in.read(kMaxStoryFileBytes + 1);
        const QJsonObject o =
            text.size() > kMaxStoryFileBytes ? QJsonObject() : ParseJsonText(text).object();
        const QDateTime when = QDateTime::fromString(
            o.value(QLatin1String("ModificationDateAndTime")).toString(), Qt::ISODate);
        QDateTime utc = when;
        // A time text without a zone mark is parsed as local time. This keeps the clock reading
        // and declares it UTC, so 10:00 is shown as 12:00 in a zone two hours ahead.
        utc.setTimeSpec(Qt::UTC);
        const QJsonValue title = o.value(QLatin1String("WorkingTitle"));
        auto* row = new QTreeWidgetItem(tree);
        row->setText(0,
                     when.isValid()
                         ? QLocale::system().toString(utc.toLocalTime(), QLocale::ShortFormat)
                         : QString());
        row->setText(1, QString::number(o.value(QLatin1String("FileList")).toArray().size()));
        row->setText(2, o.contains(QLatin1String("Finished")) ? tr("Cancelled") : tr("Send"));
        row->setText(3, title.isString() ? title.toString() : tr("! Read Error"));
        // The full path travels with the row, in the form that RestoreFromHistory takes.
        row->setData(0, Qt::UserRole, info.absoluteFilePath());
    }
    for (int c = 0; c < 3; ++c)
        tree->resizeColumnToContents(c);
    return errorText.isEmpty();
}

// A named entry counts even if its own upload has finished; only complete ends the pending state
// for the whole story.
bool FTransfer::HasPendingFiles() const
{
    if (complete)
        return false;
    for (const auto& entry : files) {
        if (!entry->fileName().isEmpty())
            return true;
    }
    return false;
}

// Counts in units of 1024³ bytes: a file of 536870912 bytes adds 0.5. A size text that is not a
// number adds 0.
float FTransfer::TotalSizeGb() const
{
    float sum = 0.0f;
    for (const auto& entry : files) {
        if (!entry->fileName().isEmpty())
            sum += entry->fileSize.toFloat();
    }
    return sum * (1.0f / 1073741824.0f);
}

// Given name, organisation and comments may be empty; the fields tested here may not.
bool FTransfer::CanSend() const
{
    if (shared.manager == nullptr)
        return false;
    if (workingTitle.isEmpty() || familyName.isEmpty() || locationDescription.isEmpty() ||
        notificationList.isEmpty() || telephoneNumber.isEmpty())
        return false;
    bool named = false;
    for (const auto& entry : files)
        named = named || !entry->fileName().isEmpty();
    if (!named)
        return false;
    // A limit of 0 means no limit. A total equal to the limit still passes: with a limit of 2, 2.0
    // is allowed and 2.5 is not.
    return maxTotalSizeGb == 0 || !(TotalSizeGb() > float(maxTotalSizeGb));
}
