// ShoutStream: the I/O thread, the byte ring and the bounded connect and stop.
//
// libshout's open and send block without bound on this platform (its non-blocking mode leaves
// the socket blocking): open while a server's backlog is full or while a server that accepted
// never answers, send once the socket buffer is full. They therefore run on the stream's own
// thread. StartConnect starts it and returns; PollConnect, which the host calls every 20 ms and
// which never waits, gives the outcome, at most 40 polls of 50 ms later. Stop (and a connect
// that ran out of time) wakes the thread with a signal whose handler does nothing (installed
// without SA_RESTART, so a blocked connect() or recv() returns EINTR) and shuts libshout's
// socket down (a blocked send() returns), then joins it.
//
// libshout reads a server's answer until it holds an empty line, whatever recv() returns: an
// interrupted, failed or ended read is simply tried again (a server that closed after half a
// line keeps it spinning). Stop therefore ends such a read by handing libshout an answer:
// while the thread is held in a signal handler (so libshout cannot close the descriptor under
// us), each of its sockets to the server is replaced by a local socket holding an empty line
// and a refusal, on which the read completes and the open fails.
//
// libshout does not tell its sockets. Its sockets are those that appeared since libshout began
// to open (the I/O thread lists the process's sockets right before) whose peer is one of the
// addresses the server's name resolves to on the server's port: the port alone would also take
// a download of the program from another host on the same port number. A thread of its own
// resolves the name while libshout does, so a slow name server costs its time once within the
// connect bound. Which thread opened a socket the system does not tell, so another connection
// of the process to the very same server address and port, opened while libshout opens, could
// still be taken for the stream's; a stream's own stopper (below) is such a connection, so a
// connect opens only once no stopper is at work.
//
// Stop's caller (the GUI thread) does this for 40 ms, which a thread libshout lets go of needs
// a few ms of. A thread still running then (libshout busy outside any socket call, such as its
// own name lookup) is handed to a stopper thread, which goes on until 1 s into the stop and
// then joins the thread or, should it still run, detaches it. The I/O and stopper threads each
// own a reference to the ShoutIo, which holds everything they touch (the texts, the ring, the
// hand-over), so nothing is freed under them; a detached thread ends when libshout returns,
// sending nothing more.
//
// The size of a server's answers is bounded by what the kernel counts as received on
// libshout's connections (TCP_INFO), which needs nothing of libshout's parser: each PollConnect
// looks, and the I/O thread looks once more when libshout reports the stream open, so an answer
// past kStreamAnswerBytes is refused however fast libshout reads it.
#include "shoutstream.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/tcp.h>
#include <memory>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <new>
#include <pthread.h>
#include <shoutidjc/shout.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <time.h>
#include <unistd.h>

#include "engine_trace.h"

// The named codes that come from libshout are its codes - 10.
static_assert(SHOUTERR_INSANE - 10 == kStreamBadServer);
static_assert(SHOUTERR_NOLOGIN - 10 == kStreamLoginRefused);
static_assert(SHOUTERR_SOCKET - 10 == kStreamSocketError);
static_assert(SHOUTERR_MALLOC - 10 == kStreamNoMemory);
static_assert(SHOUTERR_METADATA - 10 == kStreamMetadataError);
static_assert(SHOUTERR_UNSUPPORTED - 10 == kStreamUnsupported);

namespace {

constexpr int kConnectPolls = 40;
constexpr int kConnectPollMs = 50;
constexpr int kRingSeconds = 10;
constexpr size_t kMinRingBytes = 16384;
constexpr size_t kMaxSendChunk = 16384;
constexpr int kInterruptEveryMs = 20;
constexpr int kStopBoundMs = 1000;
// What Stop's caller waits for the I/O thread to end (it takes a few ms: a signal, a refusal
// read, libshout's close) before a stopper thread takes over the rest of the bound.
constexpr int kStopCallerMs = 40;
constexpr int kWatchEveryMs = 20;
const char kStationUrl[] = "https://orvacast.example/";
const char kGenre[] = "Live Radio";
const char kDefaultSong[] = "Orvacast";

int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int InterruptSignal()
{
    return SIGRTMIN + 4;
}

void IgnoreInterrupt(int) {}

// Holding the I/O thread while one of its descriptors is replaced: 1 asked, 2 held, 0 released.
std::atomic<int> gHold{0};
std::mutex gHoldLock;  // one hold at a time in the process

int HoldSignal()
{
    return SIGRTMIN + 5;
}

void HoldHere(int)
{
    int asked = 1;
    if (!gHold.compare_exchange_strong(asked, 2))
        return;
    const timespec pause = {0, 1000000};
    while (gHold.load() == 2)
        nanosleep(&pause, nullptr);
}

// The no-op handler of the interrupt signal, installed once for the process. Without
// SA_RESTART a blocked system call of the I/O thread returns EINTR when the signal arrives.
void InstallInterruptHandler()
{
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action = {};
        action.sa_handler = IgnoreInterrupt;
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0;
        sigaction(InterruptSignal(), &action, nullptr);
        action.sa_handler = HoldHere;
        sigaction(HoldSignal(), &action, nullptr);
    });
}

bool HasControlCharacter(const char* text)
{
    if (text == nullptr)
        return false;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p)
        if (*p < 0x20 || *p == 0x7F)
            return true;
    return false;
}

