// CLiveLib: the one Qt-side host of the audio engine. It keeps the selected station and the
// settings pushed by the main window, fills the EngineConfig, and creates, refreshes and ends the
// engine through the facade. One per process, reached through liveLib.
//
// Threads: everything here runs on the GUI thread, except the datagram worker's tick
// (readPendingDatagrams, on "workerPending") and the device threads (Qt audio's among them, the
// "qtaudio" thread of clivelib_audio.cpp, where its streams live), which enter the engine only
// through engineBusy (EngineGate): the GUI closes the gate and waits until no device callback is
// inside before it creates, rebuilds or ends the engine, and opens it once an engine is ready.
// The end by force (FinishRecordingsForEnd) runs on the termination watch's thread, at any
// moment of the run, the destructor included: it and every place that replaces or frees the
// record files take the record gate (a static mutex, which outlives every CLiveLib).
// Words other threads read are atomics; each states its order.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include <QAudio>
#include <QAudioFormat>
#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QNetworkInterface>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

#include "audiodevice.h"
#include "clivelib_call.h"
#include "clivelib_files.h"
#include "clivelib_forward.h"
#include "clivelib_poll.h"
#include "clivelib_transport.h"
#include "engine_calls.h"
#include "engine_config.h"
#include "rt/engine_clock.h"
#include "rt/engine_gate.h"
#include "sipsession.h"
#include "stationprofile.h"

class AudioInfo;
class NullAudioDevice;
class ServerResolver;
class QAudioInput;
class QAudioOutput;
class QtAudioThread;
struct QtStreamSet;
enum class QtPulseStreamsStop;
class QTimer;
class ScreenKeepAwake;
class TimerThread;
class Wasapi;
struct NullAudioConfig;

// Ports of the system's own service. Its host is a setting (kServiceHostSetting) whose default
// never resolves, so no test or unconfigured installation reaches a real host.
constexpr int kServiceEchoPort = 5042;        // echo test server, the configured default
constexpr int kServiceDefaultPort = 5010;     // default server of a connect without a station
constexpr int kServiceRendezvousPort = 5052;  // rendezvous server of protocol 37
extern const char kServiceHostSetting[];      // "Options/ServiceHost"
extern const char kServiceHostDefault[];      // "service.orvacast.invalid"

// Set by the audio back-ends while a device runs (relaxed: a flag that stands alone).
extern std::atomic<bool> audioRunning;

struct PlaylistItem;
// The free bytes of the volume holding folder (QStorageInfo), -1 when unknown.
qint64 StorageBytesAvailable(const QString& folder);

// The device CLiveLib::OnAudioError reports lost: the output, the input, one driver that
// served both, or the input and the output devices at once (a sound server that went).
enum AudioLoss : int {
    kAudioLostOutput = 0,
    kAudioLostInput = 1,
    kAudioLostBoth = 2,
    kAudioLostInputAndOutput = 3,
};

class CLiveLib : public QObject {
    Q_OBJECT

public:
    explicit CLiveLib(QObject* parent = nullptr);
    // Stops and joins the worker before the socket lists go, releases the audio back-ends, ends
    // the engine and hands back the screen-saver inhibit.
    ~CLiveLib() override;

    // 0: create the engine, or refresh audio and gains of the running one; 1: reset the receive
    // path; 2: re-create the encoder. Returns 0 (the engine reports trouble through later calls).
    int StartEngine(int type);
    void StopEngine();
    // Stops audio and the engine when nothing needs them; returns audioRunning.
    bool StopIfIdle();

    void
    SetServiceAccount(const QString& user, const QString& password, const QString& displayName);
    // Index into the interface list (its position, as "Options/Nic" stores it); -1 = default.
    void SetNetworkInterface(int index);
    // A changed record mode is stored and, while an engine exists, sent as parameter 8 (mode 5,
    // which only this host knows, goes as 0). Returns whether the mode changed.
    bool SetRecordMode(int mode);
    // The user's own presence code (1 available, 2 busy, 4 away, 5 on the phone, 0 offline):
    // stored, and sent while an engine exists.
    void SetOwnPresence(int state);
    // Ports outside 1..65535 keep 5004; a DSCP outside 0..63 keeps 34.
    void SetSipNetworkOptions(int rtpPort,
                              const QString& sipServer,
                              int enableIpv6,
                              int sipDscp,
                              int sipSessionTimer,
                              int sipTransport,
                              const QList<QByteArray>& extraIdentities,
                              int registrationLimit);
    // Sends the monitor gain only (-100 off, -200 follow the headphones, else cueLevel).
    void ApplyCueGain();
    // The cue (own microphone in the headphones) and the lo-cut switch (GUI thread). Each setter
    // stores its value and, while an engine exists, sends it (audio/clivelib_cue.cpp).
    void SetCueLevel(int db);
    void SetCueOn(bool on);
    void SetFixedCue(bool on);
    // Band 0 of the input filter: low-cut (type 10) when on, off (0) otherwise.
    void SetLoCut(bool on);
    int CueLevel() const { return cueLevel; }
    bool IsCueOn() const { return cueOn; }
    bool IsFixedCue() const { return fixedCue; }
    // Send the microphone's input gains and the headphone gains: -100 dB while muted, else
    // micGain or headphoneGain. Nothing without an engine (clivelib_cue.cpp).
    void ApplyMicGain();
    void ApplyHeadphoneGain();

