// What strangers can make the user agent hold while calls go on: per-source bounds on answered
// requests and refused INVITEs, the exemption of requests that belong to a live call, the
// release of a refused call at its answer, the byte budget, and the size and path limits.
// Raw UDP sockets on loopback addresses play the peers; the test's own polls play the caller.
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "raw_sip_peer.h"
#include "sipua_internal.h"
#include "sipua_test_util.h"

namespace sipua_load_test {

using namespace sipua;
using rawsip::HeaderOf;
using rawsip::StatusOf;
using sipuatest::Ua;
using Peer = rawsip::RawPeer;

namespace {

// A request from peer; id makes its branch, tags and Call-ID unique. extra: more header lines.
std::string Request(const std::string& method,
                    int uaPort,
                    const Peer& peer,
                    const std::string& id,
                    const std::string& extra = "",
                    const std::string& toTag = "",
                    const std::string& body = "")
{
    const std::string self = peer.ip + ":" + std::to_string(peer.port);
    return method + " sip:b@127.0.0.1:" + std::to_string(uaPort) + " SIP/2.0\r\nVia: SIP/2.0/UDP " +
           self + ";branch=z9hG4bK-" + id + ";rport\r\nMax-Forwards: 70\r\nFrom: <sip:a@" + self +
           ">;tag=f-" + id + "\r\nTo: <sip:b@127.0.0.1>" + (toTag.empty() ? "" : ";tag=" + toTag) +
           "\r\nCall-ID: " + id + "\r\nCSeq: 1 " + method + "\r\n" + extra +
           (body.empty() ? "" : "Content-Type: application/sdp\r\n") +
           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string Contact(const Peer& peer)
{
    return "Contact: <sip:a@" + peer.ip + ":" + std::to_string(peer.port) + ">\r\n";
}

// Events for ms; each new request is handed to answer (which returns whether it answered), and
// the rest are freed, which lets the library refuse what nobody answered.
template <typename F> void Serve(eXosip_t* ctx, int ms, F answer)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        eXosip_event_t* ev = eXosip_event_wait(ctx, 0, 5);
        if (ev != nullptr)
            answer(ev);
        eXosip_event_free(ev);
    }
}

void AnswerNothing(eXosip_event_t*) {}

// The first final answer to Call-ID id within ms while the caller serves; "" when none.
template <typename F>
std::string FinalFor(const Peer& peer, eXosip_t* ctx, const std::string& id, int ms, F answer)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        Serve(ctx, 1, answer);
        const std::string r = peer.Recv(5);
        if (StatusOf(r) >= 200 && HeaderOf(r, "Call-ID") == id)
            return r;
    }
    return {};
}

// An established call from peer: INVITE, the caller's 200, our ACK. Returns the To of the 200.
std::string EstablishCall(Ua& ua, const Peer& peer, const std::string& id)
{
    peer.Send(ua.port,
              Request("INVITE", ua.port, peer, id, Contact(peer), "", sipuatest::kOfferSdp));
    eXosip_event_t* ev = ua.Wait(EXOSIP_CALL_INVITE, 10000);
    if (ev == nullptr)
        return {};
    eXosip_call_send_answer(ua.ctx, ev->tid, 200, nullptr);
    eXosip_event_free(ev);
    std::string ok;
    for (int i = 0; i < 200 && StatusOf(ok) != 200; ++i)
        ok = peer.Recv(50);
    const std::string to = HeaderOf(ok, "To");
    const std::string self = peer.ip + ":" + std::to_string(peer.port);
    peer.Send(ua.port,
              "ACK sip:b@127.0.0.1:" + std::to_string(ua.port) + " SIP/2.0\r\nVia: SIP/2.0/UDP " +
                  self + ";branch=z9hG4bK-ack-" + id +
                  ";rport\r\nMax-Forwards: 70\r\nFrom: <sip:a@" + self + ">;tag=f-" + id +
                  "\r\nTo: " + to + "\r\nCall-ID: " + id +
                  "\r\nCSeq: 1 ACK\r\nContent-Length: 0\r\n\r\n");
    eXosip_event_t* ack = ua.Wait(EXOSIP_CALL_ACK, 10000);
    if (ack == nullptr)
        return {};
    eXosip_event_free(ack);
    return to;
}