// A copy of at most 255 characters; a longer text is stored empty, a null text stays empty.
void CopyText(char* to, const char* from)
{
    to[0] = '\0';
    if (from == nullptr)
        return;
    const size_t n = strnlen(from, kStreamTextBytes);
    if (n < kStreamTextBytes)
        std::memcpy(to, from, n + 1);
}

bool ParsePort(const char* text, int* port)
{
    if (*text == '\0')
        return false;
    long value = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9')
            return false;
        value = value * 10 + (*p - '0');
        if (value > 65535)
            return false;
    }
    if (value < 1)
        return false;
    *port = static_cast<int>(value);
    return true;
}

// The socket inodes of the process ("socket:[N]" links of /proc/self/fd), with their fds.
int SocketFds(int* fds, unsigned long* inodes, int room)
{
    DIR* dir = opendir("/proc/self/fd");
    if (dir == nullptr)
        return 0;
    const int own = dirfd(dir);
    int n = 0;
    while (dirent* e = readdir(dir)) {
        char* end = nullptr;
        const long fd = std::strtol(e->d_name, &end, 10);
        if (end == e->d_name || *end != '\0' || fd == own)
            continue;
        char path[64];
        char link[64];
        std::snprintf(path, sizeof path, "/proc/self/fd/%ld", fd);
        const ssize_t len = readlink(path, link, sizeof link - 1);
        if (len <= 0)
            continue;
        link[len] = '\0';
        unsigned long inode = 0;
        if (std::sscanf(link, "socket:[%lu]", &inode) != 1)
            continue;
        if (n < room) {
            fds[n] = static_cast<int>(fd);
            inodes[n] = inode;
            ++n;
        }
    }
    closedir(dir);
    return n;
}

// The peer of fd with its port; -1 for a socket that is not connected over IP.
int PeerOf(int fd, sockaddr_storage* sa)
{
    socklen_t len = sizeof *sa;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(sa), &len) != 0)
        return -1;
    if (sa->ss_family == AF_INET)
        return ntohs(reinterpret_cast<sockaddr_in*>(sa)->sin_port);
    if (sa->ss_family == AF_INET6)
        return ntohs(reinterpret_cast<sockaddr_in6*>(sa)->sin6_port);
    return -1;
}

// Whether a peer is the resolved address (an IPv4 address also as an IPv4-mapped IPv6 peer).
bool SameAddress(const sockaddr_storage& resolved, const sockaddr_storage& peer)
{
    const auto* r4 = reinterpret_cast<const sockaddr_in*>(&resolved);
    const auto* r6 = reinterpret_cast<const sockaddr_in6*>(&resolved);
    const auto* p4 = reinterpret_cast<const sockaddr_in*>(&peer);
    const auto* p6 = reinterpret_cast<const sockaddr_in6*>(&peer);
    if (resolved.ss_family == AF_INET && peer.ss_family == AF_INET)
        return r4->sin_addr.s_addr == p4->sin_addr.s_addr;
    if (resolved.ss_family == AF_INET6 && peer.ss_family == AF_INET6)
        return std::memcmp(&r6->sin6_addr, &p6->sin6_addr, sizeof r6->sin6_addr) == 0;
    if (resolved.ss_family == AF_INET && peer.ss_family == AF_INET6)
        return IN6_IS_ADDR_V4MAPPED(&p6->sin6_addr) &&
               std::memcmp(&p6->sin6_addr.s6_addr[12], &r4->sin_addr, 4) == 0;
    return false;
}

constexpr int kMaxSockets = 256;

// What libshout reads in place of the server's answer: the empty line ends a header it began
// to read, the status line then refuses the request.
const char kRefusal[] = "\r\n\r\nHTTP/1.0 504 Gateway Timeout\r\n\r\n";

// Replaces fd (a socket with the given inode) by a local socket that holds the refusal, while
// the thread is held. false when the thread could not be held (by until, or within 200 ms) or
// fd is no longer that socket.
bool HandRefusal(pthread_t thread,
                 int fd,
                 unsigned long inode,
                 std::chrono::steady_clock::time_point until)
{
    std::lock_guard<std::mutex> lock(gHoldLock);
    gHold.store(1);
    pthread_kill(thread, HoldSignal());
    for (int i = 0; i < 200 && gHold.load() == 1 && std::chrono::steady_clock::now() < until; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    int asked = 1;
    if (gHold.compare_exchange_strong(asked, 0))
        return false;  // not held (it has the signal blocked or is gone); tried again later
    bool done = false;
    struct stat st {};
    int pair[2];
    if (fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode) && st.st_ino == inode &&
        socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) == 0) {
        const ssize_t n = send(pair[1], kRefusal, sizeof kRefusal - 1, MSG_NOSIGNAL);
        done = n == static_cast<ssize_t>(sizeof kRefusal - 1) && dup2(pair[0], fd) == fd;
        close(pair[0]);
        close(pair[1]);
    }
    gHold.store(0);
    return done;
}

