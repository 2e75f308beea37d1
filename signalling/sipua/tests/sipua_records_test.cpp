// What strangers can make the user agent keep: every request a peer sends gets its answer (from
// the caller, or from the library when the caller leaves it) and its records go; caps answer
// 503 with Retry-After; malformed requests get the status they earn or are dropped and counted.
// A raw UDP socket on loopback plays the peer; the test's own polls play a caller that answers
// nothing but what it says.
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "raw_sip_peer.h"
#include "sipua_internal.h"
#include "sipua_test_util.h"

namespace sipua_records_test {

using namespace sipua;
using rawsip::HeaderOf;
using rawsip::RawPeer;
using rawsip::StatusOf;
using sipuatest::Ua;

namespace {

// A request from the raw peer; id makes its branch, tags and Call-ID unique.
std::string Request(const std::string& method,
                    int uaPort,
                    const RawPeer& peer,
                    const std::string& id,
                    const std::string& extra = "",
                    const std::string& toTag = "")
{
    return method + " sip:b@127.0.0.1:" + std::to_string(uaPort) +
           " SIP/2.0\r\n"
           "Via: SIP/2.0/UDP 127.0.0.1:" +
           std::to_string(peer.port) + ";branch=z9hG4bK-" + id +
           ";rport\r\n"
           "Max-Forwards: 70\r\n"
           "From: <sip:a@127.0.0.1>;tag=f-" +
           id + "\r\nTo: <sip:b@127.0.0.1>" + (toTag.empty() ? "" : ";tag=" + toTag) +
           "\r\nCall-ID: " + id + "\r\nCSeq: 1 " + method + "\r\n" + extra +
           "Content-Length: 0\r\n\r\n";
}

// Sends texts in small batches, each once the agent has read the one before, so that no
// datagram is lost in the socket's buffer. Fails when the agent stops reading for 10 s.
void SendPaced(const RawPeer& peer, const Ua& ua, const std::vector<std::string>& texts)
{
    const uint64_t base = GetRecordCounts(ua.ctx).received;
    size_t sent = 0;
    while (sent < texts.size()) {
        for (size_t k = 0; k < 16 && sent < texts.size(); ++k)
            peer.Send(ua.port, texts[sent++]);
        auto last = std::chrono::steady_clock::now();
        uint64_t seen = GetRecordCounts(ua.ctx).received - base;
        while (seen < sent) {
            ASSERT_LT(std::chrono::steady_clock::now() - last, std::chrono::seconds(10))
                << "the agent read " << seen << " of " << sent << " requests";
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            const uint64_t now = GetRecordCounts(ua.ctx).received - base;
            if (now > seen)
                last = std::chrono::steady_clock::now();
            seen = now;
        }
    }
}

// Takes every waiting event and answers none: a caller that handles nothing.
void PollOnce(eXosip_t* ctx)
{
    eXosip_event_t* ev = eXosip_event_wait(ctx, 0, 5);
    eXosip_event_free(ev);
}

// The first final status per Call-ID until want Call-IDs have one. A stall of 10 s with no new
// answer ends the wait (the caller's checks then fail). poll: the caller polls meanwhile.
std::map<std::string, std::string>
Collect(const RawPeer& peer, eXosip_t* ctx, size_t want, bool poll)
{
    std::map<std::string, std::string> finals;
    auto last = std::chrono::steady_clock::now();
    while (finals.size() < want &&
           std::chrono::steady_clock::now() - last < std::chrono::seconds(10)) {
        if (poll)
            PollOnce(ctx);
        const std::string r = peer.Recv(5);
        if (StatusOf(r) < 200)
            continue;
        if (finals.emplace(HeaderOf(r, "Call-ID"), r).second)
            last = std::chrono::steady_clock::now();
    }
    return finals;
}

bool SameRecords(const RecordCounts& a, const RecordCounts& b)
{
    return a.txns == b.txns && a.osipTxns == b.osipTxns && a.dialogs == b.dialogs &&
           a.calls == b.calls && a.insubs == b.insubs && a.events == b.events;
}

size_t Total(const RecordCounts& n)
{
    return n.txns + n.osipTxns + n.dialogs + n.calls + n.insubs + n.events;
}

// Polls (answering nothing) until the records are back at start; fails when they stop falling
// for 10 s. Over UDP the last of them goes 64 x T1 after the last answer.
void ExpectRecordsBack(eXosip_t* ctx, const RecordCounts& start)
{
    RecordCounts now = GetRecordCounts(ctx);
    size_t lowest = Total(now);
    auto progress = std::chrono::steady_clock::now();
    while (!SameRecords(now, start) &&
           std::chrono::steady_clock::now() - progress < std::chrono::seconds(10)) {
        PollOnce(ctx);
        now = GetRecordCounts(ctx);
        if (Total(now) < lowest) {
            lowest = Total(now);
            progress = std::chrono::steady_clock::now();
        }
    }
    EXPECT_EQ(start.txns, now.txns);
    EXPECT_EQ(start.osipTxns, now.osipTxns);
    EXPECT_EQ(start.dialogs, now.dialogs);
    EXPECT_EQ(start.calls, now.calls);
    EXPECT_EQ(start.insubs, now.insubs);
    EXPECT_EQ(start.events, now.events);
}

class SipuaRecords : public testing::Test {
protected:
    void SetUp() override
    {
        ua.t1 = 10;  // 64 x T1 = 640 ms
        ASSERT_EQ(0, ua.Start());
        start = GetRecordCounts(ua.ctx);
    }
    Ua ua;
    RawPeer peer;
    RecordCounts start;
};

}  // namespace

// Every kind of request the station does not take: each gets its answer and nothing stays.
TEST_F(SipuaRecords, RequestsTheCallerLeavesAreAnsweredAndFreed)
{
    struct Kind {
        const char* method;
        const char* extra;
        const char* toTag;
        int status;
    };
    const Kind kinds[] = {
        {"MESSAGE", "Content-Type: text/plain\r\n", "", 405},
        {"INFO", "", "", 405},
        {"PUBLISH", "Event: presence\r\n", "", 405},
        {"OPTIONS", "", "", 405},  // the caller here answers nothing at all
        {"FROB", "", "", 501},
        {"SUBSCRIBE", "Event: presence\r\nContact: <sip:a@127.0.0.1>\r\n", "", 405},
        {"SUBSCRIBE", "Event: dialog\r\nContact: <sip:a@127.0.0.1>\r\n", "", 489},
        {"SUBSCRIBE", "Contact: <sip:a@127.0.0.1>\r\n", "", 489},
        {"INVITE", "", "", 400},  // no Contact
        {"INVITE", "Contact: <sip:a@127.0.0.1>\r\n", "gone", 481},
        {"BYE", "", "gone", 481},
        {"NOTIFY", "Event: presence\r\nSubscription-State: active\r\n", "gone", 481},
        {"CANCEL", "", "", 481},
    };
    constexpr int kEach = 20;
    std::map<std::string, int> expected;
    std::vector<std::string> texts;
    for (int i = 0; i < kEach; ++i) {
        int k = 0;
        for (const Kind& kind : kinds) {
            const std::string id =
                std::string(kind.method) + "-" + std::to_string(k++) + "-" + std::to_string(i);
            expected[id] = kind.status;
            texts.push_back(Request(kind.method, ua.port, peer, id, kind.extra, kind.toTag));
        }
    }
    // A caller that polls meanwhile: its thread takes events while the requests come in.
    std::atomic<bool> stop{false};  // relaxed: a stop flag only
    std::thread caller([&] {
        while (!stop.load(std::memory_order_relaxed))
            PollOnce(ua.ctx);
    });
    SendPaced(peer, ua, texts);
    const auto finals = Collect(peer, ua.ctx, expected.size(), false);
    stop.store(true, std::memory_order_relaxed);
    caller.join();
    ASSERT_EQ(expected.size(), finals.size());
    for (const auto& kv : finals)
        EXPECT_EQ(expected[kv.first], StatusOf(kv.second)) << kv.first;
    ExpectRecordsBack(ua.ctx, start);
}

// Calls and incoming subscriptions beyond their caps get 503 with Retry-After and are never
// reported; those within are, and go once answered.
TEST_F(SipuaRecords, CapsRefuseWithRetryAfterAndKeepNothing)
{
    constexpr int kOver = 6;
    const int invites = static_cast<int>(kMaxCalls) + kOver;
    const int subscribes = static_cast<int>(kMaxInSubscriptions) + kOver;
    std::vector<std::string> texts;
    for (int i = 0; i < invites; ++i)
        texts.push_back(Request(
            "INVITE", ua.port, peer, "inv-" + std::to_string(i), "Contact: <sip:a@127.0.0.1>\r\n"));
    for (int i = 0; i < subscribes; ++i)
        texts.push_back(Request("SUBSCRIBE",
                                ua.port,
                                peer,
                                "sub-" + std::to_string(i),
                                "Event: presence\r\nContact: <sip:a@127.0.0.1>\r\n"));
    SendPaced(peer, ua, texts);
    // Nothing is polled yet: only the refusals come back.
    const auto refused = Collect(peer, ua.ctx, 2 * kOver, false);
    ASSERT_EQ(2u * kOver, refused.size());
    for (const auto& kv : refused) {
        EXPECT_EQ(503, StatusOf(kv.second)) << kv.first;
        EXPECT_FALSE(HeaderOf(kv.second, "Retry-After").empty()) << kv.first;
    }
    RecordCounts held = GetRecordCounts(ua.ctx);
    EXPECT_EQ(kMaxCalls, held.calls);
    EXPECT_EQ(kMaxInSubscriptions, held.insubs);
    EXPECT_EQ(kMaxCalls + kMaxInSubscriptions, held.events);

    // The caller refuses each call; the subscriptions it leaves get 405 from the library.
    int busy = 0;
    for (int i = 0; i < 2000 && busy < static_cast<int>(kMaxCalls); ++i) {
        eXosip_event_t* ev = eXosip_event_wait(ua.ctx, 0, 5);
        if (ev != nullptr && ev->type == EXOSIP_CALL_INVITE) {
            EXPECT_EQ(0, eXosip_call_send_answer(ua.ctx, ev->tid, 486, nullptr));
            ++busy;
        }
        eXosip_event_free(ev);
    }
    EXPECT_EQ(static_cast<int>(kMaxCalls), busy);
    const auto finals = Collect(peer, ua.ctx, kMaxCalls + kMaxInSubscriptions, true);
    EXPECT_EQ(kMaxCalls + kMaxInSubscriptions, finals.size());
    for (const auto& kv : finals)
        EXPECT_EQ(kv.first.compare(0, 4, "inv-") == 0 ? 486 : 405, StatusOf(kv.second)) << kv.first;
    ExpectRecordsBack(ua.ctx, start);
}

// A caller that falls behind: at most 256 events wait; requests beyond get 503 and no record.
TEST_F(SipuaRecords, FullEventQueueRefusesWith503)
{
    constexpr int kSent = 300;
    std::vector<std::string> texts;
    for (int i = 0; i < kSent; ++i)
        texts.push_back(Request("MESSAGE", ua.port, peer, "m-" + std::to_string(i)));
    SendPaced(peer, ua, texts);
    const auto refused = Collect(peer, ua.ctx, kSent - kMaxEvents, false);
    ASSERT_EQ(kSent - kMaxEvents, refused.size());
    for (const auto& kv : refused)
        EXPECT_EQ(503, StatusOf(kv.second)) << kv.first;
    EXPECT_EQ(kMaxEvents, GetRecordCounts(ua.ctx).events);
    const auto finals = Collect(peer, ua.ctx, kMaxEvents, true);
    EXPECT_EQ(kMaxEvents, finals.size());
    for (const auto& kv : finals)
        EXPECT_EQ(405, StatusOf(kv.second)) << kv.first;
    ExpectRecordsBack(ua.ctx, start);
}

// --- malformed requests ---

struct MalformedCase {
    const char* name;
    const char* text;  // @U@: the agent's port; @P@: the raw peer's port
    int status;        // 0: dropped unanswered and counted
};

class SipuaMalformed : public testing::TestWithParam<MalformedCase> {};

#define MALFORMED_VIA "Via: SIP/2.0/UDP 127.0.0.1:@P@;branch=z9hG4bK-m1;rport\r\n"
#define FROM_TO "From: <sip:a@127.0.0.1>;tag=f1\r\nTo: <sip:b@127.0.0.1>\r\n"
#define OPTIONS_LINE "OPTIONS sip:b@127.0.0.1:@U@ SIP/2.0\r\n"

const MalformedCase kMalformed[] = {
    {"well_formed_left_by_caller",
     OPTIONS_LINE MALFORMED_VIA FROM_TO
     "Call-ID: m1\r\nCSeq: 1 OPTIONS\r\nContent-Length: 0\r\n\r\n",
     405},
    {"other_sip_version",
     "OPTIONS sip:b@127.0.0.1:@U@ SIP/9.9\r\n" MALFORMED_VIA FROM_TO
     "Call-ID: m1\r\nCSeq: 1 OPTIONS\r\nContent-Length: 0\r\n\r\n",
     505},
    {"negative_content_length",
     OPTIONS_LINE MALFORMED_VIA FROM_TO
     "Call-ID: m1\r\nCSeq: 1 OPTIONS\r\nContent-Length: -5\r\n\r\n",
     400},
    {"content_length_past_the_datagram",
     OPTIONS_LINE MALFORMED_VIA FROM_TO
     "Call-ID: m1\r\nCSeq: 1 OPTIONS\r\nContent-Length: 500\r\n\r\nab",
     400},
    {"content_length_not_a_number",
     OPTIONS_LINE MALFORMED_VIA FROM_TO
     "Call-ID: m1\r\nCSeq: 1 OPTIONS\r\nContent-Length: x\r\n\r\n",
     400},
    {"no_call_id",
     OPTIONS_LINE MALFORMED_VIA FROM_TO "CSeq: 1 OPTIONS\r\nContent-Length: 0\r\n\r\n",
     400},
    {"no_cseq", OPTIONS_LINE MALFORMED_VIA FROM_TO "Call-ID: m1\r\nContent-Length: 0\r\n\r\n", 400},
    {"cseq_without_method",
     OPTIONS_LINE MALFORMED_VIA FROM_TO "Call-ID: m1\r\nCSeq: 1\r\nContent-Length: 0\r\n\r\n",
     400},
    {"cseq_not_a_number",
     OPTIONS_LINE MALFORMED_VIA FROM_TO
     "Call-ID: m1\r\nCSeq: one OPTIONS\r\nContent-Length: 0\r\n\r\n",
     400},
    {"cseq_above_2_31",
     OPTIONS_LINE MALFORMED_VIA FROM_TO
     "Call-ID: m1\r\nCSeq: 4294967296 OPTIONS\r\nContent-Length: 0\r\n\r\n",
     400},
    {"cseq_method_differs",
     OPTIONS_LINE MALFORMED_VIA FROM_TO
     "Call-ID: m1\r\nCSeq: 1 INVITE\r\nContent-Length: 0\r\n\r\n",
     400},
    {"unknown_method",
     "FROB sip:b@127.0.0.1:@U@ SIP/2.0\r\n" MALFORMED_VIA FROM_TO
     "Call-ID: m1\r\nCSeq: 1 FROB\r\nContent-Length: 0\r\n\r\n",
     501},
    {"no_via",
     OPTIONS_LINE FROM_TO "Call-ID: m1\r\nCSeq: 1 OPTIONS\r\nContent-Length: 0\r\n\r\n",
     0},
    {"unreadable_via",
     OPTIONS_LINE "Via: nonsense\r\n" FROM_TO
                  "Call-ID: m1\r\nCSeq: 1 OPTIONS\r\nContent-Length: 0\r\n\r\n",
     0},
    {"unreadable_from",
     OPTIONS_LINE MALFORMED_VIA
     "From: <<bad\r\nTo: <sip:b@127.0.0.1>\r\nCall-ID: m1\r\nCSeq: 1 OPTIONS\r\n\r\n",
     0},
    {"no_to",
     OPTIONS_LINE MALFORMED_VIA
     "From: <sip:a@127.0.0.1>;tag=f1\r\nCall-ID: m1\r\nCSeq: 1 OPTIONS\r\n\r\n",
     0},
    {"unreadable_request_uri",
     "OPTIONS nonsense SIP/2.0\r\n" MALFORMED_VIA FROM_TO "Call-ID: m1\r\nCSeq: 1 OPTIONS\r\n\r\n",
     0},
    {"ack_other_sip_version",
     "ACK sip:b@127.0.0.1:@U@ SIP/9.9\r\n" MALFORMED_VIA FROM_TO
     "Call-ID: m1\r\nCSeq: 1 ACK\r\n\r\n",
     0},
    {"response_without_cseq",
     "SIP/2.0 200 OK\r\n" MALFORMED_VIA FROM_TO "Call-ID: m1\r\nContent-Length: 0\r\n\r\n",
     0},
    {"not_sip", "hello there\r\n\r\n", 0},
};

TEST_P(SipuaMalformed, GetsItsResponseOrIsDroppedAndCounted)
{
    Ua ua;
    ASSERT_EQ(0, ua.Start());
    RawPeer peer;
    std::string text = GetParam().text;
    for (size_t at; (at = text.find("@U@")) != std::string::npos;)
        text.replace(at, 3, std::to_string(ua.port));
    for (size_t at; (at = text.find("@P@")) != std::string::npos;)
        text.replace(at, 3, std::to_string(peer.port));
    const uint64_t droppedBefore = GetRecordCounts(ua.ctx).dropped;
    peer.Send(ua.port, text);
    std::string answer;
    if (GetParam().status != 0) {
        // The caller polls and answers nothing; a stall of 10 s without the answer fails.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (StatusOf(answer) < 200 && std::chrono::steady_clock::now() < end) {
            PollOnce(ua.ctx);
            answer = peer.Recv(5);
        }
        EXPECT_EQ(GetParam().status, StatusOf(answer)) << answer;
        EXPECT_EQ(droppedBefore, GetRecordCounts(ua.ctx).dropped);
        return;
    }
    // Dropped: counted, and nothing answers within a few polls of the network thread.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (GetRecordCounts(ua.ctx).dropped == droppedBefore &&
           std::chrono::steady_clock::now() < end)
        PollOnce(ua.ctx);
    EXPECT_EQ(droppedBefore + 1, GetRecordCounts(ua.ctx).dropped);
    for (int i = 0; i < 20; ++i)
        PollOnce(ua.ctx);
    EXPECT_EQ("", peer.Recv(50));
}

INSTANTIATE_TEST_SUITE_P(Table,
                         SipuaMalformed,
                         testing::ValuesIn(kMalformed),
                         [](const testing::TestParamInfo<MalformedCase>& row) {
                             return std::string(row.param.name);
                         });

}  // namespace sipua_records_test
