// Linked into the sanitizer builds of the test executables that open Qt Multimedia's audio
// back-ends: the ALSA, PulseAudio and JACK client libraries leave threads that LeakSanitizer's
// tracer cannot stop at exit. Every other AddressSanitizer check stays on; options given in
// ASAN_OPTIONS still win over these defaults.
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=0";
}
