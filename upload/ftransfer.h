// A story for the story-transfer server: its texts, its files (FtFileEntry) and the state of its
// transfer, kept as a JSON file (the story file) in the story folder, with copies of finished and
// cancelled stories in the history folder; and the story-transfer protocol that sends it
// (StoryTransferProtocol: conversion, token, signed chunks, the story file as metadata file and
// the closing request).
//
// Folders and files. The story folder holds the current story file "<story id>.json", the
// converted files ("converted/<locator>/<name>") and the frozen clean copy of the story file that
// is uploaded as the metadata file ("outbox/<story id>.json"); the history folder
// ("<story folder>/history") holds one story file per finished or cancelled story. Folders are
// made with mode 0700, files with mode 0600. The token and the signing key are kept scrambled
// (ScrambleCredential); the clean form holds neither.
//
// Requests go to "https://<host>//upload/api/" (the host from the setting "Upload/FT/Host",
// optionally with ":port"); with the http variant only chunks go to "http://<host>//upload/api/".
// Every request carries the program's user agent. Signatures are HMAC-SHA256 in lower-case hex,
// keyed with the key's UTF-8, which is never sent.
//
// Threads: GUI thread only. A conversion processes pending events after every block.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <QCoreApplication>
#include <QFile>
#include <QJsonObject>
#include <QString>

class QLabel;
class QNetworkAccessManager;
class QNetworkReply;
class QProgressBar;
class QTreeWidget;
class QUrl;
class UploadMaterial;

// The setting of the story-transfer server: a host, optionally with ":port"; empty by default,
// and then nothing is sent.
extern const char kFtHostSetting[];  // "Upload/FT/Host"

// text with only 0-9, A-Z, a-z, "-", "+", ".", "_" and the space, then its last 200 characters.
QString SanitizeFileName(const QString& text);

// The https base address "https://<host>//upload/api/" (http: "http://..." with the same host),
// from kFtHostSetting. Invalid when the host is empty or not a host with an optional port (a
// "/", "@", a space, a bad port...).
QUrl StoryTransferBase(bool http);

// HMAC-SHA256 of data keyed with the key's UTF-8, as 64 lower-case hex digits.
QByteArray StorySignature(const QString& key, const QByteArray& data);
// The signed text of a chunk: the id's decimal text, the locator's UTF-8 and the lower-case hex
// SHA-256 of the chunk's bytes.
QByteArray ChunkSignedText(int32_t chunkId, const QString& locator, const QByteArray& chunk);

// One file of a story.
class FtFileEntry {
    Q_DECLARE_TR_FUNCTIONS(FtFileEntry)

public:
    FtFileEntry();
    ~FtFileEntry();
    FtFileEntry(const FtFileEntry&) = delete;
    FtFileEntry& operator=(const FtFileEntry&) = delete;

    // Takes path into the entry (see the story model): false with "File cannot be read" when it
    // is not readable. With a non-empty storyId the locator becomes "<id>_<number, 3 digits at
    // least>_<name>" (the name alone for number 0), sanitised, and a ".wav" or ".opl" name sets
    // convert; with an empty one (after a conversion) the locator's name part is replaced by the
    // new file's name and convert is cleared.
    bool SetFile(const QString& path, const QString& type, const QString& storyId, int number);
    // Deletes the entry's file when this story made it in folder (a converted file or the frozen
    // story copy); a file the user added is never deleted.
    void RemoveCopy(const QString& folder);
    // The file object; clean leaves out "UploadFile", "Finished" and "Convert".
    QJsonObject ToJson(bool clean) const;
    // Reads a file object; a key missing or of another type keeps the entry's value, a missing
    // "Finished" reads as true. Always true.
    bool FromJson(const QJsonObject& object);
    void FreeRenderItems();

