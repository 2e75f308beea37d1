// Digest answers of the user agent: published vectors, the challenge a 401/407 offers and the
// header it is answered in, which realm the account credential may answer, and how often a
// request is sent again when every challenge says stale=true.
#include <arpa/inet.h>
#include <atomic>
#include <cstring>
#include <gtest/gtest.h>
#include <poll.h>
#include <set>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "sipua_internal.h"
#include "sipua_test_util.h"

namespace sipua_digest_test {

using namespace sipua;
using sipuatest::Ua;

namespace {

// The caller owns the returned message and frees it with osip_message_free. Text that does not
// parse gives nullptr with nothing left to free. The parser's tables must exist already, from
// parser_init or from a started user agent.
osip_message_t* Parse(const std::string& text)
{
    osip_message_t* m = nullptr;
    osip_message_init(&m);
    if (osip_message_parse(m, text.c_str(), text.size()) != 0) {
        osip_message_free(m);
        return nullptr;
    }
    return m;
}

// Strips one pair of enclosing quotes, so "auth" with or without them compares equal. A null field
// becomes an empty string, which lets a missing parameter fail a comparison rather than crash it;
// a lone quote character is kept because the size must be at least 2.
std::string Unq(const char* s)
{
    std::string v = s != nullptr ? s : "";
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"')
        v = v.substr(1, v.size() - 2);
    return v;
}

// Bytes 0, 1, 2...: every client nonce is "0001020304050607".
void CountingSource(void*, unsigned char* out, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        out[i] = static_cast<unsigned char>(i);
}

// The method and URI of the request line go into the digest, so changing them here invalidates the
// expected responses in kDigestCases. AnsweringUser rewrites the alice@ of both From and To.
const char* const kRegisterText = "REGISTER sip:test.local SIP/2.0\r\n"
                                  "Via: SIP/2.0/UDP 127.0.0.1:5070;branch=z9hG4bKr1\r\n"
                                  "From: <sip:alice@test.local>;tag=a1\r\n"
                                  "To: <sip:alice@test.local>\r\n"
                                  "Call-ID: reg1\r\nCSeq: 1 REGISTER\r\n"
                                  "Content-Length: 0\r\n\r\n";
// The caller and the callee are in different domains, and neither domain names the realm a
// challenge uses. AnsweringUser changes just the From here, since To holds bob.
const char* const kInviteText = "INVITE sip:bob@example.org SIP/2.0\r\n"
                                "Via: SIP/2.0/UDP 127.0.0.1:5070;branch=z9hG4bKi1\r\n"
                                "From: <sip:alice@test.local>;tag=a2\r\n"
                                "To: <sip:bob@example.org>\r\n"
                                "Call-ID: inv1\r\nCSeq: 1 INVITE\r\n"
                                "Content-Length: 0\r\n\r\n";

}  // namespace

class SipuaDigestParser : public testing::Test {
protected:
    // The message parser's tables are built by the first osip_init; these tests have no context.
    static void SetUpTestSuite() { parser_init(); }
};

// RFC 7616's worked example (MD5 and SHA-256), and the SHA-512/256 known answer for "abc".
TEST_F(SipuaDigestParser, PublishedVectors)
{
    const std::string nonce = "7ypf/xlj9XXwfDPEoM4URrv/xwf94BcCAzFZH4GiTo0v";
    const std::string cnonce = "f2/wE4q74E6zIJEtWaHKaf5wv/H5QzzpXusqGemxURZJ";
    struct {
        const char* algorithm;
        const char* response;
    } const kCases[] = {
        {"MD5", "8ca523f5e9506fed4657c9700eebdbec"},
        {"SHA-256", "753927fa0e85d155564e2e272a28d1802ca10daf4496794697cf8db5856cb6c1"},
    };
    for (const auto& c : kCases) {
        // The nonce and client nonce enter HA1 only in the -sess variants. For the two algorithms
        // here HA1 is the hash of user:realm:password, and the nonces first count in
        // DigestResponse.
        const std::string ha1 = DigestHa1(
            c.algorithm, "Mufasa", "http-auth@example.org", "Circle of Life", nonce, cnonce);
        EXPECT_EQ(
            c.response,
            DigestResponse(
                ha1, nonce, "00000001", cnonce, "auth", "GET", "/dir/index.html", c.algorithm))
            << c.algorithm;
    }
    EXPECT_EQ("53048e2681941ef99b2e29b76b4c7dabe4c2d0c634fc6d46e0e2f13107e7af23",
              DigestHex("SHA-512-256", "abc"));
    // An algorithm that is not supported yields an empty string, not a hash made with some other
    // algorithm.
    EXPECT_EQ("", DigestHex("SHA-1", "abc"));
}

// One 401/407 with its challenge headers in order, the request it answers, and what the answer
// must carry. Expected responses were computed apart from this code (Python's hashlib) for user
// alice, password secret, realm test.local, nc 00000001 and client nonce 0001020304050607.
struct DigestCase {
    const char* name;
    int status;
    const char* request;
    std::vector<std::string> headers;  // "WWW-Authenticate: ..." / "Proxy-Authenticate: ..."
    // Any value but kSipuaOk ends the test right after parsing, which is why the rows that expect
    // a failure leave the remaining fields empty.
    int parse;                         // ParseChallenge's result
    // Checked twice, in the parsed challenge and in the answer. A challenge without an algorithm
    // parameter is expected to read as MD5 in both places.
    const char* algorithm;
    const char* nonce;
    const char* qop;  // "" when the answer carries none
    const char* response;
};

class SipuaDigestTable : public testing::TestWithParam<DigestCase> {
protected:
    static void SetUpTestSuite() { parser_init(); }
};

// Builds a 401 or 407 from the row's headers, lets ParseChallenge pick one of them, has
// AddAuthorization answer it on the row's request, then prints and parses that request again and
// checks the credentials found in it.
TEST_P(SipuaDigestTable, ChoosesChallengeAndAnswersInTheMatchingHeader)
{
    const DigestCase& c = GetParam();
    std::string text =
        "SIP/2.0 " + std::to_string(c.status) +
        (c.status == 407 ? " Proxy Authentication Required\r\n" : " Unauthorized\r\n") +
        "Via: SIP/2.0/UDP 127.0.0.1:5070;branch=z9hG4bK1\r\n"
        "From: <sip:alice@test.local>;tag=1\r\nTo: <sip:alice@test.local>;tag=2\r\n"
        "Call-ID: x\r\nCSeq: 1 REGISTER\r\n";
    // The headers keep the row's order, because the order decides which usable challenge is
    // chosen.
    for (const std::string& h : c.headers)
        text += h + "\r\n";
    text += "Content-Length: 0\r\n\r\n";
    osip_message_t* response = Parse(text);
    ASSERT_NE(nullptr, response);
    Challenge ch;
    ASSERT_EQ(c.parse, ParseChallenge(response, &ch));
    // The challenge is still used below, after its message is freed, so nothing in it may point
    // into that message.
    osip_message_free(response);
    if (c.parse != kSipuaOk)
        return;
    EXPECT_EQ(c.status == 407, ch.proxy);
    EXPECT_EQ(c.algorithm, ch.algorithm);

    // Credentials and answers need no sockets or network thread, so the context is allocated but
    // not initialised.
    eXosip_t* ctx = eXosip_malloc();
    ASSERT_EQ(0, eXosip_add_authentication_info(ctx, "alice", "alice", "secret", nullptr, nullptr));
    // Without a fixed token source the client nonce would differ in each run, and the precomputed
    // responses that include it could not match.
    SetTokenSource(ctx, CountingSource, nullptr);
    osip_message_t* request = Parse(c.request);
    ASSERT_NE(nullptr, request);
    {
        // AddAuthorization is called with the context's mutex held, here and in the other tests.
        // The block releases it again before the context is freed at the end.
        Lock lock(ctx->mutex);
        ASSERT_EQ(kSipuaOk, AddAuthorization(ctx, request, &ch));
    }
    // Printed and read back, as the peer would.
    char* printed = nullptr;
    size_t length = 0;
    ASSERT_EQ(0, osip_message_to_str(request, &printed, &length));
    osip_message_free(request);
    osip_message_t* back = Parse(std::string(printed, length));
    osip_free(printed);
    ASSERT_NE(nullptr, back);
    osip_list_t* right = c.status == 407 ? &back->proxy_authorizations : &back->authorizations;
    // An answer in the other header would be ignored by the peer that sent the challenge, so the
    // test also requires this list to be empty.
    osip_list_t* wrong = c.status == 407 ? &back->authorizations : &back->proxy_authorizations;
    ASSERT_EQ(1, osip_list_size(right));
    EXPECT_EQ(0, osip_list_size(wrong));
    auto* a = static_cast<osip_authorization_t*>(osip_list_get(right, 0));
    EXPECT_STREQ("Digest", a->auth_type);
    EXPECT_EQ("alice", Unq(a->username));
    EXPECT_EQ("test.local", Unq(a->realm));
    EXPECT_EQ(c.nonce, Unq(a->nonce));
    EXPECT_EQ(c.algorithm, Unq(a->algorithm));
    EXPECT_EQ(c.response, Unq(a->response));
    EXPECT_EQ(c.qop, Unq(a->message_qop));
    // The client nonce and nonce count belong to a qop. Without one the response is the hash of
    // HA1:nonce:HA2, and sending either parameter would contradict that, so both must be absent,
    // as in the md5_without_qop row.
    if (c.qop[0] != '\0') {
        EXPECT_EQ("0001020304050607", Unq(a->cnonce));
        EXPECT_EQ("00000001", Unq(a->nonce_count));
    } else {
        EXPECT_EQ(nullptr, a->cnonce);
        EXPECT_EQ(nullptr, a->nonce_count);
    }
    osip_message_free(back);
    eXosip_free(ctx);
}

// One challenge header; alg and qop left out when empty.
std::string Ch(const char* header, const char* alg, const char* nonce, const char* qop)
{
    std::string h = std::string(header) + ": Digest realm=\"test.local\", nonce=\"" + nonce + "\"";
    // The algorithm is written as a bare token and the qop in quotes, as the Digest grammar has
    // them. For MD5, nmd5 and auth the result ends in: nonce="nmd5", algorithm=MD5, qop="auth".
    if (alg[0] != '\0')
        h += std::string(", algorithm=") + alg;
    if (qop[0] != '\0')
        h += std::string(", qop=\"") + qop + "\"";
    return h;
}
// Plain pointers to literals, set before kDigestCases calls Ch while the program starts.
const char* const WWW = "WWW-Authenticate";
const char* const PROXY = "Proxy-Authenticate";

// The first usable challenge in header order wins, not the strongest: with MD5 before SHA-256 the
// answer is MD5. A 401 reads the WWW-Authenticate headers and a 407 the Proxy-Authenticate ones.
// SHA-1, Basic, a qop of auth-int alone, MD5-sess without qop and a realm with an escaped quote
// are passed over. No header of the right kind gives kSipuaNotFound; headers of that kind with
// none usable give kSipuaNotSupported. Three rows share one response because all three end up
// answering nonce nmd5 with MD5.
const DigestCase kDigestCases[] = {
    {"www_sha256_first",
     401,
     kRegisterText,
     {Ch(WWW, "SHA-256", "n256", "auth"), Ch(WWW, "MD5", "nmd5", "auth")},
     kSipuaOk,
     "SHA-256",
     "n256",
     "auth",
     "f3e4ef65bda03da93e1a7aeac9477bd22ef436635a34db71dd3f9c8485b3b596"},
    {"www_md5_first",
     401,
     kRegisterText,
     {Ch(WWW, "MD5", "nmd5", "auth"), Ch(WWW, "SHA-256", "n256", "auth")},
     kSipuaOk,
     "MD5",
     "nmd5",
     "auth",
     "8e68ec7c6e70e00ff0f36ca3134cd2c1"},
    {"proxy_sha256_first",
     407,
     kInviteText,
     {Ch(PROXY, "SHA-256", "n256", "auth"), Ch(PROXY, "MD5", "nmd5", "auth")},
     kSipuaOk,
     "SHA-256",
     "n256",
     "auth",
     "667901920bae88cef3ffd3a971ab059e846c0f5be5f8f589c2613eea03debb45"},
    {"proxy_md5_first",
     407,
     kInviteText,
     {Ch(PROXY, "MD5", "nmd5", "auth"), Ch(PROXY, "SHA-256", "n256", "auth")},
     kSipuaOk,
     "MD5",
     "nmd5",
     "auth",
     "4b0cb6f3e01b2bb26e1b95f8411026b7"},
    {"www_sha512_256_after_unusable",
     401,
     kRegisterText,
     {Ch(WWW, "SHA-1", "n1", "auth"),
      std::string(WWW) + ": Basic realm=\"test.local\"",
      Ch(WWW, "SHA-256", "nint", "auth-int"),
      Ch(WWW, "SHA-512-256", "n512", "auth")},
     kSipuaOk,
     "SHA-512-256",
     "n512",
     "auth",
     "23d23bcd6dabb92e9c92a9dda694b7478b71b250ba87c03642288c37cc1364f4"},
    {"proxy_header_beside_www",
     407,
     kInviteText,
     {Ch(WWW, "MD5", "w", "auth"), Ch(PROXY, "SHA-256", "p", "auth")},
     kSipuaOk,
     "SHA-256",
     "p",
     "auth",
     "223e41b33294d0b8a5b34c2bf898af64fe13fb26d5a27d5f024ad1faddd34e94"},
    {"www_header_beside_proxy",
     401,
     kRegisterText,
     {Ch(PROXY, "SHA-256", "p", "auth"), Ch(WWW, "MD5", "w", "auth")},
     kSipuaOk,
     "MD5",
     "w",
     "auth",
     "c31cd8117768a9c00353d64300862bf6"},
    {"md5_without_qop",
     401,
     kRegisterText,
     {Ch(WWW, "", "nmd5", "")},
     kSipuaOk,
     "MD5",
     "nmd5",
     "",
     "dc298e79fa33be4bdad01a9544bad52d"},
    {"sha256_sess",
     401,
     kRegisterText,
     {Ch(WWW, "SHA-256-sess", "nsess", "auth")},
     kSipuaOk,
     "SHA-256-sess",
     "nsess",
     "auth",
     "d33ca39b95796245f1aba643b6be9f4210301a7e32cd28092d9293675a760f7f"},
    {"md5_sess_without_qop_skipped",
     401,
     kRegisterText,
     {Ch(WWW, "MD5-sess", "nx", ""), Ch(WWW, "MD5", "nmd5", "auth")},
     kSipuaOk,
     "MD5",
     "nmd5",
     "auth",
     "8e68ec7c6e70e00ff0f36ca3134cd2c1"},
    {"realm_with_escaped_quote_skipped",
     401,
     kRegisterText,
     {std::string(WWW) + ": Digest realm=\"te\\\"st\", nonce=\"q\", qop=\"auth\"",
      Ch(WWW, "MD5", "nmd5", "auth")},
     kSipuaOk,
     "MD5",
     "nmd5",
     "auth",
     "8e68ec7c6e70e00ff0f36ca3134cd2c1"},
    {"www_401_with_proxy_header_only",
     401,
     kRegisterText,
     {Ch(PROXY, "MD5", "p", "auth")},
     kSipuaNotFound,
     "",
     "",
     "",
     ""},
    {"proxy_407_with_www_header_only",
     407,
     kInviteText,
     {Ch(WWW, "MD5", "w", "auth")},
     kSipuaNotFound,
     "",
     "",
     "",
     ""},
    {"none_supported",
     401,
     kRegisterText,
     {Ch(WWW, "SHA-1", "n1", "auth"), Ch(WWW, "MD5", "n2", "auth-int")},
     kSipuaNotSupported,
     "",
     "",
     "",
     ""},
};
// The row's name becomes part of the test's name, so it must be unique in the table and hold only
// letters, digits and underscores, or googletest rejects it.
INSTANTIATE_TEST_SUITE_P(Table,
                         SipuaDigestTable,
                         testing::ValuesIn(kDigestCases),
                         [](const auto& i) { return std::string(i.param.name); });

// --- Which realm the account credential answers ---

namespace {

// Fills in by hand what parsing a header would give, so the realm is the one thing that differs
// between calls. The proxy flag keeps its default.
Challenge RealmChallenge(const char* realm)
{
    Challenge ch;
    ch.valid = true;
    ch.realm = realm;
    ch.nonce = "n";
    ch.algorithm = "MD5";
    ch.qop = "auth";
    return ch;
}

// AddAuthorization's result for a copy of text challenged in realm.
int Answer(eXosip_t* ctx, const char* text, const char* realm)
{
    osip_message_t* m = Parse(text);
    // A result that no test expects, so a text that fails to parse cannot pass for a refused
    // challenge.
    if (m == nullptr)
        return kSipuaSyntaxError;
    Challenge ch = RealmChallenge(realm);
    Lock lock(ctx->mutex);
    // Asked before AddAuthorization and under the same lock: answering a REGISTER can bind the
    // credential to the realm, and a check made afterwards would see the changed state. The
    // prediction must agree with the real outcome in each call of this helper.
    const bool can = CanAnswerChallenge(ctx, m, ch);
    const int rc = AddAuthorization(ctx, m, &ch);
    osip_message_free(m);
    EXPECT_EQ(can, rc == kSipuaOk) << realm;
    return rc;
}

}  // namespace

// The steps build on each other and cannot be reordered: each Answer for a REGISTER may change
// which realm the credential serves, and the later expectations depend on that.
TEST(SipuaDigestRealm, AccountCredentialAnswersOnlyTheRegistrarsRealm)
{
    Ua ua;
    ASSERT_EQ(0, ua.Start());
    ASSERT_EQ(0,
              eXosip_add_authentication_info(ua.ctx, "alice", "alice", "secret", nullptr, nullptr));
    // No registration: the station calls peers directly and answers the realm they name.
    EXPECT_EQ(kSipuaOk, Answer(ua.ctx, kInviteText, "peer.example"));
    // A registration exists but no registrar has challenged yet: no call is answered.
    osip_message_t* reg = nullptr;
    const int rid = eXosip_register_build_initial_register(
        ua.ctx, "<sip:alice@test.local>", "sip:127.0.0.1:9", nullptr, 60, &reg);
    ASSERT_GT(rid, 0);
    // Building the REGISTER is enough for the registration to exist. The message is not sent, so
    // it is still the test's to free, and nothing goes to port 9.
    osip_message_free(reg);
    EXPECT_EQ(kSipuaNotFound, Answer(ua.ctx, kInviteText, "peer.example"));
    // The registrar's first challenge binds the credential to its realm...
    EXPECT_EQ(kSipuaOk, Answer(ua.ctx, kRegisterText, "test.local"));
    EXPECT_EQ(kSipuaOk, Answer(ua.ctx, kInviteText, "test.local"));
    EXPECT_EQ(kSipuaOk, Answer(ua.ctx, kRegisterText, "test.local"));
    // ...and no callee, nor a later registrar challenge, moves it elsewhere.
    EXPECT_EQ(kSipuaNotFound, Answer(ua.ctx, kInviteText, "evil.example"));
    // A REGISTER could bind the credential while it was free, but it cannot rebind it: the realm
    // stays test.local.
    EXPECT_EQ(kSipuaNotFound, Answer(ua.ctx, kRegisterText, "evil.example"));
    // Even once the registration is gone, the binding holds.
    ASSERT_EQ(0, eXosip_register_remove(ua.ctx, rid));
    // Compare the first check, where having no registration meant any realm was answered. Removing
    // the registration does not bring that state back.
    EXPECT_EQ(kSipuaNotFound, Answer(ua.ctx, kInviteText, "evil.example"));
    // Given again, the credential is free until the next registrar challenge.
    ASSERT_EQ(0,
              eXosip_add_authentication_info(ua.ctx, "alice", "alice", "secret", nullptr, nullptr));
    // The same call as the first check with the same result: adding the credential anew cleared
    // its realm, and no registration exists now.
    EXPECT_EQ(kSipuaOk, Answer(ua.ctx, kInviteText, "peer.example"));
}

TEST(SipuaDigestRealm, CredentialWithARealmAnswersThatRealmOnlyAndHa1OnlyMd5)
{
    eXosip_t* ctx = eXosip_malloc();
    // A plain TEST has no fixture to build the parser's tables, and this context is not
    // initialised, so the test does it before the first Parse.
    parser_init();
    ASSERT_EQ(0,
              eXosip_add_authentication_info(
                  ctx, "bob", "bob", nullptr, "0123456789abcdef0123456789abcdef", "b.example"));
    // The INVITE is from alice while the credential is bob's, so here the matching realm selects
    // it and not the From user.
    EXPECT_EQ(kSipuaOk, Answer(ctx, kInviteText, "b.example"));
    EXPECT_EQ(kSipuaNotFound, Answer(ctx, kInviteText, "other.example"));
    // Unlike a credential added without a realm, this one is not bound to a new realm by a
    // REGISTER challenge.
    EXPECT_EQ(kSipuaNotFound, Answer(ctx, kRegisterText, "other.example"));
    // A stored HA1 is an MD5 one: a SHA-256 challenge needs the password.
    osip_message_t* m = Parse(kInviteText);
    ASSERT_NE(nullptr, m);
    // The realm is the one answered above with MD5, so the refusal below can come only from the
    // algorithm.
    Challenge ch = RealmChallenge("b.example");
    ch.algorithm = "SHA-256";
    {
        Lock lock(ctx->mutex);
        EXPECT_EQ(kSipuaNotFound, AddAuthorization(ctx, m, &ch));
    }
    osip_message_free(m);
    eXosip_free(ctx);
}

// The username of the answer AddAuthorization gives text (From user replaced by user) in realm.
std::string AnsweringUser(eXosip_t* ctx, std::string text, const std::string& user)
{
    // Five characters are replaced and the @ stays. The search resumes behind the inserted name;
    // from the same position it would find alice@ again for ever when user is itself alice.
    for (size_t at = text.find("alice@"); at != std::string::npos;
         at = text.find("alice@", at + user.size()))
        text.replace(at, 5, user);
    osip_message_t* m = Parse(text);
    if (m == nullptr)
        return "unparsed";
    Challenge ch = RealmChallenge("test.local");
    // Stays "none" when the challenge is refused or no Authorization header was added. Neither
    // this nor "unparsed" is an account in the tests, so both show up as a mismatch.
    std::string name = "none";
    Lock lock(ctx->mutex);
    osip_authorization_t* a = nullptr;
    if (AddAuthorization(ctx, m, &ch) == kSipuaOk && osip_message_get_authorization(m, 0, &a) >= 0)
        name = Unq(a->username);
    osip_message_free(m);
    return name;
}

TEST(SipuaDigestRealm, EachAccountsRegisterBindsItsOwnCredential)
{
    Ua ua;
    ASSERT_EQ(0, ua.Start());
    ASSERT_EQ(0,
              eXosip_add_authentication_info(ua.ctx, "alice", "alice", "a-pw", nullptr, nullptr));
    ASSERT_EQ(0,
              eXosip_add_authentication_info(ua.ctx, "carol", "carol", "c-pw", nullptr, nullptr));
    osip_message_t* reg = nullptr;
    // One registration is enough to end the free answering of any realm; from here an INVITE is
    // answered only once a REGISTER challenge has bound a credential to the realm.
    ASSERT_GT(eXosip_register_build_initial_register(
                  ua.ctx, "<sip:alice@test.local>", "sip:127.0.0.1:9", nullptr, 60, &reg),
              0);
    osip_message_free(reg);
    // Both registrars share a realm: the second REGISTER still answers with its own account.
    EXPECT_EQ("alice", AnsweringUser(ua.ctx, kRegisterText, "alice"));
    // At this point alice's credential is already bound to test.local, so a search by realm alone
    // could return it. The From user has to decide.
    EXPECT_EQ("carol", AnsweringUser(ua.ctx, kRegisterText, "carol"));
    EXPECT_EQ("carol", AnsweringUser(ua.ctx, kInviteText, "carol"));
    // Asked last, after carol's credential was both bound and used last, so picking the most
    // recent one would fail here.
    EXPECT_EQ("alice", AnsweringUser(ua.ctx, kInviteText, "alice"));
}

// --- Retries against a server that challenges every request ---

namespace {

// A UDP server on loopback that answers every request but ACK with a challenge (stale=true when
// asked, a fresh nonce each time) and counts the requests by CSeq number.
class Challenger {
public:
    // answerInvite: an INVITE gets 200 (a call to challenge requests in), others the challenge.
    Challenger(int status, bool stale, const char* realm, bool answerInvite = false)
        : status_(status), stale_(stale), realm_(realm), answerInvite_(answerInvite)
    {
        fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The port in sa is still 0, so the system picks a free one; getsockname reads it back for
        // the tests to build their target URI.
        bind(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
        socklen_t len = sizeof sa;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&sa), &len);
        port = ntohs(sa.sin_port);
        // Started in the body, when all members are initialised. In the initialiser list it could
        // run before stop_ and requests_, which are declared after thread_.
        thread_ = std::thread([this] { Run(); });
    }
    // The thread uses fd_ until it ends, so the socket is closed only after the join. The poll
    // time-out lets the thread notice stop_ within about 20 ms.
    ~Challenger()
    {
        stop_.store(true, std::memory_order_relaxed);
        thread_.join();
        close(fd_);
    }
    // Counts distinct CSeq lines, so a retransmission does not add to it. Relaxed order is enough
    // because no other data is read on the strength of this number.
    int Requests() const { return requests_.load(std::memory_order_relaxed); }

