// CLiveLib: adopting a station and the settings the main window pushes. GUI thread only.
#include <cstring>
#include <strings.h>

#include <QNetworkAddressEntry>

#include "clivelib.h"
#include "timerthread.h"

namespace {

constexpr char kDefaultUserName[] = "Default user";

bool NamesDefaultUser(const StationProfile& p)
{
    return strcasecmp(BoundedText(p.user), kDefaultUserName) == 0;
}

// Device rates the hardware can run at; anything else (0, negative, absurdly high) is taken as
// a rate the device cannot give, and the device runs at 48 kHz.
int32_t DeviceRate(int32_t profileRate)
{
    return profileRate < 44100 || profileRate > 192000 ? 48000 : profileRate;
}

}  // namespace

const char** CLiveLib::FieldSlot(int field)
{
    switch (field) {
    case kUserField: return &config.user;
    case kPasswordField: return &config.password;
    default: return &config.displayName;
    }
}

const QByteArray& CLiveLib::AccountText(TextSource source, int field) const
{
    static const QByteArray kNone;
    const QByteArray* d[3] = {&defaultUser, &defaultPassword, &defaultDisplayName};
    const QByteArray* s[3] = {&serviceUser, &servicePassword, &serviceDisplayName};
    if (source == TextSource::kDefault)
        return *d[field];
    if (source == TextSource::kService)
        return *s[field];
    return kNone;
}

void CLiveLib::PointField(int field, TextSource source)
{
    sources_[field] = source;
    *FieldSlot(field) = AccountText(source, field).constData();
}

void CLiveLib::RepointFields(TextSource changed, const QByteArray (&old)[3])
{
    for (int f = 0; f < 3; ++f) {
        // Only a field that still points into the replaced array follows it; one the engine
        // pointed at the profile's own texts stays.
        if (sources_[f] == changed && *FieldSlot(f) == old[f].constData())
            *FieldSlot(f) = AccountText(changed, f).constData();
    }
}

void CLiveLib::NewProfile(const StationProfile* p)
{
    if (p == nullptr)
        return;
    // The device threads read the rates and channels of the record while an engine runs: they
    // stay out while it changes, and come back only if they were let in before.
    const bool gateWasOpen = !engineBusy.busy.load();
    EngineGateClose(&engineBusy);
    // The record is copied whole; its texts are read only through BoundedText, so an array
    // without a terminator reads as empty.
    std::memcpy(&currentProfile, p, sizeof currentProfile);
    // The own service runs a fixed format on its own account; a station that names the default
    // user takes the default account's texts.
    if (currentProfile.protocol == kProtocolOrva) {
        // The service's own protocol always runs ULCC at 48 kHz, one frame per packet.
        currentProfile.jitterBuffer = (100u << 16) | 100u;
        currentProfile.codec = kCodecUlcc;
        currentProfile.bitrate = 48000;
        currentProfile.sampleRate = 48000;
        currentProfile.frames = 1;
        currentProfile.compMode = 0;
        CopyBoundedString(currentProfile.user, kDefaultUserName);
        PointField(kUserField, TextSource::kService);
    } else if (NamesDefaultUser(currentProfile)) {
        PointField(kUserField, TextSource::kDefault);
        PointField(kPasswordField, TextSource::kDefault);
        PointField(kDisplayNameField, TextSource::kDefault);
    } else {
        config.displayName = nullptr;
        sources_[kDisplayNameField] = TextSource::kFixed;
    }
    // The engine's record follows the station's format.
    config.inputRate = DeviceRate(currentProfile.sampleRate);
    config.outputRate = config.inputRate;
    config.codec = currentProfile.codec;
    config.channels = currentProfile.channels;
    config.networkRate = currentProfile.sampleRate;
    config.bitrate = currentProfile.bitrate;
    config.profile = &currentProfile;
    SetupAudioFormats();
    if (gateWasOpen)
        EngineGateOpen(&engineBusy);
    // A running engine takes up the new station.
    if (HasEngine())
        StartEngine(0);
}

void CLiveLib::SetDefaultUser(const QString& user,
                              const QString& password,
                              const QString& displayName)
{
    const QByteArray old[3] = {defaultUser, defaultPassword, defaultDisplayName};
    defaultUser = user.toUtf8();
    defaultPassword = password.toUtf8();
    defaultDisplayName = displayName.toUtf8();
    if (NamesDefaultUser(currentProfile)) {
        PointField(kUserField, TextSource::kDefault);
        PointField(kPasswordField, TextSource::kDefault);
        PointField(kDisplayNameField, TextSource::kDefault);
    } else {
        RepointFields(TextSource::kDefault, old);
    }
}

