// CLiveLib's recording: start and stop, the disk-space check and the record timer's tick.
// Threads: GUI thread, except RecordTimerCall (the record timer thread), which reads only what
// the start fixed for it (the files, the folder, channels, bits and rate) and reaches the GUI
// through queued calls.
//
// Stopping keeps this order, so the device taps and the timer never touch a file that is being
// finished or freed: the taps are closed (recording cleared, then the engine gate passed, so no
// tap is inside), the record timer is stopped and joined, the files are finished, and only then
// are they replaced.
//
// The end by force (FinishRecordingsForEnd) runs on another thread and holds the record gate
// while it finishes the files; whoever replaces or frees them exchanges the pointers under that
// gate first (SwapRecordFiles, ~CLiveLib), so the two never meet on a file being freed.
#include <QFileInfo>
#include <QMessageBox>
#include <QMetaObject>
#include <QSettings>
#include <QStorageInfo>

#include "appcore.h"
#include "clivelib.h"
#include "recordfile.h"
#include "windowhelpers.h"

namespace {

constexpr int kDiskCheckTicks = 301;  // one check every 30 s of 100 ms ticks

void CriticalBox(const QString& title, const QString& text)
{
    QMessageBox box(QMessageBox::Critical, title, text);
    ExecMessageBox(&box);
}

// The recording file's status as the window says it (the engine's own texts are for its log).
QString RecordStatusShown(int status)
{
    switch (status) {
    case kRecordBadFormat: return CLiveLib::tr("unsupported recording format");
    case kRecordCreateFailed: return CLiveLib::tr("the recording file could not be created");
    case kRecordWriteFailed: return CLiveLib::tr("the recording file could not be written");
    default: return CLiveLib::tr("unknown recording error");
    }
}

// The engine gate passed once: a tap that read the old flags has left.
void PassGate(CLiveLib* lib)
{
    const bool open = !lib->engineBusy.busy.load();
    EngineGateScope closed(&lib->engineBusy, open);
}

}  // namespace

std::mutex CLiveLib::recordGate_;
CLiveLib* CLiveLib::gatedLib_ = nullptr;

void CLiveLib::SwapRecordFiles(RecordFile** file, RecordFile** fileIn)
{
    std::lock_guard<std::mutex> gate(recordGate_);
    *file = recordFile.exchange(*file, std::memory_order_relaxed);
    *fileIn = recordFileIn.exchange(*fileIn, std::memory_order_relaxed);
}

int CLiveLib::FinishRecordingsForEnd()
{
    std::lock_guard<std::mutex> gate(recordGate_);
    CLiveLib* lib = gatedLib_;
    if (lib == nullptr)
        return 0;
    // A tap reads the flag once per block; one under way is waited for by the writer's stop.
    lib->recording.store(false);
    int finished = 0;
    for (std::atomic<RecordFile*>* cell : {&lib->recordFile, &lib->recordFileIn}) {
        if (RecordFile* file = cell->load(std::memory_order_relaxed)) {
            file->Finish();
            ++finished;
        }
    }
    return finished;
}

qint64 StorageBytesAvailable(const QString& folder)
{
    const QStorageInfo info(folder);
    if (!info.isValid() || !info.isReady())
        return -1;
    return info.bytesAvailable();
}

