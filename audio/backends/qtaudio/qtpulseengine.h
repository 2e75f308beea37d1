// Keeps Qt's PulseAudio plug-in connected across a restart of the sound server.
//
// The plug-in holds one connection to the server per process, in an engine object of its own.
// When the server goes, the engine posts itself a failure report; handling it, the engine emits
// its contextFailed signal, frees the connection and schedules a retry 3 s later (a single-shot
// timer of the GUI thread's event dispatcher that calls the engine's connect slot). An attempt
// that fails after the server answered goes the same way; one the server refused outright
// leaves the engine without a connection and without a retry, and every Qt stream of the process
// then fails at once with a fatal error although the server may be back. The engine's report is
// a queued call, delivered on the thread that first used Qt audio; on a thread without an event
// loop it is never delivered at all.
//
// So the GUI thread uses Qt audio first (WatchQtPulseEngine), and an application event filter
// learns the engine object from its failure report. When a stream open later finds the plug-in
// without a connection, ReviveQtPulseEngine asks the engine to connect anew through the slot its
// own retry calls, but only when Qt's state says so: the engine has no connection (an output
// opened with an invalid format fails as the plug-in's open fails without one, before it checks
// the format) and no retry of its own is scheduled (no single-shot timer calls its slot);
// otherwise the engine would hold two connections. Nothing reads what Qt prints, which the
// logging rules may switch off and whose words change between Qt releases, and nothing depends on
// how late the GUI thread runs the engine's timer.
//
// Streams on another thread (CLiveLib's "qtaudio" thread) use the engine's connection and its
// lock from there, while the engine frees them on the GUI thread as it handles its failure
// report. So the event filter calls the connection-lost handler as that report arrives, on the
// GUI thread and before the engine frees anything: the streams' owner stops them there, as the
// plug-in's own streams on the GUI thread close themselves at the engine's contextFailed signal
// (which calls the handler too, for a failure the engine meets while it connects anew).
//
// Two things make freeing the connection unsafe, and the handler tells of both:
// - In Qt 5.15 the output stream leaves a write that failed (the server went in the middle of
//   it) without releasing the engine's lock, and it sets its error to QAudio::IOError on exactly
//   those two paths (pa_stream_begin_write and pa_stream_write); the writing thread then holds
//   the lock for good, and the engine's release would wait for it for ever, the GUI thread with
//   it. The owner reads the output's error on the writing thread before it stops the stream.
// - A streams' thread that does not answer may be inside the plug-in, on that connection.
// Either way the report is taken over without the release: contextFailed is emitted, as the
// engine emits it, and the old connection stays with the thread that holds it. After a kept lock
// the engine connects anew at once (its new connection takes the old one's place, so nothing
// waits for that lock at the program's end either); after a stuck thread it keeps the failed
// connection, which the stuck call may still use, until the next open revives it.
//
// Threads: GUI thread only.
#pragma once

#include <functional>

// Makes Qt's audio plug-ins on this (the GUI) thread and installs the event filter; once per
// process, later calls do nothing. Needs a QCoreApplication.
void WatchQtPulseEngine();

// Asks Qt's PulseAudio engine to connect to the server again. Returns true when it did so (the
// caller may then open its streams again), false when the engine is unknown, has a connection or
// a retry of its own to come. A failure report the engine has not yet handled is handled first.
bool ReviveQtPulseEngine();

// What the owner of streams on another thread found as it stopped them at the engine's loss.
enum class QtPulseStreamsStop {
    kStopped,   // no stream holds anything of the connection: the engine may free it
    kLockKept,  // a failed write kept the engine's lock on the streams' thread
    kStuck,     // the streams' thread did not answer: it may be inside the plug-in
};

// Sets the function called on the GUI thread when the engine lost its connection to the server
// and before it frees that connection; an empty function removes it. One handler per process.
void SetQtPulseConnectionLostHandler(std::function<QtPulseStreamsStop()> handler);
