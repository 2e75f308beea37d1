// UDP media transport of CLiveLib: the datagram worker's tick and the engine's send callback.
// Threads: readPendingDatagrams on the worker; EngineSendPacket on the engine's sending thread.
// The transport work fills both; until then the tick has nothing to drain and nothing is sent.
#include "clivelib.h"

void CLiveLib::readPendingDatagrams() {}

void EngineSendPacket(const uint8_t* data, int32_t length, EngineConfig* config)
{
    (void)data;
    (void)length;
    (void)config;
}