QString CLiveLib::DiskSpaceText(
    const QString& folder, int channels, int bits, int rate, bool warn, bool fromTimer)
{
    const qint64 freeBytes = freeSpaceProvider ? freeSpaceProvider(folder) : -1;
    if (freeBytes < 0)
        return tr("no size info");
    // Every channel and byte of a sample counts: 6 or 8 channels fill the disk 3 or 4 times as
    // fast as stereo.
    const int64_t bytesPerSecond =
        int64_t(std::max(channels, 1)) * std::max(bits / 8, 1) * std::max(rate, 1);
    const int64_t seconds = freeBytes / bytesPerSecond;
    const int64_t minutes = seconds / 60;
    const int64_t hours = seconds / 3600;
    const QString text =
        QStringLiteral("<html><head/><body><p><span style=\" color:%1;\">%2</span></p>"
                       "</body></html>")
            .arg(minutes > 15 ? QStringLiteral("#00b000") : QStringLiteral("red"),
                 tr("Remaining: %1h:%2m").arg(hours).arg(minutes - hours * 60));
    if (minutes <= 5) {
        if (warn) {
            CriticalBox(tr("Stop"), tr("Disk space reached lower limit of %1m").arg(minutes));
            return QString();
        }
        // The live window stops the recording. Queued: the timer thread may be the caller.
        QMetaObject::invokeMethod(
            this, [this] { emit UpdateCall(QString(), kCodeStopRecording); }, Qt::QueuedConnection);
        return fromTimer ? QString() : text;
    }
    if (minutes <= 15 && warn)
        CriticalBox(tr("Warning"), tr("Disk space only %1m remains").arg(minutes));
    return text;
}

QString DiskSpaceCall(CLiveLib* lib, const QString& folder, int channels, int bits, bool warn)
{
    const QString where = folder.isEmpty() ? lib->recordingFolder : folder;
    const bool stored = channels == -1;
    if (channels == -1)
        channels = SettingsStore != nullptr
                       ? SettingsStore->value(QStringLiteral("Options/RecordNrChannels"), 0).toInt()
                       : 0;
    if (bits == -1)
        bits = SettingsStore != nullptr
                   ? SettingsStore->value(QStringLiteral("Options/RecordNrBits"), 16).toInt()
                   : 16;
    if (channels <= 0)
        channels = lib->config.channels > 0 ? lib->config.channels : 1;
    const int rate = lib->config.inputRate > 0 ? lib->config.inputRate : 48000;
    return lib->DiskSpaceText(where, channels, bits, rate, warn, stored);
}