    // For tests: another facade table (null: the real one). Only while no engine exists.
    void SetEngineCalls(const EngineCalls* calls);
    EngineConfig* Config() { return &config; }

    // The phonebook's answer to getSubscriptionNames must be connected directly: the list lives
    // on the emitter's stack. This connects it so.
    template <class Receiver, class Slot>
    QMetaObject::Connection ConnectSubscriptionNames(const Receiver* receiver, Slot slot)
    {
        return connect(this, &CLiveLib::getSubscriptionNames, receiver, slot, Qt::DirectConnection);
    }

    // --- call control (clivelib_call.cpp; GUI thread) ---
    // Connect (true) or hang up (false). Empty text on success, else the error to show. A
    // Connect or MicOnOff asked while a Connect runs (events run during a name lookup) is
    // queued and runs when that Connect returns; it then returns the empty text. A stream's
    // connect (protocols 0 and 2) returns the empty text as soon as it has started, with
    // StreamConnectPending set: StreamConnectDone brings its outcome; a hang-up ends it without.
    QString Connect(bool on);
    // A stream's connect has started and has no outcome yet.
    bool StreamConnectPending() const { return streamConnecting_; }
    // Empty text, "SilentOff" (nothing to show), "MicOff" (no destination: waits for a call) or
    // the error to show.
    QString MicOnOff(bool on);
    int ConnectFirstServer();
    // The call is up: state 10, and for SIP the media socket at probePort towards the peer; then
    // code upCode (when not negative) with upText, and code 50. False when that port could not
    // be bound (another program holds it): a SIP call is then ended with a BYE, the station waits
    // again and code 43 names the port; nothing says connected.
    bool SetServerAddress(int upCode = -1, const QString& upText = QString());
    // SIP: makes sure the station's RTP port (probePort) is ours before a call is set up: held
    // already (the hold or a media socket), or bound again now and held. False when another
    // program holds it.
    bool HoldSipPort();
    // The text of code 43 and of a call the station could not take or make: the port named.
    QString MediaPortTakenText() const;
    QString ConnectErrorText(int code, const QString& text);
    // The text of a source stream (protocols 0 and 2) that failed on air: the station, the
    // reason and the code.
    QString StreamFailureText(int code, const QString& station);
    // The addresses a server text names; port (may be null) takes the text's port if any.
    QList<QHostAddress> ResolveServer(const QString& text, int* port);
    void UpdateLed(bool reset);
    void ForgetPeers();
    // One step of the SIP poll (clivelib_sip.cpp; protocol 34, every pollInterval ms): takes one
    // event of the engine's SIP session and turns registration results, invitations, answers,
    // failures, cancels and closes into call states, status codes and the incoming-call
    // notification; counts down the registration and ringing limits; hands on the presence list.
    void PollIncomingCall();
    // For tests: the name resolver (null: the system's), the engine's call set-up (null: the
    // real one) and the notification.
    void SetResolver(ServerResolver* resolver) { resolver_ = resolver; }
    void SetCallControlCalls(const CallControlCalls* calls);
    NotifyFunction notify = PlatformNotify;

    // --- polling, levels and statistics (clivelib_poll.cpp; GUI thread) ---
    // One tick of the live window's poll: the receiver LED, the first decoded packet (codes 202
    // and 52; a station that follows the caller takes over the received format), the connection
    // time, the audio the call lost before sending (sendLossMs), and the SIP or SRT events.
    void PollEngine();
    // Part of the poll: sendLossMs and sendDelayMs for a call that is connected or not. The live
    // window clears them (false) when its poll starts or stops.
    void UpdateSendLoss(bool connected);
    // The poll period [ms] the SIP time limits count with; clears the connection time, which
    // counts from here on pollClock (a new call).
    void ResetConnectionTimer(int ms);
    // The meters of both directions (the level meter's 30 ms timer). False without an engine:
    // then every value reads 79 and both counts -1. Both readouts are given.
    bool GetLevels(MeterReadout* in, MeterReadout* out);
    // The peer's report and the receiver's statistics for the level meter; keeps the status
    // texts (statusLabels) and emits UpdateStatusLabel when they change. Allocates nothing while
    // the texts stay as they were. Both records are given.
    void GetNetworkStats(PeerStatus* peer, ReceiveStatistics* stats);
    // For tests: the engine's meter and statistics readouts (null: the real ones).
    void SetReadoutCalls(const ReadoutCalls* calls);

