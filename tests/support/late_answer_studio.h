// A studio that answers a call after the caller has given up on it: it takes the INVITE (100,
// 180), leaves the caller's CANCEL unanswered (as a studio too busy to read it does), and sends its
// 200 a set time after that CANCEL arrived. It then resends the 200 as a studio does whose 200
// crossed the caller's ACK: copies before it answers the caller's BYE and copies after. It runs on
// a thread of its own, since the caller's hang-up holds the test's thread; Finish joins it.
//
//   LateAnswerStudio studio;
//   studio.Start({/*answerAfterCancelMs*/ 2000});
//   ... the station calls 127.0.0.1:studio.Port() and hangs up while it rings ...
//   const LateAnswerStudio::Outcome o = studio.Finish();
//   EXPECT_EQ(o.copies, o.acks) << o.Describe();
//
// Each copy must get its own ACK within the script's ackBoundMs, which only ends the wait for an
// ACK that never comes (a healthy caller sends it within milliseconds). Header-only, so that the
// session's and the program's tests can both use it.
#pragma once

#include <atomic>
#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "raw_sip_peer.h"

class LateAnswerStudio {
public:
    struct Script {
        int answerAfterCancelMs = 0;  // [ms] from the CANCEL's arrival to the first 200
        int copiesBeforeByeAnswer = 1;
        // [ms] from the answer to the BYE to each copy sent after it
        std::vector<int> copiesAfterByeAnswerMs = {500, 1500};
        int inviteBoundMs = 300000;  // the INVITE and the CANCEL: the caller takes its time
        int ackBoundMs = 5000;       // each ACK and the BYE
        int settleMs = 2000;         // [ms] listened to at the end, for a second BYE
    };
    struct Outcome {
        bool invite = false;
        bool cancel = false;
        int copies = 0;  // 200s sent, the first one included
        int acks = 0;    // ACKs of them, each counted after its copy went out
        int byes = 0;    // BYE transactions (resends of one share its branch)
        bool byeAnswered = false;
        std::vector<std::string> log;  // what came and went, with the time since the CANCEL

        std::string Describe() const
        {
            std::string s;
            for (const std::string& line : log)
                s += line + "\n";
            return s;
        }
    };

    LateAnswerStudio() = default;
    ~LateAnswerStudio()
    {
        stop_.store(true, std::memory_order_relaxed);
        if (thread_.joinable())
            thread_.join();
    }
    LateAnswerStudio(const LateAnswerStudio&) = delete;
    LateAnswerStudio& operator=(const LateAnswerStudio&) = delete;

    // 0 when the socket could not be bound.
    int Port() const { return peer_.port; }
    // Set once the studio has answered 180 Ringing.
    bool Ringing() const { return ringing_.load(std::memory_order_acquire); }

    void Start(const Script& script)
    {
        script_ = script;
        thread_ = std::thread([this] { Run(); });
    }
    // Waits for the script's end; every wait in it is bounded.
    Outcome Finish()
    {
        if (thread_.joinable())
            thread_.join();
        return outcome_;
    }

private:
    using Clock = std::chrono::steady_clock;

