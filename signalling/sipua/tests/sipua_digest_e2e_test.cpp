// Digest registration against sipp registrars on loopback: one that offers SHA-256 before MD5 in
// one 401, and one that calls every nonce stale. Each sipp is a child of the test (-m 1, its own
// time-out), stopped by its PID.
#include <gtest/gtest.h>
#include <memory>
#include <openssl/evp.h>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "free_port.h"
#include "peer_runner.h"
#include "sipua_test_util.h"

namespace sipua_digest_e2e_test {

using namespace sipua;
using sipuatest::Ua;

namespace {

const std::string kScenarios = SIPUA_SIPP_DIR;

// sipp as a registrar (UAS) on 127.0.0.1 with one scenario.
struct Registrar {
    bool Start(const std::string& scenario)
    {
        if (FindProgram("sipp").empty()) {
            ADD_FAILURE() << MissingPeer("sipp");
            return false;
        }
        port = PickFreePort(SOCK_DGRAM, "127.0.0.1");
        if (port == 0) {
            ADD_FAILURE() << "no free port on 127.0.0.1";
            return false;
        }
        peer = std::make_unique<PeerRunner>("sipp", dir.File("sipp.log"));
        if (!peer->Start(
                sipuatest::SippArgv(kScenarios + "/" + scenario, "127.0.0.1", port, dir.path()))) {
            ADD_FAILURE() << peer->error;
            return false;
        }
        return peer->WaitForPort(SOCK_DGRAM, "127.0.0.1", port, kPeerReadyBoundMs);
    }

    // sipp ends by itself; exit status 0 means every step of the scenario passed.
    bool Passed()
    {
        if (!peer->WaitForExit(20000)) {
            peer->Stop(3000);
            ADD_FAILURE() << "sipp did not finish";
            return false;
        }
        const int st = peer->exitStatus();
        const bool ok = WIFEXITED(st) && WEXITSTATUS(st) == 0;
        if (!ok)
            peer->PrintLog();
        return ok;
    }

    // Sends the initial REGISTER of alice@test.local to this registrar; the rid.
    int Register(Ua& ua)
    {
        osip_message_t* reg = nullptr;
        const std::string uri = "sip:127.0.0.1:" + std::to_string(port);
        const int rid = eXosip_register_build_initial_register(
            ua.ctx, "<sip:alice@test.local>", uri.c_str(), nullptr, 60, &reg);
        if (rid <= 0)
            return rid;
        const int rc = eXosip_register_send_register(ua.ctx, rid, reg);
        return rc == 0 ? rid : rc;
    }

    ScratchDir dir{"sipua-digest"};
    std::unique_ptr<PeerRunner> peer;
    uint16_t port = 0;
};

std::string Sha256Hex(const std::string& text)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(text.data(), text.size(), digest, &len, EVP_sha256(), nullptr);
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < len; ++i) {
        out.push_back(kHex[digest[i] >> 4]);
        out.push_back(kHex[digest[i] & 0xF]);
    }
    return out;
}

std::string Unq(const char* s)
{
    std::string v = s != nullptr ? s : "";
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"')
        v = v.substr(1, v.size() - 2);
    return v;
}

}  // namespace

TEST(SipuaSippDigest, RegistrarOfferingSha256BeforeMd5RegistersTheStation)
{
    Registrar r;
    ASSERT_TRUE(r.Start("sipua-reg-sha256.xml"));
    Ua ua;
    ua.t1 = 500;  // no retransmission while a busy sipp takes its time
    ASSERT_EQ(0, ua.Start());
    ASSERT_EQ(0,
              eXosip_add_authentication_info(ua.ctx, "alice", "alice", "secret", nullptr, nullptr));
    const int rid = r.Register(ua);
    ASSERT_GT(rid, 0);
    eXosip_event_t* ok = ua.Wait(EXOSIP_REGISTRATION_SUCCESS, 15000);
    ASSERT_NE(nullptr, ok);
    EXPECT_EQ(rid, ok->rid);
    // The answer sipp accepted, recomputed here from its own fields and the password.
    ASSERT_NE(nullptr, ok->request);
    osip_authorization_t* a = nullptr;
    ASSERT_EQ(0, osip_message_get_authorization(ok->request, 0, &a));
    ASSERT_NE(nullptr, a);
    EXPECT_EQ("SHA-256", Unq(a->algorithm));
    const std::string ha1 = Sha256Hex("alice:test.local:secret");
    const std::string ha2 = Sha256Hex("REGISTER:" + Unq(a->uri));
    EXPECT_EQ(Sha256Hex(ha1 + ":" + Unq(a->nonce) + ":" + Unq(a->nonce_count) + ":" +
                        Unq(a->cnonce) + ":auth:" + ha2),
              Unq(a->response));
    eXosip_event_free(ok);
    EXPECT_TRUE(r.Passed());
}

TEST(SipuaSippDigest, RegistrarCallingEveryNonceStaleGetsTwoAnswersThenNoMore)
{
    Registrar r;
    ASSERT_TRUE(r.Start("sipua-reg-stale.xml"));
    Ua ua;
    ua.t1 = 500;
    ASSERT_EQ(0, ua.Start());
    ASSERT_EQ(0,
              eXosip_add_authentication_info(ua.ctx, "alice", "alice", "secret", nullptr, nullptr));
    ASSERT_GT(r.Register(ua), 0);
    for (int i = 0; i < 3; ++i) {
        eXosip_event_t* ev = ua.Wait(EXOSIP_REGISTRATION_FAILURE, 15000);
        ASSERT_NE(nullptr, ev) << "challenge " << i + 1;
        ASSERT_NE(nullptr, ev->response);
        EXPECT_EQ(401, ev->response->status_code);
        eXosip_event_free(ev);
    }
    // sipp waits 3 s for a fourth REGISTER and fails if one comes; the automatic actions keep
    // running meanwhile. sipp's own time-out (20 s) bounds this.
    for (int i = 0; i < 300 && r.peer->Running(); ++i)
        ua.Drain(100);
    EXPECT_TRUE(r.Passed());
    EXPECT_FALSE(ua.Saw(EXOSIP_REGISTRATION_SUCCESS));
}

}  // namespace sipua_digest_e2e_test