// The bytes the kernel has received on fd (a TCP socket with the given inode); 0 when fd is no
// longer that socket.
uint64_t ReceivedBytes(int fd, unsigned long inode)
{
    tcp_info info{};
    socklen_t len = sizeof info;
    if (getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &len) != 0 ||
        len < offsetof(tcp_info, tcpi_bytes_received) + sizeof info.tcpi_bytes_received)
        return 0;
    // The socket belongs to the I/O thread, which may be inside connect or read on it: the
    // system call is made directly, since the kernel serves both at once and only the inode is
    // read here (the thread sanitizer would take the descriptor for memory both threads use).
    struct stat st {};
    if (syscall(SYS_newfstatat, fd, "", &st, AT_EMPTY_PATH) != 0 || st.st_ino != inode)
        return 0;  // closed and reused since the scan
    return info.tcpi_bytes_received;
}

// libshout's process-wide state, set up while any I/O thread runs: an I/O thread that was left
// behind and ends later does not take it from a stream that runs by then.
std::mutex gLibraryLock;
int gLibraryUsers = 0;

void AcquireLibrary()
{
    std::lock_guard<std::mutex> lock(gLibraryLock);
    if (gLibraryUsers++ == 0)
        shout_init();
}

void ReleaseLibrary()
{
    std::lock_guard<std::mutex> lock(gLibraryLock);
    if (--gLibraryUsers == 0)
        shout_shutdown();
}

// Stopper threads still ending an I/O thread: each hands refusals to the sockets that appeared
// since its thread began to open, so a connect waits for them before it opens its own.
std::atomic<int> gStopsRunning{0};
std::atomic<bool> gEndConnects{false};  // lock-free, so a signal handler may set it
static_assert(std::atomic<bool>::is_always_lock_free);
std::atomic<void (*)(void*)> gOpenHook{nullptr};
std::atomic<void*> gOpenHookUser{nullptr};

}  // namespace

bool ParseStreamServer(const char* text, char* host, size_t hostBytes, int* port)
{
    if (text == nullptr || text[0] == '\0' || hostBytes == 0)
        return false;
    const char* hostStart = text;
    size_t hostLength = 0;
    const char* portText = nullptr;
    if (text[0] == '[') {
        const char* close = std::strchr(text, ']');
        if (close == nullptr)
            return false;
        hostStart = text + 1;
        hostLength = static_cast<size_t>(close - hostStart);
        if (close[1] == ':')
            portText = close + 2;
        else if (close[1] != '\0')
            return false;
    } else {
        const char* colon = std::strrchr(text, ':');
        hostLength = colon != nullptr ? static_cast<size_t>(colon - text) : std::strlen(text);
        if (colon != nullptr)
            portText = colon + 1;
    }
    if (hostLength == 0 || hostLength >= hostBytes)
        return false;
    int value = 8000;
    if (portText != nullptr && !ParsePort(portText, &value))
        return false;
    std::memcpy(host, hostStart, hostLength);
    host[hostLength] = '\0';
    *port = value;
    return true;
}

void EndStreamConnects()
{
    gEndConnects.store(true);
}

bool StreamConnectsEnded()
{
    return gEndConnects.load();
}

void SetShoutOpenHookForTest(void (*hook)(void*), void* user)
{
    gOpenHookUser.store(user);
    gOpenHook.store(hook);
}

// One connection's state: everything its I/O thread touches. The stream and the thread each hold
// a reference, so a thread that Stop leaves behind never sees it freed. (Counted by hand:
// std::shared_ptr works without exceptions and RTTI, but it allocates its control block with a
// throwing new, and a std::bad_alloc ends this build's program where the nothrow new lets
// Connect return kStreamNoMemory; and the thread's reference would have to pass through
// pthread_create's void* as a shared_ptr allocated on its own. Two holders need no more.)
struct ShoutIo {
    ShoutIo() = default;
    ShoutIo(const ShoutIo&) = delete;
    ShoutIo& operator=(const ShoutIo&) = delete;
    ~ShoutIo() { explicit_bzero(password, sizeof password); }

