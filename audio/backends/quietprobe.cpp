// Quiet device probes (quietprobe.h).
// ALSA has a per-thread error handler of its own (snd_lib_error_set_local), set and restored by
// the outermost probe of a thread. libjack and Qt have one handler for the process: those are
// replaced once by handlers that drop a message of a thread inside a probe and pass any other one
// to the handler they replaced.
#include "quietprobe.h"

#include <alsa/asoundlib.h>
#include <cstdarg>
#include <jack/jack.h>
#include <mutex>

#include <QtGlobal>

// alsa-lib 1.2.8's error.h declares snd_lib_error_set_local after its extern "C" block: the C
// symbol under a name of our own.
extern "C" snd_local_error_handler_t
QuietProbeSetAlsaLocal(snd_local_error_handler_t handler) __asm__("snd_lib_error_set_local");

namespace {

thread_local int t_probeDepth = 0;
thread_local snd_local_error_handler_t t_alsaBefore = nullptr;

void (*g_jackErrorBefore)(const char*) = nullptr;
void (*g_jackInfoBefore)(const char*) = nullptr;
QtMessageHandler g_qtBefore = nullptr;

void SilentAlsa(const char*, int, const char*, int, const char*, va_list) {}

void QuietJackError(const char* text)
{
    if (t_probeDepth == 0 && g_jackErrorBefore != nullptr)
        g_jackErrorBefore(text);
}

void QuietJackInfo(const char* text)
{
    if (t_probeDepth == 0 && g_jackInfoBefore != nullptr)
        g_jackInfoBefore(text);
}

void QuietQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    // Fatal messages end the process: never dropped.
    if (type != QtFatalMsg && (t_probeDepth > 0 || IsQtPulseServiceReport(text)))
        return;
    if (g_qtBefore != nullptr)
        g_qtBefore(type, context, text);
}

}  // namespace

// Qt's PulseAudio plug-in reports, from a timer of the GUI thread and so outside any probe, that
// its own reconnection to a server that went away failed. The program tells the user of a lost
// server itself (the devices it loses), and reconnects the plug-in when the server is back. The
// plug-in prints some of them through QDebug, which puts the text in quotes.
bool IsQtPulseServiceReport(const QString& text)
{
    const QLatin1String prefix("PulseAudioService: ");
    return text.startsWith(prefix) ||
           (text.startsWith(QLatin1Char('"')) && text.midRef(1).startsWith(prefix));
}

void InstallQuietProbeHandlers()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // libjack's defaults print errors on stderr and information on stdout.
        g_jackErrorBefore = jack_error_callback;
        g_jackInfoBefore = jack_info_callback;
        jack_set_error_function(&QuietJackError);
        jack_set_info_function(&QuietJackInfo);
        g_qtBefore = qInstallMessageHandler(&QuietQtMessage);
    });
}

QuietProbe::QuietProbe()
{
    InstallQuietProbeHandlers();
    if (t_probeDepth++ == 0)
        t_alsaBefore = QuietProbeSetAlsaLocal(&SilentAlsa);
}

QuietProbe::~QuietProbe()
{
    if (--t_probeDepth == 0)
        QuietProbeSetAlsaLocal(t_alsaBefore);
}
