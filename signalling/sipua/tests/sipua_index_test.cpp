// Messages find their transactions and dialogs by key: the records libosip2's own search and a
// walk over every dialog found, also for messages shaped to confuse a key (a branch shared by two
// methods, a branch of 2,000 characters, a Call-ID shared by dialogs, a CANCEL of nothing). And
// no key outlives its record, whichever way and in whichever order the records end: under ASan
// a stale pointer in an index is a use after free the moment a message looks it up.
// The receive path runs directly under the context lock, as the network thread runs it; a UDP
// socket on loopback is the peer the answers go to.
#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <poll.h>
#include <set>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "sipua_internal.h"
#include "sipua_test_util.h"
#include "udp_loopback.h"

namespace sipua_index_test {

using namespace sipua;
using sipuatest::Ua;

namespace {

// A started context and the peer socket its answers go to.
struct Station {
    Ua ua;
    int sink = -1;
    int sinkPort = 0;

    explicit Station(int t1)
    {
        ua.t1 = t1;
        EXPECT_EQ(0, ua.Start());
        sink = OpenLoopbackUdp(&sinkPort);
    }
    ~Station()
    {
        if (sink >= 0)
            close(sink);
    }

    // text as if the peer sent it; its events are queued when this returns.
    void Feed(const std::string& text)
    {
        Lock lock(ua.ctx->mutex);
        ReceiveMessage(ua.ctx, text.data(), text.size(), "127.0.0.1", sinkPort, -1);
        RunTransactions(ua.ctx);
    }

    eXosip_event_t* Next() { return eXosip_event_wait(ua.ctx, 0, 0); }

    // The statuses the peer got so far, in order.
    std::vector<int> Answers()
    {
        std::vector<int> got;
        char buf[65536];
        for (;;) {
            pollfd p{sink, POLLIN, 0};
            if (poll(&p, 1, 0) <= 0)
                return got;
            const ssize_t n = recv(sink, buf, sizeof(buf), 0);
            if (n > 8 && std::string(buf, 8) == "SIP/2.0 ")
                got.push_back(atoi(buf + 8));
        }
    }