    void Run();
    int Open(shout_t* s);
    void Drain(shout_t* s);
    void Fail(int32_t code)
    {
        int32_t none = 0;
        failure.compare_exchange_strong(none, code, std::memory_order_acq_rel);
    }
    bool Closing() const { return closing.load(std::memory_order_acquire); }
    bool WaitClosing(int ms)
    {
        std::unique_lock<std::mutex> lock(mutex);
        wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return Closing(); });
        return Closing();
    }
    // The process's sockets of the moment. I/O thread, right before libshout opens anything.
    void ListSocketsBefore();
    // The server's addresses, as libshout resolves the name it is given (numericOnly: only when
    // it is an address); false when none. StartResolver, right before libshout opens, reads an
    // address at once and resolves a name on a thread of its own, which Run joins when libshout
    // is done (the lookup takes as long as libshout's own of the same name).
    bool ResolveServer(bool numericOnly);
    void StartResolver();
    // The sockets opened since ListSocketsBefore whose peer is one of the server's addresses on
    // the server's port; none until both are known. Any thread.
    int NewServerSockets(int* fds, unsigned long* inodes, int room) const;
    // Whether one of them received more than a source server's answers need.
    bool AnswerTooLarge() const;
    // The stop's side, on the thread that stops: wakes the I/O thread (a signal, and a shutdown
    // of its socket) and ends libshout's reads of a server's answer (holding the thread for that
    // no later than until).
    void Interrupt();
    void EndStuckReads(std::chrono::steady_clock::time_point until);
    // Interrupts the I/O thread and ends its stuck reads until it has ended or until; true when
    // it has ended.
    bool EndThread(std::chrono::steady_clock::time_point until);
    // Joins the I/O thread that ended, or leaves a running one to end on its own, and marks the
    // stop ended.
    void EndStop();

    // Dropped by the last holder, who frees the state.
    void Release()
    {
        if (references.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }
    std::atomic<int> references{1};

    char host[kStreamTextBytes] = {};
    char user[kStreamTextBytes] = {};
    char password[kStreamTextBytes] = {};
    char mount[kStreamTextBytes] = {};
    char description[kStreamTextBytes] = {};
    char title[kStreamTextBytes] = {};
    int port = 8000;
    int32_t codec = 0;
    int32_t bitrate = 0;
    int32_t protocol = 0;

    // The hand-over between Connect and the thread, under mutex.
    std::mutex mutex;
    std::condition_variable wake;
    bool outcomeReady = false;
    int outcome = 0;
    int socket = -1;  // libshout's socket once connected; -1 before and from shout_close on
    // The process's sockets before libshout opened any, and those whose answer Stop cut short.
    static constexpr int kBeforeSockets = 256;
    static constexpr int kMaxRefused = 16;
    int beforeCount = 0;
    int beforeFds[kBeforeSockets] = {};
    unsigned long beforeInodes[kBeforeSockets] = {};
    int refused = 0;
    unsigned long refusedInodes[kMaxRefused] = {};
    // The before* list is written once by the I/O thread, then beforeReady with release; the
    // addresses the server's name resolved to (the port left out) once by the resolver, then
    // addressCount with release. The readers load each with acquire before they read its data.
    std::atomic<bool> beforeReady{false};
    static constexpr int kMaxAddresses = 16;
    sockaddr_storage addresses[kMaxAddresses] = {};
    std::atomic<int> addressCount{-1};  // -1 until resolved
    pthread_t resolver{};               // I/O thread only
    bool resolverRunning = false;
    std::atomic<bool> closing{false};
    std::atomic<bool> exited{false};
    // The I/O thread, and its stop: begun (steady clock), ended (joined or left running), and
    // whether it was left running.
    pthread_t thread{};
    std::chrono::steady_clock::time_point stopBegan{};
    std::atomic<bool> stopEnded{false};
    std::atomic<bool> abandoned{false};

    // The ring: the encode worker writes head, the I/O thread tail.
    std::unique_ptr<uint8_t[]> ring;
    size_t ringBytes = 0;  // a power of two
    std::atomic<uint64_t> head{0};
    std::atomic<uint64_t> tail{0};
    std::atomic<int32_t> failure{0};
    std::atomic<uint64_t> dropped{0};
};

namespace {

void* IoMain(void* arg)
{
    // The thread's own reference, dropped when it ends.
    ShoutIo* io = static_cast<ShoutIo*>(arg);
    pthread_setname_np(pthread_self(), "streamIo");
    io->Run();
    io->Release();
    return nullptr;
}

// Ends the I/O thread that Stop's caller did not wait out, within the stop's bound.
void* StopperMain(void* arg)
{
    ShoutIo* io = static_cast<ShoutIo*>(arg);
    pthread_setname_np(pthread_self(), "streamStop");
    io->EndThread(io->stopBegan + std::chrono::milliseconds(kStopBoundMs));
    io->EndStop();
    gStopsRunning.fetch_sub(1, std::memory_order_acq_rel);
    io->Release();
    return nullptr;
}

}  // namespace

ShoutStream::ShoutStream(EngineConfig* cfg) : config(cfg)
{
    if (cfg == nullptr)
        return;
    const char* texts[] = {
        cfg->server, cfg->user, cfg->password, cfg->mount, cfg->description, cfg->streamTitle};
    char* copies[] = {server_, user_, password_, mount_, description_, title_};
    for (int i = 0; i < 6; ++i) {
        CopyText(copies[i], texts[i]);
        if (HasControlCharacter(copies[i]))
            textsOk_ = false;
    }
    codec_ = cfg->codec;
    bitrate_ = cfg->bitrate > 0 ? cfg->bitrate : 64000;
    protocol_ = cfg->protocol;
}

ShoutStream::~ShoutStream()
{
    Stop();
    DropIo();
    explicit_bzero(password_, sizeof password_);  // no copy of the secret outlives the stream
}

int32_t ShoutStream::Failure() const
{
    return io_ != nullptr ? io_->failure.load(std::memory_order_acquire) : 0;
}

uint64_t ShoutStream::DroppedBytes() const
{
    return io_ != nullptr ? io_->dropped.load(std::memory_order_relaxed) : 0;
}

size_t ShoutStream::RingBytes() const
{
    return io_ != nullptr ? io_->ringBytes : 0;
}

size_t ShoutStream::QueuedBytes() const
{
    if (io_ == nullptr)
        return 0;
    const uint64_t tail = io_->tail.load(std::memory_order_acquire);
    return static_cast<size_t>(io_->head.load(std::memory_order_acquire) - tail);
}

void ShoutStream::DropIo()
{
    if (io_ != nullptr)
        io_->Release();
    io_ = nullptr;
}