    // Converts a ".wav" or ".opl" file that needs it into the story folder with codec (0 MP2,
    // 3 AAC-HE, 10 linear PCM). False without a conversion to do, or with errorText set; true
    // after a conversion, and true with the entry unchanged when the probe finds nothing to play.
    bool PrepareFile(int codec);
    // Posts the entry's next chunk; none (nullptr) when the entry is finished (it is marked so
    // when its file is at its end) or on an error (errorText says why).
    QNetworkReply* SendChunk(QNetworkAccessManager* manager,
                             const QString& token,
                             const QString& key,
                             bool useHttp,
                             int chunkSize);

    QString fileName() const { return file.fileName(); }

    QString modificationTime;  // UTC, ISO 8601 with "Z"
    QString fileLocator;       // the server's name of the file
    QString originalName;      // without folder
    QString mimeType;
    QString fileSize;  // [bytes], decimal
    QFile file;        // the path that is uploaded; open while chunks are read
    int32_t lastChunkId = -1;
    bool finished = false;
    bool convert = false;
    QString errorText;
    std::unique_ptr<UploadMaterial> material;  // the render job of a conversion
};

class FTransfer {
    Q_DECLARE_TR_FUNCTIONS(FTransfer)

public:
    FTransfer();
    ~FTransfer();
    FTransfer(const FTransfer&) = delete;
    FTransfer& operator=(const FTransfer&) = delete;

    // Process-wide values.
    static bool attachNetwork(QNetworkAccessManager* manager, QProgressBar* bar, QLabel* label);
    static void SetPassword(const QString& password);
    static void SetDeviceIdentifier(const QString& identifier);
    static QString StoryFolder();
    static QString HistoryFolder();

    bool restore(const QString& folder);
    void NewStoryFile();
    bool SetStoryFields(const QString& workingTitle,
                        const QString& givenName,
                        const QString& familyName,
                        const QString& telephoneNumber,
                        const QString& organisation,
                        const QString& locationDescription,
                        const QString& generalComments,
                        const QString& notificationList);
    bool AddFile(const QString& path, const QString& type);
    bool removeFile(const QString& path);
    bool backup();
    bool Archive();
    void DiscardStory();
    bool RestoreFromHistory(const QString& path);
    bool ClearHistory();
    bool ListHistory(QTreeWidget* tree);
    bool HasPendingFiles() const;
    bool CanSend() const;
    float TotalSizeGb() const;
    QString LastError() const { return errorText; }

    // The protocol.
    QNetworkReply* RequestToken();
    // Takes a finished token reply: a JSON object (at most 1 MiB) with non-empty "token" and
    // "key" strings, neither holding a control character. Stores both and writes the story file;
    // false with "Invalid Response" otherwise (the held token stays).
    bool TakeTokenAnswer(QNetworkReply* reply);
    QNetworkReply* SendNext(bool useHttp);
    bool AdvanceChunk();
    void ResetTransfer();
    // The chunk size the transfer uses: chunkSize, or 16384 below 1.
    int EffectiveChunkSize() const;

    QString storyId;
    QString modificationTime;
    QString workingTitle;
    QString givenName;
    QString familyName;
    QString telephoneNumber;
    QString organisation;
    QString locationDescription;
    QString generalComments;
    QString expiryTime;
    QString notificationList;  // joined with ";"
    int32_t expirationDays = 7;
    int32_t maxTotalSizeGb = 0;  // 0: no limit
    int32_t chunkSize = 16384;   // [bytes]
    int32_t conversionCodec = 0;
    int32_t nextFileNumber = 1;
    bool complete = false;
    std::vector<std::unique_ptr<FtFileEntry>> files;
    std::unique_ptr<FtFileEntry> metadata;
    QString storyFilePath;
    QString errorText;
    QString token;
    QString key;

private:
    QJsonObject StoryJson(bool clean) const;
    bool WriteStory(const QString& path, bool clean, const char* prefix);
    bool WriteFrozenCopy();
    QString FrozenCopyPath() const;
    void ClearTransferState();
};
