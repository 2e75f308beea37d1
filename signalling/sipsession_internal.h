// Text helpers shared by the SipSession's source files.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstring>

// A text that is set and not empty.
inline bool HasText(const char* t)
{
    return t != nullptr && t[0] != '\0';
}

// printf into dst[N]; a result that does not fit (or fails) leaves the empty text. 0 or -1.
int FormatBounded(char* dst, size_t capacity, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// A host as it stands in a URI: an IPv6 literal (it holds a ":") in brackets, anything else as
// it is. Empty when it does not fit.
void UriHost(const char* host, char* out, size_t capacity);

template <size_t N> struct UriHostText {
    char text[N];
    explicit UriHostText(const char* host) { UriHost(host, text, N); }
};