    int port = 0;

private:
    // Returns the first header of that name as a whole line, name included and line end left off,
    // ready to be copied into a reply: for "Via" it gives "Via: SIP/2.0/UDP ...". The match is
    // case-sensitive and needs one space after the colon; a missing header gives an empty string.
    static std::string Line(const std::string& msg, const char* name)
    {
        const std::string key = std::string("\r\n") + name + ": ";
        const size_t at = msg.find(key);
        if (at == std::string::npos)
            return std::string();
        const size_t end = msg.find("\r\n", at + 2);
        return msg.substr(at + 2, end - at - 2);
    }

    void Run()
    {
        std::set<std::string> seen;
        char buf[8192];
        while (!stop_.load(std::memory_order_relaxed)) {
            pollfd p{fd_, POLLIN, 0};
            // A time-out or an error leads back to the check of stop_, so the thread does not
            // block for good in recvfrom.
            if (poll(&p, 1, 20) <= 0)
                continue;
            sockaddr_in from{};
            socklen_t fromLen = sizeof from;
            const ssize_t n =
                recvfrom(fd_, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &fromLen);
            if (n <= 0)
                continue;
            const std::string msg(buf, static_cast<size_t>(n));
            // An ACK gets no response in SIP, and a datagram that starts with SIP/ is itself a
            // response.
            if (msg.compare(0, 4, "ACK ") == 0 || msg.compare(0, 4, "SIP/") == 0)
                continue;
            const std::string cseq = Line(msg, "CSeq");
            // The set holds lines such as "CSeq: 1 REGISTER". A retransmission repeats its line
            // and is answered but not counted; a request sent again with credentials has a new
            // number and is. The size of the set also makes the nonce: n1 for the first request,
            // n2 for the next.
            if (seen.insert(cseq).second)
                requests_.fetch_add(1, std::memory_order_relaxed);
            const std::string header = status_ == 407 ? "Proxy-Authenticate" : "WWW-Authenticate";
            std::string to = Line(msg, "To");
            // A first request has no To tag, and the reply must add one. A request inside a call
            // already carries c1, and a second tag would break the header.
            if (to.find(";tag=") == std::string::npos)
                to += ";tag=c1";
            if (answerInvite_ && msg.compare(0, 7, "INVITE ") == 0) {
                // The Contact names this server's own port, so the ACK and the BYE of the call
                // come back here. The INVITE is already in the set, so the first BYE is challenged
                // with nonce n2.
                const std::string ok = "SIP/2.0 200 OK\r\n" + Line(msg, "Via") + "\r\n" +
                                       Line(msg, "From") + "\r\n" + to + "\r\n" +
                                       Line(msg, "Call-ID") + "\r\n" + cseq +
                                       "\r\nContact: <sip:bob@127.0.0.1:" + std::to_string(port) +
                                       ">\r\nContent-Length: 0\r\n\r\n";
                sendto(fd_, ok.data(), ok.size(), 0, reinterpret_cast<sockaddr*>(&from), fromLen);
                continue;
            }
            // Via, From, Call-ID and CSeq are echoed unchanged, since the client matches a
            // response to its transaction by them.
            const std::string reply =
                "SIP/2.0 " + std::to_string(status_) +
                (status_ == 407 ? " Proxy Authentication Required" : " Unauthorized") + "\r\n" +
                Line(msg, "Via") + "\r\n" + Line(msg, "From") + "\r\n" + to + "\r\n" +
                Line(msg, "Call-ID") + "\r\n" + cseq + "\r\n" + header + ": Digest realm=\"" +
                realm_ + "\", nonce=\"n" + std::to_string(seen.size()) +
                "\", algorithm=SHA-256, qop=\"auth\"" + (stale_ ? ", stale=true" : "") +
                "\r\nContent-Length: 0\r\n\r\n";
            sendto(fd_, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&from), fromLen);
        }
    }

