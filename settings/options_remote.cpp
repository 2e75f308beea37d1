// The settings holder's side of a remote configuration document: the flat layout that
// RemoteConfig delivers, and the nested and customer layouts that nothing connects. Fields read
// through remote_config_fields.h. GUI thread only.
//
// What a document cannot do in this build: switch auto-answer on (an incoming call would open
// the microphone unannounced) or switch an upload on. Both are forced off before their keys are
// written, and EnforcePruning runs again before NewOptions. An applied document is on disk
// (synced) by the time NewOptions is emitted.
#include <algorithm>

#include <QDateTime>
#include <QDir>
#include <QJsonArray>
#include <QLocale>
#include <QSettings>
#include <QStandardPaths>

#include "appcore.h"
#include "credential_store.h"
#include "credentials.h"
#include "options.h"
#include "remote_config_fields.h"
#include "ui_options.h"
#include "xplatform.h"

using remoteconfig::Present;
using remoteconfig::TakeNumber;
using remoteconfig::TakeSwitch;
using remoteconfig::TakeText;

namespace {

void Put(const char* key, const QVariant& value)
{
    SettingsStore->setValue(QLatin1String(key), value);
}

void PutCredential(const char* key, const QString& plain)
{
    WriteCredential(SettingsStore, QLatin1String(key), plain);
}

}  // namespace

bool Options::ReportedEmpty(const QJsonObject& json)
{
    if (!json.isEmpty())
        return false;
    ui->config_lastloaded->setText(tr("No configuration available"));
    return true;
}

// Server, user and password; the RTP port only from an acceptable port, so an absent field, 0, a
// non-number or a port outside 1 to 65535 keeps the current one.
void Options::ApplySipAccount(const QJsonObject& json)
{
    TakeText(json, "sip_srv", &sipServer);
    TakeText(json, "sip_uri", &sipUser);
    TakeText(json, "sip_pw", &sipPassword);
    int port = 0;
    TakeNumber(json, "sip_rtp_port", &port);
    if (remoteconfig::AcceptedRtpPort(port))
        rtpPort = port;
    ui->Password->setText(sipPassword);
    ui->User->setText(sipUser);
    ui->sipserveredit->setText(sipServer);
    ui->rtpportedit->setText(QString::number(rtpPort));
    PutCredential("Options/eDefaultUser", sipUser);
    PutCredential("Options/eDefaultPassword", sipPassword);
    Put("Options/DefaultSipServer", sipServer);
    Put("Options/RTPPort", rtpPort);
}

void Options::FinishDocument()
{
    EnforcePruning();
    SettingsStore->sync();
    emit NewOptions();
}

void Options::StampConfigLoaded()
{
    configLoaded = QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
    ui->config_lastloaded->setText(tr("Last loaded: %1").arg(configLoaded));
    Put("Options/ConfigLoaded", configLoaded);
}

void Options::ReloadListsIfVisible()
{
    if (!isVisible())
        return;
    LoadExtraIdentities();
    FillFtpServers();
}

void Options::ApplyRecordingFolderText(const QString& text)
{
    const QString folder = remoteconfig::RecordingFolderBelow(
        QStandardPaths::writableLocation(QStandardPaths::MusicLocation), text);
    if (folder.isEmpty())
        return;
    // Made here first: a folder that cannot be made is no recording folder, and xplatform::Path
    // would name it in the log.
    if (!QDir().mkpath(folder))
        return;
    QString relative = text;
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    recordingFolder = xplatform::Path(xplatform::kPathMusic, relative);
    ui->recordinglocation->setText(recordingFolder);
    Put("Options/DefaultRecordingFolder", recordingFolder);
}