int ShoutStream::StartConnect()
{
    Stop();
    DropIo();
    if (!textsOk_) {
        EngineTrace(kTraceError, "stream: a connection text holds a control character");
        return kStreamSetupFailed;
    }
    if (server_[0] == '\0') {
        EngineTrace(kTraceError, "Please setup\nserver first.");
        return kStreamSetupFailed;
    }
    char host[kStreamTextBytes] = {};
    int port = 8000;
    if (!ParseStreamServer(server_, host, sizeof host, &port)) {
        EngineTrace(kTraceError, "stream: malformed server text \"%s\"", server_);
        return kStreamBadServer;
    }
    const bool mpeg = codec_ == kCodecMp2;
    const bool aac = codec_ == kCodecAacHe || codec_ == kCodecAacHeV2 ||
                     (codec_ >= kCodecAacLc && codec_ <= kCodecAacEldV2);
    if ((!mpeg && !aac) || (protocol_ != kProtocolIcecast && protocol_ != kProtocolShoutcast)) {
        EngineTrace(kTraceError, "stream: codec %d cannot be streamed", codec_);
        return kStreamUnsupported;
    }

    ShoutIo* io = new (std::nothrow) ShoutIo;
    if (io == nullptr)
        return kStreamNoMemory;
    io_ = io;
    std::memcpy(io->host, host, sizeof host);
    std::memcpy(io->user, user_, sizeof user_);
    std::memcpy(io->password, password_, sizeof password_);
    std::memcpy(io->mount, mount_, sizeof mount_);
    std::memcpy(io->description, description_, sizeof description_);
    std::memcpy(io->title, title_, sizeof title_);
    io->port = port;
    io->codec = codec_;
    io->bitrate = bitrate_;
    io->protocol = protocol_;
    // About 10 s at the profile's bit rate, a power of two.
    const size_t want = static_cast<size_t>(bitrate_) / 8 * kRingSeconds;
    size_t bytes = kMinRingBytes;
    while (bytes < want)
        bytes <<= 1;
    io->ring.reset(new (std::nothrow) uint8_t[bytes]);
    if (io->ring == nullptr) {
        DropIo();
        return kStreamNoMemory;
    }
    io->ringBytes = bytes;

    InstallInterruptHandler();
    io->references.fetch_add(1, std::memory_order_relaxed);  // the thread's
    if (pthread_create(&io->thread, nullptr, &IoMain, io) != 0) {
        io->references.fetch_sub(1, std::memory_order_relaxed);
        DropIo();
        EngineTrace(kTraceError, "stream: no I/O thread");
        return kStreamSetupFailed;
    }
    threadRunning_ = true;
    connecting_ = true;
    connectDeadlineMs_ = NowMs() + kConnectPolls * kConnectPollMs;
    EngineTrace(kTraceInfo, "stream: connecting to %s port %d mount \"%s\"", host, port, mount_);
    return kStreamConnecting;
}

int ShoutStream::PollConnect()
{
    if (!connecting_)
        return live_.load() ? 0 : kStreamTimedOut;
    ShoutIo* io = io_;
    // The outcome, while the size of the server's answers stays within the bound.
    const bool tooLarge = io->AnswerTooLarge();
    int result = kStreamConnecting;
    {
        std::lock_guard<std::mutex> lock(io->mutex);
        if (tooLarge) {
            result = kStreamAnswerTooLarge;
            EngineTrace(kTraceError,
                        "stream: the server's answer is larger than %llu bytes",
                        static_cast<unsigned long long>(kStreamAnswerBytes));
        } else if (io->outcomeReady) {
            result = io->outcome;
        } else if (NowMs() >= connectDeadlineMs_ || gEndConnects.load()) {
            result = kStreamTimedOut;
        } else {
            return kStreamConnecting;
        }
        if (result != 0)
            io->closing.store(true, std::memory_order_release);  // the thread sends nothing now
    }
    connecting_ = false;
    if (result == 0) {
        live_.store(true);
        EngineTrace(kTraceInfo, "stream: on air");
        return 0;
    }
    EngineTrace(kTraceError, "OrvaError:%d", result);
    Stop();
    return result;
}

int ShoutStream::Connect()
{
    int result = StartConnect();
    while (result == kStreamConnecting) {
        {
            std::unique_lock<std::mutex> lock(io_->mutex);
            io_->wake.wait_for(lock, std::chrono::milliseconds(kWatchEveryMs), [this] {
                return io_->outcomeReady;
            });
        }
        result = PollConnect();
    }
    WaitStopEnded(kStopBoundMs + 1000);
    return result;
}

bool ShoutStream::WaitStopEnded(int timeoutMs)
{
    if (io_ == nullptr || threadRunning_)
        return true;  // no stop begun
    std::unique_lock<std::mutex> lock(io_->mutex);
    return io_->wake.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] {
        return io_->stopEnded.load(std::memory_order_acquire);
    });
}

bool ShoutStream::Abandoned() const
{
    return io_ != nullptr && io_->abandoned.load(std::memory_order_acquire);
}

