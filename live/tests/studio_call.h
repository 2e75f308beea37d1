#pragma once
// The live window's SIP call to a studio that answers by itself, for the tests that take the
// call's audio device away: baresip (PCMA, its SIP trace in its log) in a scratch folder, and
// the live window on a CLiveLib whose audio choice the test made, calling it without
// registering. Users define E2E_PEERS_DIR (tests/e2e/peers).
#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <utility>

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QTest>

#include "clivelib.h"
#include "free_port.h"
#include "livewindow.h"
#include "peer_runner.h"
#include "stationprofile.h"
#include "tone.h"
#include "ui_livewindow.h"
#include "windowhelpers.h"

// baresip answering by itself. The bound of its run only ends a call that never comes.
class StudioBaresip {
public:
    explicit StudioBaresip(ScratchDir& dir) : dir_(dir) {}
    ~StudioBaresip()
    {
        if (peer != nullptr)
            peer->Stop(10000);
    }
    bool Start()
    {
        sipPort = PickFreePort(SOCK_DGRAM);
        const uint16_t rtp = PickFreePortRange(SOCK_DGRAM, 10);
        std::ifstream in(std::string(E2E_PEERS_DIR) + "/baresip/config.in");
        std::stringstream text;
        text << in.rdbuf();
        std::string config = text.str();
        // The template's tone and rates are 48 kHz; the studio speaks PCMA at 8 kHz.
        const std::pair<std::string, std::string> fill[] = {{"@T@/tone48k.wav", "@T@/tone8k.wav"},
                                                            {"srate\t\t48000", "srate\t\t8000"},
                                                            {"@T@", dir_.path()},
                                                            {"@NAME@", "studio"},
                                                            {"@SIP_PORT@", std::to_string(sipPort)},
                                                            {"@RTP_LO@", std::to_string(rtp)},
                                                            {"@RTP_HI@", std::to_string(rtp + 9)}};
        for (const auto& [key, value] : fill)
            for (size_t at = config.find(key); at != std::string::npos;
                 at = config.find(key, at + value.size()))
                config.replace(at, key.size(), value);
        ToneSpec tone;
        tone.rate = 8000;
        tone.channels = 1;
        mkdir(dir_.File("studio").c_str(), 0700);
        mkdir(dir_.File("studio/snd").c_str(), 0700);
        const std::string account = "<sip:studio@127.0.0.1:" + std::to_string(sipPort) +
                                    ";transport=udp>;regint=0;audio_codecs=PCMA/8000/1;"
                                    "answermode=auto\n";
        if (sipPort == 0 || rtp == 0 || config.empty() ||
            !WriteWav16(dir_.File("tone8k.wav"), MakeTone16(tone, 8000 * 30), 8000, 1) ||
            !dir_.Write("studio/config", config) || !dir_.Write("studio/accounts", account) ||
            !dir_.Write("studio/contacts", "")) {
            error = "cannot write the baresip set-up";
            return false;
        }
        peer = std::make_unique<PeerRunner>("baresip", dir_.File("baresip.log"));
        if (!peer->Start({"baresip", "-f", dir_.File("studio"), "-s", "-t", "60"}) ||
            !peer->WaitForPort(SOCK_DGRAM, "127.0.0.1", sipPort, kPeerReadyBoundMs)) {
            error = peer->error;
            return false;
        }
        return true;
    }
    // Whether baresip's trace holds a BYE it received.
    bool SawBye() const { return peer->Log().find("\nBYE sip:") != std::string::npos; }

    uint16_t sipPort = 0;
    std::unique_ptr<PeerRunner> peer;
    std::string error;

private:
    ScratchDir& dir_;
};

// The live window on lib, its boxes answered at once and kept.
class StudioCallWindow {
public:
    explicit StudioCallWindow(CLiveLib* lib) : lib_(lib), window(&mainWindow)
    {
        QObject::connect(
            lib, &CLiveLib::UpdateCall, &window, &LiveWindow::UpdateCall, Qt::QueuedConnection);
        QObject::connect(lib, &CLiveLib::OnAudioError, &window, &LiveBase::OnAudioError);
        SetMessageBoxHook([this](QMessageBox* box) {
            boxes << box->text();
            return int(QMessageBox::Ok);
        });
    }
    ~StudioCallWindow() { SetMessageBoxHook({}); }

    // A click on the microphone button calls studio@127.0.0.1:sipPort in PCMA. True once the
    // call is up (events run meanwhile).
    bool Call(uint16_t sipPort)
    {
        lib_->bindAddress4 = QHostAddress(QStringLiteral("127.0.0.1"));
        lib_->localAddress4Text = "127.0.0.1";
        lib_->notify = NoNotify;
        lib_->SetSipNetworkOptions(PickFreePortRange(SOCK_DGRAM, 4), {}, 0, 34, 0, 0, {}, 3);
        StationProfile p;
        ClearStationProfile(&p, 0);
        CopyBoundedString(p.name, "Studio");
        CopyBoundedString(p.server, ("studio@127.0.0.1:" + std::to_string(sipPort)).c_str());
        p.protocol = kProtocolSip;
        p.codec = kCodecG711A;
        p.channels = 1;
        p.sampleRate = 8000;
        p.bitrate = 64000;
        lib_->NewProfile(&p);
        window.NewProfile(&p, 0);
        mainWindow.show();
        QTest::mouseClick(window.ui->MicButton, Qt::LeftButton);
        return Until([&] { return lib_->callState.load() == kStateConnected; }, 30000) &&
               window.ui->MicButton->isChecked();
    }

    // Runs events until done, for at most about ms of 1 ms steps (longer on a busy machine).
    template <typename F> static bool Until(F done, int ms)
    {
        for (int i = 0; i < ms && !done(); ++i) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }

    // Waits for the studio's BYE for five times the bound at most; the time from `since` to
    // its arrival, or -1 ms when none came.
    static std::chrono::milliseconds ByeAfter(const StudioBaresip& studio,
                                              std::chrono::steady_clock::time_point since,
                                              std::chrono::milliseconds bound)
    {
        if (!Until([&] { return studio.SawBye(); }, int(bound.count()) * 5))
            return std::chrono::milliseconds(-1);
        return std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - since);
    }

    // The window shows no call.
    bool ShowsNoCall() const
    {
        return !window.ui->MicButton->isChecked() && !window.ui->ConnectButton->isChecked() &&
               window.liveFlags == 0 && lib_->callState.load() == kStateIdle;
    }

    QStringList boxes;

private:
    CLiveLib* lib_;
    QWidget mainWindow;

public:
    LiveWindow window;
};
