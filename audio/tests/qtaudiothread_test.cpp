// Qt audio's thread (backends/qtaudio/qtaudiothread.h) held in a call that does not return, as
// in a plug-in that waits for a server that never answers: its owner lets it go, by Abandon or
// by deleting it (whose join then gives up), and the thread, once its call returns, ends and its
// QThread is freed on this (the GUI) thread.
#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>

#include <QPointer>
#include <QTest>
#include <QThread>

#include "backends/qtaudio/qtaudiothread.h"

namespace qtaudiothread_test {

namespace {

struct Hold {
    std::mutex lock;
    std::condition_variable change;
    bool released = false;  // under lock

    void Wait()
    {
        std::unique_lock<std::mutex> hold(lock);
        change.wait(hold, [&] { return released; });
    }
    void Release()
    {
        {
            const std::lock_guard<std::mutex> hold(lock);
            released = true;
        }
        change.notify_all();
    }
};

// Pumps events until done; false when the bound (which only catches a hang) passes first.
bool PumpUntil(const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        QTest::qWait(5);
    }
    return true;
}

struct LetGoCase {
    const char* name;
    void (*letGo)(QtAudioThread* thread);
};

class QtAudioThreadLetGo : public testing::TestWithParam<LetGoCase> {};

TEST_P(QtAudioThreadLetGo, HeldThreadEndsAndIsFreedOnceReleased)
{
    auto* audio = new QtAudioThread;
    QThread* running = nullptr;
    ASSERT_TRUE(audio->Run([&] { running = QThread::currentThread(); }, 60000));
    const QPointer<QThread> thread(running);
    auto hold = std::make_shared<Hold>();
    EXPECT_FALSE(audio->Run([hold] { hold->Wait(); }, 0));

    GetParam().letGo(audio);
    QTest::qWait(50);
    EXPECT_FALSE(thread.isNull()) << "freed while its call still runs";
    ASSERT_FALSE(thread.isNull());
    EXPECT_TRUE(thread->isRunning());

    hold->Release();
    EXPECT_TRUE(PumpUntil([&] { return thread.isNull(); })) << "the thread's object was not freed";
}

const LetGoCase kLetGoCases[] = {
    {"Abandoned", [](QtAudioThread* t) { QtAudioThread::Abandon(t); }},
    {"DeletedWhoseJoinGivesUp", [](QtAudioThread* t) { delete t; }},
};

INSTANTIATE_TEST_SUITE_P(Table,
                         QtAudioThreadLetGo,
                         testing::ValuesIn(kLetGoCases),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace

}  // namespace qtaudiothread_test