int StartStopRecordingCall(CLiveLib* lib, bool on)
{
    const EngineCalls* calls = lib->EngineTable();
    if (on) {
        // A record file must be set and no recording running.
        RecordFile* file = lib->recordFile.load(std::memory_order_relaxed);
        if (file == nullptr || lib->recording.load(std::memory_order_relaxed))
            return 1;
        if (!lib->EngineExists())
            lib->StartEngine(0);
        // The format from the options: channels and bits per sample.
        int channels = 0;
        int bits = 16;
        if (SettingsStore != nullptr) {
            channels = SettingsStore->value(QStringLiteral("Options/RecordNrChannels"), 0).toInt();
            bits = SettingsStore->value(QStringLiteral("Options/RecordNrBits"), 16).toInt();
        }
        if (bits != 16 && bits != 24 && bits != 32) {
            CriticalBox(CLiveLib::tr("Recording"),
                        CLiveLib::tr("Recordings are made with 16, 24 or 32 bits per sample, "
                                     "not %1: choose one of them in the settings.")
                            .arg(bits));
            return 1;
        }
        if (lib->recordMode == 4)
            channels = 2;
        else if (channels <= 0)
            channels = lib->config.channels > 0 ? lib->config.channels : 1;
        channels = std::min(channels, 8);
        const int rate = lib->config.inputRate > 0 ? lib->config.inputRate : 48000;
        // A disk with five minutes of room or less refuses the start.
        if (lib->DiskSpaceText(lib->recordingFolder, channels, bits, rate, true, false).isEmpty())
            return 1;
        // Each file gets its header.
        RecordFormat format;
        format.channels = channels;
        format.sampleRate = rate;
        format.bits = bits;
        const int status = file->WriteHeader(format);
        if (status != kRecordOk) {
            CriticalBox(CLiveLib::tr("Recording"),
                        CLiveLib::tr("The recording could not start: %1 (%2)")
                            .arg(RecordStatusShown(status), file->FileName()));
            return 1;
        }
        if (RecordFile* in = lib->recordFileIn.load(std::memory_order_relaxed)) {
            const int inStatus = in->WriteHeader(format);
            if (inStatus != kRecordOk) {
                CriticalBox(CLiveLib::tr("Recording"),
                            CLiveLib::tr("The received signal is not recorded: %1 (%2)")
                                .arg(RecordStatusShown(inStatus), in->FileName()));
                RecordFile* keep = file;
                RecordFile* drop = nullptr;
                {
                    const bool open = !lib->engineBusy.busy.load();
                    EngineGateScope closed(&lib->engineBusy, open);
                    lib->SwapRecordFiles(&keep, &drop);
                }
                delete drop;
            }
        }
        // Recording runs: the counters start afresh, the engine's taps open and the timer writes.
        ClearRecordCounters(lib);
        lib->recordSplits = file->Splits();
        lib->recordDisk = {lib->recordingFolder, channels, bits, rate};
        lib->recordTicks = 0;
        lib->recordRate.store(rate, std::memory_order_relaxed);
        lib->recording.store(true, std::memory_order_relaxed);
        if (lib->EngineExists())
            calls->setParam(lib->engineHandle.load(std::memory_order_relaxed), 21, 1);
        emit lib->StartStopTimer(0, CLiveLib::kRecordTimerMs);
        emit lib->UpdateCall(lib->ExpandRecordName(), kCodeRecordingStarted);
        return 0;
    }

    if (!lib->recording.load(std::memory_order_relaxed))
        return 1;
    // The taps closed, then the timer stopped and joined.
    if (lib->EngineExists())
        calls->setParam(lib->engineHandle.load(std::memory_order_relaxed), 21, 0);
    lib->recording.store(false, std::memory_order_relaxed);
    PassGate(lib);
    emit lib->StartStopTimer(1, 0);
    lib->StopIfIdle();
    emit lib->UpdateCall(lib->ExpandRecordName(), kCodeRecordingStopped);
    // The files are finished; parts that could not be written are reported.
    RecordFile* file = lib->recordFile.load(std::memory_order_relaxed);
    RecordFile* in = lib->recordFileIn.load(std::memory_order_relaxed);
    int64_t errors = 0;
    if (in != nullptr) {
        in->Finish();
        errors += in->WriteErrors();
    }
    int kept = 0;
    if (file != nullptr) {
        kept = file->Finish();
        errors += file->WriteErrors();
        lib->recordNumber = file->Number();
    }
    if (errors > 0)
        CriticalBox(CLiveLib::tr("Recording"),
                    CLiveLib::tr("Parts of the recording could not be written to %1 (the disk "
                                 "may be full).")
                        .arg(lib->recordingFolder));
    // A kept file loads into the player where asked, and the name moves on to the next number;
    // otherwise the counters clear.
    if (kept == 1 && file != nullptr) {
        if (!lib->playing.load(std::memory_order_relaxed) && lib->autoLoadRecording)
            lib->OpenPlayFile(file->FileName());
        lib->recordNumber = file->Number() + 1;
        lib->SetRecordFile(
            lib->recordingFolder, lib->recordName, lib->recordNumber, lib->recordSuffix);
    } else {
        ClearRecordCounters(lib);
    }
    emit lib->RecordFileIncremented(lib->recordNumber);
    return 0;
}

void RecordTimerCall(CLiveLib* lib)
{
    RecordFile* file = lib->recordFile.load(std::memory_order_relaxed);
    RecordFile* in = lib->recordFileIn.load(std::memory_order_relaxed);
    if (in != nullptr)
        in->WritePending();
    if (file == nullptr)
        return;
    file->WritePending();
    // A recording that reached the size limit goes on in the next numbered file: its name is
    // shown.
    const int splits = file->Splits();
    if (splits != lib->recordSplits) {
        lib->recordSplits = splits;
        const int number = file->Number();
        QMetaObject::invokeMethod(
            lib,
            [lib, number] {
                lib->recordNumber = number;
                emit lib->UpdateCall(lib->ExpandRecordName(), kCodeRecordingStarted);
            },
            Qt::QueuedConnection);
    }
    if (++lib->recordTicks >= kDiskCheckTicks) {
        lib->recordTicks = 0;
        const CLiveLib::RecordDisk d = lib->recordDisk;
        lib->DiskSpaceText(d.folder, d.channels, d.bits, d.rate, false, true);
    }
}