    // --- recording and playback for the live window (clivelib_files.cpp) ---
    // The operations go through a table (clivelib_files.h; tests set another): SetRecordFile
    // prepares the record files (live/recordfile.cpp), StartStopRecording records
    // (clivelib_record.cpp), OpenPlayFile and StartStopPlay play files and playlists
    // (clivelib_play.cpp). 0 on success; 1 (or the play file's format error) otherwise.
    int OpenPlayFile(QString path);
    int SetRecordFile(QString folder, QString name, int number, QString nameTemplate);
    int StartStopRecording(bool on);
    int StartStopPlay(int position, bool onlyThisEntry);
    // The remaining recording time in folder (empty: the recording folder) for channels and bits
    // (-1: the stored format), as an HTML text; empty when a recording must not start. warn shows
    // the low-space boxes. "no size info" when the folder's volume tells no free space.
    QString CheckDiskSpace(QString folder, int channels, int bits, bool warn);
    // For tests: another table (null: CLiveLib's own).
    void SetFileCalls(const FileCalls* calls);
    // The remaining-time text for a recording of channels x bits at rate into folder, and the
    // low-space rules (clivelib_record.cpp): warn shows the boxes and refuses a start at 5
    // minutes or less; without warn, 5 minutes or less emits UpdateCall(empty, 300) queued, and
    // fromTimer then returns empty. Any thread; reads no settings and no member but the free
    // space provider.
    QString DiskSpaceText(
        const QString& folder, int channels, int bits, int rate, bool warn, bool fromTimer);
    // The free bytes of the volume holding a folder, -1 when unknown. Default: QStorageInfo
    // (StorageBytesAvailable); tests give a full or huge disk. Called on the GUI and the record
    // timer thread.
    std::function<qint64(const QString& folder)> freeSpaceProvider = StorageBytesAvailable;
    // What a recording fixed at its start for the record timer's disk check.
    struct RecordDisk {
        QString folder;
        int channels = 2;
        int bits = 16;
        int rate = 48000;
    };
    RecordDisk recordDisk;  // written at a start, before the record timer runs
    int recordTicks = 0;    // record timer thread: ticks since the last disk check
    int recordSplits = 0;   // record timer thread: the recorder's splits already shown
    static constexpr int kRecordTimerMs = 100;
    static constexpr int kPlayTimerMs = 50;

    // --- playback (clivelib_play.cpp; GUI thread) ---
    // Frees every entry's parts and the entry array; the job's counts become 0.
    void FreePlaylistItems();
    int PlayItemCount() const;
    // The remaining time shown for the entry to play: samples <= 0 means its whole length (the
    // job's total with fewer than two entries, else the entry's first part).
    void UpdatePlayPosition(int64_t samples);
    // The channel count to render a list to: the common count, or the user's answer to the
    // "Mixed mono/stereo" question (0: cancelled, 1 mono, 2 stereo). No items: 0.
    int AskMonoOrStereoRender(PlaylistItem* items, int count);
    // An audio restart discards the engine's player: the play timer is stopped and joined first
    // and a file that played is reported stopped (StopPlay, code 57). Nothing while idle.
    void EndPlayForRestart();
    const EngineCalls* EngineTable() const { return calls_; }
    bool EngineExists() const { return HasEngine(); }
    // The room-service base address ("Options/RoomServiceAddress", empty by default: then the
    // three link functions return empty texts).
    QString RoomServiceAddress() const;
    // The device identifier the story transfer sends: "Options/DeviceId", a random lower-case
    // UUID (36 characters, no braces) made and stored on first use, or when the stored value is
    // not one. Empty without a settings store.
    static QString DeviceIdentifier();
    int playItem = 0;             // the playlist entry to play next
    bool stopAfterEntry = false;  // play only the entry started
    // Set by the play timer when the entry has ended (release; the GUI's finish handler
    // acquires it), with the run it ended in. playRun counts the starts and stops of playing:
    // a finish of a run that was stopped or replaced meanwhile does nothing.
    std::atomic<bool> playEnded{false};
    std::atomic<int32_t> playRun{0};
    std::atomic<int32_t> playEndedRun{-1};
    QByteArray guestName;   // UTF-8; kept, nothing reads it
    QByteArray accessCode;  // UTF-8; kept, nothing reads it
    // Drops the play file; the editor is told with a name that does not exist.
    void ClearPlayFile();
    // The play file's name without folder and last extension; empty without one.
    QString PlayFileDisplayName() const;
    // The record-name template filled for display: "%b_%n" with "Recording" and 7 reads
    // "Recording (007)".
    QString ExpandRecordName() const;

    QString playFilePath;
    QString recordName;       // the record base name
    QString recordingFolder;  // folder of the record file
    QString recordSuffix;     // the record-name template ("%b_%n")
    int32_t recordNumber = 0;

