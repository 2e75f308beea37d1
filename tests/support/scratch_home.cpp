// The scratch home (see scratch_home.h): set up during static initialisation, removed at exit.
#include "scratch_home.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>

#include <QStandardPaths>

namespace {

struct ScratchHome {
    ScratchHome()
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/orvacast-tests-XXXXXX";
        if (!mkdtemp(pattern.data())) {
            std::perror("tests: scratch folder");
            std::abort();
        }
        root = pattern;
        const std::pair<const char*, const char*> vars[] = {
            {"HOME", "/home"},
            {"XDG_CONFIG_HOME", "/config"},
            {"XDG_DATA_HOME", "/data"},
            {"XDG_CACHE_HOME", "/cache"},
            {"XDG_RUNTIME_DIR", "/runtime"},
            {"TMPDIR", "/tmp"},
        };
        for (const auto& [name, sub] : vars) {
            const std::string path = root + sub;
            std::filesystem::create_directories(path);
            setenv(name, path.c_str(), 1);
        }
        chmod((root + "/runtime").c_str(), 0700);
    }
    ~ScratchHome()
    {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    std::string root;
};

ScratchHome scratch;

}  // namespace

QString ScratchRoot()
{
    return QString::fromStdString(scratch.root);
}

QString FindPython3()
{
    const QString debian =
        QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
    return debian.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("python3")) : debian;
}