void ShoutStream::Send(const uint8_t* bytes, int32_t length)
{
    if (bytes == nullptr || length <= 0)
        return;
    sendInside_.fetch_add(1);
    if (live_.load()) {
        ShoutIo& io = *io_;
        const size_t n = static_cast<size_t>(length);
        const uint64_t head = io.head.load(std::memory_order_relaxed);
        const uint64_t tail = io.tail.load(std::memory_order_acquire);
        if (io.failure.load(std::memory_order_relaxed) != 0) {
            io.dropped.fetch_add(n, std::memory_order_relaxed);
        } else if (io.ringBytes - static_cast<size_t>(head - tail) < n) {
            // The server has not taken about 10 s of the stream: drop, count and fail.
            io.dropped.fetch_add(n, std::memory_order_relaxed);
            io.Fail(kStreamStalled);
        } else {
            const size_t at = static_cast<size_t>(head) & (io.ringBytes - 1);
            const size_t first = n < io.ringBytes - at ? n : io.ringBytes - at;
            std::memcpy(io.ring.get() + at, bytes, first);
            std::memcpy(io.ring.get(), bytes + first, n - first);
            io.head.store(head + n, std::memory_order_release);
        }
    }
    sendInside_.fetch_sub(1);
}

void ShoutStream::Stop()
{
    connecting_ = false;  // a connect in progress gives no outcome
    const bool wasLive = live_.exchange(false);
    while (sendInside_.load() != 0)  // a Send in progress finishes its copy first
        std::this_thread::yield();
    if (threadRunning_) {
        threadRunning_ = false;
        ShoutIo& io = *io_;
        EngineTrace(kTraceDebug, "Shout stopping");
        io.stopBegan = std::chrono::steady_clock::now();
        io.closing.store(true, std::memory_order_release);
        {
            std::lock_guard<std::mutex> lock(io.mutex);
            io.wake.notify_all();
        }
        // The thread ends within a few ms; one that does not is ended by a stopper thread, so
        // the caller (the GUI thread) never waits for libshout.
        if (!io.EndThread(io.stopBegan + std::chrono::milliseconds(kStopCallerMs))) {
            io.references.fetch_add(1, std::memory_order_relaxed);  // the stopper's
            gStopsRunning.fetch_add(1, std::memory_order_acq_rel);
            pthread_t stopper;
            if (pthread_create(&stopper, nullptr, &StopperMain, &io) == 0) {
                pthread_detach(stopper);
                return;
            }
            gStopsRunning.fetch_sub(1, std::memory_order_acq_rel);
            io.references.fetch_sub(1, std::memory_order_relaxed);
            io.EndThread(io.stopBegan + std::chrono::milliseconds(kStopBoundMs));
        }
        const bool joined = io.exited.load(std::memory_order_acquire);
        io.EndStop();
        if (joined) {
            io.ring.reset();
            io.ringBytes = 0;
        }
    } else if (wasLive) {
        EngineTrace(kTraceDebug, "stream: stopped");
    }
}

bool ShoutIo::EndThread(std::chrono::steady_clock::time_point until)
{
    while (!exited.load(std::memory_order_acquire) && std::chrono::steady_clock::now() < until) {
        Interrupt();
        EndStuckReads(until);
        std::unique_lock<std::mutex> lock(mutex);
        wake.wait_until(lock,
                        std::min(until,
                                 std::chrono::steady_clock::now() +
                                     std::chrono::milliseconds(kInterruptEveryMs)),
                        [this] { return exited.load(std::memory_order_acquire); });
    }
    return exited.load(std::memory_order_acquire);
}

void ShoutIo::EndStop()
{
    if (exited.load(std::memory_order_acquire)) {
        pthread_join(thread, nullptr);
        EngineTrace(kTraceDebug, "Shout stopped");
    } else {
        // libshout is busy where nothing reaches it: the thread ends on its own later, with its
        // reference to the state, and sends nothing more.
        pthread_detach(thread);
        abandoned.store(true, std::memory_order_release);
        EngineTrace(kTraceWarning,
                    "stream: the I/O thread did not end within %d ms; left to end on its own",
                    kStopBoundMs);
    }
    std::lock_guard<std::mutex> lock(mutex);
    stopEnded.store(true, std::memory_order_release);
    wake.notify_all();
}

void ShoutIo::Interrupt()
{
    {
        // Under the mutex: the I/O thread clears socket before libshout closes the socket, so
        // the descriptor cannot be another file by now.
        std::lock_guard<std::mutex> lock(mutex);
        if (socket >= 0)
            shutdown(socket, SHUT_RDWR);
    }
    pthread_kill(thread, InterruptSignal());
}

bool ShoutIo::ResolveServer(bool numericOnly)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = numericOnly ? AI_NUMERICHOST : 0;
    addrinfo* list = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &list) != 0) {
        if (!numericOnly)
            addressCount.store(0, std::memory_order_release);  // libshout finds nothing either
        return false;
    }
    int n = 0;
    for (const addrinfo* a = list; a != nullptr && n < kMaxAddresses; a = a->ai_next)
        if ((a->ai_family == AF_INET || a->ai_family == AF_INET6) &&
            a->ai_addrlen <= sizeof addresses[n])
            std::memcpy(&addresses[n++], a->ai_addr, a->ai_addrlen);
    freeaddrinfo(list);
    addressCount.store(n, std::memory_order_release);
    return true;
}

void ShoutIo::ListSocketsBefore()
{
    beforeCount = SocketFds(beforeFds, beforeInodes, kBeforeSockets);
    beforeReady.store(true, std::memory_order_release);
}