    QStringList serverParts;  // the server text split at "@"
    QString currentCallee;
    int32_t countdown = 0;  // [ms]
    int32_t registrationFailures = 0;
    int32_t pollInterval = 100;  // [ms] of the live window's poll
    // The monotonic clock the connection time counts on (default: steady_clock); tests set
    // their own before the poll starts.
    EngineClock pollClock;
    int32_t ringCounter = 0;  // polls since the last ringing text
    int32_t ledValue = 1;     // the LED value last drawn
    // The receiver's take of datagrams, as UpdateLed (every 100 ms poll) last saw it, and the
    // polls since it last grew: a learned peer counts as sending while this is below
    // kPeerQuietPolls (clivelib_call.cpp). Starts quiet.
    uint64_t ledAccepted = 0;
    int32_t ledQuietPolls = 1 << 20;
    // A learned peer keeps sending, but nothing it sends decodes: shown once, the peer kept.
    bool undecodablePeer = false;

public slots:
    // Connected to the MIDI input; nothing to do.
    void onMidiMessage(int status, unsigned char* data, int length);
    // The device notifications of Qt audio this host does not use.
    void OrvaAudioInputDevice();
    void OrvaAudioOutputDevice();
    void PlayShow(qlonglong position);
    void InNotified();
    void OutNotified();
    // Declines the ringing call.
    void CallDismiss();
    // A guest name the phonebook learned from a station link, and an access code: kept as
    // UTF-8; nothing reads them.
    void NewGuestName(QString name);
    void setAccessCode(QString code);
    // The room service's links for the selected station (empty without a base address).
    QString getGuestInviteLink();
    QString getMixingConsoleLink();
    QString getManagerLink();
    // The playlist entry to play next (from the editor); out of range is ignored. Emits
    // PlayListFileNrUpdated.
    void NewPlaylistStart(int nr);
    // Asks the window to switch the microphone on; nothing connects to it.
    void RedialTimeout();
    // A new audio choice (from the audio I/O dialog).
    void NewAudioIO(QString driverName,
                    OrvaAudioDevice Input,
                    OrvaAudioDevice Output,
                    int MonoInput,
                    int MonoOutput,
                    int wlatency);
    // The WASAPI layer's thread ended: a device it lost while audio ran goes to
    // AudioDeviceLost; any other error text is shown in the "Audio error" box.
    void wasapiFinished();
    // The running ASIO driver asked for a reset (its server went away): its devices are lost
    // (AudioDeviceLost).
    void asioFinished();
    // A device of the running back-end is gone (which: AudioLoss): the audio I/O stops, the
    // call-state lamp resets, and OnAudioError asks the window to end what is live and to name
    // the device. Nothing while no audio runs.
    void AudioDeviceLost(int which);
    // Adopts a station (copied); null is ignored. Runs StartEngine(0) when an engine exists.
    void NewProfile(const StationProfile* p);
    void SetDefaultUser(const QString& user, const QString& password, const QString& displayName);
    void SetXTalkCompensation(bool on);
    void setWorkerPendingThread(bool on);
    // The datagram worker's tick (worker thread, direct connection).
    void readPendingDatagrams();
    // Socket errors: nothing to do (a failed send is counted, a failed receive waits for the
    // next tick). Kept for the listening and RTP sockets' error reports; connected to nothing.
    void udperror(QAbstractSocket::SocketError error);
    // The play timer's tick (play timer thread, direct): false once the file has ended.
    bool myplayTimer();
    // The play timer thread has finished (queued to the GUI thread).
    void myplayFileEnd();
    // The record timer's tick (record timer thread, direct).
    void myrecordTimer();

signals:
    // Declared for the MIDI surface; nothing emits it.
    void MidiMessage(QByteArray message);
    // The five status texts under the meter (empty at engine start and stop). Connect it
    // queued.
    void UpdateStatusLabel(QStringList labels);
    // A call status for the live window (CallStatusCode). Also emitted by the datagram worker
    // (a learned peer): connect it queued, or to a receiver that may run on any thread.
    void UpdateCall(QString text, int code);
    void StopPlay();
    // The play position and the recording time changed (the seconds shown). Emitted on the GUI
    // thread by the counter relay, never by a device thread.
    void redrawPlay();
    void redrawRecord();
    void RecordFileIncremented(int number);
    void LiveActive(bool on);
    // Starts (ms > 0) or stops the play or record timer. Connect it directly: the timer must
    // run before the emitter goes on.
    void StartStopTimer(int type, int ms);
    // The receiver LED. Connect it queued.
    void DrawLED(int value);
    // The editor's play cursor [ms] (the counter relay, GUI thread).
    void newPlayingSample(int ms);
    void NewPlayFileEditor(QString fileName, int position);
    // The phonebook fills names: connect it directly (ConnectSubscriptionNames), the list lives
    // on the emitter's stack.
    void getSubscriptionNames(QStringList* names, QString server);
    // The presence of the subscribed stations (count entries). The list lives in the engine:
    // connect it directly.
    void displayPresence(presence* list, int count);
    void PlayListFileNrUpdated(int number);
    // A device of the running back-end was lost (AudioLoss); AudioDeviceLost emits it.
    void OnAudioError(int error);
    // A record file could not be made in the default folder. Connect it queued.
    void DefaultRecordingFolderError(QString folder);
    // The outcome of the stream's connect Connect left pending: empty when the stream is on air,
    // else the error to show. Connect it queued.
    void StreamConnectDone(QString error);

public:
    // --- engine ---
    // The heap cell holding the engine, or null. Written by the GUI only while engineBusy is
    // closed; device threads read it after EngineGateEnter (the gate's seq_cst open publishes
    // it), so relaxed loads suffice.
    std::atomic<EngineHandle*> engineHandle{nullptr};
    EngineGate engineBusy;  // closed (busy) while no engine is ready
    EngineConfig config;
    StationProfile currentProfile;
    FilterSettings inputFilter{};
    int32_t crosstalkCompensation = 0;
    TimerThread* workerThread = nullptr;  // "workerPending"
    ScreenKeepAwake* keepAwake = nullptr;
    uint8_t redialOnTimeout = 0;

