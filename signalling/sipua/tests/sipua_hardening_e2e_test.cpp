// The user agent against attackers made of real programs on loopback: sipp sends an INVITE whose
// Via names another host (which must get nothing), and a python client holds 70 TCP connections
// to the station while its registration over TCP to kamailio refreshes on its own connection.
// Each peer runs as a child of the test and is stopped by its PID.
#include <arpa/inet.h>
#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "free_port.h"
#include "peer_runner.h"
#include "sipua_internal.h"
#include "sipua_test_util.h"

namespace sipua_hardening_e2e_test {

using namespace sipua;
using sipuatest::Ua;

namespace {

const std::string kPeers = SIPUA_PEERS_DIR;
const std::string kTests = SIPUA_TESTS_DIR;

// A UDP socket bound to ip:port, -1 when the address is taken.
int BindUdp(const char* ip, int port)
{
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, ip, &a.sin_addr);
    if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Datagrams that reach fd within ms.
int CountDatagrams(int fd, int ms)
{
    int n = 0;
    pollfd p{fd, POLLIN, 0};
    while (poll(&p, 1, ms) > 0) {
        char buf[65536];
        if (recv(fd, buf, sizeof(buf), 0) >= 0)
            ++n;
        ms = 0;
    }
    return n;
}

// Our one outgoing connection (the registrar's): its socket, or -1 when there is none alive.
int OutgoingConnFd(eXosip_t* ctx)
{
    Lock lock(ctx->mutex);
    int fd = -1;
    for (const Conn* c : ctx->conns)
        if (!c->dead && !c->incoming)
            fd = fd == -1 ? c->fd : -2;  // -2: more than one
    return fd;
}

}  // namespace

TEST(SipuaSippReflection, ForgedViaGetsItsResponsesAtTheSourceAndNothingElsewhere)
{
    ASSERT_TRUE(RequirePeer("sipp"));
    ScratchDir dir("sipua-reflect");
    Ua ua;
    ASSERT_EQ(0, ua.Start());
    const uint16_t victimPort = PickFreePort(SOCK_DGRAM, "127.0.0.3");
    const int victim = BindUdp("127.0.0.3", victimPort);
    ASSERT_GE(victim, 0);
    const uint16_t sippPort = PickFreePort(SOCK_DGRAM);
    ASSERT_NE(0, sippPort);
    PeerRunner sipp("sipp", dir.File("sipp.log"));
    ASSERT_TRUE(sipp.Start({"sipp",
                            "127.0.0.1:" + std::to_string(ua.port),
                            "-sf",
                            std::string(SIPUA_SIPP_DIR) + "/sipua-uac-reflect.xml",
                            "-i",
                            "127.0.0.1",
                            "-p",
                            std::to_string(sippPort),
                            "-key",
                            "victim_port",
                            std::to_string(victimPort),
                            "-m",
                            "1",
                            "-t",
                            "u1",
                            "-timeout",
                            "20s",
                            "-timeout_error",
                            "-nostdin",
                            "-trace_err",
                            "-error_file",
                            dir.File("err.log")}))
        << sipp.error;
    eXosip_event_t* in = ua.Wait(EXOSIP_CALL_INVITE, 8000);
    ASSERT_NE(nullptr, in) << sipp.Log();
    EXPECT_EQ(0, eXosip_call_send_answer(ua.ctx, in->tid, 486, nullptr));
    eXosip_event_free(in);
    ASSERT_TRUE(sipp.WaitForExit(20000)) << sipp.Log();
    const int st = sipp.exitStatus();
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0)
        << sipp.Log() << ReadText(dir.File("err.log"));
    // The 486 was acknowledged, so nothing more is sent; a few T1 more for anything late.
    ua.Drain(4 * ua.t1);
    EXPECT_EQ(0, CountDatagrams(victim, 0)) << "datagrams reached 127.0.0.3";
    close(victim);
}

