// Names for the jackd servers tests start. JACK keeps one registry of servers for the whole
// machine with room for eight, and a server that dies without unregistering (SIGKILL, a crash)
// keeps its entry until a server of the same name starts again. Tests therefore take their names
// from a small pool, each held by this process through a lock file, so a leftover entry is always
// reclaimed by the next test that takes its name, and tests running at once never share a server.
#pragma once

#include <string>

// A free name of the pool, held for the life of this process (a second call returns the same
// name); empty, with a reason in *error, when no name came free while waiting for one. What a
// dead server of that name left in /dev/shm (semaphores) is removed first.
std::string HoldJackServerName(std::string* error = nullptr);