    // --- call and media state (read by the device threads: relaxed, each stands alone) ---
    std::atomic<bool> micLive{false};
    std::atomic<bool> playing{false};
    std::atomic<bool> recording{false};
    std::atomic<bool> decodeSeen{false};
    bool streamFailureShown = false;  // GUI thread; cleared by each connect
    // Audio of the running call that the engine dropped before sending it (its encode queue was
    // full) [ms]; 0 outside a call. The poll (PollEngine) keeps it; the live window shows it.
    int64_t sendLossMs = 0;
    uint32_t sendLossBase = 0;  // the engine's drop count when the call began; GUI thread
    // How long after its capture the running call's audio leaves [ms] (the engine's pacing of a
    // source that hands over long blocks, a backlog); 0 outside a call. Kept with sendLossMs.
    int64_t sendDelayMs = 0;
    bool noAccount = false;
    // Read by the datagram worker and, callState, by the sending threads: relaxed, each stands
    // alone. The worker writes callState (a learned peer makes it 10).
    std::atomic<bool> socketsWaiting{false};
    std::atomic<bool> peerLearning{false};
    bool cueTestActive = false;
    std::atomic<int32_t> callState{0};
    int32_t ownPresenceState = 1;
    bool presenceOn = false;

    // --- gains (GUI thread; reach the engine through the facade) ---
    bool headphoneMuted = false;
    bool micMuted = false;
    bool cueOn = false;
    bool fixedCue = false;
    uint8_t playerGainMode = 1;
    int32_t cueLevel = 0;                                         // [dB]
    double headphoneGain = 0.0, micGain = 0.0, playerGain = 0.0;  // [dB]

    // --- options pushed by the main window ---
    int32_t enableIpv6 = 0;
    int32_t recordMode = 0;
    bool autoLoadRecording = true;
    bool showStatistics = true;
    bool autoAnswer = false;
    int32_t sipTransport = 0;
    int32_t sipDscp = 34;
    int32_t sipSessionTimer = 0;
    int32_t rtpTimeOut = 0;
    int32_t rtpTimeOutAlarm = 0;
    int32_t registrationLimit = 3;
    int32_t localRtpPort = 5004;
    // Call forwarding and do-not-disturb: kept for the call handling, which does not read them.
    bool callForward = false;
    QString callForwardNumber;
    QString callForwardOffNumber;
    bool doNotDisturb = false;
    QByteArray sipServerText;
    QList<QByteArray> extraIdentities;
    QByteArray defaultUser, defaultPassword, defaultDisplayName;  // UTF-8
    QByteArray serviceUser, servicePassword, serviceDisplayName;  // UTF-8; never logged

    // --- network choice ---
    QHostAddress bindAddress4{QHostAddress::AnyIPv4};
    QHostAddress bindAddress6{QHostAddress::AnyIPv6};
    QNetworkInterface networkInterface;
    QByteArray localAddress4Text;  // Latin-1
    QByteArray localAddress6Text;  // the bare address, no brackets and no scope
    QStringList statusLabels;

    // --- UDP media transport (clivelib_transport.cpp, qos/) ---
    // The worker mutex: the datagram worker's (recursive) mutex, held by each tick, by every
    // operation that opens, closes or re-points sockets or peers, and by the whole of Connect.
    // hangUpMutex is only ever taken inside it. The send path takes neither.
    QRecursiveMutex* WorkerMutex();
    // Opens one media socket per local address as needed for remotes (peer port: peerPort),
    // searching from localPort upwards in steps of 2. Empty text, or the error to show when no
    // socket could be bound. Marks each socket with the profile's QoS. Worker mutex taken.
    QString OpenUdpSockets(const QList<QHostAddress>& remotes, int localPort);
    // Empties the send table, leaves multicast groups (35) and closes every socket.
    void CloseUdpSockets();
    // false: clears the QoS marks, closes the sockets, UpdateCall(empty, 51). true: closes, then
    // one socket at probePort towards peerAddress:peerPort (one per local address when the
    // profile clones its stream). Empty text, or the error to show.
    QString ReopenUdpSockets(bool on);
    // Fills localAddresses (the first IPv6 address and every IPv4 address of each interface that
    // is up, running and not loopback; or what localAddressSource gives). Returns the number of
    // IPv4 addresses.
    int CollectLocalAddresses();
    // The engine's packets: to every peer of every media socket, in call state 10 (protocol 37:
    // always). Any thread; never waits, locks or allocates (it walks the send table).
    void SendDatagram(const uint8_t* data, int32_t length);
    // Building blocks for call control (GUI thread; each takes the worker mutex and republishes
    // the send table). A socket bound to local, from port upwards in steps of step (0: one
    // attempt), appended to mediaSockets (or extraSockets); null when none could be bound.
    UdpSocketEntry* AddMediaSocket(
        const QHostAddress& local, int port, int step, net::UdpShareMode mode, bool extra = false);
    // Listening on ":port": an IPv4 socket on bindAddress4, then an IPv6 one on bindAddress6,
    // without peers. Returns how many could be bound.
    int OpenListeningSockets(int port);
    // A receiver of group:port (shared address) that joins the group on networkInterface, with
    // the group as its one peer. False when the bind or the join fails (nothing is kept).
    bool OpenMulticastSocket(const QHostAddress& group, int port);
    // Adds address:port to entry's peers unless it is there already or the list is full (false).
    bool AddPeer(UdpSocketEntry* entry, const QHostAddress& address, int port);
    // Forgets the peers of every media and extra socket (the sockets stay open and learn anew).
    void ClearPeers();
    // Every peer of every media socket becomes address:port (an IPv4-mapped IPv6 address is
    // used as IPv4 on an IPv4 socket), and the send table is republished. A peer the socket's
    // family cannot reach is dropped; several peers of one socket become one.
    void RepointPeers(const QHostAddress& address, int port);
    // Rebuilds the send table from the lists; after it returns, no sender uses a socket that is
    // no longer listed. Worker mutex held.
    void PublishSendTable();

