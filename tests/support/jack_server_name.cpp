#include "jack_server_name.h"

#include <chrono>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr char kJackLockFolder[] = "/tmp/orvacast-test-jack";
// Six of the registry's eight entries: a user's own server and one more stay possible.
constexpr int kNames = 6;
// Waiting for a name ends after this many rounds of 100 ms without one coming free.
constexpr int kRounds = 3000;

std::mutex gJackMutex;
std::string gName;

bool TryHold(int index, std::string* name)
{
    const std::string path = std::string(kJackLockFolder) + "/" + std::to_string(index);
    const int fd = open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    fchmod(fd, 0666);
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return false;
    }
    // The descriptor stays open: the name is this process's until it ends.
    *name = "orvacast-test-" + std::to_string(index);
    return true;
}

// Semaphores are named "jack_sem.<uid>_<server>_<client>"; a server that ended under its clients
// leaves them, and a new server of the same name would open them with their old counts.
void RemoveLeftovers(const std::string& name)
{
    DIR* d = opendir("/dev/shm");
    if (d == nullptr)
        return;
    const std::string mark = "_" + name + "_";
    while (dirent* e = readdir(d)) {
        const std::string f = e->d_name;
        if (f.rfind("jack_sem.", 0) == 0 && f.find(mark) != std::string::npos)
            unlink(("/dev/shm/" + f).c_str());
    }
    closedir(d);
}

}  // namespace

std::string HoldJackServerName(std::string* error)
{
    std::lock_guard<std::mutex> lock(gJackMutex);
    if (!gName.empty())
        return gName;
    if (mkdir(kJackLockFolder, 01777) == 0)
        chmod(kJackLockFolder, 01777);
    for (int round = 0; round < kRounds; ++round) {
        for (int i = 0; i < kNames; ++i) {
            std::string name;
            if (TryHold(i, &name)) {
                RemoveLeftovers(name);
                gName = name;
                return gName;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (error != nullptr)
        *error =
            "no JACK server name of the test pool came free (" + std::string(kJackLockFolder) + ")";
    return std::string();
}