std::string ToTagOf(const std::string& to)
{
    const size_t at = to.find(";tag=");
    return at == std::string::npos ? std::string() : to.substr(at + 5);
}

}  // namespace

// One address sending from 1,000 ports, every request answered 200 by the caller: each gets its
// 200, and the address never holds more than kMaxSourceAnswered of them (their 64 x T1 here is
// 32 s); another address's request meanwhile keeps its own.
TEST(SipuaLoad, AnsweredRequestsOfOneAddressAreBoundedWhateverItsPorts)
{
    Ua ua;
    ua.t1 = 500;
    ASSERT_EQ(0, ua.Start());
    auto answer200 = [&](eXosip_event_t* ev) {
        if (ev->type == EXOSIP_MESSAGE_NEW)
            eXosip_message_send_answer(ua.ctx, ev->tid, 200, nullptr);
    };
    Peer other("127.0.0.3");
    other.Send(ua.port, Request("OPTIONS", ua.port, other, "other"));
    EXPECT_EQ(200, StatusOf(FinalFor(other, ua.ctx, "other", 10000, answer200)));

    constexpr int kPorts = 1000;
    constexpr int kBatch = 50;
    int answered = 0;
    size_t mostHeld = 0;
    for (int first = 0; first < kPorts; first += kBatch) {
        std::vector<std::unique_ptr<Peer>> peers;
        for (int i = first; i < first + kBatch; ++i) {
            peers.push_back(std::make_unique<Peer>("127.0.0.2"));
            peers.back()->Send(ua.port,
                               Request("OPTIONS", ua.port, *peers.back(), "p" + std::to_string(i)));
        }
        for (int i = 0; i < kBatch; ++i) {
            const std::string id = "p" + std::to_string(first + i);
            answered += StatusOf(FinalFor(*peers[size_t(i)], ua.ctx, id, 10000, answer200)) == 200;
            mostHeld = std::max(mostHeld, GetSourceCounts(ua.ctx, "127.0.0.2").answered);
        }
    }
    EXPECT_EQ(kPorts, answered);
    EXPECT_LE(mostHeld, kMaxSourceAnswered);
    const RecordCounts n = GetRecordCounts(ua.ctx);
    EXPECT_LE(n.strangerTxns, kMaxSourceAnswered + 1);
    EXPECT_EQ(1u, GetSourceCounts(ua.ctx, "127.0.0.3").answered);
    // The address's records are counted by address, not by port.
    EXPECT_EQ(2u, n.sources);
}