    void Note(const std::string& what)
    {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                            Clock::now() - (outcome_.cancel ? cancelAt_ : started_))
                            .count();
        outcome_.log.push_back((outcome_.cancel ? "+" : "before CANCEL +") + std::to_string(ms) +
                               " ms: " + what);
    }

    // One message within ms: requests are counted (ACKs, BYEs) and each BYE is answered once
    // the studio answers BYEs. Empty when none came.
    std::string Take(int ms)
    {
        const std::string m = peer_.Recv(ms);
        if (m.empty())
            return m;
        const std::string method = rawsip::MethodOf(m);
        if (method != "SIP/2.0")
            Note(m.substr(0, m.find("\r\n")) + " (CSeq " + rawsip::HeaderOf(m, "CSeq") + ")");
        if (method == "ACK") {
            ++outcome_.acks;
        } else if (method == "BYE") {
            const std::string via = rawsip::HeaderOf(m, "Via");
            byeBranches_.insert(via.substr(via.find("branch=")));
            outcome_.byes = static_cast<int>(byeBranches_.size());
            lastBye_ = m;
            if (answerByes_)
                Send(rawsip::Response(m, 200, kTag));
        }
        return m;
    }

    // Reads until done() holds or ms pass; false at the bound.
    template <typename F> bool TakeUntil(F done, int ms)
    {
        const auto end = Clock::now() + std::chrono::milliseconds(ms);
        while (!done()) {
            if (stop_.load(std::memory_order_relaxed) || Clock::now() >= end)
                return false;
            Take(10);
        }
        return true;
    }

    void Send(const std::string& m)
    {
        peer_.Send(callerPort_, m);
        if (rawsip::StatusOf(m) != 0)
            Note("sent " + m.substr(8, m.find("\r\n") - 8) + " (CSeq " +
                 rawsip::HeaderOf(m, "CSeq") + ")");
    }

    // One copy of the 200, and its ACK.
    void SendCopy()
    {
        const int before = outcome_.acks;
        Send(ok_);
        ++outcome_.copies;
        if (!TakeUntil([&] { return outcome_.acks > before; }, script_.ackBoundMs))
            Note("no ACK for copy " + std::to_string(outcome_.copies));
    }

    void Run()
    {
        started_ = Clock::now();
        // The INVITE, from the caller's SIP port (its Via's rport stays as it is: loopback).
        std::string invite;
        const auto inviteEnd = Clock::now() + std::chrono::milliseconds(script_.inviteBoundMs);
        while (invite.empty() && Clock::now() < inviteEnd && !stop_.load()) {
            const std::string m = peer_.Recv(20);
            if (rawsip::MethodOf(m) == "INVITE")
                invite = m;
        }
        if (invite.empty())
            return;
        outcome_.invite = true;
        const std::string via = rawsip::HeaderOf(invite, "Via");
        const size_t colon = via.rfind(':', via.find(';'));
        callerPort_ = atoi(via.c_str() + colon + 1);
        const std::string contact =
            "Contact: <sip:studio@127.0.0.1:" + std::to_string(peer_.port) + ">\r\n";
        Send(rawsip::Response(invite, 100, kTag));
        Send(rawsip::Response(invite, 180, kTag, contact));
        ringing_.store(true, std::memory_order_release);
        const std::string sdp = "v=0\r\no=studio 1 1 IN IP4 127.0.0.1\r\ns=-\r\nc=IN IP4 "
                                "127.0.0.1\r\nt=0 0\r\nm=audio 40000 RTP/AVP 9\r\n"
                                "a=rtpmap:9 G722/8000\r\n";
        ok_ =
            rawsip::Response(invite, 200, kTag, contact + "Content-Type: application/sdp\r\n", sdp);

        // The CANCEL, left unanswered, and the time until the 200.
        const auto cancelEnd = Clock::now() + std::chrono::milliseconds(script_.inviteBoundMs);
        while (!outcome_.cancel && Clock::now() < cancelEnd && !stop_.load()) {
            const std::string m = peer_.Recv(20);
            if (rawsip::MethodOf(m) == "CANCEL") {
                cancelAt_ = Clock::now();
                outcome_.cancel = true;
                Note("CANCEL, left unanswered");
            }
        }
        if (!outcome_.cancel)
            return;
        const auto answerAt = cancelAt_ + std::chrono::milliseconds(script_.answerAfterCancelMs);
        TakeUntil([&] { return Clock::now() >= answerAt; }, script_.answerAfterCancelMs + 1000);

        // The 200 and its ACK, the caller's BYE, copies before the BYE's answer and after it.
        SendCopy();
        if (!TakeUntil([&] { return outcome_.byes > 0; }, script_.ackBoundMs))
            Note("no BYE");
        for (int i = 0; i < script_.copiesBeforeByeAnswer; ++i)
            SendCopy();
        if (!lastBye_.empty()) {
            answerByes_ = true;
            Send(rawsip::Response(lastBye_, 200, kTag));
            outcome_.byeAnswered = true;
        }
        const auto answeredAt = Clock::now();
        for (int ms : script_.copiesAfterByeAnswerMs) {
            const auto at = answeredAt + std::chrono::milliseconds(ms);
            TakeUntil([&] { return Clock::now() >= at; }, ms + 1000);
            SendCopy();
        }
        const auto settled = Clock::now() + std::chrono::milliseconds(script_.settleMs);
        TakeUntil([&] { return Clock::now() >= settled; }, script_.settleMs + 1000);
    }

    static constexpr char kTag[] = "studio-late";
    rawsip::RawPeer peer_;
    Script script_;
    Outcome outcome_;
    std::string ok_;
    std::string lastBye_;
    std::set<std::string> byeBranches_;
    bool answerByes_ = false;
    int callerPort_ = 0;
    Clock::time_point started_;
    Clock::time_point cancelAt_;
    std::atomic<bool> ringing_{false};
    std::atomic<bool> stop_{false};
    std::thread thread_;  // last: starts once the other members are set
};
