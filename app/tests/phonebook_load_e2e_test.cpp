// The built program loads its phonebook URL at start ("Options/pbAutoLoad") from a real nginx
// that answers slowly, and is asked to end (SIGTERM) while the load waits: it ends through its
// normal shutdown with status 0, and nothing of the unfinished phonebook is stored. From a server
// that sends header lines without end it ends as well, within 2 s of the signal.
#include <chrono>
#include <cstdio>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

#include <QDir>
#include <QFile>
#include <QString>

#include "hostile_http_peer.h"
#include "nginx_peer.h"
#include "program_env.h"

namespace phonebook_load_e2e_test {

namespace {

constexpr int kBoundMs = 60000;  // ends a hang only; each step takes well under a second

TEST(PhonebookLoadAtStart, SigtermDuringTheWaitEndsThroughTheNormalShutdown)
{
    ASSERT_TRUE(RequirePeer("nginx"));
    ASSERT_TRUE(RequirePeer("ss"));
    ScratchDir dir("orvacast-pbload");
    ASSERT_TRUE(dir.ok()) << dir.error;
    NginxPeer web(dir, PEERS_DIR "/nginx.conf.in");
    // 64 KiB at 256 bytes a second: the load is still waiting when the signal comes.
    ASSERT_TRUE(web.Start("location /crawl/ { limit_rate 256; }")) << web.error;
    ASSERT_TRUE(web.Serve("/crawl/start.csv", std::string(64 * 1024, 'x')));
    for (const char* sub : {"home", "config/Halvorn", "data", "run", "tmp"})
        QDir().mkpath(QString::fromStdString(dir.File(sub)));
    ::chmod(dir.File("run").c_str(), 0700);
    ASSERT_TRUE(dir.Write("config/Halvorn/Orvacast-VK.conf",
                          "[Options]\npbURL=" + web.Url(false, "/crawl/start.csv") +
                              "\npbAutoLoad=true\n"));
    PeerRunner program("orvacast-vk", dir.File("program.log"));
    ASSERT_TRUE(program.Start({ProgramPath()}, ProgramEnv(dir))) << program.error;
    // The download's connection is up: the program waits inside the load.
    const std::string filter = "sport = :" + std::to_string(web.http);
    bool connected = false;
    std::string log;
    for (int waited = 0; program.Running() && waited < kBoundMs && !connected; waited += 50) {
        RunToExit(dir, {"ss", "-Htn", "state", "established", filter}, &log);
        connected = !log.empty();
        if (!connected)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(connected) << program.Log();
    EXPECT_TRUE(program.Stop(kBoundMs)) << program.error;
    EXPECT_TRUE(WIFEXITED(program.exitStatus()) && WEXITSTATUS(program.exitStatus()) == 0)
        << program.exitStatus() << "\n"
        << program.Log();
    EXPECT_FALSE(QFile::exists(
        QString::fromStdString(dir.File("data/Halvorn/Orvacast-VK/Phonebooks/start.csv"))));
}

TEST(PhonebookLoadAtStart, SigtermWhileHeaderLinesPourInEndsWithinTwoSeconds)
{
    ASSERT_TRUE(RequirePeer("python3"));
    ScratchDir dir("orvacast-pbheaders");
    ASSERT_TRUE(dir.ok()) << dir.error;
    HostileHttpPeer hostile(dir, "headers");
    ASSERT_TRUE(hostile.Start()) << hostile.error;
    for (const char* sub : {"home", "config/Halvorn", "data", "run", "tmp"})
        QDir().mkpath(QString::fromStdString(dir.File(sub)));
    ::chmod(dir.File("run").c_str(), 0700);
    ASSERT_TRUE(
        dir.Write("config/Halvorn/Orvacast-VK.conf",
                  "[Options]\npbURL=" + hostile.Url("/endless/start.csv") + "\npbAutoLoad=true\n"));
    PeerRunner program("orvacast-vk", dir.File("program.log"));
    ASSERT_TRUE(program.Start({ProgramPath()}, ProgramEnv(dir))) << program.error;
    ASSERT_TRUE(hostile.WaitRequest(kBoundMs)) << program.Log();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the lines are pouring in
    const auto signalled = std::chrono::steady_clock::now();
    EXPECT_TRUE(program.Stop(kBoundMs)) << program.error;
    const auto tookMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - signalled)
                            .count();
    EXPECT_LT(tookMs, 2000) << program.Log();
    std::printf("SIGTERM to exit: %lld ms\n", static_cast<long long>(tookMs));
    EXPECT_TRUE(WIFEXITED(program.exitStatus()) && WEXITSTATUS(program.exitStatus()) == 0)
        << program.exitStatus() << "\n"
        << program.Log();
    EXPECT_TRUE(hostile.WaitClosed(kBoundMs)) << hostile.runner.Log();
}

}  // namespace

}  // namespace phonebook_load_e2e_test