// With the event queue full of a stranger's requests: the BYE of an established call is
// answered 200, a CANCEL ends the INVITE it names (487), and a new INVITE from elsewhere is
// reported; the stranger's next request, and an OPTIONS from the caller, get 503.
TEST(SipuaLoad, RequestsOfLiveCallsPassCapsThatStrangersFill)
{
    Ua ua;
    ASSERT_EQ(0, ua.Start());
    Peer studio("127.0.0.1");
    const std::string to = EstablishCall(ua, studio, "call");
    ASSERT_FALSE(to.empty());
    Peer caller("127.0.0.4");
    Peer stranger("127.0.0.2");
    const int full = static_cast<int>(kMaxEvents);
    const size_t queued = GetRecordCounts(ua.ctx).events;
    // Sent 32 at a time, each batch once the one before is queued: a slow user agent (a
    // sanitizer build, a busy machine) never has the socket buffer overflow under it. The wait
    // follows progress; its bound only ends a user agent that stopped reading.
    for (int i = 0; i < full; ++i) {
        stranger.Send(ua.port, Request("MESSAGE", ua.port, stranger, "m" + std::to_string(i)));
        if (i % 32 != 31 && i != full - 1)
            continue;
        const size_t want = std::min<size_t>(kMaxEvents, queued + size_t(i) + 1);
        size_t seen = GetRecordCounts(ua.ctx).events;
        auto progress = std::chrono::steady_clock::now();
        while (seen < want &&
               std::chrono::steady_clock::now() - progress < std::chrono::seconds(60)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            const size_t now = GetRecordCounts(ua.ctx).events;
            if (now != seen)
                progress = std::chrono::steady_clock::now();
            seen = now;
        }
    }
    ASSERT_EQ(kMaxEvents, GetRecordCounts(ua.ctx).events);

    stranger.Send(ua.port, Request("MESSAGE", ua.port, stranger, "over"));
    std::string r;
    for (int i = 0; i < 100 && StatusOf(r) < 200; ++i)
        r = stranger.Recv(50);
    EXPECT_EQ(503, StatusOf(r));
    // The studio's final answer to its request cseq. Answers sent before may still come first:
    // the call's 200 is resent (T1 is 50 ms here) until the user agent has taken the ACK.
    const auto studioFinal = [&](const std::string& cseq) {
        std::string answer;
        for (int i = 0; i < 100 && (StatusOf(answer) < 200 || HeaderOf(answer, "CSeq") != cseq);
             ++i)
            answer = studio.Recv(50);
        return answer;
    };
    studio.Send(ua.port, Request("OPTIONS", ua.port, studio, "probe"));
    r = studioFinal("1 OPTIONS");
    EXPECT_EQ(503, StatusOf(r)) << "outside the dialog, the studio is a stranger too";

    caller.Send(
        ua.port,
        Request("INVITE", ua.port, caller, "inv", Contact(caller), "", sipuatest::kOfferSdp));
    std::string trying;
    for (int i = 0; i < 100 && trying.empty(); ++i)
        trying = caller.Recv(50);
    EXPECT_EQ(100, StatusOf(trying)) << trying;
    caller.Send(ua.port,
                "CANCEL sip:b@127.0.0.1:" + std::to_string(ua.port) +
                    " SIP/2.0\r\nVia: SIP/2.0/UDP 127.0.0.4:" + std::to_string(caller.port) +
                    ";branch=z9hG4bK-inv;rport\r\nMax-Forwards: 70\r\nFrom: <sip:a@127.0.0.4:" +
                    std::to_string(caller.port) +
                    ">;tag=f-inv\r\nTo: <sip:b@127.0.0.1>\r\nCall-ID: inv\r\nCSeq: 1 "
                    "CANCEL\r\nContent-Length: 0\r\n\r\n");
    std::map<std::string, int> callerFinals;  // CSeq -> status
    for (int i = 0; i < 200 && callerFinals.size() < 2; ++i) {
        r = caller.Recv(50);
        if (StatusOf(r) >= 200)
            callerFinals[HeaderOf(r, "CSeq")] = StatusOf(r);
    }
    EXPECT_EQ(200, callerFinals["1 CANCEL"]);
    EXPECT_EQ(487, callerFinals["1 INVITE"]);

    const std::string self = "127.0.0.1:" + std::to_string(studio.port);
    studio.Send(ua.port,
                "BYE sip:a@" + self + " SIP/2.0\r\nVia: SIP/2.0/UDP " + self +
                    ";branch=z9hG4bK-bye;rport\r\nMax-Forwards: 70\r\nFrom: <sip:a@" + self +
                    ">;tag=f-call\r\nTo: " + to +
                    "\r\nCall-ID: call\r\nCSeq: 2 BYE\r\nContent-Length: 0\r\n\r\n");
    r = studioFinal("2 BYE");
    EXPECT_EQ(200, StatusOf(r)) << r;
    EXPECT_EQ("2 BYE", HeaderOf(r, "CSeq"));
    // The caller learns of both: the call closed, the INVITE cancelled.
    ua.Drain(1500);
    EXPECT_TRUE(ua.Saw(EXOSIP_CALL_CLOSED));
    EXPECT_TRUE(ua.Saw(EXOSIP_CALL_CANCELLED));
}