    int status_;
    bool stale_;
    std::string realm_;
    bool answerInvite_;
    int fd_ = -1;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<int> requests_{0};
};

}  // namespace

struct RetryCase {
    const char* name;
    const char* method;  // REGISTER, INVITE or SUBSCRIBE
    int status;          // 401 or 407
    bool stale;
    bool registered;  // a registration exists, not yet challenged (the callee's realm is refused)
    int requests;     // the first request and its answers, in all
};

class SipuaDigestRetry : public testing::TestWithParam<RetryCase> {};

// Sends one request of the row's method to a server that challenges whatever it gets, counts the
// failure events and then compares the server's own count, which also reveals a request that no
// event reported.
TEST_P(SipuaDigestRetry, AnswersAreBounded)
{
    const RetryCase& c = GetParam();
    // Declared before the user agent and so destroyed after it: the server is still there while
    // the user agent shuts down.
    Challenger server(c.status, c.stale, "test.local");
    Ua ua;
    ASSERT_EQ(0, ua.Start());
    ASSERT_EQ(0,
              eXosip_add_authentication_info(ua.ctx, "alice", "alice", "secret", nullptr, nullptr));
    const std::string target = "sip:bob@127.0.0.1:" + std::to_string(server.port);
    const std::string method = c.method;
    int failure = 0;
    // Only built, and addressed to another port, so the server does not see it and it adds nothing
    // to the count of requests.
    if (c.registered) {
        osip_message_t* unsent = nullptr;
        ASSERT_GT(eXosip_register_build_initial_register(
                      ua.ctx, "<sip:alice@test.local>", "sip:127.0.0.1:9", nullptr, 60, &unsent),
                  0);
        osip_message_free(unsent);
    }
    if (method == "REGISTER") {
        osip_message_t* reg = nullptr;
        const int rid = eXosip_register_build_initial_register(
            ua.ctx, "<sip:alice@test.local>", target.c_str(), nullptr, 60, &reg);
        ASSERT_GT(rid, 0);
        ASSERT_EQ(0, eXosip_register_send_register(ua.ctx, rid, reg));
        // Each method reports its rejected requests with an event type of its own, and the loop
        // below waits for that type.
        failure = EXOSIP_REGISTRATION_FAILURE;
    } else if (method == "INVITE") {
        osip_message_t* inv = nullptr;
        ASSERT_EQ(0,
                  eXosip_call_build_initial_invite(
                      ua.ctx, &inv, target.c_str(), "<sip:alice@test.local>", nullptr, "call"));
        ASSERT_GT(eXosip_call_send_initial_invite(ua.ctx, inv), 0);
        failure = EXOSIP_CALL_REQUESTFAILURE;
    } else {
        osip_message_t* sub = nullptr;
        ASSERT_EQ(
            0,
            eXosip_subscription_build_initial_subscribe(
                ua.ctx, &sub, target.c_str(), "<sip:alice@test.local>", nullptr, "presence", 60));
        ASSERT_GT(eXosip_subscription_send_initial_request(ua.ctx, sub), 0);
        failure = EXOSIP_SUBSCRIPTION_REQUESTFAILURE;
    }
    // Each request gets its challenge; wait for the expected number of failures, then give the
    // automatic actions time to send one request too many.
    for (int i = 0; i < c.requests; ++i) {
        eXosip_event_t* ev = ua.Wait(failure, 10000);
        ASSERT_NE(nullptr, ev) << "challenge " << i + 1;
        ASSERT_NE(nullptr, ev->response);
        EXPECT_EQ(c.status, ev->response->status_code);
        eXosip_event_free(ev);
    }
    ua.Drain(1000);
    EXPECT_EQ(c.requests, server.Requests());
}

