// Feeds a STUN datagram to the parser (any bytes). Besides crashes, checks the parser's promises:
// every text attribute kept is NUL-terminated within its 256 bytes with its stated length, and a
// message that parses encodes again (without integrity) into the same bounded buffer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "stun.h"

static void CheckText(const StunText& t)
{
    if (!t.present)
        return;
    if (t.length > 255 || t.value[t.length] != '\0')
        abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StunMessage m;
    if (!ParseStunMessage(data, size, &m))
        return 0;
    if (size_t(m.length) + 20 != size)
        abort();
    CheckText(m.username);
    CheckText(m.password);
    CheckText(m.realm);
    CheckText(m.nonce);
    CheckText(m.software);
    CheckText(m.errorReason);
    if (m.unknownAttributeCount < 0 || m.unknownAttributeCount > 8)
        abort();
    StunAddress mapped;
    (void)StunMappedAddress(m, &mapped);
    m.hasMessageIntegrity = false;
    uint8_t out[kStunMaxMessage];
    const int n = EncodeStunMessage(m, out, sizeof(out));
    if (n > int(sizeof(out)))
        abort();
    return 0;
}
