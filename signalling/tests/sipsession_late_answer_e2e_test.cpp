// A ringing call the station gives up on, as the live window gives it up once it has said "No
// answer": the microphone goes off (TerminateCall: a CANCEL, and a wait of at most 2 s for its
// outcome), then the connect button (ConnectOff), then the engine ends (the session is deleted).
// The studio leaves the CANCEL unanswered and sends its 200 0.05 to 20 s after the CANCEL
// arrived, with copies that cross our ACK before and after it answers our BYE. Every copy gets its
// ACK, one BYE ends the studio's call, and none of it waits on the caller's thread: the later
// answers come when the session is long gone. A station that stays connected (a registered one
// keeps its connection) polls on meanwhile and is told of no answered call.
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "late_answer_studio.h"
#include "sipsession.h"
#include "sipsession_test_util.h"
#include "sipua.h"

namespace sipsession_late_answer_e2e_test {

namespace {

using sipsessiontest::Config;

constexpr int kRingingBoundMs = 60000;  // ends a wait for the studio's 180 that never comes

struct LateAnswerCase {
    const char* name;
    int answerAfterCancelMs;
    bool staysConnected;  // the station keeps its connection and goes on polling
};

const LateAnswerCase kCases[] = {
    {"after_50ms", 50, false},
    {"after_500ms", 500, false},
    {"after_2s", 2000, false},
    {"after_5s", 5000, false},
    {"after_20s", 20000, false},
    {"after_500ms_station_stays_connected", 500, true},
};

void PrintTo(const LateAnswerCase& c, std::ostream* os)
{
    *os << c.name;
}

class LateAnswerAfterHangUp : public testing::TestWithParam<LateAnswerCase> {};

TEST_P(LateAnswerAfterHangUp, EveryCopyIsAckedAndOneByeEndsTheStudiosCall)
{
    const LateAnswerCase& row = GetParam();
    LateAnswerStudio studio;
    ASSERT_GT(studio.Port(), 0);
    LateAnswerStudio::Script script;
    script.answerAfterCancelMs = row.answerAfterCancelMs;
    studio.Start(script);

    Config c;
    c.server = "127.0.0.1:" + std::to_string(studio.Port());
    c.local4 = "127.0.0.1";
    c.cfg.codec = 9;  // G.722
    c.cfg.networkRate = 16000;
    c.cfg.bitrate = 64000;
    c.cfg.channels = 1;
    // The library's own T1 (500 ms): 64 x T1 is 32 s.
    auto session = std::make_unique<SipSession>(c.Get());
    ASSERT_EQ(0, session->Connect());
    std::vector<int> polled;
    auto poll = [&] {
        char t1[256], t2[256], t3[256];
        const int r = session->Poll(t1, t2, t3);
        if (r != -1)
            polled.push_back(r & 0xFFFF);
    };
    const auto ringingEnd =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kRingingBoundMs);
    while (!studio.Ringing() && std::chrono::steady_clock::now() < ringingEnd) {
        poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(studio.Ringing());

    session->TerminateCall();
    LateAnswerStudio::Outcome o;
    if (row.staysConnected) {
        // The poll timer goes on while the studio answers and resends.
        std::atomic<bool> finished{false};  // release: o is written before it; acquire below
        std::thread finish([&] {
            o = studio.Finish();
            finished.store(true, std::memory_order_release);
        });
        while (!finished.load(std::memory_order_acquire)) {
            poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        finish.join();
        for (int type : polled)
            EXPECT_NE(sipua::EXOSIP_CALL_ANSWERED, type) << "a call the station gave up on";
        EXPECT_EQ(0, session->callActive);
        EXPECT_EQ(-1, session->callId);
        session->ConnectOff();
        session.reset();
    } else {
        session->ConnectOff();
        session.reset();  // the engine ends
        o = studio.Finish();
    }

    ASSERT_TRUE(o.cancel) << o.Describe();
    EXPECT_EQ(o.copies, o.acks) << "every copy of the 200 gets its ACK\n" << o.Describe();
    EXPECT_EQ(1, o.byes) << "one BYE ends the studio's call\n" << o.Describe();
    EXPECT_TRUE(o.byeAnswered) << o.Describe();
    sipua::sipua_end_successors();  // the ACKs kept for the studio's 200 would last 32 s more
}

INSTANTIATE_TEST_SUITE_P(Table,
                         LateAnswerAfterHangUp,
                         testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<LateAnswerCase>& i) {
                             return std::string(i.param.name);
                         });

}  // namespace

}  // namespace sipsession_late_answer_e2e_test
