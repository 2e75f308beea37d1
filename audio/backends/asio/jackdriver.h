// The JACK client driver: an ASIO-shaped driver whose channels are the physical ports of one
// JACK server. It never starts a server. Samples reach the host as 32-bit little-endian
// integers (Int32LSB), converted from and to JACK's floats with saturation. The buffer size and
// the rate are the server's; there is no control panel.
//
// Threads: GUI thread for every call. JACK calls the process callback on its own real-time
// thread (it converts, switches halves and calls the host's bufferSwitch; it allocates nothing,
// takes no lock and does no I/O) and the shutdown callback on its notification thread (it asks
// the host for a reset through asioMessage and the driver stops calling back).
#pragma once

#include <memory>
#include <string>

#include "asiodriver.h"

namespace asio {

// Whether the JACK server of that name (empty: the default one) runs: a client open that does
// not start a server. GUI thread.
bool JackServerRuns(const std::string& server);

std::unique_ptr<AsioDriver> CreateJackAsioDriver(const std::string& name,
                                                 const std::string& server);

// A JACK port's short name as a 32-byte Latin-1 channel name: UTF-8 decoded, characters beyond
// Latin-1 (and bytes that are no UTF-8) as "?", cut to 31 bytes and terminated.
void JackChannelName(const char* utf8, char out[32]);

}  // namespace asio