namespace {

void* ResolverMain(void* arg)
{
    ShoutIo* io = static_cast<ShoutIo*>(arg);
    pthread_setname_np(pthread_self(), "streamResolve");
    io->ResolveServer(false);
    return nullptr;
}

}  // namespace

void ShoutIo::StartResolver()
{
    if (ResolveServer(true))
        return;  // an address, read at once
    resolverRunning = pthread_create(&resolver, nullptr, &ResolverMain, this) == 0;
    if (!resolverRunning)
        ResolveServer(false);
}

int ShoutIo::NewServerSockets(int* fds, unsigned long* inodes, int room) const
{
    if (!beforeReady.load(std::memory_order_acquire))
        return 0;  // libshout has opened nothing yet
    const int known = addressCount.load(std::memory_order_acquire);
    if (known <= 0)
        return 0;  // not resolved yet (or not at all: then libshout connects nowhere either)
    int all[kMaxSockets];
    unsigned long allInodes[kMaxSockets];
    const int count = SocketFds(all, allInodes, kMaxSockets);
    const int serverPort = protocol == kProtocolShoutcast ? port + 1 : port;
    int n = 0;
    for (int i = 0; i < count && n < room; ++i) {
        bool old = false;
        for (int j = 0; j < beforeCount && !old; ++j)
            old = beforeInodes[j] == allInodes[i];
        sockaddr_storage peer{};
        if (old || PeerOf(all[i], &peer) != serverPort)
            continue;
        bool server = false;
        for (int k = 0; k < known && !server; ++k)
            server = SameAddress(addresses[k], peer);
        if (server) {
            fds[n] = all[i];
            inodes[n] = allInodes[i];
            ++n;
        }
    }
    return n;
}

bool ShoutIo::AnswerTooLarge() const
{
    int fds[kMaxSockets];
    unsigned long inodes[kMaxSockets];
    const int n = NewServerSockets(fds, inodes, kMaxSockets);
    for (int i = 0; i < n; ++i)
        if (ReceivedBytes(fds[i], inodes[i]) > kStreamAnswerBytes)
            return true;
    return false;
}

void ShoutIo::EndStuckReads(std::chrono::steady_clock::time_point until)
{
    int live;
    {
        std::lock_guard<std::mutex> lock(mutex);
        live = socket;  // the stream's own socket: its shutdown ends a blocked send
    }
    int fds[kMaxSockets];
    unsigned long inodes[kMaxSockets];
    const int n = NewServerSockets(fds, inodes, kMaxSockets);
    for (int i = 0; i < n; ++i) {
        if (fds[i] == live || exited.load(std::memory_order_acquire))
            continue;
        bool done = false;
        for (int k = 0; k < refused && !done; ++k)
            done = refusedInodes[k] == inodes[i];
        if (done || refused == kMaxRefused)
            continue;
        if (HandRefusal(thread, fds[i], inodes[i], until)) {
            refusedInodes[refused++] = inodes[i];
            EngineTrace(kTraceWarning, "stream: the server's answer was cut short");
        }
    }
}

void ShoutIo::Run()
{
    // A write after the server reset the connection returns EPIPE here instead of raising
    // SIGPIPE, whatever the process does with that signal. The interrupt must get through.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    sigemptyset(&set);
    sigaddset(&set, InterruptSignal());
    sigaddset(&set, HoldSignal());
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);

    AcquireLibrary();
    shout_t* shout = shout_new();
    int result = 0;
    if (shout == nullptr) {
        std::printf("Could not allocate shout_t\n");
        result = kStreamSetupFailed;
    } else {
        result = Open(shout);
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        outcomeReady = true;
        outcome = result;
        wake.notify_all();
    }
    if (result == 0)
        Drain(shout);
    {
        std::lock_guard<std::mutex> lock(mutex);
        socket = -1;
    }
    if (shout != nullptr) {
        // Closed whatever state the connection reached: shout_free refuses (and frees nothing)
        // while a connection object exists, which a pending or failed open leaves behind.
        shout_close(shout);
        shout_free(shout);
    }
    if (resolverRunning)
        pthread_join(resolver, nullptr);
    ReleaseLibrary();
    std::lock_guard<std::mutex> lock(mutex);
    exited.store(true, std::memory_order_release);
    wake.notify_all();
}

