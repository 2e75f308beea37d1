// Input: the bytes of a TCP or TLS stream as they arrive, from its first byte. Checks that the
// stream framing (StreamFrameLength) gives one answer whatever way the bytes are cut up: a
// message framed alone and at the head of a longer stream has the same length, a part of it is
// never a message, an incomplete buffer stays incomplete when cut shorter, and a broken one stays
// broken when more bytes follow.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "sipua_internal.h"

using sipua::StreamFrameLength;

static void Check(bool ok, const char* what, long got)
{
    if (!ok) {
        std::fprintf(stderr, "stream framing: %s (got %ld)\n", what, got);
        std::abort();
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string x(reinterpret_cast<const char*>(data), size);
    const long n = StreamFrameLength(x);
    Check(n >= -1 && n <= static_cast<long>(size), "length outside the buffer", n);
    if (n > 0) {
        const size_t len = static_cast<size_t>(n);
        const std::string msg = x.substr(0, len);
        long r = StreamFrameLength(msg);
        Check(r == n, "the message alone frames differently", r);
        // Inside a stream: followed by the input again, by itself, by keep-alive bytes.
        r = StreamFrameLength(msg + x);
        Check(r == n, "the message before the input frames differently", r);
        const std::string two = msg + msg;
        r = StreamFrameLength(two);
        Check(r == n, "the first of two copies frames differently", r);
        r = StreamFrameLength(msg + "\r\n\r\n");
        Check(r == n, "the message before a keep-alive frames differently", r);
        // Cut short anywhere it is not yet a message (the cut points come from the input).
        const size_t cuts[] = {0, len - 1, len / 2, size > 0 ? data[0] % len : 0};
        for (size_t k : cuts) {
            r = StreamFrameLength(msg.substr(0, k));
            Check(r == 0, "a part of a message is not incomplete", r);
        }
    } else if (n == 0) {
        const long r = StreamFrameLength(x.substr(0, size / 2));
        Check(r == 0, "a shorter cut of an incomplete buffer is not incomplete", r);
    } else {
        long r = StreamFrameLength(x + "\r\n\r\n");
        Check(r == -1, "a broken stream mended by more bytes", r);
        r = StreamFrameLength(x + x);
        Check(r == -1, "a broken stream mended by more bytes", r);
    }
    return 0;
}
