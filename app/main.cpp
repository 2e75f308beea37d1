// Process entry. Until the main window exists, the program starts its engine once, reports what
// it would start and ends.
#include <cstdio>
#include <cstring>

#include "engine.h"
#include "livelib.h"

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("orvacast-vk %s\n", ORVACAST_VERSION);
        return 0;
    }
    EngineHandle engine = nullptr;
    LiveLibStart(&engine);
    if (engine == nullptr) {
        std::fprintf(stderr, "orvacast-vk: the audio engine could not be created\n");
        return 1;
    }
    LiveLibEnd(&engine);
    std::printf("orvacast-vk %s: engine, codecs and signalling are built.\n"
                "The main window is not part of this build yet; it would start here with the\n"
                "phonebook, the live window and the audio devices.\n",
                ORVACAST_VERSION);
    return 0;
}