// A server that calls every nonce stale gets the first request and two answers, 3 in all. Without
// stale a second challenge means the credentials were refused, so there is one answer and 2
// requests. In the last row the registration has bound no realm yet, the challenge is not answered
// and the count stays 1.
const RetryCase kRetryCases[] = {
    {"register_stale_forever", "REGISTER", 401, true, false, 3},
    {"register_wrong_password", "REGISTER", 401, false, false, 2},
    {"register_proxy_stale_forever", "REGISTER", 407, true, false, 3},
    {"invite_stale_forever", "INVITE", 401, true, false, 3},
    {"invite_proxy_stale_forever", "INVITE", 407, true, false, 3},
    {"invite_wrong_password", "INVITE", 407, false, false, 2},
    {"subscribe_stale_forever", "SUBSCRIBE", 401, true, false, 3},
    {"subscribe_proxy_stale_forever", "SUBSCRIBE", 407, true, false, 3},
    {"invite_from_registered_station_unanswered", "INVITE", 401, false, true, 1},
};
INSTANTIATE_TEST_SUITE_P(Table,
                         SipuaDigestRetry,
                         testing::ValuesIn(kRetryCases),
                         [](const auto& i) { return std::string(i.param.name); });

// A request inside a call (the BYE) challenged with stale=true every time: the host resends it
// through eXosip_default_action, as the SIP session does, and the library stops after two answers.
TEST(SipuaDigestRetryInDialog, ByeChallengedStaleForeverIsAnsweredTwice)
{
    // The last argument makes the server accept the INVITE, so that a call exists in which the BYE
    // can be challenged.
    Challenger server(407, true, "test.local", true);
    Ua ua;
    ASSERT_EQ(0, ua.Start());
    ASSERT_EQ(0,
              eXosip_add_authentication_info(ua.ctx, "alice", "alice", "secret", nullptr, nullptr));
    const std::string target = "sip:bob@127.0.0.1:" + std::to_string(server.port);
    osip_message_t* inv = nullptr;
    ASSERT_EQ(0,
              eXosip_call_build_initial_invite(
                  ua.ctx, &inv, target.c_str(), "<sip:alice@test.local>", nullptr, "call"));
    const int cid = eXosip_call_send_initial_invite(ua.ctx, inv);
    ASSERT_GT(cid, 0);
    eXosip_event_t* answered = ua.Wait(EXOSIP_CALL_ANSWERED);
    ASSERT_NE(nullptr, answered);
    // Copied out first, as the event is freed before the call is ended.
    const int did = answered->did;
    eXosip_event_free(answered);
    ASSERT_EQ(0, eXosip_call_terminate(ua.ctx, cid, did));
    int resent = 0;
    for (int i = 0; i < 3; ++i) {
        eXosip_event_t* ev = ua.Wait(EXOSIP_CALL_MESSAGE_REQUESTFAILURE, 10000);
        ASSERT_NE(nullptr, ev) << "challenge " << i + 1;
        // A positive result means the BYE went out again. The first two failures each lead to
        // another BYE; the third does not, so three events leave resent at 2.
        if (eXosip_default_action(ua.ctx, ev) > 0)
            ++resent;
        eXosip_event_free(ev);
    }
    EXPECT_EQ(2, resent);
    // Leaves time for a BYE too many to reach the server before its count is read.
    ua.Drain(500);
    EXPECT_EQ(4, server.Requests());  // the INVITE, the BYE and its two answers
}

}  // namespace sipua_digest_test
