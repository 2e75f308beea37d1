// CLiveLib: the one Qt-side host of the audio engine. It keeps the selected station and the
// settings pushed by the main window, fills the EngineConfig, and creates, refreshes and ends the
// engine through the facade. One per process, reached through liveLib.
//
// Threads: everything here runs on the GUI thread, except the datagram worker's tick
// (readPendingDatagrams, on "workerPending") and the device threads, which enter the engine only
// through engineBusy (EngineGate): the GUI closes the gate and waits until no device callback is
// inside before it creates, rebuilds or ends the engine, and opens it once an engine is ready.
// Words other threads read are atomics; each states its order.
#pragma once

#include <atomic>
#include <cstdint>

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QNetworkInterface>
#include <QObject>
#include <QString>
#include <QStringList>

#include "clivelib_forward.h"
#include "engine_calls.h"
#include "engine_config.h"
#include "rt/engine_gate.h"
#include "stationprofile.h"

class ScreenKeepAwake;
class TimerThread;

// Ports of the system's own service. Its host is a setting (kServiceHostSetting) whose default
// never resolves, so no test or unconfigured installation reaches a real host.
constexpr int kServiceEchoPort = 5042;        // echo test server, the configured default
constexpr int kServiceDefaultPort = 5010;     // default server of a connect without a station
constexpr int kServiceRendezvousPort = 5052;  // rendezvous server of protocol 37
extern const char kServiceHostSetting[];      // "Options/ServiceHost"
extern const char kServiceHostDefault[];      // "service.orvacast.invalid"

// Set by the audio back-ends while a device runs (relaxed: a flag that stands alone).
extern std::atomic<bool> audioRunning;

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

public slots:
    // Adopts a station (copied); null is ignored. Runs StartEngine(0) when an engine exists.
    void NewProfile(const StationProfile* p);
    void SetDefaultUser(const QString& user, const QString& password, const QString& displayName);
    void SetXTalkCompensation(bool on);
    void setWorkerPendingThread(bool on);
    // The datagram worker's tick (worker thread, direct connection).
    void readPendingDatagrams();

signals:
    void LiveActive(bool on);
    void UpdateStatusLabel(QStringList labels);
    void getSubscriptionNames(QStringList* names, QString server);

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
    bool noAccount = false;
    bool socketsWaiting = false;
    bool peerLearning = false;
    bool cueTestActive = false;
    int32_t callState = 0;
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

    // --- audio-device members (the audio back-end work fills them) ---
    QString driver;  // "" / "Off" Qt audio; contains "Wasapi"; else ASIO
    QString asioDriver = QStringLiteral("Off");
    int32_t asioBufferFrames = 0;  // [frames] of one ASIO buffer
    int32_t monoInput = 0;

    // --- recording and playback (owned; null until their types land) ---
    RecordFile* recordFile = nullptr;
    RecordFile* recordFileIn = nullptr;
    RenderJob* playJob = nullptr;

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
    void CreateEngine();
    void CloseAudioBackend();
    void ReleaseAudioBackends();
    void EmitSubscriptionNames(QStringList* names);
    EngineHandle* Handle() const { return engineHandle.load(std::memory_order_relaxed); }
    bool HasEngine() const;

    const EngineCalls* calls_;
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

// The engine's send callback (filled by the UDP transport work).
void EngineSendPacket(const uint8_t* data, int32_t length, EngineConfig* config);
