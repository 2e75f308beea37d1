// Keeps Qt's PulseAudio plug-in connected across a restart of the sound server.
//
// The plug-in holds one connection to the server per process, in an engine object of its own.
// When the server goes, the engine posts itself a failure report, drops the connection and tries
// once more 3 s later; when the server is still down then, it never tries again, and every Qt
// stream of the process fails at once (a fatal error) although the server is back. The engine's
// report is a queued call, delivered on the thread that first used Qt audio; on a thread without
// an event loop it is never delivered at all.
//
// So the GUI thread uses Qt audio first (WatchQtPulseEngine), and an application event filter
// learns the engine object from its failure report. When a stream open later finds the plug-in
// without a connection, ReviveQtPulseEngine asks the engine to connect anew through the same
// slot its own retry calls. It never does so while the plug-in's own retry may still come (then
// the engine would hold two connections), nor for an engine it has not seen fail.
//
// Threads: GUI thread only.
#pragma once

// Makes Qt's audio plug-ins on this (the GUI) thread and installs the event filter; once per
// process, later calls do nothing. Needs a QCoreApplication.
void WatchQtPulseEngine();

// Asks Qt's PulseAudio engine to connect to the server again. Returns true when it did so (the
// caller may then open its streams again), false when the engine is unknown or its own retry is
// still to come.
bool ReviveQtPulseEngine();
