// RecordFile: naming, numbering and the folder probe of a live recording, and
// CLiveLib::SetRecordFile. GUI thread, except WriteAudio (device thread) and the name call a
// split makes on the record timer thread.
#include "recordfile.h"

#include <cstring>

#include <QDateTime>
#include <QDir>
#include <QTemporaryFile>

#include "clivelib.h"
#include "wavfile.h"

namespace {

QString NumberText(int number)
{
    return number >= 0 && number < 100 ? QStringLiteral("%1").arg(number, 3, 10, QLatin1Char('0'))
                                       : QString::number(number);
}

// The template filled in one pass, so that a name text holding "%n" stays text.
QString ExpandTemplate(const QString& nameTemplate, const QString& name, int number)
{
    const QDateTime now = QDateTime::currentDateTime();
    QString s;
    for (int i = 0; i < nameTemplate.size(); ++i) {
        const QChar c = nameTemplate.at(i);
        const QChar next = i + 1 < nameTemplate.size() ? nameTemplate.at(i + 1) : QChar();
        if (c != QLatin1Char('%') || next.isNull()) {
            s += c;
            continue;
        }
        switch (next.unicode()) {
        case 'b':
        case 'i': s += name; break;
        case 'n': s += NumberText(number); break;
        case 's':
            s +=
                number <= 0 ? QStringLiteral("000") : now.toString(QStringLiteral("yyMMdd-HHmmss"));
            break;
        case 't':
            s += number <= 0 ? QStringLiteral("000")
                             : now.toString(QStringLiteral("yy-MM-dd HH-mm-ss"));
            break;
        default: s += c; continue;  // not a placeholder: the '%' goes with the others below
        }
        ++i;
    }
    s = s.simplified();
    static const QString kRemoved = QStringLiteral("\\<>:\"/|?*%`'");
    QString out;
    out.reserve(s.size());
    for (const QChar c : qAsConst(s)) {
        if (kRemoved.contains(c) || c.unicode() < 0x20 || c.unicode() == 0x7F)
            continue;
        out += c;
    }
    return out;
}

// A file name against a filter whose only wildcard is '*'.
bool MatchesFilter(const QString& text, const QStringList& pieces)
{
    if (pieces.size() == 1)
        return text == pieces.first();
    if (!text.startsWith(pieces.first()) || !text.endsWith(pieces.last()) ||
        text.size() < pieces.first().size() + pieces.last().size())
        return false;
    int at = pieces.first().size();
    const int end = text.size() - pieces.last().size();
    for (int i = 1; i + 1 < pieces.size(); ++i) {
        const int found = text.indexOf(pieces.at(i), at);
        if (found < 0 || found + pieces.at(i).size() > end)
            return false;
        at = found + pieces.at(i).size();
    }
    return true;
}

}  // namespace

void ClearRecordCounters(CLiveLib* lib)
{
    lib->recordRate.store(0, std::memory_order_relaxed);
    lib->recordSamples.store(0, std::memory_order_relaxed);
    lib->recordSeconds.store(0, std::memory_order_relaxed);
    lib->recordMinutes.store(0, std::memory_order_relaxed);
}

RecordFile::RecordFile(const QString& folder,
                       const QString& name,
                       int number,
                       const QString& nameTemplate)
    : folder_(folder), name_(name), template_(nameTemplate),
      writer_(NameCall, this, number >= 0 ? number : NextNumber(folder, name, nameTemplate))
{
    // The folder is made when missing; the probe is a file of our own, never a user's.
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        failed_ = true;
        return;
    }
    if (MakeFileName(folder, name, writer_.Number(), nameTemplate).toUtf8().size() >=
        kWavPathBytes) {
        failed_ = true;
        return;
    }
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".orvacast-probe-XXXXXX")));
    failed_ = !probe.open();
}

QString RecordFile::FileName() const
{
    const std::string path = writer_.Path();
    return path.empty() ? MakeFileName(folder_, name_, writer_.Number(), template_)
                        : QString::fromStdString(path);
}

void RecordFile::WriteAudio(RecordFile* file,
                            const int32_t* frames,
                            int32_t count,
                            int32_t channels)
{
    file->writer_.WriteAudio(frames, count, channels);
}

