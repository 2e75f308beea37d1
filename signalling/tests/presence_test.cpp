// Presence: the PIDF documents of the own states (well-formed, checked by python3's parser), the
// reading of received bodies, the name list's limits and the publishing order.
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "peer_runner.h"
#include "sipsession.h"
#include "sipsession_test_util.h"

using sipsessiontest::Config;
using sipsessiontest::TraceCapture;

namespace {

std::string Pidf(int32_t state, const char* entity)
{
    char out[1000];
    const int n = BuildPidf(state, entity, out, sizeof(out));
    EXPECT_GE(n, 0) << state;
    EXPECT_EQ(size_t(n), strlen(out));
    return out;
}

}  // namespace

TEST(Pidf, EveryStateIsWellFormedAndKeepsItsContent)
{
    ScratchDir t;
    ASSERT_TRUE(t.ok()) << t.error;
    const char* entity = "sip:a&b<c>@host\"q'";
    std::vector<std::string> files;
    for (int32_t s = -1; s <= 9; ++s) {
        const std::string doc = Pidf(s, entity);
        EXPECT_EQ(doc.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<presence "
                            "xmlns=\"urn:ietf:params:xml:ns:pidf\" "
                            "xmlns:dm=\"urn:ietf:params:xml:ns:pidf:data-model\" "
                            "xmlns:rpid=\"urn:ietf:params:xml:ns:pidf:rpid\" "
                            "entity=\"sip:a&amp;b&lt;c&gt;@host&quot;q&apos;\">\n",
                            0),
                  0u)
            << s;
        const bool closed = s <= 0 || s > 8;
        if (closed) {
            EXPECT_NE(
                doc.find("\n<tuple id=\"sg89ae\">\n<status><basic>closed</basic></status>\n"
                         "<dm:person id=\"sg89aep\"><rpid:activities><rpid:permanent-absence/>"
                         "</rpid:activities>\n</dm:person>\n</tuple>\n</presence>\n"),
                std::string::npos)
                << s;
        } else {
            EXPECT_NE(doc.find("<status><basic>open</basic></status>\n<contact priority=\"0.8\">"
                               "sip:a&amp;b&lt;c&gt;@host&quot;q&apos;</contact>\n</tuple>\n"),
                      std::string::npos);
            EXPECT_EQ(doc.substr(doc.size() - 11), "</presence>") << s;  // no line feed after it
        }
        files.push_back(t.File("pidf" + std::to_string(s + 1) + ".xml"));
        ASSERT_TRUE(t.Write("pidf" + std::to_string(s + 1) + ".xml", doc));
    }
    EXPECT_EQ(Pidf(1, "x@y").find("dm:person"), std::string::npos);
    const struct {
        int32_t state;
        const char* activity;
    } activities[] = {
        {2, "busy"}, {7, "busy"}, {3, "in-transit"}, {4, "away"}, {8, "away"}, {5, "on-the-phone"}};
    for (const auto& a : activities) {
        const std::string doc = Pidf(a.state, "x@y");
        EXPECT_NE(doc.find("<dm:person id=\"sg89aep\">\n<rpid:activities><rpid:" +
                           std::string(a.activity) +
                           "/></rpid:activities>\n</dm:person>\n</presence>"),
                  std::string::npos)
            << a.state;
    }
    const std::string lunch = Pidf(6, "x@y");
    EXPECT_NE(lunch.find("<tuple id=\"7777\">"), std::string::npos);
    EXPECT_NE(
        lunch.find("<dm:person id=\"78787878\">\n<rpid:activities><rpid:meal/></rpid:activities>\n"
                   "<rpid:note>Out to lunch</rpid:note>\n</dm:person>"),
        std::string::npos);
    // Every document parses with a strict XML parser.
    std::string script =
        "import sys, xml.dom.minidom\nfor f in sys.argv[1:]:\n    xml.dom.minidom.parse(f)\n";
    ASSERT_TRUE(t.Write("check.py", script));
    std::vector<std::string> argv = {"python3", t.File("check.py")};
    argv.insert(argv.end(), files.begin(), files.end());
    std::string log;
    EXPECT_TRUE(RunToExit(t, argv, &log, 20000)) << log;
    // An entity that would take the body past 999 characters fails instead of being cut.
    char out[1000];
    EXPECT_EQ(BuildPidf(1, std::string(600, 'a').c_str(), out, sizeof(out)), -1);
    EXPECT_STREQ(out, "");
}

