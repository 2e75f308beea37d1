// The recording and playback operations CLiveLib offers the live window, as one table of
// function pointers. CLiveLib's own table (RecorderFileCalls) records and plays for real; tests
// hand CLiveLib a scripted table (SetFileCalls) to drive the window's paths. The play and record
// timer entries run on those timers' threads.
#pragma once

#include <QString>

class CLiveLib;

struct FileCalls {
    // 0: something can be played; 1: nothing to play; else the file's format error.
    int (*openPlayFile)(CLiveLib* lib, const QString& path);
    // 0, or 1 when the record file cannot be made. number -1 numbers automatically.
    int (*setRecordFile)(CLiveLib* lib,
                         const QString& folder,
                         const QString& name,
                         int number,
                         const QString& nameTemplate);
    int (*startStopRecording)(CLiveLib* lib, bool on);  // 0, or 1 when it could not start
    // position [ms]: -1 from the entry's start, -2 stops. 0 or 1.
    int (*startStopPlay)(CLiveLib* lib, int position, bool onlyThisEntry);
    bool (*playTimer)(CLiveLib* lib);  // play timer thread; false once the file has ended
    void (*playFileEnd)(CLiveLib* lib);
    void (*recordTimer)(CLiveLib* lib);  // record timer thread
    // The remaining recording time in folder for that format, as an HTML text; empty when a
    // recording must not start. channels or bits -1: the stored recording format. warn: boxes
    // for low space. A table without this entry answers "no size info".
    QString (*checkDiskSpace)(
        CLiveLib* lib, const QString& folder, int channels, int bits, bool warn);
};

// CLiveLib's table: the real operations below.
const FileCalls* RecorderFileCalls();

// The real operations: record files (live/recordfile.cpp), recording and the disk-space check
// (clivelib_record.cpp), playback (clivelib_play.cpp).
int OpenPlayFileCall(CLiveLib* lib, const QString& path);
int StartStopRecordingCall(CLiveLib* lib, bool on);
int StartStopPlayCall(CLiveLib* lib, int position, bool onlyThisEntry);
bool PlayTimerCall(CLiveLib* lib);
void PlayFileEndCall(CLiveLib* lib);
void RecordTimerCall(CLiveLib* lib);
QString DiskSpaceCall(CLiveLib* lib, const QString& folder, int channels, int bits, bool warn);