QString RecordFile::MakeFileName(const QString& folder,
                                 const QString& name,
                                 int number,
                                 const QString& nameTemplate)
{
    return QStringLiteral("%1/%2.wav").arg(folder, ExpandTemplate(nameTemplate, name, number));
}

int RecordFile::NextNumber(const QString& folder, const QString& name, const QString& nameTemplate)
{
    if (!nameTemplate.contains(QLatin1String("%n")))
        return 1;
    // The filter comes from the file name only: a folder named "000" filters nothing.
    QString filter = ExpandTemplate(nameTemplate, name, 0) + QStringLiteral(".wav");
    filter.replace(QLatin1String("000"), QLatin1String("*"));
    const QStringList pieces = filter.split(QLatin1Char('*'));
    const bool first = nameTemplate.startsWith(QLatin1String("%n"));
    const bool suffixed =
        nameTemplate.contains(QLatin1String(".in")) || nameTemplate.contains(QLatin1String(".out"));
    int highest = 0;
    const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    for (const QString& file : files) {
        if (!MatchesFilter(file, pieces))
            continue;
        QString fields = file;
        fields.replace(QLatin1Char('.'), QLatin1Char('_'));
        const QStringList parts = fields.split(QLatin1Char('_'));
        const int at = first ? 0 : parts.size() - (suffixed ? 3 : 2);
        if (at < 0 || at >= parts.size())
            continue;
        // Numbers compare as numbers: Studio_1000 follows Studio_999. A field that is no
        // number reads 0.
        bool ok = false;
        const int n = parts.at(at).toInt(&ok);
        if (ok && n > highest)
            highest = n;
    }
    return highest < 0x7FFFFFFF ? highest + 1 : highest;
}

bool RecordFile::NameCall(void* user, int32_t number, char* out, size_t capacity)
{
    const RecordFile* self = static_cast<const RecordFile*>(user);
    const QByteArray path =
        MakeFileName(self->folder_, self->name_, number, self->template_).toUtf8();
    if (path.isEmpty() || size_t(path.size()) >= capacity || path.contains('\0'))
        return false;
    std::memcpy(out, path.constData(), size_t(path.size()) + 1);
    return true;
}

int SetRecordFileCall(CLiveLib* lib,
                      const QString& folder,
                      const QString& name,
                      int number,
                      const QString& nameTemplate)
{
    // The counters start afresh; where both signals record, the first file holds the sent one.
    ClearRecordCounters(lib);
    const bool twoFiles = lib->recordMode == 5;
    RecordFile* file = new RecordFile(
        folder, name, number, twoFiles ? nameTemplate + QStringLiteral(".out") : nameTemplate);
    if (file->Failed()) {
        delete file;
        emit lib->DefaultRecordingFolderError(folder);
        return 1;
    }
    lib->recordingFolder = folder;
    lib->recordName = name;
    lib->recordSuffix = nameTemplate;
    lib->recordNumber = file->Number();
    // The received signal; without it only the first file records.
    RecordFile* fileIn = nullptr;
    if (twoFiles) {
        fileIn = new RecordFile(folder, name, number, nameTemplate + QStringLiteral(".in"));
        if (fileIn->Failed()) {
            delete fileIn;
            fileIn = nullptr;
        }
    }
    // The taps are kept out while the files change hands, and let in again as they were.
    RecordFile* oldFile = file;
    RecordFile* oldFileIn = fileIn;
    {
        const bool open = !lib->engineBusy.busy.load();
        EngineGateScope closed(&lib->engineBusy, open);
        lib->SwapRecordFiles(&oldFile, &oldFileIn);
        lib->recordWriteCall = &RecordFile::WriteAudio;
    }
    delete oldFile;
    delete oldFileIn;
    ClearRecordCounters(lib);
    return 0;
}

const FileCalls* RecorderFileCalls()
{
    static const FileCalls calls = {OpenPlayFileCall,
                                    SetRecordFileCall,
                                    StartStopRecordingCall,
                                    StartStopPlayCall,
                                    PlayTimerCall,
                                    PlayFileEndCall,
                                    RecordTimerCall,
                                    DiskSpaceCall};
    return &calls;
}
