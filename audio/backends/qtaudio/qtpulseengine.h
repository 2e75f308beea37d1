// Keeps Qt's PulseAudio plug-in connected across a restart of the sound server.
//
// The plug-in holds one connection to the server per process, in an engine object of its own.
// When the server goes, the engine posts itself a failure report, drops the connection and tries
// once more 3 s after that report ran. Every attempt of the engine that fails prints a
// "PulseAudioService:" message. When the server refused the connection outright, the engine
// never tries again, and every Qt stream of the process fails at once (a fatal error) although
// the server is back; when the server answered and then failed, the engine emits its
// contextFailed signal and tries again 3 s later. The engine's report is a queued call, delivered
// on the thread that first used Qt audio; on a thread without an event loop it is never delivered
// at all.
//
// So the GUI thread uses Qt audio first (WatchQtPulseEngine), and an application event filter
// learns the engine object from its failure report. A message handler notes the engine's reports
// of failed attempts, and contextFailed tells of a retry the engine has scheduled. When a stream
// open later finds the plug-in without a connection, ReviveQtPulseEngine asks the engine to
// connect anew through the same slot its own retry calls, but only once the engine's last
// attempt failed with no retry of its own to come: otherwise the engine would hold two
// connections. Nothing depends on how late the GUI thread runs the engine's timer.
//
// Streams on another thread (CLiveLib's "qtaudio" thread) use the engine's connection and its lock
// from there, while the engine frees them on the GUI thread as it handles its failure report. So
// the event filter calls the connection-lost handler as that report arrives, on the GUI thread
// and before the engine frees anything: the streams' owner stops them there, as the plug-in's own
// streams on the GUI thread close themselves at the engine's contextFailed signal (which calls
// the handler too, for a failure the engine meets while it connects anew).
//
// The plug-in's output stream leaves a write that failed (the server went in the middle of it)
// without releasing the engine's lock, so the writing thread holds it for good, and the engine's
// release of its connection would then wait for ever, the GUI thread with it. The message
// handler notes the plug-in's report of such a write; the failure report that follows is then
// taken over by the filter without that release: contextFailed is emitted and the engine
// connects anew at once, its new connection taking the old one's place (the old one stays with
// its thread, held by that lock).
//
// Threads: GUI thread only; the message handler notes from any thread.
#pragma once

#include <functional>

// Makes Qt's audio plug-ins on this (the GUI) thread, installs the event filter and the message
// handler; once per process, later calls do nothing. Needs a QCoreApplication.
void WatchQtPulseEngine();

// Asks Qt's PulseAudio engine to connect to the server again. Returns true when it did so (the
// caller may then open its streams again), false when the engine is unknown, has a connection or
// a retry of its own to come.
bool ReviveQtPulseEngine();

// Sets the function called on the GUI thread when the engine lost its connection to the server
// and before it frees that connection; an empty function removes it. One handler per process.
void SetQtPulseConnectionLostHandler(std::function<void()> handler);
