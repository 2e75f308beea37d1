// Presence: the PIDF documents of the own states (well-formed, checked by python3's parser), the
// reading of received bodies, the name list's limits, the publishing order, and the NOTIFYs the
// polls send to watchers (a UDP socket on loopback that subscribes by hand).
#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <set>
#include <sstream>
#include <string>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "free_port.h"
#include "peer_runner.h"
#include "sipsession.h"
#include "sipsession_test_util.h"
#include "sipua.h"

namespace presence_test {

using sipsessiontest::Config;
using sipsessiontest::TraceCapture;

namespace {

// Builds the document in a 1000-byte buffer, 999 characters and the NUL. A failure is recorded
// without ending the caller's test, and the text is returned anyway. The returned count has to
// equal strlen, so it excludes the NUL.
std::string Pidf(int32_t state, const char* entity)
{
    char out[1000];
    const int n = BuildPidf(state, entity, out, sizeof(out));
    EXPECT_GE(n, 0) << state;
    EXPECT_EQ(size_t(n), strlen(out));
    return out;
}

// Every document parses with a strict XML parser (python3's).
void ExpectWellFormed(const ScratchDir& t, const std::vector<std::string>& documents)
{
    // python3 sees the script as sys.argv[0], so the script's loop over sys.argv[1:] starts at the
    // first document. The script must therefore stay ahead of the documents in argv.
    std::vector<std::string> argv = {"python3", t.File("check.py")};
    for (size_t i = 0; i < documents.size(); ++i) {
        const std::string name = "pidf" + std::to_string(i) + ".xml";
        // An ASSERT here leaves only this helper; the calling test runs on with the failure
        // recorded.
        ASSERT_TRUE(t.Write(name, documents[i]));
        argv.push_back(t.File(name));
    }
    // The first malformed document raises an exception that the script doesn't catch, so python3
    // ends with a non-zero status and its traceback names the parse error.
    ASSERT_TRUE(t.Write(
        "check.py",
        "import sys, xml.dom.minidom\nfor f in sys.argv[1:]:\n    xml.dom.minidom.parse(f)\n"));
    std::string log;
    EXPECT_TRUE(RunToExit(t, argv, &log, 20000)) << log;
}

}  // namespace

TEST(Pidf, EveryStateIsWellFormedAndKeepsItsContent)
{
    ScratchDir t;
    ASSERT_TRUE(t.ok()) << t.error;
    // The entity holds all five characters that XML has predefined names for, so a missing escape
    // shows up in the prefix check, in the contact check or in the parser.
    const char* entity = "sip:a&b<c>@host\"q'";
    std::vector<std::string> documents;
    // Runs one step past both ends of the open range 1 to 8: -1, 0 and 9 must give the closed
    // document. That makes eleven documents.
    for (int32_t s = -1; s <= 9; ++s) {
        const std::string doc = Pidf(s, entity);
        // rfind with position 0 can match only at the start, so the result 0 means that the
        // document begins with this text, the escaped entity included.
        EXPECT_EQ(doc.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<presence "
                            "xmlns=\"urn:ietf:params:xml:ns:pidf\" "
                            "xmlns:dm=\"urn:ietf:params:xml:ns:pidf:data-model\" "
                            "xmlns:rpid=\"urn:ietf:params:xml:ns:pidf:rpid\" "
                            "entity=\"sip:a&amp;b&lt;c&gt;@host&quot;q&apos;\">\n",
                            0),
                  0u)
            << s;
        // A state outside 1 to 8 isn't an error for the builder: it's published as closed.
        const bool closed = s <= 0 || s > 8;
        if (closed) {
            EXPECT_NE(
                doc.find("\n<tuple id=\"sg89ae\">\n<status><basic>closed</basic></status>\n"
                         "<dm:person id=\"sg89aep\"><rpid:activities><rpid:permanent-absence/>"
                         "</rpid:activities>\n</dm:person>\n</tuple>\n</presence>\n"),
                std::string::npos)
                << s;
        } else {
            // The entity appears a second time as the contact's text, and must be escaped there
            // just as in the attribute.
            EXPECT_NE(doc.find("<status><basic>open</basic></status>\n<contact priority=\"0.8\">"
                               "sip:a&amp;b&lt;c&gt;@host&quot;q&apos;</contact>\n</tuple>\n"),
                      std::string::npos);
            // "</presence>" is 11 characters long. The closed form differs here: its expected text
            // ends with a line feed.
            EXPECT_EQ(doc.substr(doc.size() - 11), "</presence>") << s;  // no line feed after it
        }
        documents.push_back(doc);
    }
    // State 1 is plainly open and carries no activity, hence no person element.
    EXPECT_EQ(Pidf(1, "x@y").find("dm:person"), std::string::npos);
    // Two pairs of states share an activity, 2 with 7 and 4 with 8, so the document alone can't
    // tell the two states of a pair apart.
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
    // State 6 is checked apart from the table because its document has other tuple and person ids
    // and a note after the activity.
    const std::string lunch = Pidf(6, "x@y");
    EXPECT_NE(lunch.find("<tuple id=\"7777\">"), std::string::npos);
    EXPECT_NE(
        lunch.find("<dm:person id=\"78787878\">\n<rpid:activities><rpid:meal/></rpid:activities>\n"
                   "<rpid:note>Out to lunch</rpid:note>\n</dm:person>"),
        std::string::npos);
    ExpectWellFormed(t, documents);
    // An entity that would take the body past 999 characters fails instead of being cut.
    char out[1000];
    // The open document holds the entity twice, so 600 characters already need 1200 and can't fit
    // in 999.
    EXPECT_EQ(BuildPidf(1, std::string(600, 'a').c_str(), out, sizeof(out)), -1);
    // After a failure the buffer holds an empty string, so a caller that misses the -1 still finds
    // no half document.
    EXPECT_STREQ(out, "");
}