    UdpSocketList mediaSockets;  // send and receive
    UdpSocketList extraSockets;  // the second socket of protocol 40: only holds its port
    QHostAddress peerAddress;
    int32_t peerPort = 0;
    int32_t probePort = 0;
    QList<QHostAddress> localAddresses;
    DatagramRing datagramSlots;
    TransportCounters transportCounters;
    net::UdpSendTable sendTable;
    // [ms] of the running call, counted by the poll on pollClock. Relaxed; the worker zeroes it
    // on a learned peer.
    std::atomic<int64_t> connectionTime{0};
    std::mutex hangUpMutex;  // non-recursive; only inside the worker mutex
    // For tests: the local addresses to use instead of the machine's (null: the machine's),
    // and the engine's receive call the worker makes.
    std::function<QList<QHostAddress>()> localAddressSource;
    int32_t (*rcvUdp)(EngineHandle* handle, const uint8_t* data, int32_t length) = LiveLibRcvUDP;

    // --- audio devices (GUI thread; clivelib_audio.cpp) ---
    // Lists the devices of a back-end: direction 0 inputs, else outputs; driverName an
    // AudioBackend string; device narrows a WASAPI or ASIO listing to one device's channels.
    QList<OrvaAudioDevice> GetAudioDevices(int direction, QString driverName, QString device);
    QStringList GetAsioDrivers();
    // Derives both formats from the choice and the profile's rate; nothing while audio runs.
    void SetupAudioFormats();
    // 0: the back-end runs (or already ran); 1: it did not start (audioRunning may be set: the
    // caller closes again).
    int OpenAudioBackend();
    int CloseAudioBackend();  // 0
    void ReleaseAudioBackends();
    void ResetWasapi();
    // Whether a Wasapi object exists afterwards; forceNew (or wasapiRecreate) rebuilds it.
    bool CreateWasapi(bool forceNew);
    // Opens the back-end for a call; on failure closes it, ends the engine and sets error.
    bool StartAudioIO(QString* error);
    // For tests: runs the test device (backends/null) in Qt audio's place with this set-up
    // (copied; null: back to the environment's choice, ORVACAST_TEST_AUDIO). Only while stopped.
    void UseTestAudio(const NullAudioConfig* config);
    bool TestAudioSelected() const;
    // The running test device, or null.
    NullAudioDevice* TestAudioDevice() const { return testAudio; }

    // The device threads' entry points (the hand-over installs them). Sizes in bytes.
    int AudioInputBuffer(const int* buff, int size, qlonglong timeStamp);
    int AudioInputBuffer(const int* buff, int size) { return AudioInputBuffer(buff, size, 0); }
    int AudioOutputBuffer(int* buff, int size);
    // The engine's device-thread calls the hand-over makes; tests may point them at stand-ins
    // (only while audio is stopped).
    const int32_t* (*audioInputCall)(EngineHandle* handle,
                                     int32_t* frames,
                                     int32_t count,
                                     int32_t send) = LiveLibAudioInputBuffer;
    const int32_t* (*audioOutputCall)(EngineHandle* handle,
                                      int32_t* destination,
                                      int32_t count) = LiveLibAudioOutputBuffer;

    QAudioFormat inputFormat, outputFormat;
    // The Qt bridges and streams, only while Qt audio runs. They live on Qt audio's thread
    // (qtAudioThread): the GUI thread only compares them with null; tests may read a stream's
    // state.
    AudioInfo* inputInfo = nullptr;
    AudioInfo* outputInfo = nullptr;
    QAudioInput* audioInput = nullptr;
    int inputPeriodMs = 0;  // [ms] the period Qt's input was granted at its last start
    QAudioOutput* audioOutput = nullptr;
    // Qt audio's thread: made at the first Qt open, ended by ReleaseAudioBackends, made anew
    // after one that was stuck in Qt's plug-in was abandoned.
    QtAudioThread* qtAudioThread = nullptr;
    NullAudioDevice* testAudio = nullptr;  // the test device, only while it runs
    Wasapi* wasapi = nullptr;              // kept until recreated or CLiveLib goes
    QString driver;  // "" / "Off" / "Standard Windows" Qt audio; contains "Wasapi"; else ASIO
    QString asioDriver = QStringLiteral("Off");
    int32_t asioBufferFrames = 0;  // [frames] of one ASIO buffer
    OrvaAudioDevice input{true};   // chosen devices with their chosen channels
    OrvaAudioDevice output{true};
    int32_t monoInput = 0;  // 0 default, 1 left, 2 right, 3 left + right
    // Read by the output device thread (relaxed: stands alone); may change while audio runs.
    std::atomic<int32_t> monoOutput{0};  // 0 both, 1 left, 2 right
    int32_t wasapiLatency = -10;         // [ms]; negative: the device's default period
    bool wasapiRecreate = false;
    int64_t audioStartTime = 0;  // [ms since midnight x 1000] of the last start
    // Written only while audio is stopped; the device threads read them (relaxed: each stands
    // alone, and the start of a device thread orders them before its first block).
    std::atomic<int32_t> inputSampleSize{32};  // [bits] handed to the host
    std::atomic<int32_t> outputSampleSize{32};
    std::atomic<int32_t> inputChannels{2};