int ShoutIo::Open(shout_t* s)
{
    const bool aac = codec != kCodecMp2;
    char kbits[16];
    std::snprintf(kbits, sizeof kbits, "%d", bitrate / 1000);
    struct Step {
        int result;
        const char* message;
        bool toStdout;
    };
    // The Part's order; the name only when set. The password's error names the libshout error,
    // never the password.
    const Step steps[] = {
        {shout_set_host(s, host), "Error setting hostname: %s\n", false},
        {shout_set_protocol(s, static_cast<unsigned>(protocol)),
         "Error setting protocol: %s\n",
         false},
        {shout_set_port(s, static_cast<unsigned short>(port)), "Error setting port: %s\n", true},
        {shout_set_password(s, password), "Error setting password: %s\n", true},
        {shout_set_mount(s, mount), "Error setting mount: %s\n", false},
        {shout_set_user(s, user[0] != '\0' ? user : "source"), "Error setting user: %s\n", false},
        {description[0] != '\0' ? shout_set_name(s, description) : SHOUTERR_SUCCESS,
         "Error setting name: %s\n",
         false},
        {shout_set_content_format(
             s, aac ? SHOUT_FORMAT_AACPLUS : SHOUT_FORMAT_MP3, SHOUT_USAGE_AUDIO, nullptr),
         "Error setting format: %s\n",
         false},
        {shout_set_audio_info(s, SHOUT_AI_BITRATE, kbits), "Error setting bitrate: %s\n", false},
        {shout_set_nonblocking(s, 1), "Error setting non-blocking mode: %s\n", false},
    };
    for (const Step& step : steps) {
        if (step.result == SHOUTERR_SUCCESS)
            continue;
        if (step.toStdout)
            std::printf(step.message, shout_get_error(s));
        else
            EngineTrace(kTraceError, step.message, shout_get_error(s));
        return kStreamSetupFailed;
    }
    shout_set_url(s, kStationUrl);
    shout_set_genre(s, kGenre);
    // A stopper still at work would take this connect's socket to the server for its own
    // thread's: the connect opens once none is (within the stop's bound of 1 s).
    while (gStopsRunning.load(std::memory_order_acquire) > 0)
        if (WaitClosing(kInterruptEveryMs))
            return kStreamTimedOut;
    ListSocketsBefore();
    StartResolver();
    if (void (*hook)(void*) = gOpenHook.load())
        hook(gOpenHookUser.load());
    if (Closing())
        return kStreamTimedOut;

    int r = shout_open(s);
    if (r == SHOUTERR_NOCONNECT)
        return kStreamNoConnect;
    if (r != SHOUTERR_SUCCESS && r != SHOUTERR_BUSY && r != SHOUTERR_RETRY)
        return r - 10;
    bool on = r == SHOUTERR_SUCCESS;
    for (int poll = 0; !on && poll < kConnectPolls; ++poll) {
        const int c = shout_get_connected(s);
        if (c == SHOUTERR_CONNECTED) {
            on = true;
        } else if ((c <= SHOUTERR_INSANE && c >= SHOUTERR_METADATA) || c == SHOUTERR_UNCONNECTED ||
                   c == SHOUTERR_UNSUPPORTED) {
            return c - 10;
        } else if (WaitClosing(kConnectPollMs)) {
            return kStreamTimedOut;
        }
    }
    if (!on || Closing())  // a connect past its bound sends nothing more
        return kStreamTimedOut;
    // The resolver started with libshout's own lookup, which has ended: it is about done too.
    for (int poll = 0; poll < kConnectPolls && addressCount.load(std::memory_order_acquire) < 0;
         ++poll)
        if (WaitClosing(kConnectPollMs))
            return kStreamTimedOut;
    // libshout may have read a long answer before PollConnect looked: the kernel's count still
    // holds it.
    if (AnswerTooLarge())
        return kStreamAnswerTooLarge;

    int found[kMaxSockets];
    unsigned long foundInodes[kMaxSockets];
    const int matches = NewServerSockets(found, foundInodes, kMaxSockets);
    {
        std::lock_guard<std::mutex> lock(mutex);
        socket = matches == 1 ? found[0] : -1;
    }
    if (matches != 1)
        EngineTrace(kTraceWarning, "stream: the stream's socket was not found");

    shout_metadata_t* md = shout_metadata_new();
    if (md != nullptr) {
        shout_metadata_add(md, "song", title[0] != '\0' ? title : kDefaultSong);
        if (shout_set_metadata(s, md) != SHOUTERR_SUCCESS && !Closing())
            EngineTrace(kTraceWarning, "stream: metadata refused: %s", shout_get_error(s));
        shout_metadata_free(md);
    }
    return 0;
}

void ShoutIo::Drain(shout_t* s)
{
    const bool raw = codec >= kCodecAacLd && codec <= kCodecAacEldV2;
    bool reported = false;
    while (!Closing()) {
        if (failure.load(std::memory_order_acquire) != 0) {
            if (!reported)
                EngineTrace(kTraceError, "stream: failed on air: %d", failure.load());
            reported = true;
            WaitClosing(kConnectPollMs);
            continue;
        }
        const uint64_t t = tail.load(std::memory_order_relaxed);
        const uint64_t h = head.load(std::memory_order_acquire);
        if (h == t) {
            WaitClosing(10);
            continue;
        }
        const size_t at = static_cast<size_t>(t) & (ringBytes - 1);
        size_t n = static_cast<size_t>(h - t);
        if (n > ringBytes - at)
            n = ringBytes - at;
        if (n > kMaxSendChunk)
            n = kMaxSendChunk;
        if (raw) {
            // LOAS (AAC-LD, ELD, ELDv2): libshout's AAC parser looks for ADTS frames and would
            // mangle these, so they go out unparsed.
            const ssize_t r = shout_send_raw(s, ring.get() + at, n);
            if (r < 0) {
                if (!Closing())
                    Fail(static_cast<int32_t>(r) - 10);
            } else {
                n = static_cast<size_t>(r);
            }
        } else {
            const int r = shout_send(s, ring.get() + at, n);
            if (r != SHOUTERR_SUCCESS && r != SHOUTERR_BUSY && !Closing())
                Fail(r - 10);
        }
        tail.store(t + n, std::memory_order_release);
    }
}