TEST(Pidf, ReceivedBodiesGiveStatesOrAreIgnored)
{
    // Ends right behind the opening basic tag; each case adds its own value and closes the
    // elements.
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<presence xmlns=\"urn:ietf:params:xml:ns:pidf\" "
                             "xmlns:rpid=\"urn:ietf:params:xml:ns:pidf:rpid\" "
                             "entity=\"sip:x@y\"><tuple id=\"t\"><status><basic>";
    // Results are 1 for open, 0 for closed, a higher number for an activity and -1 for a body to
    // ignore. The person element counts with or without the dm prefix. An entity or character
    // reference isn't resolved: "&#111;pen" would spell "open", yet gives -1. In the size case the
    // 8200 spaces alone exceed 8192 bytes.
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
    // The array keeps the NUL between "open" and the closing tag, and sizeof less one drops just
    // the terminator. The reader gets a length, so it sees the NUL and must refuse the body
    // instead of stopping at "open".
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
    // 70 names are more than the 64 places, so the list has to drop some at its end.
    for (int i = 0; i < 70; ++i)
        names.push_back("u" + std::to_string(i) + "@h");
    names[1] = std::string(252, 'x');  // one past the To URI
    names[2] = std::string(251, 'y');
    // The pointers are taken after names[1] and names[2] got their long texts; an assignment made
    // later could move a string's storage and leave its pointer dangling.
    std::vector<const char*> list;
    for (const std::string& n : names)
        list.push_back(n.c_str());
    // The null pointer ends the list, as no count is passed.
    list.push_back(nullptr);
    s.SetSubscriptions(list.data());
    // A skipped name takes no place. Without names[1] the 64 places hold u0, the 251 characters of
    // names[2], and u3 to u64, so u65 is the first one too many.
    ASSERT_EQ(s.presenceCount, kMaxPresence);
    EXPECT_STREQ(s.presenceList[0].entity, "u0@h");
    EXPECT_EQ(strlen(s.presenceList[1].entity), 251u);
    EXPECT_STREQ(s.presenceList[63].entity, "u64@h");
    EXPECT_TRUE(trace.Contains("entity of 252 characters skipped"));
    EXPECT_TRUE(trace.Contains("u65@h skipped"));
    // Overwrites the strings that the passed pointers led to. A list that had kept the pointers
    // would no longer show "u0@h".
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
    // A new list has nothing to publish until an own state is set, and -1 says so.
    EXPECT_EQ(s.PublishNext(), -1);
    // Setting the own state sets each mark to -1, meaning due. PublishNext takes the first due
    // entry, sets its mark to 0 and returns its index, which gives 0, 1, 2 and then -1 here.
    s.SetPresence(kPresenceOutToLunch);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(s.presenceList[i].publishMark, -1);
    EXPECT_EQ(s.PublishNext(), 0);
    EXPECT_EQ(s.presenceList[0].publishMark, 0);
    EXPECT_EQ(s.presenceList[1].publishMark, -1);
    EXPECT_EQ(s.PublishNext(), 1);
    EXPECT_EQ(s.PublishNext(), 2);
    EXPECT_EQ(s.PublishNext(), -1);
    // A null list empties the session's list.
    s.SetSubscriptions(nullptr);
    EXPECT_EQ(s.presenceCount, 0);
}