void CLiveLib::SetServiceAccount(const QString& user,
                                 const QString& password,
                                 const QString& displayName)
{
    // Stored only; StartEngine points the fields at the account before every creation. A field
    // that already points at the old texts follows the new ones.
    const QByteArray old[3] = {serviceUser, servicePassword, serviceDisplayName};
    serviceUser = user.toUtf8();
    servicePassword = password.toUtf8();
    serviceDisplayName = displayName.toUtf8();
    RepointFields(TextSource::kService, old);
}

void CLiveLib::SetNetworkInterface(int index)
{
    // "Options/Nic" stores a position in the interface list. On Linux position 0 is normally the
    // loopback interface, so the default -1 keeps the Any addresses.
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    const int position = qMax(index, 0);
    const QNetworkInterface chosen =
        position < interfaces.size() ? interfaces.at(position) : QNetworkInterface();
    if (chosen.isValid() && chosen.humanReadableName() == networkInterface.humanReadableName())
        return;
    bindAddress6 = QHostAddress(QHostAddress::AnyIPv6);
    bindAddress4 = QHostAddress(QHostAddress::AnyIPv4);
    localAddress4Text.clear();
    localAddress6Text.clear();
    const QList<QNetworkAddressEntry> entries = chosen.addressEntries();
    if (!entries.isEmpty())
        networkInterface = chosen;
    else if (!interfaces.isEmpty())
        networkInterface = interfaces.first();
    bool haveIpv6 = false;
    for (const QNetworkAddressEntry& entry : entries) {
        const QHostAddress ip = entry.ip();
        if (ip.protocol() == QAbstractSocket::IPv6Protocol) {
            // Link-local (fe80::) and unique-local (fc00::/7) addresses begin with "f".
            QHostAddress bare = ip;
            bare.setScopeId(QString());
            const QString text = bare.toString();
            if (!haveIpv6 && entry.dnsEligibility() != QNetworkAddressEntry::DnsEligible &&
                !text.startsWith(QLatin1Char('f'))) {
                bindAddress6 = ip;
                localAddress6Text = text.toLatin1();
                haveIpv6 = true;
            }
        } else if (ip.protocol() == QAbstractSocket::IPv4Protocol) {
            bindAddress4 = ip;  // the last one wins
            localAddress4Text = ip.toString().toLatin1();
        }
    }
}

void CLiveLib::SetXTalkCompensation(bool on)
{
    crosstalkCompensation = on ? 1 : 0;
    if (!HasEngine())
        return;
    ApplyFilter();
    const double g = micMuted ? -100.0 : micGain;
    calls_->setInputGains(Handle(), g, g);
}

void CLiveLib::SetSipNetworkOptions(int rtpPort,
                                    const QString& sipServer,
                                    int enableIpv6Option,
                                    int sipDscpOption,
                                    int sipSessionTimerOption,
                                    int sipTransportOption,
                                    const QList<QByteArray>& identities,
                                    int registrationLimitOption)
{
    localRtpPort = rtpPort >= 1 && rtpPort <= 65535 ? rtpPort : 5004;
    sipServerText = sipServer.toLatin1();
    enableIpv6 = enableIpv6Option;
    sipDscp = sipDscpOption >= 0 && sipDscpOption <= 63 ? sipDscpOption : 34;  // 6-bit field
    sipSessionTimer = sipSessionTimerOption;
    sipTransport = sipTransportOption;
    if (identities != extraIdentities)
        extraIdentities = identities;
    registrationLimit = registrationLimitOption;
    // The running engine points at copies made when it was created, not at these members.
}

bool CLiveLib::SetRecordMode(int mode)
{
    if (mode == recordMode)
        return false;
    recordMode = mode;
    // Record mode 5 is a host-side choice the engine does not know; it records as mode 0.
    if (HasEngine())
        calls_->setParam(Handle(), kParamRecordMode, mode == 5 ? 0 : mode);
    return true;
}

void CLiveLib::SetOwnPresence(int state)
{
    ownPresenceState = state;
    if (HasEngine())
        calls_->setPresence(Handle(), state);
}
