// Station links reaching a running program from outside, with the built binary offscreen in
// throw-away home, XDG and runtime folders: a second start hands its link over, a socket sends
// one in two pieces, and, after this copy registered itself as the handler of "orva" links, the
// desktop's own xdg-open delivers one. The desktop entries pass desktop-file-validate, and the
// registration keeps what it need not change.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QStandardPaths>

#include "credentials.h"
#include "peer_runner.h"
#include "scratch_home.h"
#include "urlscheme.h"

namespace links_e2e_test {

namespace {

constexpr int kBoundMs = 60000;  // ends a hang only; a healthy run needs a fraction

struct Home {
    ScratchDir dir{"orvacast-links"};
    std::string run;

    Home()
    {
        for (const char* sub : {"home", "config", "data", "run", "tmp"})
            QDir().mkpath(QString::fromStdString(dir.File(sub)));
        run = dir.File("run");
        ::chmod(run.c_str(), 0700);
    }
    std::vector<std::string> Env() const
    {
        return {"HOME=" + dir.File("home"),
                "XDG_CONFIG_HOME=" + dir.File("config"),
                "XDG_DATA_HOME=" + dir.File("data"),
                "XDG_RUNTIME_DIR=" + run,
                "TMPDIR=" + dir.File("tmp"),
                "ORVACAST_TEST_AUDIO=null",
                "QT_QPA_PLATFORM=offscreen",
                "DBUS_SESSION_BUS_ADDRESS=",
                "ORVACAST_RESTARTED=",
                // xdg-open's generic mode: no desktop named.
                "XDG_CURRENT_DESKTOP=",
                "DESKTOP_SESSION=",
                "KDE_FULL_SESSION=",
                "GNOME_DESKTOP_SESSION_ID="};
    }
    QString Socket() const { return QString::fromStdString(run + "/orvacastVKipc"); }
    QString LinkFile() const
    {
        return QString::fromStdString(dir.File("data/Halvorn/Orvacast-VK/Phonebooks/URI.csv"));
    }
};

bool Accepts(const QString& socketPath)
{
    QLocalSocket s;
    s.connectToServer(socketPath);
    const bool ok = s.waitForConnected(1000);
    s.abort();
    return ok;
}

// The plain text of the scrambled "URI.csv", read by the settings tests' own scrambler.
std::string ReadLinks(const Home& h)
{
    QFile f(h.LinkFile());
    if (!f.open(QIODevice::ReadOnly))
        return std::string();
    const QByteArray stored = f.readAll();
    if (!stored.startsWith("encrypted,"))
        return "NOT SCRAMBLED: " + stored.toStdString();
    std::string out;
    if (!RunToExit(h.dir,
                   {"python3",
                    SCRAMBLED_LAYOUT_PY,
                    "unscramble",
                    DefaultCredentialScrambleKey().toBase64().toStdString(),
                    stored.mid(10).toStdString()},
                   &out))
        return "UNREADABLE: " + out;
    return QByteArray::fromHex(QByteArray::fromStdString(out).trimmed()).toStdString();
}

// Until the link file holds text, or the program ended, or the bound passed.
bool WaitForLink(PeerRunner& p, const Home& h, const std::string& text)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBoundMs);
    QByteArray seen;
    while (std::chrono::steady_clock::now() < end && p.Running()) {
        // The file is read again only when it changed.
        QFile f(h.LinkFile());
        const QByteArray now = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        if (now != seen) {
            seen = now;
            if (ReadLinks(h).find(text) != std::string::npos)
                return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

bool StartFirst(PeerRunner& first, const Home& h)
{
    if (!first.Start({ORVACAST_BINARY}, h.Env()))
        return false;
    for (int waited = 0; waited < kBoundMs && first.Running(); waited += 20) {
        if (Accepts(h.Socket()))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

TEST(LinksE2E, ASecondStartAndASocketInTwoPiecesAddStations)
{
    Home h;
    ASSERT_FALSE(FindPython3().isEmpty()) << MissingPeer("python3");
    PeerRunner first("orvacast-vk", h.dir.File("first.log"));
    ASSERT_TRUE(StartFirst(first, h)) << first.error << first.Log();

    PeerRunner second("second start", h.dir.File("second.log"));
    ASSERT_TRUE(
        second.Start({ORVACAST_BINARY, "orva:127.0.0.1:5004?Name=T&Password=p%2Cw"}, h.Env()));
    ASSERT_TRUE(second.WaitForExit(kBoundMs));
    EXPECT_TRUE(WIFEXITED(second.exitStatus()) && WEXITSTATUS(second.exitStatus()) == 0);
    ASSERT_TRUE(WaitForLink(first, h, "127.0.0.1:5004")) << ReadLinks(h) << first.Log();
    const std::string links = ReadLinks(h);
    EXPECT_NE(links.find("\"T\",127.0.0.1:5004,,\"p,w\""), std::string::npos) << links;
    EXPECT_NE(links.find("p,w"), std::string::npos) << links;
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(h.LinkFile()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // Two pieces 200 ms apart, then the close: one whole name.
    QLocalSocket socket;
    socket.connectToServer(h.Socket());
    ASSERT_TRUE(socket.waitForConnected(kBoundMs));
    socket.write("orva:10.0.0.2:5004?Name=Piece");
    ASSERT_TRUE(socket.waitForBytesWritten(kBoundMs));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    socket.write("wise");
    ASSERT_TRUE(socket.waitForBytesWritten(kBoundMs));
    socket.disconnectFromServer();
    ASSERT_TRUE(WaitForLink(first, h, "\"Piecewise\",10.0.0.2:5004")) << ReadLinks(h);
    EXPECT_TRUE(first.Stop(kBoundMs));
}

// ---- Registration as the handler of "orva" links

class UrlScheme : public testing::Test {
protected:
    void SetUp() override
    {
        // QStandardPaths reads these afresh on every call.
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString(h.dir.File("data")));
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(h.dir.File("config")));
    }
    void TearDown() override
    {
        qunsetenv("XDG_DATA_HOME");
        qunsetenv("XDG_CONFIG_HOME");
    }
    std::string Entry() const
    {
        return h.dir.File(std::string("data/applications/") + kUrlSchemeEntryName);
    }
    std::string MimeApps() const { return h.dir.File("config/mimeapps.list"); }
    // desktop-file-validate's verdict on a file; its complaints in *log.
    bool Valid(const std::string& path, std::string* log)
    {
        return RunToExit(h.dir, {"desktop-file-validate", path}, log) &&
               log->find("error:") == std::string::npos;
    }
    // The file's change time in nanoseconds (a rename or a write moves it); -1 when missing.
    static long long Stamp(const std::string& path)
    {
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0)
            return -1;
        return (long long)st.st_ctim.tv_sec * 1000000000LL + st.st_ctim.tv_nsec;
    }
    Home h;
};

TEST_F(UrlScheme, TheDesktopHandsALinkToTheRunningInstance)
{
    ASSERT_TRUE(RequirePeer("desktop-file-validate"));
    ASSERT_TRUE(RequirePeer("xdg-mime"));
    ASSERT_TRUE(RequirePeer("xdg-open"));
    ASSERT_TRUE(RequirePeer("Xvfb"));
    // Another program's lines stay.
    ASSERT_TRUE(h.dir.Write("config/mimeapps.list",
                            "[Default Applications]\ntext/html=browser.desktop\n"
                            "x-scheme-handler/orva=old.desktop\n\n"
                            "[Added Associations]\nimage/png=viewer.desktop;\n"));
    ASSERT_TRUE(RegisterUrlScheme(QStringLiteral(ORVACAST_BINARY)));
    const std::string entry = ReadText(Entry());
    EXPECT_NE(entry.find(std::string("Exec=") + ORVACAST_BINARY + " %u\n"), std::string::npos)
        << entry;
    EXPECT_NE(entry.find("MimeType=x-scheme-handler/orva;\n"), std::string::npos);
    EXPECT_NE(entry.find("NoDisplay=true\n"), std::string::npos);
    EXPECT_TRUE(QFile::exists(
        QString::fromStdString(h.dir.File("data/icons/hicolor/32x32/apps/orvacast-vk.png"))));
    std::string log;
    EXPECT_TRUE(Valid(Entry(), &log)) << log;
    EXPECT_TRUE(Valid(PROJECT_SOURCE_DIR "/resources/orvacast-vk.desktop", &log)) << log;
    const std::string list = ReadText(MimeApps());
    EXPECT_EQ(list,
              "[Default Applications]\ntext/html=browser.desktop\n"
              "x-scheme-handler/orva=orvacast-vk-removable.desktop;\n\n"
              "[Added Associations]\nimage/png=viewer.desktop;\n");

    std::vector<std::string> env = h.Env();
    PeerRunner query("xdg-mime", h.dir.File("xdg-mime.log"));
    ASSERT_TRUE(query.Start({"xdg-mime", "query", "default", "x-scheme-handler/orva"}, env));
    ASSERT_TRUE(query.WaitForExit(kBoundMs));
    EXPECT_NE(query.Log().find(kUrlSchemeEntryName), std::string::npos) << query.Log();

    // The same path again: nothing is written.
    const long long entryTime = Stamp(Entry()), listTime = Stamp(MimeApps());
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(RegisterUrlScheme(QStringLiteral(ORVACAST_BINARY)));
    EXPECT_EQ(Stamp(Entry()), entryTime);
    EXPECT_EQ(Stamp(MimeApps()), listTime);

    // xdg-open, in its generic mode with a display, starts the registered program with the
    // link, which hands it to the running instance. The display is the project's own X server
    // (with-xvfb.sh), which it stops when xdg-open ends; the bound on xdg-open's exit takes in
    // that server's start, bounded there.
    PeerRunner first("orvacast-vk", h.dir.File("first.log"));
    ASSERT_TRUE(StartFirst(first, h)) << first.error << first.Log();
    PeerRunner open("xdg-open", h.dir.File("xdg-open.log"));
    ASSERT_TRUE(open.Start({WITH_XVFB, "--", "xdg-open", "orva:127.0.0.1:5004?Name=X"}, env));
    ASSERT_TRUE(open.WaitForExit(kPeerReadyBoundMs + kBoundMs)) << open.Log();
    EXPECT_TRUE(WIFEXITED(open.exitStatus()) && WEXITSTATUS(open.exitStatus()) == 0) << open.Log();
    EXPECT_TRUE(WaitForLink(first, h, "\"X\",127.0.0.1:5004")) << ReadLinks(h) << open.Log();
    EXPECT_TRUE(first.Stop(kBoundMs));
}

TEST_F(UrlScheme, AMovedProgramIsRegisteredAgainQuotedWhereTheDesktopFormatAsks)
{
    ASSERT_TRUE(RequirePeer("desktop-file-validate"));
    ASSERT_TRUE(RegisterUrlScheme(QStringLiteral(ORVACAST_BINARY)));
    // The same program under a path with a blank, a '"', a '$' and a '%'.
    const std::string folder = h.dir.File("odd dir \"q\" $HOME 100%");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    const std::string moved = folder + "/orvacast-vk";
    ASSERT_EQ(::symlink(ORVACAST_BINARY, moved.c_str()), 0);
    ASSERT_TRUE(RegisterUrlScheme(QString::fromStdString(moved)));
    const std::string entry = ReadText(Entry());
    EXPECT_NE(entry.find("Exec=\"" + h.dir.path() +
                         "/odd dir \\\\\"q\\\\\" \\\\$HOME 100%%/orvacast-vk\" %u\n"),
              std::string::npos)
        << entry;
    std::string log;
    EXPECT_TRUE(Valid(Entry(), &log)) << log << entry;
    // Refused: a relative path and one holding a line break; the entry stays.
    EXPECT_FALSE(RegisterUrlScheme(QStringLiteral("orvacast-vk")));
    EXPECT_FALSE(RegisterUrlScheme(QStringLiteral("/tmp/a\nExec=/bin/sh")));
    EXPECT_EQ(ReadText(Entry()), entry);
}

}  // namespace

}  // namespace links_e2e_test
