/*
 * Reads the sample type and bit depth out of wave format records, and implements an event over an
 * eventfd that one thread waits on while others end the wait. Set and Wake store an atomic flag
 * before they write to the descriptor, and Wait decides by the flags, so the descriptor only
 * serves to leave poll. With a source attached, Wait also polls the source's descriptors and asks
 * the source directly whenever a short slice passes quietly.
 */
#include "corelayer.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace coreaudio {

bool SameGuid(const GUID& a, const GUID& b)
{
    return std::memcmp(&a, &b, sizeof(GUID)) == 0;
}

bool IsExtensible(const WAVEFORMATEX& f)
{
    return f.wFormatTag == WAVE_FORMAT_EXTENSIBLE && f.cbSize >= 22;
}

uint16_t DataTag(const WAVEFORMATEXTENSIBLE& f)
{
    if (!IsExtensible(f.Format))
        return f.Format.wFormatTag == WAVE_FORMAT_PCM ||
                       f.Format.wFormatTag == WAVE_FORMAT_IEEE_FLOAT
                   ? f.Format.wFormatTag
                   : 0;
    if (SameGuid(f.SubFormat, KSDATAFORMAT_SUBTYPE_PCM))
        return WAVE_FORMAT_PCM;
    if (SameGuid(f.SubFormat, KSDATAFORMAT_SUBTYPE_IEEE_FLOAT))
        return WAVE_FORMAT_IEEE_FLOAT;
    return 0;
}

int ValidBits(const WAVEFORMATEXTENSIBLE& f)
{
    return IsExtensible(f.Format) ? f.wValidBitsPerSample : f.Format.wBitsPerSample;
}

AudioEvent::AudioEvent() : fd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

AudioEvent::~AudioEvent()
{
    if (fd_ >= 0)
        close(fd_);
}

namespace {
void Kick(int fd)
{
    const uint64_t one = 1;
    if (fd >= 0)
        (void)!write(fd, &one, sizeof one);
}
void Drain(int fd)
{
    uint64_t v;
    if (fd >= 0)
        (void)!read(fd, &v, sizeof v);
}
}  // namespace

void AudioEvent::Set()
{
    signalled_.store(true, std::memory_order_release);
    Kick(fd_);
}

void AudioEvent::Wake()
{
    woken_.store(true, std::memory_order_release);
    Kick(fd_);
}

void AudioEvent::Reset()
{
    signalled_.store(false, std::memory_order_release);
    woken_.store(false, std::memory_order_release);
    Drain(fd_);
}

AudioEvent::WaitResult AudioEvent::Wait(int timeoutMs)
{
    if (fd_ < 0)
        return WaitResult::kFailed;
    constexpr int kMaxFds = 16;
    pollfd fds[kMaxFds + 1];
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // A wake is looked at before a signal, so a stop request is reported ahead of data; a
        // signal set at the same time keeps its flag for the next Wait.
        if (woken_.exchange(false, std::memory_order_acq_rel)) {
            Drain(fd_);
            return WaitResult::kWoken;
        }
        if (signalled_.exchange(false, std::memory_order_acq_rel)) {
            Drain(fd_);
            return WaitResult::kSignalled;
        }
        fds[0] = pollfd{fd_, POLLIN, 0};
        const int n = source_ != nullptr ? source_->Descriptors(fds + 1, kMaxFds) : 0;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        // The flags were tested first, so Wait(0) still reports an event that is already set, but
        // it neither polls nor asks the source.
        if (left <= 0)
            return WaitResult::kTimeout;
        constexpr long kLookMs = 10;
        // With a source and 25 ms left, poll runs for at most 10 ms before Pending is asked.
        const int slice = static_cast<int>(source_ != nullptr ? std::min(left, kLookMs) : left);
        const int r = poll(fds, static_cast<nfds_t>(1 + n), slice);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return WaitResult::kFailed;
        }
        if (r == 0) {
            if (source_ != nullptr && source_->Pending())
                return WaitResult::kSignalled;
            continue;  // the deadline check above ends it
        }
        // The flags are not read here: each was stored before its write, so the next turn of the
        // loop finds it.
        if (fds[0].revents != 0)
            Drain(fd_);
        if (n > 0 && source_->Ready(fds + 1, n))
            return WaitResult::kSignalled;
    }
}

}  // namespace coreaudio
