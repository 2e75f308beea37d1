// Process entry: the whole run is RunOrvacast (startup.h).
#include "startup.h"

int main(int argc, char** argv)
{
    return RunOrvacast(argc, argv);
}
