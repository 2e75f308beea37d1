// CLiveLib's file texts and the recording and playback operations of the live window. GUI
// thread, except myplayTimer and myrecordTimer (the play and record timer threads).
#include <QFileInfo>

#include "clivelib.h"
#include "publisher.h"

namespace {

// A table without a disk-space entry: the volume's size is unknown.
QString NoDiskSpace(CLiveLib*, const QString&, int, int, bool)
{
    return CLiveLib::tr("no size info");
}

// Three digits with leading zeros below 100, else the plain number.
QString RecordNumberText(int number)
{
    return number < 100 ? QStringLiteral("%1").arg(number, 3, 10, QLatin1Char('0'))
                        : QString::number(number);
}

}  // namespace

void CLiveLib::SetFileCalls(const FileCalls* calls)
{
    fileCalls_ = calls != nullptr ? calls : RecorderFileCalls();
}

int CLiveLib::OpenPlayFile(QString path)
{
    return fileCalls_->openPlayFile(this, path);
}

int CLiveLib::SetRecordFile(QString folder, QString name, int number, QString nameTemplate)
{
    return fileCalls_->setRecordFile(this, folder, name, number, nameTemplate);
}

int CLiveLib::StartStopRecording(bool on)
{
    return fileCalls_->startStopRecording(this, on);
}

int CLiveLib::StartStopPlay(int position, bool onlyThisEntry)
{
    return fileCalls_->startStopPlay(this, position, onlyThisEntry);
}

bool CLiveLib::myplayTimer()
{
    return fileCalls_->playTimer(this);
}

void CLiveLib::myplayFileEnd()
{
    fileCalls_->playFileEnd(this);
}

void CLiveLib::myrecordTimer()
{
    fileCalls_->recordTimer(this);
}

QString CLiveLib::CheckDiskSpace(QString folder, int channels, int bits, bool warn)
{
    if (fileCalls_->checkDiskSpace == nullptr)
        return NoDiskSpace(this, folder, channels, bits, warn);
    return fileCalls_->checkDiskSpace(this, folder, channels, bits, warn);
}

void CLiveLib::ClearPlayFile()
{
    // The editor lets go of the play file when it is handed a name that does not exist.
    emit NewPlayFileEditor(QStringLiteral("nonextistentfile.wav"), 0);
    playFilePath.clear();
}

QString CLiveLib::PlayFileDisplayName() const
{
    const QString base = QFileInfo(playFilePath).completeBaseName();
    // A playlist plays one entry at a time: the list's name and the entry's friendly name.
    if (PlayItemCount() > 1 && playItem >= 0 && playItem < PlayItemCount()) {
        const char16_t* name = playJob->items[playItem].displayName;
        int length = 0;
        while (length < 255 && name[length] != 0)
            ++length;
        return base + QLatin1Char('/') + QString::fromUtf16(name, length);
    }
    return base;
}

QString CLiveLib::ExpandRecordName() const
{
    QString s = recordSuffix;
    s.replace(QLatin1String("%t"), QLatin1String("(..)"));
    s.replace(QLatin1String("%s"), QLatin1String("(..)"));
    s.replace(QLatin1String("%n"), QLatin1String("(%n)"));
    s.replace(QLatin1Char('_'), QLatin1Char(' '));
    s.replace(QLatin1String("%n"), RecordNumberText(recordNumber));
    s.replace(QLatin1String("%b"), recordName);
    s.replace(QLatin1String("%i"), recordName);
    return s;
}