namespace {

// The value of the first header called name (case-insensitive) in a SIP message, "" when absent.
std::string HeaderValue(const std::string& message, const char* name)
{
    // Cuts the message at the blank line, so text in the body can't pass for a header. Without a
    // blank line the whole message is searched.
    std::istringstream lines(message.substr(0, message.find("\r\n\r\n")));
    const size_t n = strlen(name);
    for (std::string line; std::getline(lines, line);) {
        // getline splits at the line feed and leaves the carriage return, which would otherwise
        // end up in the copied values.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // The colon must follow the name directly, so "To" doesn't match a longer name that starts
        // with it. Of repeated headers the first one counts.
        if (line.size() > n && line[n] == ':' && strncasecmp(line.c_str(), name, n) == 0)
            return line.substr(line.find_first_not_of(' ', n + 1));
    }
    return "";
}

// A watcher of the session's presence: a UDP socket on loopback that sends SUBSCRIBEs by hand
// and answers the NOTIFYs it reads with 200.
class Watcher {
public:
    Watcher()
    {
        // A port of 0 is the one sign of a failed constructor, whether no port was found or the
        // socket or bind failed. The test checks it before using the watcher.
        port = PickFreePort(SOCK_DGRAM);
        fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in a = Loopback(port);
        if (port == 0 || fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0)
            port = 0;
    }
    ~Watcher()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    // A copy would hold the same descriptor, and both destructors would close it.
    Watcher(const Watcher&) = delete;
    Watcher& operator=(const Watcher&) = delete;

    // callId also serves as the From tag and as the end of the Via branch, so different ids give
    // separate dialogs and transactions. "z9hG4bK" is the start that SIP requires of a branch. The
    // To header has no tag because the dialog doesn't exist yet. The Contact carries the watcher's
    // port, and the NOTIFYs are addressed to it.
    void Subscribe(int sessionPort, const std::string& callId)
    {
        const std::string self = "127.0.0.1:" + std::to_string(port);
        Send(sessionPort,
             "SUBSCRIBE sip:orva@127.0.0.1:" + std::to_string(sessionPort) +
                 " SIP/2.0\r\nVia: SIP/2.0/UDP " + self + ";branch=z9hG4bK" + callId +
                 ";rport\r\nMax-Forwards: 70\r\nFrom: <sip:watcher@127.0.0.1>;tag=" + callId +
                 "\r\nTo: <sip:orva@127.0.0.1>\r\nCall-ID: " + callId +
                 "\r\nCSeq: 1 SUBSCRIBE\r\nContact: <sip:watcher@" + self +
                 ">\r\nEvent: presence\r\nAccept: application/pidf+xml\r\nExpires: 300\r\n"
                 "Content-Length: 0\r\n\r\n");
    }

