// The built program started offscreen with throw-away folders, once with an empty settings file
// and once with settings at their extremes: it completes its start (the full phonebook load
// writes "local.csv") and ends on SIGTERM with status 0, and its log holds no warning of a
// connection or a method that could not be made.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

#include <QDir>
#include <QFile>

#include "peer_runner.h"

namespace {

constexpr int kBoundMs = 60000;  // a start takes well under a second; this only ends a hang

struct Case {
    const char* name;
    const char* settings;  // the settings file's text before the start
};

class MainWindowStart : public testing::TestWithParam<Case> {};

TEST_P(MainWindowStart, CompletesWithoutConnectionWarnings)
{
    ScratchDir dir("orvacast-menus");
    ASSERT_TRUE(dir.ok()) << dir.error;
    for (const char* sub : {"home", "config/Halvorn", "data", "run", "tmp"})
        QDir().mkpath(QString::fromStdString(dir.File(sub)));
    ::chmod(dir.File("run").c_str(), 0700);
    ASSERT_TRUE(dir.Write("config/Halvorn/Orvacast-VK.conf", GetParam().settings));
    const std::vector<std::string> env = {"HOME=" + dir.File("home"),
                                          "XDG_CONFIG_HOME=" + dir.File("config"),
                                          "XDG_DATA_HOME=" + dir.File("data"),
                                          "XDG_RUNTIME_DIR=" + dir.File("run"),
                                          "TMPDIR=" + dir.File("tmp"),
                                          "ORVACAST_TEST_AUDIO=null",
                                          "QT_QPA_PLATFORM=offscreen",
                                          "DBUS_SESSION_BUS_ADDRESS=",
                                          "ORVACAST_RESTARTED="};
    PeerRunner program("orvacast-vk", dir.File("program.log"));
    ASSERT_TRUE(program.Start({ORVACAST_BINARY}, env)) << program.error;
    // Start-up completion loads every phonebook, which writes the user's own one.
    const std::string local = dir.File("data/Halvorn/Orvacast-VK/Phonebooks/local.csv");
    struct stat st {};
    for (int waited = 0; program.Running() && waited < kBoundMs && ::stat(local.c_str(), &st) != 0;
         waited += 20)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(::stat(local.c_str(), &st), 0) << program.Log();
    EXPECT_TRUE(program.Stop(kBoundMs)) << program.error;
    EXPECT_TRUE(WIFEXITED(program.exitStatus()) && WEXITSTATUS(program.exitStatus()) == 0)
        << program.exitStatus();
    const std::string log = program.Log();
    for (const char* warning : {"QObject::connect",
                                "No such slot",
                                "No such signal",
                                "connectSlotsByName",
                                "No such method"})
        EXPECT_EQ(log.find(warning), std::string::npos) << warning << "\n" << log;
}

const Case kCases[] = {
    {"empty_settings", ""},
    {"extremes",
     "[Options]\n"
     "LanguageSet=9999\n"
     "Nic=999\n"
     "RTPPort=70000\n"
     "ThemeStyle=7\n"
     "SipDscp=99\n"
     "ReturnStreamRecording=5\n"},
};
INSTANTIATE_TEST_SUITE_P(Settings, MainWindowStart, testing::ValuesIn(kCases), [](const auto& i) {
    return std::string(i.param.name);
});

}  // namespace