    // --- recording and playback (owned) ---
    // The device threads' record taps read the two files (relaxed: the pointer stands alone).
    // Whoever frees a file while audio runs keeps the taps out first (engineBusy). The files
    // are RecordFile (live/recordfile.h), made by SetRecordFile and freed by ~CLiveLib.
    std::atomic<RecordFile*> recordFile{nullptr};    // the sent signal (input tap)
    std::atomic<RecordFile*> recordFileIn{nullptr};  // record mode 5: the received signal
    // Puts file and fileIn in place of the record files under the record gate, and hands the
    // old ones back through the same arguments for the caller to free. The engine gate is the
    // caller's to close while audio runs.
    void SwapRecordFiles(RecordFile** file, RecordFile** fileIn);
    // The end by force (the termination watch's last step before it ends the process): the
    // recordings of the process's CLiveLib are finished as a stop finishes them (the last
    // buffers written, the sizes set, a file of two seconds or less deleted), so what was
    // recorded survives. The taps stop taking audio first (recording cleared) and the writer
    // waits for a tap under way to leave, so the file's sizes match its data. Any thread, at
    // any time: under the record gate it finds a CLiveLib whose files are whole, or none (the
    // destructor took them out), or finished files (a second call). Returns how many record
    // files it found.
    static int FinishRecordingsForEnd();
    RenderJob* playJob = nullptr;
    // The live recorder's write (RecordFile::WriteAudio): frames of `channels` samples each.
    // Null writes nothing; tests point it at a stand-in. Device threads; never allocates.
    void (*recordWriteCall)(RecordFile* file,
                            const int32_t* frames,
                            int32_t count,
                            int32_t channels) = nullptr;

    // --- record and play counters (audio/clivelib_handover.cpp) ---
    // The device threads count, the GUI sets them at each start; the counter relay emits
    // redrawRecord, redrawPlay and newPlayingSample on the GUI thread when they change. Relaxed:
    // each word stands alone. Counts are 64-bit: a long recording passes 2^31 samples.
    std::atomic<int32_t> recordRate{0};  // [Hz] of the recording; the taps count while above 0
    std::atomic<int64_t> recordSamples{0};
    std::atomic<int32_t> recordSeconds{0};  // 0..59
    std::atomic<int32_t> recordMinutes{0};
    std::atomic<int32_t> playRate{0};       // [Hz] of the playing entry; counted while above 0
    std::atomic<int64_t> playPosition{0};   // [samples of the entry] already played
    std::atomic<int64_t> playRemaining{0};  // [samples] left
    std::atomic<int64_t> playStart{0};      // [samples] where the play started
    std::atomic<int32_t> playSeconds{0};    // 0..59 of the time left, rounded up
    std::atomic<int32_t> playMinutes{0};
    std::atomic<int32_t> playingSampleMs{-1};  // the editor's play cursor [ms]; -1: none yet
    // What the play cursor holds back for the output's latency: 20 ms with an ASIO driver, else
    // 120 ms (NewAudioIO sets it).
    std::atomic<int32_t> outputLatencyMs{120};
    // Emits the signals of the counters that changed since its last run (GUI thread). Runs every
    // kCounterRelayMs while a back-end is open, and once more when it closes.
    void RelayCounters();
    static constexpr int kCounterRelayMs = 50;  // within one 100 ms poll of the live window

private:
    // Which account text an EngineConfig text field (user, password, displayName) points at, so
    // that a setter replacing that text re-points the field in the same call: no field ever
    // points into a replaced array. The engine may point a field at the profile instead; such a
    // field is left alone.
    enum class TextSource { kFixed, kDefault, kService };
    enum AccountField { kUserField = 0, kPasswordField = 1, kDisplayNameField = 2 };
    const char** FieldSlot(int field);
    const QByteArray& AccountText(TextSource source, int field) const;
    void PointField(int field, TextSource source);
    void RepointFields(TextSource changed, const QByteArray (&old)[3]);
    void ApplyGains();
    void ApplyFilter();
    // The one "Audio error" box of a back-end error text (shown literally).
    void ShowAudioError(const QString& text);
    void CreateEngine();
    void FitQtFormats();
    void ReadBackWasapiFormats();
    int OpenQtAudio();
    // Whether Qt audio's chosen devices exist now (Qt's and, for the sound server's devices,
    // the server's own list); a "System default" choice takes the default device of now.
    bool QtChoicePresent();
    // Makes and starts the streams on Qt audio's thread (qtStreams_ and the stream members);
    // false when that thread did not finish the start in time and was abandoned.
    bool StartQtStreams();
    // Names the input device in a warning when Qt reads it in periods longer than 100 ms.
    void WarnOfLongInputPeriod();
    // Stops and frees the streams on Qt audio's thread, within a bound.
    void DropQtStreams();
    // Clears the stream members and hands back the set they came from (GUI thread).
    std::shared_ptr<QtStreamSet> DropQtStreamMembers();
    // Leaves Qt audio's thread, stuck, to itself: set's streams are dropped there, unreported,
    // should the stuck call ever return; the next start makes a new thread.
    void LetGoOfQtAudioThread(const std::shared_ptr<QtStreamSet>& set);
    // Qt's PulseAudio engine lost the server and is about to free its connection (GUI thread,
    // inside the engine's handling of its report): the open streams are stopped on Qt audio's
    // thread while the connection still exists, and the loss of the server's devices is
    // reported. Returns what the engine must know before it frees the connection.
    QtPulseStreamsStop QtPulseConnectionLost();
    // The streams of the last start, while they are open.
    std::shared_ptr<QtStreamSet> qtStreams_;
    int OpenTestAudio();
    void InstallHandover();
    // Starts the counter relay, or stops it after one last run.
    void SetCounterRelay(bool on);
    // The play counters after an output block of `frames` at deviceRate (output thread).
    void CountPlayPosition(int32_t frames, int64_t deviceRate);
    QTimer* counterRelay_ = nullptr;  // child of this; made at the first open
    // The values the relay last signalled.
    int32_t relayedRecordSeconds_ = -1;
    int32_t relayedPlaySeconds_ = -1;
    int32_t relayedPlayingSampleMs_ = -1;
    // The test device's set-up chosen by UseTestAudio (owned; freed by ReleaseAudioBackends),
    // or null for the environment's choice.
    NullAudioConfig* testAudioConfig_ = nullptr;
    void EmitSubscriptionNames(QStringList* names);
    EngineHandle* Handle() const { return engineHandle.load(std::memory_order_relaxed); }
    bool HasEngine() const;
    // The datagram worker's steps (worker mutex held).
    void DrainSockets();
    void ProcessSlot(const DatagramSlot& slot, int32_t protocol);
    void LearnPeer(const DatagramSlot& slot);
    void SendReply(const net::SocketAddress& to);
    // Paces the 12-byte reply to a second sender: -1 allows the next one. Worker thread only.
    int32_t replyCountdown_ = -1;
    // The worker mutex while no worker exists (construction, teardown, tests without one).
    QRecursiveMutex fallbackMutex_;
    // The record gate and the CLiveLib it guards (set by the constructor, cleared by the
    // destructor once the files are out, both under the gate).
    static std::mutex recordGate_;
    static CLiveLib* gatedLib_;