    // The next message (a NOTIFY is answered with 200; its retransmissions are answered again
    // and skipped), or "" when none comes within timeoutMs. Between reads, poll() runs.
    template <typename Poll> std::string Next(int sessionPort, int timeoutMs, Poll poll)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < end) {
            poll();
            pollfd p{fd_, POLLIN, 0};
            // The leading colons are needed because the parameter poll hides the system function.
            // The wait of 10 ms bounds the pause between two calls of the caller's poll.
            if (::poll(&p, 1, 10) <= 0)
                continue;
            char buf[65536];
            const ssize_t n = recv(fd_, buf, sizeof(buf), 0);
            if (n <= 0)
                continue;
            std::string m(buf, size_t(n));
            if (m.find_first_not_of("\r\n") == std::string::npos)
                continue;  // keep-alive
            // Other messages, such as the 200 to a SUBSCRIBE, go back to the caller without an
            // answer.
            if (m.rfind("NOTIFY ", 0) != 0)
                return m;
            // SIP matches a response to its request by these headers, so they're copied from the
            // NOTIFY unchanged.
            Send(sessionPort,
                 "SIP/2.0 200 OK\r\nVia: " + HeaderValue(m, "Via") +
                     "\r\nFrom: " + HeaderValue(m, "From") + "\r\nTo: " + HeaderValue(m, "To") +
                     "\r\nCall-ID: " + HeaderValue(m, "Call-ID") +
                     "\r\nCSeq: " + HeaderValue(m, "CSeq") + "\r\nContent-Length: 0\r\n\r\n");
            // A retransmission carries the same Via, branch included, so the insert fails and the
            // loop goes on. The 200 is sent before this check because the earlier one may have
            // been lost.
            if (answered_.insert(HeaderValue(m, "Via")).second)
                return m;
        }
        return "";
    }

    uint16_t port = 0;

private:
    static sockaddr_in Loopback(uint16_t p)
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(p);
        return a;
    }
    void Send(int sessionPort, const std::string& m)
    {
        const sockaddr_in a = Loopback(uint16_t(sessionPort));
        sendto(fd_, m.data(), m.size(), 0, reinterpret_cast<const sockaddr*>(&a), sizeof(a));
    }
    int fd_ = -1;
    std::set<std::string> answered_;
};

// Takes the library's events beside the session (whose poll would refuse the watcher) until a
// watcher's SUBSCRIBE comes, accepts it and returns its dialog; 0 when none comes.
int AcceptWatcher(SipSession& s)
{
    // The deadline covers the whole wait; events of other kinds are freed and don't extend it.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < end) {
        sipua::eXosip_event_t* ev = sipua::eXosip_event_wait(s.library, 0, 50);
        if (ev == nullptr)
            continue;
        // Stays 0 for another event or a failed answer, and the loop then waits for the next
        // event.
        int did = 0;
        if (ev->type == sipua::EXOSIP_IN_SUBSCRIPTION_NEW) {
            // The lock lasts until the end of this block, so it isn't held during the next wait
            // for an event.
            SipSession::LibraryLock lock(s.library);
            if (sipua::eXosip_insubscription_send_answer(s.library, ev->tid, 200, nullptr) == 0)
                did = ev->did;
        }
        // The dialog id was copied before this, as the event can't be read once freed.
        sipua::eXosip_event_free(ev);
        if (did > 0)
            return did;
    }
    return 0;
}

}  // namespace

