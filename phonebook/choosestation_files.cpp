// Phonebook files: reading (plain or scrambled, CSV or profiles XML) and grouping into
// phonebooks, writing aside and renaming, copying a chosen file in, and keeping a damaged own file.
// GUI thread only.
#include <algorithm>
#include <sys/stat.h>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QUrl>
#include <QtGlobal>

#include "appcore.h"
#include "choosestation.h"
#include "credentials.h"
#include "profile_csv.h"
#include "profiles_xml.h"

namespace {

// 4096 records of 49 fields of at most 255 bytes are 49 MiB of CSV, and the scrambled form's
// Base64 makes that 66 MiB; anything larger is no phonebook and is not read into memory.
constexpr qint64 kMaxPhonebookFileBytes = 128 * 1024 * 1024;

// Profiles XML begins with markup. A text that does not, after white space and a UTF-8 byte
// order mark, is read as profile CSV first: the program writes CSV under an ".xml" name too.
bool BeginsWithMarkup(const QByteArray& data)
{
    int i = data.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (i < data.size() && (data[i] == ' ' || data[i] == '\t' || data[i] == '\r' ||
                               data[i] == '\n' || data[i] == '\f' || data[i] == '\v'))
        ++i;
    return i < data.size() && data[i] == '<';
}

// Reads a whole regular file of at most kMaxPhonebookFileBytes; false otherwise.
bool ReadWholeFile(const QString& path, QByteArray* out, QString* error)
{
    const QFileInfo info(path);
    if (!info.isFile()) {
        *error = info.exists() ? choosestation::tr("not a file") : choosestation::tr("missing");
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return false;
    }
    if (file.size() > kMaxPhonebookFileBytes) {
        *error = choosestation::tr("larger than %1 bytes").arg(kMaxPhonebookFileBytes);
        return false;
    }
    *out = file.readAll();
    return true;
}

// Writes bytes beside path and renames them into place, readable by the user only. On failure
// the old file stays as it was and error tells why. Unbuffered, so that a short write (disk full,
// file size limit) is seen here: a buffered QSaveFile flushes at commit and takes a short write
// for success, putting a cut file in place of the old one.
bool WriteFileAside(const QString& path, const QByteArray& bytes, QString* error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        *error = file.errorString();
        return false;
    }
    if (fchmod(file.handle(), S_IRUSR | S_IWUSR) != 0 ||
        file.write(bytes) != qint64(bytes.size())) {
        *error = file.error() == QFileDevice::NoError ? choosestation::tr("short write")
                                                      : file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

void EnsureFolder(const QString& folder)
{
    if (QFileInfo(folder).isDir())
        return;
    QDir().mkpath(folder);
    QFile::setPermissions(folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// The records of a phonebook text: profile CSV; under a name ending ".xml" profiles XML when it
// begins with markup or yields no CSV record. Returns the number read.
int ReadRecords(const QByteArray& data,
                const QString& name,
                int32_t lockByDefault,
                std::vector<StationProfile>* records)
{
    // One record per line at most: reserved once, so the records are not copied while the table
    // grows.
    records->reserve(size_t(std::min(data.count('\n') + 1, kMaxImportedProfiles)));
    const bool xmlName = name.endsWith(QLatin1String(".xml"));
    int n = 0;
    if (!xmlName || !BeginsWithMarkup(data))
        n = ImportProfilesCsv(
            data.constData(), size_t(data.size()), records, kDeviceTypeDefault, lockByDefault);
    // An ".xml" text that is no CSV either is read as XML, as it always was.
    if (xmlName && n <= 0)
        n = ImportProfilesXml(data.constData(), size_t(data.size()), records, lockByDefault);
    return n;
}

}  // namespace

bool choosestation::CountsRecords(const QByteArray& data, const QString& name) const
{
    std::vector<StationProfile> records;
    return ReadRecords(data, name, 1, &records) > 0;
}

bool choosestation::WritePlainFile(const QString& name, const QByteArray& data, QString* error)
{
    EnsureFolder(phonebookFolder);
    return WriteFileAside(phonebookFolder + name, data, error);
}

int choosestation::ReadPhonebookFile(const QString& name, const QString& source)
{
    QByteArray content;
    QString error;
    if (!ReadWholeFile(phonebookFolder + name, &content, &error)) {
        if (QFileInfo::exists(phonebookFolder + name))
            qWarning("phonebook: %s not read: %s", qUtf8Printable(name), qUtf8Printable(error));
        return 0;
    }
    const QByteArray prefix(kScrambledPhonebookPrefix);
    if (content.startsWith(prefix)) {
        const QByteArray plain = UnscrambleBytes(content.mid(prefix.size()).trimmed());
        if (!plain.isEmpty())
            content = plain;
    }
    const int n = ParsePhonebook(content, name, source);
    if (n > 0)
        UnpackStationIcons(name);
    return n;
}

int choosestation::ParsePhonebook(const QByteArray& data,
                                  const QString& name,
                                  const QString& source)
{
    if (phonebookCount >= kMaxPhonebooks) {
        qWarning("phonebook: %s not read: the store holds %d phonebooks",
                 qUtf8Printable(name),
                 kMaxPhonebooks);
        return 0;
    }
    // Every file after the own two locks its stations unless a row says otherwise.
    const int32_t lockByDefault = phonebookCount > 1 ? 1 : 0;
    std::vector<StationProfile> records;
    const int n = ReadRecords(data, name, lockByDefault, &records);
    if (n <= 0)
        return 0;
    if (n >= kMaxImportedProfiles)
        qWarning("phonebook: %s: the first %d records are read, later rows are dropped",
                 qUtf8Printable(name),
                 kMaxImportedProfiles);

    // Phonebook 0 never splits into groups.
    const bool ownPhonebook = phonebookCount == 0;
    fileSources.insert(name, source);
    Placement placement;
    int dropped = 0;
    for (StationProfile& record : records) {
        if (ownPhonebook)
            record.group[0] = '\0';
        if (PlaceRecord(&record, name, source, &placement) < 0)
            ++dropped;
    }
    if (dropped > 0)
        qWarning("phonebook: %s: %d rows dropped (at most %d phonebooks of %d stations)",
                 qUtf8Printable(name),
                 dropped,
                 kMaxPhonebooks,
                 kMaxStations);
    if (dropped > 0 || n >= kMaxImportedProfiles)
        partialFiles.insert(name);
    return n;
}

int choosestation::PlaceRecord(StationProfile* record,
                               const QString& name,
                               const QString& source,
                               Placement* placement)
{
    const QString group = QString::fromUtf8(BoundedText(record->group));
    int target = -1;
    if (group.isEmpty()) {
        // Station links carry no group: their file's phonebook is "Web links" whether or not
        // the file exists yet.
        if (placement->ungrouped < 0)
            placement->ungrouped = AddPhonebook(
                name,
                source,
                name == QLatin1String(kLinkPhonebookFile) ? tr("Web links") : QString());
        target = placement->ungrouped;
    } else if (placement->target >= 0 && group == placement->group) {
        target = placement->target;
    } else {
        for (int pb = 1; pb < phonebookCount; ++pb) {
            if (phonebooks[pb]->displayName == group) {
                target = pb;
                break;
            }
        }
        if (target < 0)
            target = AddPhonebook(name, source, group);
        placement->group = group;
        placement->target = target;
    }
    if (target < 0 || phonebooks[target]->Append(record) != 0)
        return -1;
    phonebooks[target]->originFile[phonebooks[target]->count - 1] = name;
    return target;
}

bool choosestation::SavePhonebook(int index)
{
    if (index < 0 || index >= phonebookCount)
        return false;
    return SaveFile(phonebooks[index]->fileName, phonebooks[index]->source);
}

bool choosestation::SaveFile(const QString& name, const QString& source)
{
    if (partialFiles.contains(name)) {
        qWarning("phonebook: %s was read in part and is not written", qUtf8Printable(name));
        ShowWarning(tr("The phonebook file %1 holds more stations than the program keeps, so "
                       "changes are not written to it.")
                        .arg(QDir::toNativeSeparators(phonebookFolder + name)));
        return false;
    }
    // Every station of the file, wherever its group put it, so a save never drops a row.
    std::vector<const StationProfile*> rows;
    for (int pb = 0; pb < phonebookCount; ++pb)
        for (int st = 0; st < phonebooks[pb]->count; ++st)
            if (phonebooks[pb]->originFile[st] == name)
                rows.push_back(phonebooks[pb]->stations[st]);
    std::string text;
    ExportProfilesCsv(kDeviceTypeApplication, rows.data(), int(rows.size()), &text);
    return WritePhonebookFile(name, source, QByteArray(text.data(), int(text.size())));
}

bool choosestation::WritePhonebookFile(const QString& name,
                                       const QString& source,
                                       const QByteArray& data)
{
    // Station links carry user names, passwords and room codes: "URI.csv" is scrambled too.
    const bool scrambled =
        !QUrl(source).scheme().isEmpty() || name == QLatin1String(kLinkPhonebookFile);
    QByteArray payload = data;
    QString error;
    bool ok = true;
    if (scrambled) {
        const QByteArray body = ScrambleBytes(data);
        if (body.isEmpty() && !data.isEmpty()) {
            ok = false;
            error = tr("the scrambler refused the text");
        }
        payload = QByteArray(kScrambledPhonebookPrefix) + body;
    }
    if (ok) {
        EnsureFolder(phonebookFolder);
        ok = WriteFileAside(phonebookFolder + name, payload, &error);
    }
    if (ok) {
        fileSources.insert(name, source);
        return true;
    }
    qWarning("phonebook: %s not written: %s", qUtf8Printable(name), qUtf8Printable(error));
    ShowWarning(tr("The phonebook file %1 could not be written (%2). It keeps its previous "
                   "content.")
                    .arg(QDir::toNativeSeparators(phonebookFolder + name), error));
    return false;
}

void choosestation::KeepDamagedLocalFile()
{
    // The default stations are about to replace it: a file the user may have filled by hand.
    const QString name = QLatin1String(kLocalPhonebookFile);
    const QString path = phonebookFolder + name;
    const QFileInfo info(path);
    if (!info.isFile() || info.size() == 0)
        return;  // missing or empty: nothing to lose
    // A free name in the same folder; the rename never replaces an existing file.
    QString kept;
    for (int i = 0; i < 1000; ++i) {
        const QString candidate =
            name + QStringLiteral(".bak") + (i == 0 ? QString() : QString::number(i));
        const QFileInfo candidateInfo(phonebookFolder + candidate);
        if (candidateInfo.exists() || candidateInfo.isSymLink())
            continue;
        if (QFile::rename(path, phonebookFolder + candidate)) {
            kept = candidate;
            break;
        }
    }
    if (kept.isEmpty()) {
        qWarning("phonebook: %s holds no station and could not be kept aside",
                 qUtf8Printable(name));
        ShowWarning(tr("The phonebook file %1 holds no station this program can read, and it "
                       "could not be kept under another name.")
                        .arg(QDir::toNativeSeparators(path)));
        return;
    }
    qWarning(
        "phonebook: %s holds no station; kept as %s", qUtf8Printable(name), qUtf8Printable(kept));
    ShowWarning(
        tr("The phonebook file %1 holds no station this program can read. It was kept as "
           "%2.")
            .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(phonebookFolder + kept)));
}

void choosestation::AddPhonebookFromFile(QString fn)
{
    const QFileInfo info(fn);
    if (!info.isFile()) {
        qWarning("phonebook: %s is no file; nothing added", qUtf8Printable(fn));
        return;
    }
    // The settings key is the file name, and QSettings reads a backslash as a group separator.
    QString base = info.completeBaseName();
    base.replace(QLatin1Char('\\'), QLatin1Char('_'));
    const QString suffix = info.suffix();
    const auto nameOf = [&suffix](const QString& stem) {
        return suffix.isEmpty() ? stem : stem + QLatin1Char('.') + suffix;
    };
    const auto taken = [this](const QString& candidate) {
        const QFileInfo candidateInfo(phonebookFolder + candidate);
        return candidateInfo.exists() || candidateInfo.isSymLink() ||
               candidate.compare(QLatin1String(kLocalPhonebookFile), Qt::CaseInsensitive) == 0 ||
               candidate.compare(QLatin1String(kLinkPhonebookFile), Qt::CaseInsensitive) == 0;
    };
    QString target = nameOf(base);
    for (int i = 0; taken(target); ++i)
        target = nameOf(base + QLatin1Char('_') + QString::number(i));

    QByteArray bytes;
    QString error;
    if (!ReadWholeFile(fn, &bytes, &error)) {
        qWarning("phonebook: %s not read: %s", qUtf8Printable(fn), qUtf8Printable(error));
        ShowWarning(
            tr("The file %1 could not be read (%2).").arg(QDir::toNativeSeparators(fn), error));
        return;
    }
    EnsureFolder(phonebookFolder);
    if (!WriteFileAside(phonebookFolder + target, bytes, &error)) {
        qWarning("phonebook: %s not written: %s", qUtf8Printable(target), qUtf8Printable(error));
        ShowWarning(tr("The phonebook file %1 could not be written (%2).")
                        .arg(QDir::toNativeSeparators(phonebookFolder + target), error));
        return;
    }
    if (ReadPhonebookFile(target, fn) == 0) {
        // Nothing to show and nothing to remember: the copy goes again.
        QFile::remove(phonebookFolder + target);
        ShowWarning(tr("No phonebook was added from %1: it holds no station this program reads, "
                       "or the list of phonebooks is full.")
                        .arg(QDir::toNativeSeparators(fn)));
        return;
    }
    FillStationList(true);
    if (SettingsStore != nullptr)
        SettingsStore->setValue(QStringLiteral("Phonebooks/") + target, fn);
}
