// RecordFile: one live recording as CLiveLib prepares it. It chooses the file name in the
// record folder (the name template, automatic numbering), probes that the folder can be written,
// and records through RecordWriter (engine/recordfile_core.h), whose threads it keeps:
// WriteAudio on the audio device thread (CLiveLib::recordWriteCall points at it), WritePending on
// the record timer thread, the rest on the GUI thread.
//
// Name template: "%b" and "%i" the name text, "%n" the number (three digits below 100), "%s"
// "yyMMdd-HHmmss" and "%t" "yy-MM-dd HH-mm-ss" of the moment the name is made. The result is
// trimmed, inner white space becomes one space, and \ < > : " / | ? * % ` ' and control
// characters are removed: the name is always one file inside the folder.
#pragma once

#include <QString>

#include "recordfile_core.h"

class RecordFile {
public:
    // number < 0 numbers automatically (one past the highest number in the folder). The folder
    // is made when missing. Failed() tells whether it could not be made or written.
    RecordFile(const QString& folder, const QString& name, int number, const QString& nameTemplate);
    ~RecordFile() = default;
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;

    bool Failed() const { return failed_; }
    // The full file name of the current (or next) recording, and its number. After a split or
    // when the chosen name was taken meanwhile, both move on.
    QString FileName() const;
    int Number() const { return writer_.Number(); }

    int WriteHeader(const RecordFormat& format) { return writer_.WriteHeader(format); }
    // The record tap (device thread): count frames of channels samples.
    static void
    WriteAudio(RecordFile* file, const int32_t* frames, int32_t count, int32_t channels);
    int WritePending() { return writer_.WritePending(); }
    // 1 kept, 0 deleted (two seconds or less) or nothing recorded.
    int Finish() { return writer_.Finish(); }
    int64_t WriteErrors() const { return writer_.WriteErrors(); }
    int64_t DroppedSamples() const { return writer_.DroppedSamples(); }
    int Splits() const { return writer_.Splits(); }
    RecordWriter& Writer() { return writer_; }

    // The file name for number in folder, from the template (see the opening comment).
    static QString MakeFileName(const QString& folder,
                                const QString& name,
                                int number,
                                const QString& nameTemplate);
    // One past the highest number among the folder's recordings that the template names (1
    // when there are none, or the template has no "%n").
    static int NextNumber(const QString& folder, const QString& name, const QString& nameTemplate);

private:
    static bool NameCall(void* user, int32_t number, char* out, size_t capacity);

    QString folder_;
    QString name_;
    QString template_;
    bool failed_ = false;
    RecordWriter writer_;
};

class CLiveLib;
// Sets the recording readouts (rate, samples, seconds, minutes) to 0.
void ClearRecordCounters(CLiveLib* lib);

// CLiveLib::SetRecordFile (FileCalls::setRecordFile): prepares recordFile (and recordFileIn in
// record mode 5) for the next recording. 0, or 1 when the folder cannot be written.
int SetRecordFileCall(CLiveLib* lib,
                      const QString& folder,
                      const QString& name,
                      int number,
                      const QString& nameTemplate);