void Options::updateWithJSON(QJsonObject json)
{
    if (ReportedEmpty(json))
        return;
    // The upload account; its switch is read but stays off, as every upload does in this build.
    TakeText(json, "aft_url", &aftUrl);
    TakeText(json, "aft_user", &aftUser);
    TakeText(json, "aft_pw", &aftPassword);
    TakeText(json, "aft_author", &reporter);
    TakeText(json, "aft_kennziffer", &organisation);
    aftOn = false;
    ui->uploadURL->setText(aftUrl);
    ui->reporter->setText(reporter);
    ui->organisation->setText(organisation);
    ui->uploadUser->setText(aftUser);
    ui->uploadPassword->setText(aftPassword);
    ui->AFT->setChecked(aftOn);
    Put("Upload/URL", aftUrl);
    PutCredential("Upload/euser", aftUser);
    PutCredential("Upload/epassword", aftPassword);
    Put("Options/AFT", aftOn);
    Put("Options/Reporter", reporter);
    Put("Options/Organisation", organisation);
    // The story upload stays off and forgets its password.
    ftOn = false;
    ftPassword.clear();
    ui->FT->setChecked(false);
    // The SIP account. "sip_autoanswer" is ignored; every incoming call is announced.
    ApplySipAccount(json);
    autoAnswer = false;
    ui->autoanswer->setChecked(autoAnswer);
    Put("Options/AutoAnswer", autoAnswer);
    // The phonebook account.
    TakeText(json, "pb_url", &pbUrl);
    TakeText(json, "pb_user", &pbUser);
    TakeText(json, "pb_pw", &pbPassword);
    ui->pbURL->setText(pbUrl);
    ui->pbuser->setText(pbUser);
    ui->pbpassword->setText(pbPassword);
    Put("Options/pbURL", pbUrl);
    PutCredential("Options/epbUser", pbUser);
    PutCredential("Options/epbPassword", pbPassword);
    // The recording folder; a portable copy keeps its recordings beside itself.
    if (InstallLocation != kInstallPortable && Present(json, "opt_rec_location"))
        ApplyRecordingFolderText(remoteconfig::Text(json.value(QLatin1String("opt_rec_location"))));
    // The connection-quality display.
    TakeSwitch(json, "opt_disp_jitter", &showConnectionQuality);
    ui->connectionquality->setChecked(showConnectionQuality);
    Put("Options/ShowConnectionQuality", showConnectionQuality);
    // The return-stream recording. A mode no item carries (or a combo never filled) shows no
    // selection; the number is stored as given.
    TakeNumber(json, "opt_rec_returnstream", &returnStreamRecording);
    ui->comboRecord->setCurrentIndex(ui->comboRecord->findData(returnStreamRecording));
    Put("Options/ReturnStreamRecording", returnStreamRecording);
    // Call forwarding; the number "0" switches it off.
    TakeSwitch(json, "opt_fwd_auto", &autoCallForward);
    TakeText(json, "opt_fwd_on", &cfNumber);
    TakeText(json, "opt_fwd_off", &cfNumberOff);
    if (cfNumber == QLatin1String("0")) {
        cfNumber.clear();
        autoCallForward = false;
    }
    ui->AutoCallForward->setChecked(autoCallForward);
    ui->number->setText(cfNumber);
    ui->numberoff->setText(cfNumberOff);
    on_AutoCallForward_toggled(autoCallForward);
    Put("Options/AutoCallForward", autoCallForward);
    Put("Options/CFNumber", cfNumber);
    Put("Options/CFNumberOff", cfNumberOff);
    // Where uploads go: table, input format, language and source.
    static const struct {
        const char* field;
        const char* key;
    } destination[] = {{"aft_dst_tab", "Upload/table"},
                       {"aft_informat", "Upload/informat"},
                       {"aft_lang", "Upload/language"},
                       {"aft_src", "Upload/source"}};
    for (const auto& d : destination)
        if (Present(json, d.field))
            Put(d.key, remoteconfig::Text(json.value(QLatin1String(d.field))));
    StampConfigLoaded();
    FinishDocument();
}

void Options::updateWithJSON_GlobalData(QJsonObject json)
{
    if (json.isEmpty())
        return;
    // The SIP account's server and user.
    const QJsonValue sip = json.value(QLatin1String("SIP"));
    if (sip.isObject() && !sip.toObject().isEmpty()) {
        const QJsonObject account = sip.toObject();
        TakeText(account, "Server", &sipServer);
        TakeText(account, "User", &sipUser);
        ui->User->setText(sipUser);
        ui->sipserveredit->setText(sipServer);
    }
    PutCredential("Options/eDefaultUser", sipUser);
    Put("Options/DefaultSipServer", sipServer);
    // The FTP account. A later element overrides an earlier one field by field; an element
    // that is no object has no fields.
    const QJsonValue ftp = json.value(QLatin1String("FTP"));
    if (ftp.isArray()) {
        for (const QJsonValue element : ftp.toArray()) {
            const QJsonObject server = element.toObject();
            TakeText(server, "Server", &ftpUrl);
            TakeText(server, "Username", &ftpUser);
            TakeText(server, "Path", &ftpDirectory);
        }
    }
    PutCredential("Upload/FTP/User", ftpUser);
    Put("Upload/FTP/Directory", ftpDirectory);
    Put("Upload/FTP/URL", ftpUrl);
    // The record length; nothing reads it.
    const QJsonValue length = json.value(QLatin1String("recordLength"));
    Put("Options/recordLength", length.isDouble() ? remoteconfig::Number(length) : 20);
    ReloadListsIfVisible();
    FinishDocument();
}

