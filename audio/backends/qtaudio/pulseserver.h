// Direct questions to the PulseAudio server that Qt's audio plug-in talks to, over a connection
// of our own: which sinks and sources it has right now. Qt's own lists follow the server through
// events and may lag behind it; a device that is not there when Qt opens a stream on it makes the
// plug-in wait for ever, so the open asks the server first.
//
// The connection goes to the server libpulse finds (PULSE_SERVER, client.conf, the user's
// runtime folder) and never starts one (no autospawn). libpulse prints nothing for a server that
// is not there.
//
// Threads: any thread; every call makes, uses and ends its own main loop and connection.
#pragma once

#include <QStringList>

struct pa_context;
struct pa_mainloop_api;

enum PulseListStatus {
    kPulseListed = 0,
    kPulseNoServer = -1,  // no server answered the connection
    kPulseTimedOut = -2,  // the server did not answer within the bound
};

// Connects a new context on api without autospawn. Returns the context (the caller unrefs it)
// or null when the connection could not even be started.
pa_context* ConnectPulseContext(pa_mainloop_api* api, const char* name);

// Lists the names of the server's sinks and sources, waiting at most timeoutMs [ms] in all.
// Returns a PulseListStatus; the lists are filled only on kPulseListed.
int ListPulseDevices(int timeoutMs, QStringList* sinks, QStringList* sources);
