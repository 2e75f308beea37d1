// Decoded audio between the receiver and the output path: Engine::SendAudio, the decode-ahead
// thread and the resets of the engine's decoded-buffer pool and lists.
// Threads: SendAudio on the output thread; DecodeAheadStep on the decode-ahead thread (or a
// test); Start, Stop, Clear and ResetDecodedAudio on the GUI thread while the host's gate keeps
// the output thread out.
// Hand-over: the request word. The output thread opens a request (release) only when it is
// closed; the decode-ahead thread fills the list and closes the request (release) as its last
// act. Neither touches the list while the other holds it.
#include <chrono>
#include <pthread.h>

#include "decoded_pool.h"
#include "engine.h"
#include "engine_trace.h"
#include "receiver.h"

int32_t Engine::SendAudio(DecodedEntry** list)
{
    if (receiver == nullptr || list == nullptr)
        return 0;
    if (ahead.request.load(std::memory_order_acquire) != 0)
        return 0;  // the thread is still decoding
    int32_t n = 0;
    if (ahead.count > 0) {
        for (int32_t i = 0; i < ahead.count; ++i)
            list[i] = ahead.list[i];
        n = ahead.count;
        ahead.count = 0;
        ahead.list[0] = nullptr;
    }
    if (decodeAhead.load(std::memory_order_relaxed) != 0 &&
        ahead.run.load(std::memory_order_relaxed)) {
        ahead.request.store(1, std::memory_order_release);
        return n;
    }
    if (n > 0)
        return n;  // what the thread left when decode-ahead was switched off
    return receiver->GetDecodedBuffers(list);
}

int32_t Engine::DecodeAheadStep()
{
    if (ahead.request.load(std::memory_order_acquire) == 0)
        return 0;
    // The receiver pointer is stable while a request is open: the GUI thread replaces it only
    // after ClearDecodeAhead has seen the request closed, and the output thread is kept out.
    const int32_t n = receiver != nullptr ? receiver->GetDecodedBuffers(ahead.list) : 0;
    ahead.list[n] = nullptr;
    ahead.count = n;
    ahead.request.store(0, std::memory_order_release);
    return n;
}

void Engine::StartDecodeAhead()
{
    if (ahead.run.load(std::memory_order_relaxed))
        return;
    ahead.request.store(0, std::memory_order_relaxed);
    ahead.count = 0;
    ahead.run.store(true, std::memory_order_release);
    if (!ahead.useThread)
        return;
    ahead.thread = std::thread([this] {
        // Decoding ahead of the device: the output thread only collects finished lists.
        pthread_setname_np(pthread_self(), "decodeAhead");
        while (ahead.run.load(std::memory_order_acquire)) {
            DecodeAheadStep();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
}

void Engine::StopDecodeAhead()
{
    ahead.run.store(false, std::memory_order_release);
    if (ahead.thread.joinable()) {
        EngineTrace(kTraceDebug, "stop: decode-ahead thread");
        ahead.thread.join();
    }
    ahead.request.store(0, std::memory_order_relaxed);
    ahead.count = 0;
    ahead.list[0] = nullptr;
}

void Engine::ClearDecodeAhead()
{
    // An open request finishes first: the thread may be inside the receiver.
    while (ahead.request.load(std::memory_order_acquire) != 0 && ahead.thread.joinable())
        std::this_thread::yield();
    for (int32_t i = 0; i < ahead.count; ++i)
        DecodedPool::Release(ahead.list[i]);
    ahead.request.store(0, std::memory_order_relaxed);
    ahead.count = 0;
    ahead.list[0] = nullptr;
}

void Engine::ResetDecodedAudio()
{
    ClearDecodeAhead();
    for (DecodedEntry*& e : decodedList)
        e = nullptr;
    decodedWrite.store(0, std::memory_order_relaxed);
    decodedRead.store(0, std::memory_order_relaxed);
    decodedOffset = 0;
    if (decodedPool != nullptr)
        decodedPool->Reset();
}
