// Quiet device probes: ALSA, its plug-ins (jack, oss, pulse) and libjack print their errors on
// stderr, and a probe that only asks whether a device is there (an enumeration, a test open, a
// JACK client opened to see whether a server runs) expects most of them. A QuietProbe held on a
// thread silences, while it lives, what these libraries and Qt's audio plug-ins print on that
// thread; what other threads print and what comes outside a probe is printed as before, but for
// the reports of Qt's PulseAudio plug-in on its own failed reconnections ("PulseAudioService:"),
// which are never printed.
//
// Threads: any; probes nest. The handlers are installed once per process, on the first probe or
// on InstallQuietProbeHandlers (call it on the GUI thread before other threads probe, so that it
// never interleaves with another code's save and restore of Qt's message handler). A handler
// another part of the program sets later replaces this one: its probes are then not silenced.
#pragma once

class QuietProbe {
public:
    QuietProbe();
    ~QuietProbe();
    QuietProbe(const QuietProbe&) = delete;
    QuietProbe& operator=(const QuietProbe&) = delete;
};

void InstallQuietProbeHandlers();

class QString;
// Whether text is one of the messages of Qt's PulseAudio plug-in on a failed connection
// ("PulseAudioService: ...", in quotes or not), which the handler drops on every thread.
bool IsQtPulseServiceReport(const QString& text);
