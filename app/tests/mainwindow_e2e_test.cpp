// The built program started offscreen with throw-away folders, once with an empty settings file
// and once with settings at their extremes: it completes its start (the full phonebook load
// writes "local.csv") and ends on SIGTERM with status 0, and its log holds no warning of a
// connection or a method that could not be made. The settings file is its user's alone (0600)
// from the moment it appears, in the default and the portable mode.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include "peer_runner.h"
#include "program_env.h"

namespace mainwindow_e2e_test {

namespace {

constexpr int kBoundMs = 60000;  // a start takes well under a second; this only ends a hang

struct Case {
    const char* name;
    const char* settings;  // the settings file's text before the start
    // A modal box the start shows (named by the log line it writes), ended by the SIGTERM;
    // null: none.
    const char* boxLogLine;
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
    const std::vector<std::string> env = ProgramEnv(dir);
    PeerRunner program("orvacast-vk", dir.File("program.log"));
    ASSERT_TRUE(program.Start({ProgramPath()}, env)) << program.error;
    // Start-up completion loads every phonebook, which writes the user's own one.
    const std::string local = dir.File("data/Halvorn/Orvacast-VK/Phonebooks/local.csv");
    struct stat st {};
    if (GetParam().boxLogLine != nullptr) {
        // The box holds the start inside the main window's constructor, before the main loop:
        // the termination request must still end the run, once the start has completed.
        ASSERT_TRUE(program.WaitForLog(GetParam().boxLogLine, kBoundMs)) << program.Log();
        EXPECT_TRUE(program.Stop(kBoundMs)) << program.error;
        EXPECT_EQ(::stat(local.c_str(), &st), 0) << program.Log();
    } else {
        for (int waited = 0;
             program.Running() && waited < kBoundMs && ::stat(local.c_str(), &st) != 0;
             waited += 20)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_EQ(::stat(local.c_str(), &st), 0) << program.Log();
        EXPECT_TRUE(program.Stop(kBoundMs)) << program.error;
    }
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
    {"empty_settings", "", nullptr},
    // The language id names no language: the "Language" box opens inside the constructor.
    {"extremes",
     "[Options]\n"
     "LanguageSet=9999\n"
     "Nic=999\n"
     "RTPPort=70000\n"
     "ThemeStyle=7\n"
     "SipDscp=99\n"
     "ReturnStreamRecording=5\n",
     "no translation for language 9999 (Unknown)"},
};
INSTANTIATE_TEST_SUITE_P(Settings, MainWindowStart, testing::ValuesIn(kCases), [](const auto& i) {
    return std::string(i.param.name);
});

// The CPU time (user + system, in clock ticks) the process has used; -1 when it is gone.
long long CpuTicks(pid_t pid)
{
    const std::string stat = ReadText("/proc/" + std::to_string(pid) + "/stat");
    const size_t paren = stat.rfind(')');
    if (paren == std::string::npos)
        return -1;
    // After the name: state is field 3, utime field 14 and stime field 15.
    const QStringList fields =
        QString::fromStdString(stat.substr(paren + 2)).split(QLatin1Char(' '));
    return fields.size() > 12 ? fields[11].toLongLong() + fields[12].toLongLong() : -1;
}

struct ModeCase {
    const char* name;
    bool portable;
    const char* before;  // the settings file's text before the start, mode 0644; null: no file
};

// Names the case in ctest's list (the default would print the pointers).
void PrintTo(const ModeCase& c, std::ostream* os)
{
    *os << c.name;
}

class SettingsFileMode : public testing::TestWithParam<ModeCase> {};

// Under the usual umask (022) the program starts on empty folders (or on a settings file an
// older version left at 0644). The file is watched from the start: every version of it the
// program makes while it starts has mode 0600, and so has the file its shutdown writes. The
// wait for the start ends when it completes, when the program ends, or when the program has
// used no CPU time for 60 s: a slow machine only takes longer.
TEST_P(SettingsFileMode, NeverWiderThanOwnerOnlyFromItsFirstWrite)
{
    const ModeCase& c = GetParam();
    ScratchDir dir("orvacast-settings-mode");
    ASSERT_TRUE(dir.ok()) << dir.error;
    for (const char* sub : {"home", "config", "data", "run", "tmp"})
        QDir().mkpath(QString::fromStdString(dir.File(sub)));
    ::chmod(dir.File("run").c_str(), 0700);
    std::string program = ProgramPath();
    std::string settings = dir.File("config/Halvorn/Orvacast-VK.conf");
    if (c.portable) {
        QDir().mkpath(QString::fromStdString(dir.File("portable")));
        program = dir.File("portable/orvacast-vk");
        ASSERT_TRUE(
            QFile::copy(QString::fromStdString(ProgramPath()), QString::fromStdString(program)));
        ASSERT_TRUE(dir.Write("portable/telvoportableinstall", ""));
        settings = dir.File("portable/OrvacastSettings.ini");
    }
    struct stat st {};
    ino_t oldFile = 0;
    if (c.before != nullptr) {
        QDir().mkpath(QFileInfo(QString::fromStdString(settings)).absolutePath());
        ASSERT_TRUE(dir.Write(settings.substr(dir.path().size() + 1), c.before));
        ASSERT_EQ(::chmod(settings.c_str(), 0644), 0);
        ASSERT_EQ(::stat(settings.c_str(), &st), 0);
        oldFile = st.st_ino;
    }
    const std::vector<std::string> env = ProgramEnv(dir);
    PeerRunner run("orvacast-vk", dir.File("program.log"));
    const mode_t umaskBefore = ::umask(022);  // the child inherits it
    const bool started = run.Start({program}, env);
    ::umask(umaskBefore);
    ASSERT_TRUE(started) << run.error;

    // Start-up completion loads every phonebook, which writes the user's own one.
    const std::string local =
        (c.portable ? dir.File("portable") : dir.File("data/Halvorn/Orvacast-VK")) +
        "/Phonebooks/local.csv";
    int seen = 0;  // stats of a settings file the program made
    long long cpu = -1;
    auto progressed = std::chrono::steady_clock::now();
    while (::access(local.c_str(), F_OK) != 0 && run.Running() &&
           std::chrono::steady_clock::now() - progressed < std::chrono::seconds(60)) {
        if (::stat(settings.c_str(), &st) == 0 && st.st_ino != oldFile) {
            ++seen;
            ASSERT_EQ(st.st_mode & 0777, 0600u) << "stat " << seen << ", size " << st.st_size
                                                << ", mode 0" << std::oct << (st.st_mode & 0777);
        }
        const long long now = CpuTicks(run.pid());
        if (now != cpu) {
            cpu = now;
            progressed = std::chrono::steady_clock::now();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(::access(local.c_str(), F_OK), 0) << "the start did not complete\n" << run.Log();

    // The settings are written as the main window closes.
    EXPECT_TRUE(run.Stop(kBoundMs)) << run.error;
    EXPECT_TRUE(WIFEXITED(run.exitStatus()) && WEXITSTATUS(run.exitStatus()) == 0)
        << run.exitStatus();
    ASSERT_EQ(::stat(settings.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "mode 0" << std::oct << (st.st_mode & 0777);
    const std::string text = ReadText(settings);
    EXPECT_NE(text.find("[Buttons]"), std::string::npos) << text;
    if (c.before != nullptr) {
        EXPECT_NE(text.find(c.before), std::string::npos) << text;  // tightened, not replaced
    }
    // A settings folder the program makes is its user's too.
    if (!c.portable && c.before == nullptr) {
        ASSERT_EQ(::stat(dir.File("config/Halvorn").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u) << "mode 0" << std::oct << (st.st_mode & 0777);
    }
}

const ModeCase kModeCases[] = {
    {"default_on_empty_folders", false, nullptr},
    {"default_over_a_wider_older_file", false, "[Options]\nRTPPort=5004\n"},
    {"portable", true, nullptr},
};
INSTANTIATE_TEST_SUITE_P(Modes, SettingsFileMode, testing::ValuesIn(kModeCases), [](const auto& i) {
    return std::string(i.param.name);
});

}  // namespace

}  // namespace mainwindow_e2e_test