// Each poll marks the next entry and sends the own state to it alone, in list order, over the
// entry's watcher dialog; an entry without a dialog is marked and sends nothing. A new own state
// starts the round again with the new document.
TEST(PresencePublishing, EachPollNotifiesTheNextWatchedEntryInOrder)
{
    ScratchDir t;
    ASSERT_TRUE(t.ok()) << t.error;
    Watcher w;
    ASSERT_NE(w.port, 0);
    Config c;
    // The watcher's own address is configured as the session's server.
    c.server = "127.0.0.1:" + std::to_string(w.port);
    c.local4 = "127.0.0.1";
    SipSession s(c.Get());
    ASSERT_EQ(0, s.Init());
    const int sessionPort = sipua::sipua_get_listen_port(s.library);
    // Used where the session mustn't be polled while the watcher reads.
    const auto noPoll = [] {};
    // Three watcher dialogs, accepted at the library beside the session.
    int dialogs[3] = {};
    // One subscription at a time: the SUBSCRIBE is accepted and its 200 read before the next is
    // sent, so dialogs[k] belongs to "watch" and k.
    for (int k = 0; k < 3; ++k) {
        w.Subscribe(sessionPort, "watch" + std::to_string(k));
        dialogs[k] = AcceptWatcher(s);
        ASSERT_GT(dialogs[k], 0) << k;
        const std::string ok = w.Next(sessionPort, 30000, noPoll);
        ASSERT_EQ(ok.rfind("SIP/2.0 200 ", 0), 0u) << ok;
        EXPECT_EQ(HeaderValue(ok, "Call-ID"), "watch" + std::to_string(k));
    }
    const char* names[] = {"a@h", "b@h", "c@h", "d@h", nullptr};
    s.SetSubscriptions(names);
    // The dialogs go to the entries out of their creation order; b@h has none.
    const char* expected[] = {"watch0", nullptr, "watch2", "watch1"};
    // The entries exist only after SetSubscriptions, so the dialog ids are written afterwards. d@h
    // gets the second dialog and c@h the third, which shows that sending follows the list and not
    // the age of the dialogs.
    s.presenceList[0].dialogId = dialogs[0];
    s.presenceList[2].dialogId = dialogs[2];
    s.presenceList[3].dialogId = dialogs[1];
    const auto poll = [&s] {
        char t1[256], t2[256], t3[256];
        s.Poll(t1, t2, t3);
    };
    std::vector<std::string> documents;
    for (const PresenceState own : {kPresenceBusy, kPresenceOutToLunch}) {
        s.SetPresence(own);
        char document[1000];
        // The expected body is built with the same function, and the comparison below is exact, so
        // the session must use this entity, which has no port.
        ASSERT_GT(BuildPidf(own, "sip:orva@127.0.0.1", document, sizeof(document)), 0);
        for (int i = 0; i < 4; ++i) {
            poll();
            // After the poll at i the entries 0 to i are done and the others still due: for i = 1
            // the marks are 0, 0, -1, -1.
            for (int j = 0; j < 4; ++j)
                EXPECT_EQ(s.presenceList[j].publishMark, j <= i ? 0 : -1) << own << " " << i;
            if (expected[i] == nullptr)
                continue;  // the next NOTIFY must be the next entry's
            // Read without polling: a second NOTIFY sent by this poll would come next.
            const std::string m = w.Next(sessionPort, 30000, noPoll);
            // Must stop the test on a mismatch, because the lines below take the message apart.
            ASSERT_EQ(m.rfind("NOTIFY sip:watcher@127.0.0.1:", 0), 0u) << own << " " << i << m;
            EXPECT_EQ(HeaderValue(m, "Call-ID"), expected[i]) << own << " " << i;
            EXPECT_EQ(HeaderValue(m, "Event"), "presence");
            EXPECT_EQ(HeaderValue(m, "Content-Type"), "application/pidf+xml");
            EXPECT_EQ(HeaderValue(m, "Subscription-State").rfind("active", 0), 0u) << m;
            const std::string body = m.substr(m.find("\r\n\r\n") + 4);
            EXPECT_EQ(body, document) << own << " " << i;
            EXPECT_EQ(ReadPidfState(body.data(), body.size()), own);
            documents.push_back(body);
        }
    }
    // Every entry is published: further polls send nothing more.
    const std::string extra = w.Next(sessionPort, 300, poll);
    // This time the session is polled between the reads for 300 ms, so a repeated NOTIFY would
    // have time to arrive.
    EXPECT_EQ(extra, "");
    // Two own states to three entries with a dialog make six bodies.
    ASSERT_EQ(documents.size(), 6u);
    ExpectWellFormed(t, documents);
}

}  // namespace presence_test