void Options::updateWithJSON_TQ(QJsonObject json)
{
    if (ReportedEmpty(json))
        return;
    // The SIP account and its display name.
    ApplySipAccount(json);
    TakeText(json, "sip_displayname", &sipDisplayName);
    ui->sipdisplayname->setText(sipDisplayName);
    Put("Options/SipDisplayname", sipDisplayName);
    // The phonebook uses the SIP account.
    TakeText(json, "pb_url", &pbUrl);
    pbUser = sipUser;
    pbPassword = sipPassword;
    ui->pbURL->setText(pbUrl);
    ui->pbuser->setText(pbUser);
    ui->pbpassword->setText(pbPassword);
    Put("Options/pbURL", pbUrl);
    PutCredential("Options/epbUser", pbUser);
    PutCredential("Options/epbPassword", pbPassword);
    // Connection quality and recording autoload. A loaded recording is never also played into
    // the return stream at auto answer.
    TakeSwitch(json, "opt_disp_jitter", &showConnectionQuality);
    ui->connectionquality->setChecked(showConnectionQuality);
    Put("Options/ShowConnectionQuality", showConnectionQuality);
    TakeSwitch(json, "opt_autoload_rec", &autoLoadRecording);
    if (autoLoadRecording)
        autoPlayFile = false;
    Put("Options/AutoLoadRecording", autoLoadRecording);
    // SIP and RTP network options, stored as given; "Options/SipDscp" and "Options/RtpDscp" are
    // checked where they are used.
    TakeNumber(json, "sip_dscp", &sipDscp);
    TakeNumber(json, "rtp_dscp", &rtpDscp);
    TakeNumber(json, "rtp_time_out", &rtpTimeOut);
    TakeNumber(json, "sip_transport", &sipTransport);
    TakeNumber(json, "sip_sessiontimer", &sipSessionTimer);
    Put("Options/SipDscp", sipDscp);
    Put("Options/RtpDscp", rtpDscp);
    Put("Options/RtpTimeOut", rtpTimeOut);
    Put("Options/SipTransport", sipTransport);
    Put("Options/SipSessiontimer", sipSessionTimer);
    // The upload departments and the reporter.
    TakeText(json, "TQ_departments", &ftpDepartments);
    TakeText(json, "TQ_defdep", &ftpDepartment);
    TakeText(json, "TQ_userid", &ftpReporter);
    Put("Upload/FTP/Departments", ftpDepartments);
    Put("Upload/FTP/Department", ftpDepartment);
    Put("Upload/FTP/Reporter", ftpReporter);
    ui->FTP_reporter->setText(ftpReporter);
    // The FTP account.
    TakeText(json, "TQ_FTP_URL", &ftpUrl);
    TakeText(json, "TQ_FTP_user", &ftpUser);
    TakeText(json, "TQ_FTP_pw", &ftpPassword);
    // The fixed server list. An entry joins its fields with ",", so an element whose name or
    // address holds one is skipped; the entries written are numbered without gaps, and no more
    // are read than a stored list may hold.
    const QJsonArray servers = json.value(QLatin1String("TQ_FTP")).toArray();
    const int read = std::min(int(servers.size()), kMaxListEntries);
    int written = 0;
    for (int i = 0; i < read; ++i) {
        const QJsonObject server = servers.at(i).toObject();
        const QString name = remoteconfig::Text(server.value(QLatin1String("name")));
        const QString url = remoteconfig::Text(server.value(QLatin1String("URL")));
        if (!remoteconfig::UsableListField(name) || !remoteconfig::UsableListField(url))
            continue;
        const QString user = remoteconfig::Text(server.value(QLatin1String("user")));
        const QString password = remoteconfig::Text(server.value(QLatin1String("pw")));
        const QString entry = name + QLatin1Char(',') + url + QStringLiteral(",,") +
                              ScrambleCredential(user) + QLatin1Char(',') +
                              ScrambleCredential(password);
        SettingsStore->setValue(QStringLiteral("Upload/FTP/Server%1").arg(written), entry);
        ++written;
        Put("Upload/FTP/NrServers", written);
        Put("Upload/FTP/ServersFixed", true);
    }
    // The list holds scrambled credentials too, so the file is made private here as well.
    PutCredential("Upload/FTP/User", ftpUser);
    PutCredential("Upload/FTP/Password", ftpPassword);
    Put("Upload/FTP/Directory", ftpDirectory);
    Put("Upload/FTP/URL", ftpUrl);
    ReloadListsIfVisible();
    StampConfigLoaded();
    FinishDocument();
}
