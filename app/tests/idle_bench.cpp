// IdleCpu: the processor time of the waiting program, from /proc over 20 s after its start has
// settled, as a share of one core (the counter idle_cpu_pct). Budget (bench_budget.h): at most
// 0.5 % of a core idle (0 and 1); the registered figure (2) has none, its engine runs.
//   IdleCpu/0  the built program alone under an X server of its own (scripts/peers/with-xvfb.sh)
//   IdleCpu/1  the same beside a running jackd (the default server of its environment)
//   IdleCpu/2  registered and waiting: a main window in this process whose "waitforcall" station
//              registered at a sipp registrar (tests/e2e/peers/sipp/host-registrar.xml), on the
//              test audio device, offscreen; this process's own time
#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QHostAddress>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include "appcore.h"
#include "bench_budget.h"
#include "clivelib.h"
#include "clivelib_call.h"
#include "free_port.h"
#include "idle_process.h"
#include "jack_support.h"
#include "livewindow.h"
#include "mainwindow.h"
#include "peer_runner.h"
#include "stationprofile.h"
#include "windowhelpers.h"
#include "xplatform.h"

namespace {

constexpr int kIdleSeconds = 20;
constexpr int kSettleSeconds = 5;  // the start's own work (fonts, phonebook, first polls) ends
constexpr double kBudgetPct = 0.5;

using idle_process::CpuTicks;
using idle_process::PercentOfCore;

// The built program under Xvfb with throw-away folders; its idle share of a core, or a negative
// number with *error set.
double ProgramIdle(const std::vector<std::string>& extraEnv, std::string* error)
{
    ScratchDir dir("orvacast-idle-bench");
    PeerRunner program("orvacast-vk", dir.File("program.log"));
    const pid_t pid = idle_process::StartProgramUnderXvfb(dir, &program, extraEnv);
    if (pid < 0) {
        *error = "the program did not start: " + program.error + program.Log();
        return -1;
    }
    std::this_thread::sleep_for(std::chrono::seconds(kSettleSeconds));
    const long before = CpuTicks(pid);
    std::this_thread::sleep_for(std::chrono::seconds(kIdleSeconds));
    const long after = CpuTicks(pid);
    ::kill(pid, SIGTERM);
    program.WaitForExit(60000);
    if (before < 0 || after < 0) {
        *error = "the program ended: " + program.Log();
        return -1;
    }
    return PercentOfCore(after - before, kIdleSeconds);
}

// A main window of this process registered at a sipp registrar with a "waitforcall" station;
// this process's idle share of a core, or a negative number with *error set.
double RegisteredIdle(std::string* error)
{
    ScratchDir dir("orvacast-idle-reg");
    const uint16_t sipPort = PickFreePort(SOCK_DGRAM);
    QString scenario = QString::fromStdString(ReadText(PEERS_DIR "/sipp/host-registrar.xml"));
    scenario.replace(QLatin1String("@STATUS@"), QLatin1String("200 OK"));
    scenario.replace(QLatin1String("@HOLD@"), QLatin1String("600000"));
    if (sipPort == 0 || !dir.Write("registrar.xml", scenario.toStdString())) {
        *error = "no port or scratch folder";
        return -1;
    }
    PeerRunner sipp("sipp", dir.File("sipp.log"));
    if (!sipp.Start({"sipp",
                     "-sf",
                     dir.File("registrar.xml"),
                     "-i",
                     "127.0.0.1",
                     "-p",
                     std::to_string(sipPort),
                     "-m",
                     "1",
                     "-nostdin"}) ||
        !sipp.WaitForPort(SOCK_DGRAM, "127.0.0.1", sipPort, 30000)) {
        *error = "sipp: " + sipp.error + sipp.Log();
        return -1;
    }
    {
        QSettings s;
        s.clear();
        s.setValue(QStringLiteral("Options/DefaultUser"), QStringLiteral("station"));
        s.setValue(QStringLiteral("Options/DefaultPassword"), QStringLiteral("secret"));
        s.setValue(QStringLiteral("Options/DefaultSipServer"),
                   QStringLiteral("127.0.0.1:%1").arg(sipPort));
        s.setValue(QStringLiteral("Options/RTPPort"), PickFreePortRange(SOCK_DGRAM, 8));
    }
    SetMessageBoxHook([error](QMessageBox* box) {
        *error += box->text().toStdString() + "\n";
        return int(QMessageBox::Ok);
    });
    LiveWindow* live = nullptr;
    MainWindow::liveWindowFactory = [&live](QWidget* parent) {
        live = new LiveWindow(parent);
        return live;
    };
    CreateGlobalXplatform();
    auto w = std::make_unique<MainWindow>();
    w->show();
    if (live == nullptr || !QTest::qWaitFor([&w] { return !w->StartupPending; }, 30000)) {
        *error += "the main window did not start";
        return -1;
    }
    liveLib->bindAddress4 = QHostAddress(QStringLiteral("127.0.0.1"));
    liveLib->localAddress4Text = "127.0.0.1";
    // A station that waits for calls with the default account, in the default format.
    StationProfile p;
    ClearStationProfile(&p, 0);
    CopyBoundedString(p.server, "waitforcall");
    CopyBoundedString(p.user, "Default user");
    p.protocol = kProtocolSip;
    liveLib->NewProfile(&p);
    live->NewProfile(&p, 0);
    QTest::mouseClick(live->findChild<QPushButton*>(QStringLiteral("MicButton")), Qt::LeftButton);
    if (!QTest::qWaitFor([] { return liveLib->callState.load() == kStateRegistered; }, 30000)) {
        *error += "not registered: " + sipp.Log();
        return -1;
    }
    // A plain event loop, as the program's own: QTest::qWait would wake every 10 ms.
    const auto idle = [](int seconds) {
        QEventLoop loop;
        QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
        loop.exec();
    };
    idle(kSettleSeconds);
    const long before = CpuTicks(::getpid());
    idle(kIdleSeconds);
    const long after = CpuTicks(::getpid());
    if (liveLib->callState.load() != kStateRegistered)
        *error += "the registration ended while waiting";
    w.reset();
    return error->empty() ? PercentOfCore(after - before, kIdleSeconds) : -1;
}

void BM_IdleCpu(benchmark::State& state)
{
    const int variant = int(state.range(0));
    double pct = -1;
    std::string error;
    for (auto _ : state) {
        if (variant == 0) {
            pct = ProgramIdle({"JACK_DEFAULT_SERVER=orvacast-none-" + std::to_string(getpid())},
                              &error);
        } else if (variant == 1) {
            JackServer jack;
            if (testing::AssertionResult r = jack.Start(48000, 256, 2); !r) {
                error = r.message();
                break;
            }
            pct = ProgramIdle({"JACK_DEFAULT_SERVER=" + jack.name()}, &error);
            jack.Stop();
        } else {
            pct = RegisteredIdle(&error);
        }
    }
    if (pct < 0) {
        state.SkipWithError(error.c_str());
        return;
    }
    state.SetLabel(variant == 0   ? "alone"
                   : variant == 1 ? "beside jackd"
                                  : "registered and waiting");
    state.counters["idle_cpu_pct"] = pct;
    // The budget is the idle program's; the registered figure is stated beside it.
    if (variant != 2)
        state.counters["budget_idle_cpu_pct"] = kBudgetPct;
}
BENCHMARK(BM_IdleCpu)
    ->Name("IdleCpu")
    ->DenseRange(0, 2)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace

// The registered variant is a main window: the application object exists around the benchmark,
// with throw-away folders and the test audio device.
int main(int argc, char** argv)
{
    ScratchDir home("orvacast-idle-home");  // gone before the test framework's statics
    for (const char* sub : {"home", "config", "data", "run"})
        QDir().mkpath(QString::fromStdString(home.File(sub)));
    ::chmod(home.File("run").c_str(), 0700);
    qputenv("HOME", home.File("home").c_str());
    qputenv("XDG_CONFIG_HOME", home.File("config").c_str());
    qputenv("XDG_DATA_HOME", home.File("data").c_str());
    qputenv("XDG_RUNTIME_DIR", home.File("run").c_str());
    qputenv("DBUS_SESSION_BUS_ADDRESS", "");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("ORVACAST_TEST_AUDIO", "null");
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Halvorn"));
    QCoreApplication::setApplicationName(QStringLiteral("Orvacast-VK"));
    InstallLocation = kInstallDefault;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