    size_t OsipTxns() { return GetRecordCounts(ua.ctx).osipTxns; }
};

// A request from the peer. branch "" leaves the parameter out; via is the sent-by.
std::string Req(const std::string& method,
                const Station& s,
                const std::string& branch,
                const std::string& callId,
                const std::string& fromTag,
                const std::string& toTag = "",
                int cseq = 1,
                const std::string& via = "")
{
    const std::string sentBy = via.empty() ? "127.0.0.1:" + std::to_string(s.sinkPort) : via;
    return method + " sip:b@127.0.0.1:" + std::to_string(s.ua.port) +
           " SIP/2.0\r\nVia: SIP/2.0/UDP " + sentBy + (branch.empty() ? "" : ";branch=" + branch) +
           ";rport\r\nMax-Forwards: 70\r\nFrom: <sip:a@127.0.0.1>;tag=" + fromTag +
           "\r\nTo: <sip:b@127.0.0.1>" + (toTag.empty() ? "" : ";tag=" + toTag) +
           "\r\nCall-ID: " + callId + "\r\nCSeq: " + std::to_string(cseq) + " " + method +
           "\r\nContact: <sip:a@127.0.0.1:" + std::to_string(s.sinkPort) +
           ">\r\nContent-Length: 0\r\n\r\n";
}

// Every pointer the indexes hold is a transaction the registry holds, in the timer queue at its
// own due time; libosip2's lists stay empty. Pointers are compared, never followed.
void ExpectIndexesSound(eXosip_t* ctx)
{
    Lock lock(ctx->mutex);
    for (const auto& kv : ctx->txnsByKey)
        EXPECT_EQ(1u, ctx->osipTxns.count(kv.second)) << "stale key " << kv.first.substr(0, 40);
    for (osip_transaction_t* tr : ctx->legacyServerTxns)
        EXPECT_EQ(1u, ctx->osipTxns.count(tr));
    for (osip_transaction_t* tr : ctx->busyTxns)
        EXPECT_EQ(1u, ctx->osipTxns.count(tr));
    EXPECT_EQ(ctx->busyTxns.size(), ctx->busySet.size());
    for (const auto& due : ctx->osipTimers) {
        auto it = ctx->osipTxns.find(due.second);
        ASSERT_NE(ctx->osipTxns.end(), it);
        EXPECT_EQ(it->second, due.first);
    }
    EXPECT_LE(ctx->txnsByKey.size() + ctx->legacyServerTxns.size(), ctx->osipTxns.size());
    EXPECT_EQ(0,
              osip_list_size(&ctx->osip->osip_ict_transactions) +
                  osip_list_size(&ctx->osip->osip_ist_transactions) +
                  osip_list_size(&ctx->osip->osip_nict_transactions) +
                  osip_list_size(&ctx->osip->osip_nist_transactions));
}

// A first request answered 200 by the caller (its transaction then stays for resends), then a
// second: absorbed by the first's transaction (no event, the 200 sent again) or a new one.
struct KeyCase {
    const char* name;
    std::string (*first)(const Station&);
    std::string (*second)(const Station&);
    bool absorbed;
};

const std::string kLong(1993, 'x');  // with the 7 characters of the cookie: 2,000

const KeyCase kKeyCases[] = {
    {"copy_of_the_request",
     [](const Station& s) { return Req("MESSAGE", s, "z9hG4bK-1", "c1", "f1"); },
     [](const Station& s) { return Req("MESSAGE", s, "z9hG4bK-1", "c1", "f1"); },
     true},
    {"same_branch_other_method",
     [](const Station& s) { return Req("MESSAGE", s, "z9hG4bK-1", "c1", "f1"); },
     [](const Station& s) { return Req("OPTIONS", s, "z9hG4bK-1", "c1", "f1"); },
     false},
    {"branch_of_2000_characters",
     [](const Station& s) { return Req("MESSAGE", s, "z9hG4bK" + kLong, "c1", "f1"); },
     [](const Station& s) { return Req("MESSAGE", s, "z9hG4bK" + kLong, "c1", "f1"); },
     true},
    {"long_branch_other_last_character",
     [](const Station& s) { return Req("MESSAGE", s, "z9hG4bK" + kLong, "c1", "f1"); },
     [](const Station& s) {
         return Req("MESSAGE", s, "z9hG4bK" + kLong.substr(1) + "y", "c1", "f1");
     },
     false},
    {"same_branch_other_sent_by",
     [](const Station& s) { return Req("MESSAGE", s, "z9hG4bK-1", "c1", "f1"); },
     [](const Station& s) {
         return Req("MESSAGE", s, "z9hG4bK-1", "c1", "f1", "", 1, "a.invalid");
     },
     false},
    {"no_port_counts_as_5060",
     [](const Station& s) {
         return Req("MESSAGE", s, "z9hG4bK-1", "c1", "f1", "", 1, "127.0.0.1:5060");
     },
     [](const Station& s) {
         return Req("MESSAGE", s, "z9hG4bK-1", "c1", "f1", "", 1, "127.0.0.1");
     },
     true},
    {"old_branch_copy",
     [](const Station& s) { return Req("MESSAGE", s, "old-1", "c1", "f1"); },
     [](const Station& s) { return Req("MESSAGE", s, "old-1", "c1", "f1"); },
     true},
    {"no_branch_copy",
     [](const Station& s) { return Req("MESSAGE", s, "", "c1", "f1"); },
     [](const Station& s) { return Req("MESSAGE", s, "", "c1", "f1"); },
     true},
    {"old_branch_next_cseq",
     [](const Station& s) { return Req("MESSAGE", s, "old-1", "c1", "f1"); },
     [](const Station& s) { return Req("MESSAGE", s, "old-1", "c1", "f1", "", 2); },
     false},
    {"old_branch_of_the_cookie_length",
     [](const Station& s) { return Req("MESSAGE", s, "abcdefg-1", "c1", "f1"); },
     [](const Station& s) { return Req("MESSAGE", s, "z9hG4bK-1", "c1", "f1"); },
     false},
};

class SipuaKeys : public testing::TestWithParam<KeyCase> {};

TEST_P(SipuaKeys, CopyIsAbsorbedOtherRequestIsNew)
{
    const KeyCase& c = GetParam();
    Station s(5000);
    s.Feed(c.first(s));
    eXosip_event_t* ev = s.Next();
    ASSERT_NE(nullptr, ev);
    EXPECT_EQ(EXOSIP_MESSAGE_NEW, ev->type);
    ASSERT_EQ(0, eXosip_message_send_answer(s.ua.ctx, ev->tid, 200, nullptr));
    eXosip_event_free(ev);
    {
        Lock lock(s.ua.ctx->mutex);
        RunTransactions(s.ua.ctx);
    }
    const size_t held = s.OsipTxns();
    s.Feed(c.second(s));
    ev = s.Next();
    if (c.absorbed) {
        EXPECT_EQ(nullptr, ev) << "a copy made a new transaction";
        EXPECT_EQ(held, s.OsipTxns());
    } else {
        ASSERT_NE(nullptr, ev) << "a new request was taken for a copy";
        EXPECT_EQ(held + 1, s.OsipTxns());
    }
    eXosip_event_free(ev);
    ExpectIndexesSound(s.ua.ctx);
}

INSTANTIATE_TEST_SUITE_P(Table, SipuaKeys, testing::ValuesIn(kKeyCases), [](const auto& i) {
    return std::string(i.param.name);
});

// A CANCEL whose branch names no INVITE gets 481 and leaves the pending INVITE of the same call
// (another branch) alone; the CANCEL of that INVITE finds it.
TEST(SipuaIndex, CancelFindsItsInviteOrNothing)
{
    Station s(5000);
    s.Feed(Req("INVITE", s, "z9hG4bK-inv", "call", "f1"));
    eXosip_event_t* ev = s.Next();
    ASSERT_NE(nullptr, ev);
    EXPECT_EQ(EXOSIP_CALL_INVITE, ev->type);
    eXosip_event_free(ev);
    s.Answers();
    const size_t held = s.OsipTxns();
    s.Feed(Req("CANCEL", s, "z9hG4bK-other", "call", "f1"));
    EXPECT_EQ(std::vector<int>{481}, s.Answers()) << "the CANCEL touched the INVITE";
    EXPECT_EQ(nullptr, s.Next());
    EXPECT_EQ(held + 1, s.OsipTxns());  // the CANCEL's own, kept for its resends

    s.Feed(Req("CANCEL", s, "z9hG4bK-inv", "call", "f1"));
    const std::vector<int> answers = s.Answers();
    EXPECT_NE(answers.end(), std::find(answers.begin(), answers.end(), 200));
    EXPECT_NE(answers.end(), std::find(answers.begin(), answers.end(), 487));
    ExpectIndexesSound(s.ua.ctx);
}

// Our INVITE forked into early dialogs that share its Call-ID: a request from one fork reaches
// that fork's dialog, one with a tag no fork has gets 481.
TEST(SipuaIndex, DialogsSharingACallIdAreToldApartByTag)
{
    Station s(5000);
    const std::string peer = "sip:peer@127.0.0.1:" + std::to_string(s.sinkPort);
    osip_message_t* invite = nullptr;
    ASSERT_EQ(
        0,
        eXosip_call_build_initial_invite(
            s.ua.ctx, &invite, ("<" + peer + ">").c_str(), "<sip:b@127.0.0.1>", nullptr, nullptr));
    const int cid = eXosip_call_send_initial_invite(s.ua.ctx, invite);
    ASSERT_GT(cid, 0);
    std::string branch, callId, ourTag;
    for (int i = 0; i < 30000 && branch.empty(); ++i) {
        {
            Lock lock(s.ua.ctx->mutex);
            Txn* t = FindTxn(s.ua.ctx, FindCall(s.ua.ctx, cid)->inviteTid);
            if (t != nullptr && t->tr != nullptr && t->tr->state == ICT_CALLING) {
                branch = BranchOf(t->request);
                callId = CallIdKey(t->request->call_id);
                ourTag = TagOf(t->request->from);
            }
        }
        if (branch.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_FALSE(branch.empty()) << "the INVITE was never sent";
    std::vector<int> dids;
    for (int k = 0; k < 3; ++k) {
        s.Feed("SIP/2.0 180 Ringing\r\nVia: SIP/2.0/UDP 127.0.0.1:" + std::to_string(s.ua.port) +
               ";branch=" + branch + "\r\nFrom: <sip:b@127.0.0.1>;tag=" + ourTag + "\r\nTo: <" +
               peer + ">;tag=fork" + std::to_string(k) + "\r\nCall-ID: " + callId +
               "\r\nCSeq: 1 INVITE\r\nContact: <" + peer + ">\r\nContent-Length: 0\r\n\r\n");
        eXosip_event_t* ev = s.Next();
        ASSERT_NE(nullptr, ev);
        EXPECT_EQ(EXOSIP_CALL_RINGING, ev->type);
        dids.push_back(ev->did);
        eXosip_event_free(ev);
    }
    EXPECT_EQ(3u, std::set<int>(dids.begin(), dids.end()).size());
    // From the peer, the tags turn round: its own tag is the From tag.
    auto info = [&](const std::string& theirTag, int n) {
        return "INFO sip:b@127.0.0.1:" + std::to_string(s.ua.port) +
               " SIP/2.0\r\nVia: SIP/2.0/UDP 127.0.0.1:" + std::to_string(s.sinkPort) +
               ";branch=z9hG4bK-info" + std::to_string(n) + "\r\nMax-Forwards: 70\r\nFrom: <" +
               peer + ">;tag=" + theirTag + "\r\nTo: <sip:b@127.0.0.1>;tag=" + ourTag +
               "\r\nCall-ID: " + callId + "\r\nCSeq: " + std::to_string(n) +
               " INFO\r\nContent-Length: 0\r\n\r\n";
    };
    for (int k : {1, 0, 2}) {
        s.Feed(info("fork" + std::to_string(k), 10 + k));
        eXosip_event_t* ev = s.Next();
        ASSERT_NE(nullptr, ev);
        EXPECT_EQ(EXOSIP_CALL_MESSAGE_NEW, ev->type);
        EXPECT_EQ(dids[static_cast<size_t>(k)], ev->did) << "fork" << k;
        eXosip_event_free(ev);
    }
    {
        Lock lock(s.ua.ctx->mutex);
        RunTransactions(s.ua.ctx);  // the library answers the INFOs left unanswered
    }
    s.Answers();
    s.Feed(info("fork9", 20));
    EXPECT_EQ(nullptr, s.Next());
    EXPECT_EQ(std::vector<int>{481}, s.Answers());
    ExpectIndexesSound(s.ua.ctx);
}

// --- every way a record ends, in every order ---

// The ways a transaction ends before the context does. Each step makes the records that end
// its way, waits until they are freed and then sends every message that once matched a freed
// record: it must find a live record or none.
enum class End { kTimeout, kAnswer, kRefusal };

struct Ended {
    std::string text;  // a message that matched the record
    bool request;      // true: a request, which now makes a new transaction (or a resend)
};

class FreeOrder {
public:
    explicit FreeOrder(Station* s)
        : s_(s), peer_("sip:peer@127.0.0.1:" + std::to_string(s->sinkPort))
    {}

    void Step(End how, int n)
    {
        const std::string id = std::to_string(n);
        const int before = NewestId();
        switch (how) {
        case End::kTimeout:
            // Our OPTIONS and INVITE to a peer that never answers: Timers F and B.
            SendOptions();
            {
                osip_message_t* m = nullptr;
                ASSERT_EQ(0,
                          eXosip_call_build_initial_invite(
                              s_->ua.ctx, &m, To().c_str(), "<sip:b@127.0.0.1>", nullptr, nullptr));
                ASSERT_GT(eXosip_call_send_initial_invite(s_->ua.ctx, m), 0);
            }
            WaitSent(before, 2, false);
            break;
        case End::kAnswer:
            // The peer's MESSAGE answered by the caller (Timer J), one with an old-style branch,
            // and our OPTIONS answered by the peer (Timer K).
            for (const std::string& branch : {"z9hG4bK-a" + id, "old-a" + id})
                FromPeer(Req("MESSAGE", *s_, branch, "a" + branch, "f" + id), 200);
            SendOptions();
            WaitSent(before, 1, true);
            break;
        case End::kRefusal:
            // Requests the caller leaves (the library's 405 ends them at once) and an INVITE the
            // caller refuses (its transaction gives way to a small record for the ACK).
            for (const std::string& branch : {"z9hG4bK-r" + id, "old-r" + id})
                FromPeer(Req("MESSAGE", *s_, branch, "r" + branch, "f" + id), 0);
            FromPeer(Req("INVITE", *s_, "z9hG4bK-i" + id, "i" + id, "f" + id), 486);
            break;
        }
        // Everything the step made ends: wait until the registry holds none of it.
        WaitFreed(before);
        ExpectIndexesSound(s_->ua.ctx);
        LookUpEnded();
    }

private:
    std::string To() const { return "<" + peer_ + ">"; }

    void SendOptions()
    {
        osip_message_t* m = nullptr;
        ASSERT_EQ(0,
                  eXosip_options_build_request(
                      s_->ua.ctx, &m, To().c_str(), "<sip:b@127.0.0.1>", nullptr));
        ASSERT_GT(eXosip_options_send_request(s_->ua.ctx, m), 0);
    }

    // A request from the peer that the caller answers with status (0: leaves it unanswered).
    void FromPeer(const std::string& text, int status)
    {
        s_->Feed(text);
        eXosip_event_t* ev = s_->Next();
        ASSERT_NE(nullptr, ev);
        if (status != 0) {
            const int rc = ev->type == EXOSIP_CALL_INVITE
                               ? eXosip_call_send_answer(s_->ua.ctx, ev->tid, status, nullptr)
                               : eXosip_message_send_answer(s_->ua.ctx, ev->tid, status, nullptr);
            EXPECT_EQ(0, rc);
        }
        eXosip_event_free(ev);
        ended_.push_back({text, true});
    }

    // The newest transaction's id (libosip2 counts them up): a step's own ones are newer.
    int NewestId()
    {
        Lock lock(s_->ua.ctx->mutex);
        int newest = 0;
        for (const auto& kv : s_->ua.ctx->osipTxns)
            newest = std::max(newest, kv.first->transactionid);
        return newest;
    }

    // Our own requests of this step: once their transactions exist, the responses that would
    // match them are kept for the look-ups (a 200 to each; the INVITE's is a stray 2xx).
    // answer: the peer answers them now (an OPTIONS then ends by Timer K).
    void WaitSent(int before, size_t count, bool answer)
    {
        std::vector<std::string> responses;
        for (int i = 0; i < 30000; ++i) {
            {
                Lock lock(s_->ua.ctx->mutex);
                responses.clear();
                for (const auto& kv : s_->ua.ctx->txns) {
                    const Txn* t = kv.second;
                    if (t->tr == nullptr || t->tr->transactionid <= before ||
                        (t->kind != ICT && t->kind != NICT))
                        continue;
                    responses.push_back(ResponseTo(t->request, 200));
                }
            }
            if (responses.size() >= count)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_GE(responses.size(), count) << "our requests never got their transactions";
        for (const std::string& r : responses) {
            if (answer)
                s_->Feed(r);
            ended_.push_back({r, false});
        }
    }

    static std::string ResponseTo(const osip_message_t* req, int status)
    {
        osip_via_t* via = nullptr;
        osip_message_get_via(req, 0, &via);
        char* viaText = nullptr;
        osip_via_to_str(via, &viaText);
        char* fromText = nullptr;
        osip_from_to_str(req->from, &fromText);
        char* toText = nullptr;
        osip_to_to_str(req->to, &toText);
        const std::string r = "SIP/2.0 " + std::to_string(status) + " OK\r\nVia: " + viaText +
                              "\r\nFrom: " + fromText + "\r\nTo: " + toText +
                              ";tag=answer\r\nCall-ID: " + CallIdKey(req->call_id) +
                              "\r\nCSeq: " + req->cseq->number + " " + req->cseq->method +
                              "\r\nContent-Length: 0\r\n\r\n";
        osip_free(viaText);
        osip_free(fromText);
        osip_free(toText);
        return r;
    }

    void WaitFreed(int before)
    {
        size_t left = 0;
        for (int i = 0; i < 30000; ++i) {
            eXosip_event_free(s_->Next());  // timeouts and answers reported meanwhile
            {
                Lock lock(s_->ua.ctx->mutex);
                left = 0;
                for (const auto& kv : s_->ua.ctx->osipTxns)
                    left += kv.first->transactionid > before ? 1 : 0;
            }
            if (left == 0)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        std::string which;
        {
            Lock lock(s_->ua.ctx->mutex);
            for (const auto& kv : s_->ua.ctx->osipTxns)
                if (kv.first->transactionid > before)
                    which += " kind " + std::to_string(kv.first->ctx_type) + " state " +
                             std::to_string(kv.first->state) + " due " + std::to_string(kv.second) +
                             " method " + kv.first->cseq->method;
        }
        FAIL() << left << " transactions of the step never ended:" << which;
    }

    // Every message of a freed record again: a request makes a new transaction (or is answered
    // from a refused INVITE's record), which the caller leaves to end; a response finds nothing.
    void LookUpEnded()
    {
        for (const Ended& e : ended_) {
            const size_t held = s_->OsipTxns();
            s_->Feed(e.text);
            eXosip_event_free(s_->Next());
            if (!e.request) {
                EXPECT_LE(s_->OsipTxns(), held) << "a response made a record";
            }
            ExpectIndexesSound(s_->ua.ctx);
        }
        eXosip_event_t* ev;
        while ((ev = s_->Next()) != nullptr)
            eXosip_event_free(ev);
    }

    Station* s_;
    std::string peer_;
    std::vector<Ended> ended_;
};

// Under ASan: each order of the three endings, then the context ends while server records are
// still live (a request the caller holds, one with an old-style branch, an INVITE it holds);
// their events are freed after the context.
TEST(SipuaIndex, RecordsEndInEveryOrderAndLeaveNoKey)
{
    std::vector<End> order = {End::kTimeout, End::kAnswer, End::kRefusal};
    int n = 0;
    do {
        std::vector<eXosip_event_t*> held;
        {
            Station s(5);
            FreeOrder steps(&s);
            for (End how : order) {
                steps.Step(how, ++n);
                if (testing::Test::HasFatalFailure())
                    return;
            }
            for (const std::string& branch :
                 {std::string("z9hG4bK-live"), std::string("old-live")}) {
                s.Feed(Req("MESSAGE", s, branch, "l" + branch, "live"));
                held.push_back(s.Next());
            }
            s.Feed(Req("INVITE", s, "z9hG4bK-live-inv", "live-inv", "live"));
            held.push_back(s.Next());
            ExpectIndexesSound(s.ua.ctx);
            EXPECT_GE(s.OsipTxns(), 3u);
        }
        for (eXosip_event_t* ev : held) {
            EXPECT_NE(nullptr, ev);
            eXosip_event_free(ev);
        }
    } while (std::next_permutation(order.begin(), order.end()));
}

}  // namespace

}  // namespace sipua_index_test
