// The remote configuration document as the settings holder applies it. Input framing: the whole
// input is a reply body, parsed with ParseJsonText as the reply handler parses it; an object is
// applied in the flat, the nested and the customer layout to one Options. The offscreen application, the scratch
// store and the scratch home (with its music folder) are made once.
// Promises checked after every input: the switches this build forces off are off (auto-answer
// and the uploads among them), five tabs remain, the RTP port lies in 1 to 65535, and nothing has
// appeared in the scratch home outside the music folder, nor at the top of the file system.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>

#include "appcore.h"
#include "credentials.h"
#include "jsontext.h"
#include "options.h"

namespace {

struct World {
    std::unique_ptr<QTemporaryDir> home;
    std::unique_ptr<QApplication> app;
    std::unique_ptr<ScopedSettingsStore> store;
    std::unique_ptr<QWidget> parent;
    Options* options = nullptr;
    QTabWidget* tabs = nullptr;
    QString music;
    QStringList ignored;  // folders others write to: music, store, font cache, runtime
    QStringList landscape;
};
// Kept to the end: QApplication must not be destroyed by the exit handlers, after Qt's own
// globals. The scratch home is removed by RemoveHome at exit.
World* world = nullptr;
std::string* homePath = nullptr;

void RemoveHome()
{
    std::error_code ignored;
    std::filesystem::remove_all(*homePath, ignored);
}

bool Ignored(const QString& path)
{
    for (const QString& folder : world->ignored)
        if (path == folder || path.startsWith(folder + QLatin1Char('/')))
            return true;
    return false;
}

// Every path below the scratch home except the ignored folders, and the top of the file system.
QStringList Landscape()
{
    QStringList paths;
    QDirIterator it(world->home->path(),
                    QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!Ignored(path))
            paths << path;
    }
    paths << QDir(QStringLiteral("/")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    paths.sort();
    return paths;
}

bool Pruned(const Options& o)
{
    return !o.aftOn && !o.ftpOn && !o.diraOn && !o.ftOn && !o.storyOn && !o.autoConnectAtStartup &&
           !o.showStatusLight && !o.enablePhoneUi && !o.upnp && !o.presenceOn && !o.autoAnswer &&
           !o.autoRecordOn && o.extraIdsOn == 0 && o.presenceMax == 0 && o.loggingLevel == 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    world = new World;
    // The scratch home holds the settings store's folder too (TMPDIR), so that it stays out of
    // the user's own folders and the landscape sees everything a document could make. In memory
    // where possible: QSettings syncs through QSaveFile, which waits for the disk (fsync) a few
    // dozen times per document.
    const QString shm = QStringLiteral("/dev/shm");
    const QFileInfo shmInfo(shm);
    const QString base = shmInfo.isDir() && shmInfo.isWritable() ? shm : QDir::tempPath();
    world->home = std::make_unique<QTemporaryDir>(base + "/fuzz-remote-XXXXXX");
    if (!world->home->isValid())
        abort();
    world->home->setAutoRemove(false);
    homePath = new std::string(QFile::encodeName(world->home->path()).toStdString());
    std::atexit(RemoveHome);
    const QByteArray home = QFile::encodeName(world->home->path());
    setenv("HOME", home.constData(), 1);
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        setenv(name, (home + '/' + name).constData(), 1);
    setenv("XDG_RUNTIME_DIR", (home + "/run").constData(), 1);
    setenv("TMPDIR", (home + "/tmp").constData(), 1);
    QDir().mkpath(QFile::decodeName(home + "/tmp"));
    QDir().mkpath(QFile::decodeName(home + "/run"));
    QFile::setPermissions(QFile::decodeName(home + "/run"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // user-dirs.dirs is not read for a fresh home: the music folder is $HOME/Music.
    world->app = std::make_unique<QApplication>(*argc, *argv);
    world->store = std::make_unique<ScopedSettingsStore>();
    LoadCredentialScrambleKey(nullptr);
    world->parent = std::make_unique<QWidget>();
    world->options = new Options(world->parent.get());
    world->tabs = world->options->findChild<QTabWidget*>(QStringLiteral("tabWidget"));
    world->music = QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::MusicLocation));
    if (world->tabs == nullptr || !world->music.startsWith(world->home->path()))
        abort();
    world->ignored << world->music << world->store->folder()
                   << QFile::decodeName(home + "/XDG_CACHE_HOME")
                   << QFile::decodeName(home + "/run");
    world->landscape = Landscape();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QJsonDocument doc =
        ParseJsonText(QByteArray::fromRawData(reinterpret_cast<const char*>(data), int(size)));
    if (!doc.isObject())
        return 0;
    Options& o = *world->options;
    const QJsonObject json = doc.object();
    o.updateWithJSON(json);
    o.updateWithJSON_GlobalData(json);
    o.updateWithJSON_TQ(json);
    if (!Pruned(o) || world->tabs->count() != 5)
        abort();
    if (o.rtpPort < 1 || o.rtpPort > 65535)
        abort();
    if (Landscape() != world->landscape)
        abort();
    return 0;
}
