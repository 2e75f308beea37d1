// Sets the scratch environment during static initialisation, before QApplication exists and
// before any folder is looked up; removes the folder at exit.
#include "scratch_env.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <QStandardPaths>

namespace {

struct ScratchEnvironment {
    ScratchEnvironment()
    {
        const char* base = std::getenv("TMPDIR");
        // mkdtemp() replaces the X characters in this buffer, so the text must be writable and
        // holds the real folder name afterwards. An unset or empty TMPDIR falls back to /tmp.
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/settings-tests-XXXXXX";
        if (!mkdtemp(pattern.data())) {
            std::perror("settings tests: scratch folder");
            std::abort();
        }
        root = pattern;
        const std::pair<const char*, const char*> vars[] = {
            {"HOME", "/home"},
            {"XDG_CONFIG_HOME", "/config"},
            {"XDG_DATA_HOME", "/data"},
            {"TMPDIR", "/tmp"},
        };
        // TMPDIR was read above, before this loop redirects it, so the root lies in the caller's
        // temporary folder and not inside itself. Each folder exists before its variable names it.
        for (const auto& [name, sub] : vars) {
            const std::string path = root + sub;
            std::filesystem::create_directories(path);
            setenv(name, path.c_str(), 1);
        }
    }
    ~ScratchEnvironment()
    {
        std::error_code ignored;
        // The error_code overload reports a failed removal through its argument instead of
        // throwing from a destructor during exit; leftovers then simply stay behind.
        std::filesystem::remove_all(root, ignored);
    }
    std::string root;
};

ScratchEnvironment scratch;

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
