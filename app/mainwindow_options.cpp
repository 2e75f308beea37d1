// MainWindow: pushing the settings holder's values into CLiveLib and the windows (ApplyOptions),
// the menu entries that follow the settings (NewOptions) and the translation of every window
// after a change of language. Threads: GUI thread only.
#include <algorithm>

#include <QMenu>
#include <QMetaObject>

#include "chooseaudioio.h"
#include "choosestation.h"
#include "clivelib.h"
#include "livewindow.h"
#include "mainwindow.h"
#include "options.h"
#include "ui_mainwindow.h"

namespace {

// Windows whose classes join later are reached by method name; a null window is skipped.
void Invoke(QWidget* window, const char* method)
{
    if (window != nullptr)
        QMetaObject::invokeMethod(window, method);
}

}  // namespace

void MainWindow::ApplyOptions()
{
    if (options == nullptr)
        return;
    const Options& o = *options;
    nightMode(o.themeStyle);
    if (liveLib != nullptr) {
        liveLib->showStatistics = o.showConnectionQuality;
        // Return-stream recording, with the current file when a folder is set
        if (liveLib->SetRecordMode(o.returnStreamRecording) && !liveLib->recordingFolder.isEmpty())
            liveLib->SetRecordFile(liveLib->recordingFolder,
                                   liveLib->recordName,
                                   liveLib->recordNumber,
                                   liveLib->recordSuffix);
        liveLib->autoLoadRecording = o.autoLoadRecording;
        // The SIP and service accounts
        liveLib->SetDefaultUser(o.sipUser, o.sipPassword, o.sipDisplayName);
        liveLib->SetServiceAccount(o.orvaUser, o.orvaPassword, o.orvaDisplayName);
        // UPnP has no use on this platform; only the interface index is passed.
        liveLib->SetNetworkInterface(o.nic);
        liveLib->SetXTalkCompensation(o.xTalkCompensation);
        // Call forwarding and do-not-disturb
        liveLib->callForward = o.autoCallForward;
        liveLib->callForwardNumber = o.cfNumber;
        liveLib->callForwardOffNumber = o.cfNumberOff;
        liveLib->doNotDisturb = o.autoDnd;
        // SIP network settings; with auto-connect at start-up (-1) failed registrations are
        // not reported.
        liveLib->SetSipNetworkOptions(o.rtpPort,
                                      o.sipServer,
                                      o.enableIpv6,
                                      o.sipDscp,
                                      o.sipSessionTimer,
                                      o.sipTransport,
                                      o.extraIdentities,
                                      o.autoConnectAtStartup ? -1 : 3);
        // Return-stream time-outs, presence and auto-answer
        liveLib->rtpTimeOut = o.rtpTimeOut;
        liveLib->rtpTimeOutAlarm = o.rtpTimeOutAlarm;
        liveLib->presenceOn = o.presenceOn;
        liveLib->autoAnswer = o.autoAnswer;
    }
    // The phonebook's server and presence
    if (chooseStation != nullptr) {
        chooseStation->setSipServer(o.sipServer, o.sipUser);
        chooseStation->setPresence(o.presenceOn, o.presenceMax);
    }
    ApplyLiveWindowOptions();
    // The audio editor's default folder and fade
    if (audioEditor != nullptr) {
        QMetaObject::invokeMethod(
            audioEditor, "SetDefaultFolder", Q_ARG(QString, o.recordingFolder));
        QMetaObject::invokeMethod(audioEditor, "SetFadeType", Q_ARG(int, o.fadeType));
    }
    // A changed language is loaded and every window retranslated.
    if (o.languageSet != currentLanguage) {
        currentLanguage = o.languageSet;
        LoadLanguage(currentLanguage);
        RetranslateWindows();
    }
}

void MainWindow::ApplyLiveWindowOptions()
{
    if (liveWindow == nullptr || options == nullptr)
        return;
    const Options& o = *options;
    LiveWindow* live = liveWindow;
    live->defaultSipServer = o.sipServer;
    live->defaultUser = o.sipUser;
    live->SetRecordFolder(o.recordingFolder);
    live->keepScreenOn = o.keepScreenOn;
    live->buttonGuard = o.buttonGuard;
    live->SetMicLevelLocked(o.micSliderLock);
    live->cueAsMute = o.micMuteNotCue;
    if (live->micPopup != nullptr)
        live->micPopup->cueAsMute = o.micMuteNotCue;
    live->ApplyMicFaderMode();
    live->SetClockOption(o.showClock);
    live->xTalkCompensation = o.xTalkCompensation;
    live->StoreOptionFlag(o.enablePhoneUi);
}

void MainWindow::RetranslateWindows()
{
    // The form's texts and shortcuts as the form has them: the constructor's own entry texts
    // are not made again.
    ui->retranslateUi(this);
    setWindowTitle(QLatin1String(kMainWindowTitle));
    if (liveWindow != nullptr)
        liveWindow->Retranslate();
    Invoke(aboutWindow, "UpdateTexts");
    if (chooseStation != nullptr)
        chooseStation->Retranslate();
    if (options != nullptr)
        options->Retranslate();
    Invoke(updateDialog, "Retranslate");
    Invoke(audioIODialog, "Retranslate");
    Invoke(audioEditor, "Retranslate");
    Invoke(ftpUpload, "Retranslate");
    // The other windows follow Qt's language-change event; the offer to call names the station
    // in a text made here.
    if (askToCall != nullptr && askToCall->isVisible())
        SetAskToCallText();
    Invoke(aftUpload, "Retranslate");
}

void MainWindow::NewOptions()
{
    ApplyOptions();
    if (options == nullptr)
        return;
    ui->menuPresence->menuAction()->setVisible(options->presenceOn);
    // The AFT entry follows only the constructor.
    SetUploadEntries();
    if (audioEditor != nullptr) {
        QMetaObject::invokeMethod(
            audioEditor, "ShowUploadDiraButton", Q_ARG(bool, options->diraOn));
        QMetaObject::invokeMethod(audioEditor, "ShowUploadFtpButton", Q_ARG(bool, options->ftpOn));
    }
}

void MainWindow::ForgetWiring(const QString& sender)
{
    wiring_.erase(std::remove_if(wiring_.begin(),
                                 wiring_.end(),
                                 [&sender](const Wiring& w) {
                                     return w.sender == sender || w.receiver == sender;
                                 }),
                  wiring_.end());
}