TEST(Pidf, ReceivedBodiesGiveStatesOrAreIgnored)
{
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<presence xmlns=\"urn:ietf:params:xml:ns:pidf\" "
                             "xmlns:rpid=\"urn:ietf:params:xml:ns:pidf:rpid\" "
                             "entity=\"sip:x@y\"><tuple id=\"t\"><status><basic>";
    const struct {
        const char* what;
        std::string body;
        int32_t state;
    } cases[] = {
        {"open", head + "open</basic></status></tuple></presence>", 1},
        {"closed", head + "closed</basic></status></tuple></presence>", 0},
        {"baresip's unknown", head + "?</basic></status></tuple></presence>", -1},
        {"busy",
         head + "open</basic></status></tuple><person><rpid:activities><rpid:busy/></"
                "rpid:activities></person></presence>",
         2},
        {"away",
         head + "open</basic></status></tuple><person><rpid:activities><rpid:away/></"
                "rpid:activities></person></presence>",
         4},
        {"on the phone",
         head + "open</basic></status></tuple><person><rpid:activities>\n<rpid:on-the-phone/></"
                "rpid:activities></person></presence>",
         5},
        {"meal",
         head + "open</basic></status></tuple><person><rpid:activities><rpid:meal/></"
                "rpid:activities></person></presence>",
         6},
        {"in transit",
         head + "open</basic></status></tuple><person><rpid:activities><rpid:in-transit/></"
                "rpid:activities></person></presence>",
         3},
        {"own closed form", Pidf(0, "x@y"), 0},
        {"own busy form", Pidf(2, "x@y"), 2},
        {"not XML", "hello, world", -1},
        {"DTD",
         "<!DOCTYPE presence [<!ENTITY a \"open\">]>" + head +
             "&a;</basic></status></tuple></presence>",
         -1},
        {"entity", head + "&#111;pen</basic></status></tuple></presence>", -1},
        {"larger than 8 KiB",
         head + "open</basic></status></tuple>" + std::string(8200, ' ') + "</presence>",
         -1},
        {"unterminated", head + "open", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadPidfState(c.body.data(), c.body.size()), c.state) << c.what;
    const char nul[] = "<presence><basic>open\0</basic></presence>";
    EXPECT_EQ(ReadPidfState(nul, sizeof(nul) - 1), -1);
}

TEST(PresenceList, NamesAreCopiedWithinLimitsAndPublishingGoesInOrder)
{
    TraceCapture trace;
    Config c;
    c.server = "127.0.0.1";
    SipSession s(c.Get());
    std::vector<std::string> names;
    for (int i = 0; i < 70; ++i)
        names.push_back("u" + std::to_string(i) + "@h");
    names[1] = std::string(252, 'x');  // one past the To URI
    names[2] = std::string(251, 'y');
    std::vector<const char*> list;
    for (const std::string& n : names)
        list.push_back(n.c_str());
    list.push_back(nullptr);
    s.SetSubscriptions(list.data());
    ASSERT_EQ(s.presenceCount, kMaxPresence);
    EXPECT_STREQ(s.presenceList[0].entity, "u0@h");
    EXPECT_EQ(strlen(s.presenceList[1].entity), 251u);
    EXPECT_STREQ(s.presenceList[63].entity, "u64@h");
    EXPECT_TRUE(trace.Contains("entity of 252 characters skipped"));
    EXPECT_TRUE(trace.Contains("u65@h skipped"));
    names.assign(names.size(), "gone");  // the list holds its own copies
    EXPECT_STREQ(s.presenceList[0].entity, "u0@h");
    for (int i = 0; i < s.presenceCount; ++i) {
        EXPECT_EQ(s.presenceList[i].subscriptionState, 0);
        EXPECT_EQ(s.presenceList[i].state, kPresenceOffline);
    }
    // Three names; the own state marks each, and each call publishes to the next.
    const char* three[] = {"a@h", "b@h", "c@h", nullptr};
    s.SetSubscriptions(three);
    ASSERT_EQ(s.presenceCount, 3);
    EXPECT_EQ(s.PublishNext(), -1);
    s.SetPresence(kPresenceOutToLunch);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(s.presenceList[i].publishMark, -1);
    EXPECT_EQ(s.PublishNext(), 0);
    EXPECT_EQ(s.presenceList[0].publishMark, 0);
    EXPECT_EQ(s.presenceList[1].publishMark, -1);
    EXPECT_EQ(s.PublishNext(), 1);
    EXPECT_EQ(s.PublishNext(), 2);
    EXPECT_EQ(s.PublishNext(), -1);
    s.SetSubscriptions(nullptr);
    EXPECT_EQ(s.presenceCount, 0);
}