    const EngineCalls* calls_;
    // Call control.
    QString ConnectOn();
    QString ConnectRtp();
    QString ConnectSip();
    QString ConnectOwnService();
    QString HangUp();
    QString MicOn();
    QString MicOff();
    void RunQueuedCalls();
    QString ProfileName() const;
    const CallControlCalls* callCalls_ = RealCallControlCalls();
    const FileCalls* fileCalls_ = RecorderFileCalls();
    // The send format (codec, bit rate, channels, network rate) and the encoder made for it, in
    // one closure of the engine gate: the device threads read the channel count on every block.
    void SetSendFormat(int32_t codec, int32_t bitrate, int32_t channels, int32_t networkRate);
    // Polling (clivelib_poll.cpp).
    void AdoptReceivedFormat();
    int64_t lastPollMs_ = -1;  // [ms] on pollClock of the last poll or reset; -1: none yet
    const ReadoutCalls* readoutCalls_ = RealReadoutCalls();
    ServerResolver* resolver_ = nullptr;
    bool connectRunning_ = false;
    // A stream's connect in progress: the engine is asked for its outcome every 20 ms.
    void PollStreamConnect();
    void EndStreamConnectPoll();
    bool streamConnecting_ = false;
    QTimer* streamConnectPoll_ = nullptr;  // child of this; made at the first stream connect
    QByteArray defaultServerText_;  // the own service's default server while no station is chosen
    // Connect / MicOnOff asked during a Connect: (is Connect, on), in order.
    QList<QPair<bool, bool>> queuedCalls_;
    // SIP: the local RTP port found free, held bound until the media socket takes it over.
    std::unique_ptr<net::UdpSocket> sipPortHold_;
    TextSource sources_[3] = {TextSource::kFixed, TextSource::kFixed, TextSource::kFixed};
    // Copies the running engine points at; replaced only when a new engine is created.
    QByteArray serviceServerText_;
    QByteArray sipServerCopy_;
    QList<QByteArray> identityCopies_;
    QByteArray userAgentCopy_;
    QByteArray localAddress4Copy_, localAddress6Copy_;
};

// The one CLiveLib of the process (set by its constructor, cleared by its destructor).
extern CLiveLib* liveLib;

// The engine's send callback: CLiveLib::SendDatagram of liveLib. The engine's sending thread (or
// the GUI for stop packets); never waits.
void EngineSendPacket(const uint8_t* data, int32_t length, EngineConfig* config);
