// Points HOME, XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME, XDG_RUNTIME_DIR and TMPDIR into
// one fresh folder during static initialisation, before QApplication exists and before any folder
// is looked up, so the tests never touch the user's own; removes the folder at exit. Set here
// rather than in the test properties, because test discovery keeps one environment entry only.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>

#include "phonebook_test_util.h"

namespace {

struct ScratchHome {
    ScratchHome()
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern =
            std::string(base && *base ? base : "/tmp") + "/phonebook-tests-XXXXXX";
        if (!mkdtemp(pattern.data())) {
            std::perror("phonebook tests: scratch folder");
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
