// Digest challenges and answers: the input's lines become headers of a 401 and of a 407 ("W:" and
// "P:" at a line's start stand for WWW-Authenticate and Proxy-Authenticate, other lines go in as
// they are). Each response's challenges are parsed; when one is taken, the answer is added to a
// REGISTER and an INVITE, printed, read back with libosip2, and its digest fields must have
// survived and its response must be the digest of what it says.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "sipua_internal.h"

using namespace sipua;

namespace {

// Fixed client nonces keep runs reproducible.
void FixedSource(void*, unsigned char* out, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        out[i] = static_cast<unsigned char>(0x5a + i);
}

eXosip_t* Ctx()
{
    static eXosip_t* ctx = [] {
        eXosip_t* c = eXosip_malloc();
        parser_init();
        eXosip_add_authentication_info(c, "alice", "alice", "secret", nullptr, nullptr);
        SetTokenSource(c, FixedSource, nullptr);
        return c;
    }();
    return ctx;
}

const char* const kRequests[] = {
    "REGISTER sip:test.local SIP/2.0\r\n"
    "Via: SIP/2.0/UDP 127.0.0.1:5070;branch=z9hG4bKr1\r\n"
    "From: <sip:alice@test.local>;tag=a1\r\nTo: <sip:alice@test.local>\r\n"
    "Call-ID: r1\r\nCSeq: 2 REGISTER\r\nContent-Length: 0\r\n\r\n",
    "INVITE sip:bob@example.org;transport=tcp SIP/2.0\r\n"
    "Via: SIP/2.0/UDP 127.0.0.1:5070;branch=z9hG4bKi1\r\n"
    "From: <sip:alice@test.local>;tag=a2\r\nTo: <sip:bob@example.org>\r\n"
    "Call-ID: i1\r\nCSeq: 2 INVITE\r\nContent-Length: 0\r\n\r\n",
};

std::string Unq(const char* s)
{
    std::string v = s != nullptr ? s : "";
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"')
        v = v.substr(1, v.size() - 2);
    return v;
}

void Check(bool ok)
{
    if (!ok)
        abort();
}

// Answers ch on a copy of requestText and checks the answer after a round trip through text.
void AnswerAndReadBack(eXosip_t* ctx, const char* requestText, Challenge ch)
{
    osip_message_t* request = nullptr;
    osip_message_init(&request);
    Check(osip_message_parse(request, requestText, strlen(requestText)) == 0);
    {
        Lock lock(ctx->mutex);
        for (Credential& c : ctx->credentials)
            c.bound = false;  // each input starts unbound
        if (AddAuthorization(ctx, request, &ch) != kSipuaOk) {
            osip_message_free(request);
            return;
        }
    }
    char* printed = nullptr;
    size_t length = 0;
    Check(osip_message_to_str(request, &printed, &length) == 0);
    osip_message_free(request);
    osip_message_t* back = nullptr;
    osip_message_init(&back);
    Check(osip_message_parse(back, printed, length) == 0);
    osip_free(printed);
    osip_list_t* list = ch.proxy ? &back->proxy_authorizations : &back->authorizations;
    osip_list_t* other = ch.proxy ? &back->authorizations : &back->proxy_authorizations;
    Check(osip_list_size(list) == 1 && osip_list_size(other) == 0);
    auto* a = static_cast<osip_authorization_t*>(osip_list_get(list, 0));
    Check(Unq(a->username) == "alice");
    Check(Unq(a->realm) == ch.realm);
    Check(Unq(a->nonce) == ch.nonce);
    Check(Unq(a->opaque) == ch.opaque);
    Check(Unq(a->algorithm) == ch.algorithm);
    Check(Unq(a->message_qop) == ch.qop);
    Check(NonceOfRequest(back) == ch.nonce);
    const std::string expectLength =
        strncmp(ch.algorithm.c_str(), "MD5", 3) == 0 ? std::string(32, 'x') : std::string(64, 'x');
    const std::string response = Unq(a->response);
    Check(response.size() == expectLength.size());
    // The response is the digest of the fields the answer carries.
    char* uriText = nullptr;
    osip_uri_to_str(back->req_uri, &uriText);
    const std::string uri = uriText != nullptr ? uriText : "";
    osip_free(uriText);
    Check(Unq(a->uri) == uri);
    const std::string cnonce = Unq(a->cnonce);
    const std::string ha1 = DigestHa1(ch.algorithm, "alice", ch.realm, "secret", ch.nonce, cnonce);
    Check(response == DigestResponse(ha1,
                                     ch.nonce,
                                     Unq(a->nonce_count),
                                     cnonce,
                                     ch.qop,
                                     back->sip_method,
                                     uri,
                                     ch.algorithm));
    osip_message_free(back);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    eXosip_t* ctx = Ctx();
    std::string headers;
    const std::string in(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    while (start < in.size()) {
        size_t end = in.find('\n', start);
        if (end == std::string::npos)
            end = in.size();
        std::string line = in.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.compare(0, 2, "W:") == 0)
            line = "WWW-Authenticate:" + line.substr(2);
        else if (line.compare(0, 2, "P:") == 0)
            line = "Proxy-Authenticate:" + line.substr(2);
        headers += line + "\r\n";
        start = end + 1;
    }
    for (const int status : {401, 407}) {
        const std::string text = "SIP/2.0 " + std::to_string(status) +
                                 " Challenge\r\n"
                                 "Via: SIP/2.0/UDP 127.0.0.1:5070;branch=z9hG4bK1\r\n"
                                 "From: <sip:alice@test.local>;tag=1\r\n"
                                 "To: <sip:alice@test.local>;tag=2\r\n"
                                 "Call-ID: x\r\nCSeq: 1 REGISTER\r\n" +
                                 headers + "Content-Length: 0\r\n\r\n";
        osip_message_t* response = nullptr;
        osip_message_init(&response);
        if (osip_message_parse(response, text.c_str(), text.size()) != 0) {
            osip_message_free(response);
            continue;
        }
        Challenge ch;
        const int rc = ParseChallenge(response, &ch);
        osip_message_free(response);
        if (rc != kSipuaOk)
            continue;
        Check(ch.valid && ch.proxy == (status == 407) && !ch.nonce.empty());
        for (const char* request : kRequests)
            AnswerAndReadBack(ctx, request, ch);
    }
    return 0;
}