// A refused INVITE is no call: the call goes with the answer, a copy of the INVITE gets the
// same answer from a small record (no new event), the ACK ends the record; without an ACK the
// answer is resent until 64 x T1 ends it. An address keeps at most kMaxSourceInvites records,
// and an INVITE without Contact gets 400 and leaves nothing at all.
TEST(SipuaLoad, RefusedInviteFreesItsCallAtOnceAndKeepsASmallRecord)
{
    Ua ua;
    ua.t1 = 500;  // no resend on Timer G while the copy's answer is awaited
    ASSERT_EQ(0, ua.Start());
    Peer peer("127.0.0.2");
    const std::string invite =
        Request("INVITE", ua.port, peer, "r1", Contact(peer), "", sipuatest::kOfferSdp);
    peer.Send(ua.port, invite);
    eXosip_event_t* ev = ua.Wait(EXOSIP_CALL_INVITE, 10000);
    ASSERT_NE(nullptr, ev);
    {
        Lock lock(ua.ctx->mutex);
        ASSERT_EQ(0, eXosip_call_send_answer(ua.ctx, ev->tid, 486, nullptr));
        EXPECT_EQ(0u, ua.ctx->calls.size());
        EXPECT_EQ(0u, ua.ctx->dialogs.size());
    }
    eXosip_event_free(ev);
    std::string busy;
    for (int i = 0; i < 100 && StatusOf(busy) < 200; ++i)
        busy = peer.Recv(50);
    ASSERT_EQ(486, StatusOf(busy));
    for (int i = 0; i < 100 && GetRecordCounts(ua.ctx).osipTxns != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    RecordCounts n = GetRecordCounts(ua.ctx);
    EXPECT_EQ(0u, n.osipTxns);
    EXPECT_EQ(0u, n.txns);
    EXPECT_EQ(1u, n.refusedInvites);
    EXPECT_EQ(1u, GetSourceCounts(ua.ctx, "127.0.0.2").invites);

    // A copy of the INVITE: the same answer, and the caller hears nothing new.
    ua.seen.clear();
    peer.Send(ua.port, invite);
    const std::string again = peer.Recv(400);
    EXPECT_EQ(486, StatusOf(again));
    EXPECT_EQ(ToTagOf(HeaderOf(busy, "To")), ToTagOf(HeaderOf(again, "To")));
    ua.Drain(200);
    EXPECT_FALSE(ua.Saw(EXOSIP_CALL_INVITE));

    // The ACK ends the record, and the resends stop.
    const std::string self = "127.0.0.2:" + std::to_string(peer.port);
    peer.Send(ua.port,
              "ACK sip:b@127.0.0.1:" + std::to_string(ua.port) + " SIP/2.0\r\nVia: SIP/2.0/UDP " +
                  self + ";branch=z9hG4bK-r1;rport\r\nMax-Forwards: 70\r\nFrom: <sip:a@" + self +
                  ">;tag=f-r1\r\nTo: " + HeaderOf(busy, "To") +
                  "\r\nCall-ID: r1\r\nCSeq: 1 ACK\r\nContent-Length: 0\r\n\r\n");
    for (int i = 0; i < 100 && GetRecordCounts(ua.ctx).refusedInvites != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(0u, GetRecordCounts(ua.ctx).refusedInvites);
    while (!peer.Recv(300).empty()) {
    }
    EXPECT_EQ("", peer.Recv(400));
    EXPECT_EQ(0u, GetRecordCounts(ua.ctx).sources);

    // Twenty refused and never acknowledged: eight kept, each answer resent, all gone after H
    // (64 x T1 = 3.2 s from here on).
    const int t1 = 50;
    eXosip_set_option(ua.ctx, SIPUA_OPT_TIMER_T1, &t1);
    constexpr int kRefused = 20;
    for (int i = 0; i < kRefused; ++i)
        peer.Send(ua.port,
                  Request("INVITE",
                          ua.port,
                          peer,
                          "n" + std::to_string(i),
                          Contact(peer),
                          "",
                          sipuatest::kOfferSdp));
    int refused = 0;
    Serve(ua.ctx, 1500, [&](eXosip_event_t* e) {
        if (e->type == EXOSIP_CALL_INVITE)
            refused += eXosip_call_send_answer(ua.ctx, e->tid, 400, nullptr) == 0;
    });
    EXPECT_EQ(kRefused, refused);
    n = GetRecordCounts(ua.ctx);
    EXPECT_EQ(kMaxSourceInvites, n.refusedInvites);
    EXPECT_EQ(0u, n.calls);
    EXPECT_EQ(kMaxSourceInvites, GetSourceCounts(ua.ctx, "127.0.0.2").invites);
    std::map<std::string, int> copies;  // Call-ID -> 400s seen
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (GetRecordCounts(ua.ctx).refusedInvites != 0 && std::chrono::steady_clock::now() < end) {
        const std::string m = peer.Recv(20);
        if (StatusOf(m) == 400)
            ++copies[HeaderOf(m, "Call-ID")];
    }
    EXPECT_EQ(0u, GetRecordCounts(ua.ctx).refusedInvites);
    EXPECT_EQ(0u, GetRecordCounts(ua.ctx).keptBytes);
    int resent = 0;
    for (const auto& kv : copies)
        resent += kv.second > 1;
    EXPECT_EQ(static_cast<int>(kMaxSourceInvites), resent) << "the kept answers are resent";

    // No Contact: 400 at once, and nothing is kept even for a moment.
    peer.Send(ua.port, Request("INVITE", ua.port, peer, "nc", "", "", sipuatest::kOfferSdp));
    std::string bad;
    for (int i = 0; i < 100 && StatusOf(bad) < 200; ++i)
        bad = peer.Recv(50);
    EXPECT_EQ(400, StatusOf(bad));
    n = GetRecordCounts(ua.ctx);
    EXPECT_EQ(0u, n.txns + n.osipTxns + n.refusedInvites + n.calls);
}

// Large requests from one stranger fill its address's share of the byte budget before any record
// cap: the rest get 503, and what is kept stays within the share; once the caller has answered
// them all, nothing is.
TEST(SipuaLoad, ByteBudgetRefusesStrangersBeyondIt)
{
    Ua ua;
    ua.t1 = 10;
    ASSERT_EQ(0, ua.Start());
    Peer peer("127.0.0.2");
    constexpr int kSent = 200;
    const std::string pad = "X-Pad: " + std::string(12000, 'p') + "\r\n";
    int refused = 0;
    for (int i = 0; i < kSent; ++i) {
        // One at a time, once the agent has read the one before: none lost in its socket.
        const uint64_t before = GetRecordCounts(ua.ctx).received;
        peer.Send(ua.port, Request("MESSAGE", ua.port, peer, "b" + std::to_string(i), pad));
        for (int k = 0; k < 5000 && GetRecordCounts(ua.ctx).received == before; ++k)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        for (std::string r; !(r = peer.Recv(0)).empty();)
            refused += StatusOf(r) == 503;
    }
    for (std::string r; !(r = peer.Recv(300)).empty();)
        refused += StatusOf(r) == 503;
    const RecordCounts n = GetRecordCounts(ua.ctx);
    EXPECT_GT(refused, 0);
    EXPECT_EQ(static_cast<size_t>(kSent - refused), n.events);
    EXPECT_LT(n.events, kMaxEvents);
    EXPECT_LE(n.keptBytes, kMaxSourceKeptBytes) << "one address beyond its share";
    EXPECT_GE(n.keptBytes + 2 * 12200, kMaxSourceKeptBytes) << "refused while there was room";
    Serve(ua.ctx, 1500, AnswerNothing);
    for (int i = 0; i < 300 && GetRecordCounts(ua.ctx).keptBytes != 0; ++i)
        Serve(ua.ctx, 10, AnswerNothing);
    EXPECT_EQ(0u, GetRecordCounts(ua.ctx).keptBytes);
}

// Large requests from 20 addresses, one at a time and never answered, fill what strangers may
// share of the budget: the rest get 503, but a new call's INVITE still finds room, from a fresh
// address and from one of the flooding ones, while another stranger's OPTIONS is refused.
TEST(SipuaLoad, FloodFromManyAddressesLeavesRoomForCalls)
{
    Ua ua;
    ASSERT_EQ(0, ua.Start());
    std::vector<std::unique_ptr<Peer>> flood;
    for (int i = 0; i < 20; ++i)
        flood.push_back(std::make_unique<Peer>("127.0.0." + std::to_string(10 + i)));
    const std::string pad = "X-Pad: " + std::string(12000, 'p') + "\r\n";
    int refused = 0;
    // Ten rounds of 12 kB, then small ones that fill what is left to the last few hundred bytes.
    for (int round = 0; round < 13; ++round) {
        for (size_t i = 0; i < flood.size(); ++i) {
            const uint64_t before = GetRecordCounts(ua.ctx).received;
            const std::string id = "f" + std::to_string(round) + "-" + std::to_string(i);
            flood[i]->Send(ua.port,
                           Request("OPTIONS", ua.port, *flood[i], id, round < 10 ? pad : ""));
            for (int k = 0; k < 5000 && GetRecordCounts(ua.ctx).received == before; ++k)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    for (const auto& p : flood)
        for (std::string r; !(r = p->Recv(20)).empty();)
            refused += StatusOf(r) == 503;
    const RecordCounts full = GetRecordCounts(ua.ctx);
    EXPECT_GT(refused, 0) << "the flood never reached the budget";
    EXPECT_LE(full.keptBytes, kMaxKeptBytes - kCallReserveBytes);

    // Each caller's INVITE reaches the caller of the library, not a 503.
    Peer caller("127.0.0.40");
    struct Case {
        const Peer* peer;
        const char* id;
    };
    for (const Case& c : {Case{&caller, "call-new"}, Case{flood[3].get(), "call-flooder"}}) {
        c.peer->Send(
            ua.port,
            Request("INVITE", ua.port, *c.peer, c.id, Contact(*c.peer), "", sipuatest::kOfferSdp));
        std::string answer;
        for (int i = 0; i < 20 && answer.empty(); ++i)
            if (const std::string r = c.peer->Recv(10); HeaderOf(r, "Call-ID") == c.id)
                answer = r;
        EXPECT_NE(503, StatusOf(answer)) << c.id << " refused for room";
    }
    // Another stranger's request stays out of the calls' reserve.
    Peer late("127.0.0.41");
    late.Send(ua.port, Request("OPTIONS", ua.port, late, "late", pad));
    std::string lateAnswer;
    for (int i = 0; i < 100 && lateAnswer.empty(); ++i)
        lateAnswer = late.Recv(10);
    EXPECT_EQ(503, StatusOf(lateAnswer));
    int invites = 0;
    Serve(ua.ctx, 1000, [&invites](eXosip_event_t* ev) {
        invites += ev->type == EXOSIP_CALL_INVITE;
    });
    EXPECT_EQ(2, invites);
}

// --- callers that never finish a call ---

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point t)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

struct RingCase {
    const char* name;
    const char* expires;  // the INVITE's Expires header line, or ""
    int boundMs;          // when the INVITE is to get 480 (T1 = 20 ms: 120 x T1 = 2.4 s)
};

class SipuaRinging : public testing::TestWithParam<RingCase> {};

// An INVITE nobody answers (the caller neither answers nor ends the wait) gets 480 at the
// ringing bound, and its call is released: the line is free for the next caller.
TEST_P(SipuaRinging, UnansweredInviteGets480AtTheBound)
{
    Ua ua;
    ua.t1 = 20;
    ASSERT_EQ(0, ua.Start());
    Peer peer("127.0.0.2");
    const Clock::time_point sent = Clock::now();
    peer.Send(ua.port,
              Request("INVITE",
                      ua.port,
                      peer,
                      "ring",
                      Contact(peer) + GetParam().expires,
                      "",
                      sipuatest::kOfferSdp));
    std::vector<int> events;
    const std::string final = FinalFor(
        peer, ua.ctx, "ring", 10000, [&](eXosip_event_t* ev) { events.push_back(ev->type); });
    const double ms = MsSince(sent);
    ASSERT_EQ(480, StatusOf(final)) << final;
    EXPECT_GE(ms, GetParam().boundMs - 60);
    EXPECT_LE(ms, GetParam().boundMs + 1500);
    Serve(ua.ctx, 100, [&](eXosip_event_t* ev) { events.push_back(ev->type); });
    EXPECT_EQ((std::vector<int>{EXOSIP_CALL_INVITE, EXOSIP_CALL_RELEASED}), events);
    EXPECT_EQ(0u, GetRecordCounts(ua.ctx).calls);
}

INSTANTIATE_TEST_SUITE_P(
    Table,
    SipuaRinging,
    testing::Values(RingCase{"no_expires", "", 2400},
                    RingCase{"shorter_expires", "Expires: 1\r\n", 1000},
                    RingCase{"longer_expires_capped", "Expires: 3600\r\n", 2400}),
    [](const testing::TestParamInfo<RingCase>& row) { return std::string(row.param.name); });

// A 200 the caller never ACKs, from a caller that is gone (no answer to anything): the 200 is
// resent for 64 x T1, then a BYE goes out and the call is released at once, not when that BYE
// gives up another 64 x T1 later. The BYE's transaction then ends unreported.
TEST(SipuaLoad, UnacknowledgedAnswerFreesTheCallAt64T1)
{
    Ua ua;  // T1 50 ms: 64 x T1 = 3.2 s
    ASSERT_EQ(0, ua.Start());
    Peer peer("127.0.0.2");
    peer.Send(ua.port,
              Request("INVITE", ua.port, peer, "noack", Contact(peer), "", sipuatest::kOfferSdp));
    eXosip_event_t* in = ua.Wait(EXOSIP_CALL_INVITE, 10000);
    ASSERT_NE(nullptr, in);
    const Clock::time_point answered = Clock::now();
    ASSERT_EQ(0, eXosip_call_send_answer(ua.ctx, in->tid, 200, nullptr));
    eXosip_event_free(in);
    eXosip_event_t* released = ua.Wait(EXOSIP_CALL_RELEASED, 15000);
    const double ms = MsSince(answered);
    ASSERT_NE(nullptr, released);
    eXosip_event_free(released);
    EXPECT_GE(ms, 64 * ua.t1 - 60);
    EXPECT_LE(ms, 96 * ua.t1);
    int oks = 0, byes = 0;
    for (std::string m; !(m = peer.Recv(200)).empty();) {
        oks += StatusOf(m) == 200;
        byes += m.compare(0, 4, "BYE ") == 0;
    }
    EXPECT_GT(oks, 1);
    EXPECT_GE(byes, 1);
    // The BYE runs into its own time-out; nothing of it reaches the caller.
    ua.seen.clear();
    const auto end = Clock::now() + std::chrono::seconds(15);
    while (GetRecordCounts(ua.ctx).txns != 0 && Clock::now() < end)
        ua.Drain(100);
    EXPECT_EQ(0u, GetRecordCounts(ua.ctx).txns);
    EXPECT_EQ(std::vector<int>{}, ua.seen);
}

// --- sizes, path headers and strays at their limits ---

struct LimitCase {
    const char* name;
    std::string text;  // @U@: the agent's port; @P@: the peer's port
    int status;        // 0: dropped and counted; -1: nothing answered, nothing counted
};

std::string Vias(int n)
{
    std::string v = "Via: SIP/2.0/UDP 127.0.0.1:@P@;branch=z9hG4bK-l1;rport\r\n";
    for (int i = 1; i < n; ++i)
        v += "Via: SIP/2.0/UDP 10.0.0." + std::to_string(i % 250 + 1) + ":5060;branch=z9hG4bK-h" +
             std::to_string(i) + "\r\n";
    return v;
}

const std::string kFromTo = "From: <sip:a@127.0.0.1>;tag=f1\r\nTo: <sip:b@127.0.0.1>\r\n";

std::string Options(const std::string& vias, const std::string& extra = "")
{
    return "OPTIONS sip:b@127.0.0.1:@U@ SIP/2.0\r\n" + vias + kFromTo +
           "Call-ID: l1\r\nCSeq: 1 OPTIONS\r\n" + extra + "Content-Length: 0\r\n\r\n";
}

// text with a padding header before its Content-Length, exactly bytes long once each @U@ and
// @P@ is a port of five digits.
std::string PadTo(std::string text, size_t bytes)
{
    size_t filled = text.size();
    for (const char* p : {"@U@", "@P@"})
        for (size_t at = text.find(p); at != std::string::npos; at = text.find(p, at + 3))
            filled += 2;
    const std::string line = "X-Pad: " + std::string(bytes - filled - 9, 'x') + "\r\n";
    text.insert(text.find("Content-Length"), line);
    return text;
}

std::vector<LimitCase> LimitCases()
{
    const std::string route = "Route: <sip:10.0.0.1;lr>\r\nRecord-Route: <sip:10.0.0.2;lr>\r\n";
    return {
        {"via_70", Options(Vias(70)), 405},
        {"via_71", Options(Vias(71)), 400},
        {"via_68_route_record_route", Options(Vias(68), route), 405},
        {"via_69_route_record_route", Options(Vias(69), route), 400},
        {"size_16384", PadTo(Options(Vias(1)), 16384), 405},
        {"size_16385", PadTo(Options(Vias(1)), 16385), 513},
        {"size_65000_via_1000", PadTo(Options(Vias(1000)), 65000), 513},
        {"size_16385_via_unreadable", PadTo(Options("Via: nonsense\r\n"), 16385), 0},
        {"size_16385_ack",
         PadTo("ACK sip:b@127.0.0.1:@U@ SIP/2.0\r\n" + Vias(1) + kFromTo +
                   "Call-ID: l1\r\nCSeq: 1 ACK\r\nContent-Length: 0\r\n\r\n",
               16385),
         0},
        {"start_line_double_space",
         "OPTIONS  SIP/2.0\r\n" + Vias(1) + kFromTo +
             "Call-ID: l1\r\nCSeq: 1 OPTIONS\r\nContent-Length: 0\r\n\r\n",
         400},
        {"start_line_without_version",
         "INVITE sip:b@127.0.0.1\r\n" + Vias(1) + kFromTo +
             "Call-ID: l1\r\nCSeq: 1 INVITE\r\nContent-Length: 0\r\n\r\n",
         400},
        {"start_line_double_space_no_via",
         "OPTIONS  SIP/2.0\r\n" + kFromTo +
             "Call-ID: l1\r\nCSeq: 1 OPTIONS\r\nContent-Length: 0\r\n\r\n",
         0},
        {"start_line_double_space_no_cseq",
         "OPTIONS  SIP/2.0\r\n" + Vias(1) + kFromTo + "Call-ID: l1\r\nContent-Length: 0\r\n\r\n",
         0},
        {"ack_unknown_transaction",
         "ACK sip:b@127.0.0.1:@U@ SIP/2.0\r\n" + Vias(1) + kFromTo.substr(0, kFromTo.size() - 2) +
             ";tag=gone\r\nCall-ID: l1\r\nCSeq: 1 ACK\r\nContent-Length: 0\r\n\r\n",
         -1},
        {"cancel_unknown_transaction",
         "CANCEL sip:b@127.0.0.1:@U@ SIP/2.0\r\n" + Vias(1) + kFromTo +
             "Call-ID: l1\r\nCSeq: 1 CANCEL\r\nContent-Length: 0\r\n\r\n",
         481},
        {"bye_unknown_dialog",
         "BYE sip:b@127.0.0.1:@U@ SIP/2.0\r\n" + Vias(1) + kFromTo.substr(0, kFromTo.size() - 2) +
             ";tag=gone\r\nCall-ID: l1\r\nCSeq: 2 BYE\r\nContent-Length: 0\r\n\r\n",
         481},
    };
}

class SipuaLimits : public testing::TestWithParam<LimitCase> {};

TEST_P(SipuaLimits, GetsItsAnswerOrIsDropped)
{
    Ua ua;
    ua.t1 = 10;
    ASSERT_EQ(0, ua.Start());
    Peer peer;
    ASSERT_GE(ua.port, 10000);
    ASSERT_GE(peer.port, 10000);
    std::string text = GetParam().text;
    for (size_t at; (at = text.find("@U@")) != std::string::npos;)
        text.replace(at, 3, std::to_string(ua.port));
    for (size_t at; (at = text.find("@P@")) != std::string::npos;)
        text.replace(at, 3, std::to_string(peer.port));
    if (std::string(GetParam().name).compare(0, 5, "size_") == 0) {
        ASSERT_EQ(std::string(GetParam().name).substr(5, 5), std::to_string(text.size()));
    }
    const uint64_t droppedBefore = GetRecordCounts(ua.ctx).dropped;
    peer.Send(ua.port, text);
    if (GetParam().status > 0) {
        const std::string answer = FinalFor(peer, ua.ctx, "l1", 10000, AnswerNothing);
        EXPECT_EQ(GetParam().status, StatusOf(answer)) << answer.substr(0, 200);
        EXPECT_EQ(droppedBefore, GetRecordCounts(ua.ctx).dropped);
    } else {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (GetRecordCounts(ua.ctx).received == 0 && std::chrono::steady_clock::now() < end)
            Serve(ua.ctx, 5, AnswerNothing);
        Serve(ua.ctx, 300, AnswerNothing);
        EXPECT_EQ(droppedBefore + (GetParam().status == 0 ? 1 : 0),
                  GetRecordCounts(ua.ctx).dropped);
        EXPECT_EQ("", peer.Recv(50));
    }
    // Whatever was answered leaves nothing behind once its transaction ends.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (GetRecordCounts(ua.ctx).keptBytes != 0 && std::chrono::steady_clock::now() < end)
        Serve(ua.ctx, 10, AnswerNothing);
    const RecordCounts n = GetRecordCounts(ua.ctx);
    EXPECT_EQ(0u, n.txns + n.osipTxns + n.calls + n.dialogs + n.refusedInvites + n.sources);
}

INSTANTIATE_TEST_SUITE_P(Table,
                         SipuaLimits,
                         testing::ValuesIn(LimitCases()),
                         [](const testing::TestParamInfo<LimitCase>& row) {
                             return std::string(row.param.name);
                         });

}  // namespace sipua_load_test