TEST(SipuaKamailioTcp, RegistrationRefreshesOnItsConnectionThrough70IncomingConnections)
{
    ASSERT_TRUE(RequirePeer("kamailio"));
    ASSERT_TRUE(RequirePeer("python3"));
    ScratchDir dir("sipua-kamtcp");
    const uint16_t sipPort = PickFreePort(SOCK_DGRAM);
    const uint16_t tcpPort = PickFreePort(SOCK_STREAM);
    ASSERT_NE(0, sipPort);
    ASSERT_NE(0, tcpPort);
    std::string cfg = ReadText(kPeers + "/kamailio/kamailio.cfg.in");
    ASSERT_FALSE(cfg.empty());
    const std::map<std::string, std::string> values = {{"@T@", dir.path()},
                                                       {"@SIP_PORT@", std::to_string(sipPort)},
                                                       {"@TCP_PORT@", std::to_string(tcpPort)}};
    for (const auto& kv : values)
        for (size_t at = cfg.find(kv.first); at != std::string::npos; at = cfg.find(kv.first))
            cfg.replace(at, kv.first.size(), kv.second);
    ASSERT_TRUE(dir.Write("kamailio.cfg", cfg));
    std::vector<std::string> argv = KamailioArgv(dir, dir.File("kamailio.cfg"));
    argv.push_back("-A");
    argv.push_back("WITH_TCP");
    PeerRunner kam("kamailio", dir.File("kamailio.log"));
    ASSERT_TRUE(kam.Start(argv)) << kam.error;
    ASSERT_TRUE(kam.WaitForPort(SOCK_STREAM, "127.0.0.1", tcpPort, kPeerReadyBoundMs)) << kam.error;

    Ua ua;
    ASSERT_EQ(0, ua.Start(IPPROTO_TCP));
    ASSERT_EQ(0,
              eXosip_add_authentication_info(ua.ctx, "alice", "alice", "secret", nullptr, nullptr));
    const std::string registrar = "sip:127.0.0.1:" + std::to_string(tcpPort) + ";transport=tcp";
    osip_message_t* reg = nullptr;
    const int rid = eXosip_register_build_initial_register(
        ua.ctx, "<sip:alice@test.local>", registrar.c_str(), nullptr, 4, &reg);
    ASSERT_GT(rid, 0);
    ASSERT_EQ(0, eXosip_register_send_register(ua.ctx, rid, reg));
    eXosip_event_t* ok = ua.Wait(EXOSIP_REGISTRATION_SUCCESS, 8000);
    ASSERT_NE(nullptr, ok) << kam.Log();
    eXosip_event_free(ok);
    const int regConn = OutgoingConnFd(ua.ctx);
    ASSERT_GE(regConn, 0);

    // 70 connections from ten addresses: 64 are kept, 6 older ones closed to make room.
    PeerRunner flood("python3", dir.File("flood.log"));
    ASSERT_TRUE(
        flood.Start({"python3", kTests + "/tcp_flood.py", std::to_string(ua.port), "70", "10"}))
        << flood.error;
    ASSERT_TRUE(flood.WaitForLog("kept ", 20000)) << flood.Log();
    EXPECT_NE(std::string::npos, flood.Log().find("kept 64 closed 6")) << flood.Log();

    // Granted 4 s, refreshed at 80 %: two refreshes while the connections are held.
    for (int i = 0; i < 2; ++i) {
        eXosip_event_t* again = ua.Wait(EXOSIP_REGISTRATION_SUCCESS, 8000);
        ASSERT_NE(nullptr, again) << kam.Log();
        EXPECT_EQ(rid, again->rid);
        eXosip_event_free(again);
    }
    EXPECT_EQ(regConn, OutgoingConnFd(ua.ctx)) << "the registrar's connection was replaced";
    EXPECT_TRUE(flood.Stop(5000)) << flood.error;
    EXPECT_TRUE(kam.Stop(30000)) << kam.error;
}

}  // namespace sipua_hardening_e2e_test
