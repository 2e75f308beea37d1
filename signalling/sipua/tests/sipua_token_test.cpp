// Tags, Call-IDs and branches: unique, and from the kernel's generator, never from the context's
// seeded one (whose state a peer could learn from a few tags and then foresee the next call's).
// Tests that need fixed tokens set a token source of their own.
#include <cstring>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

#include "sipua_internal.h"
#include "sipua_test_util.h"

namespace sipua_token_test {

using namespace sipua;
using sipuatest::Ua;

namespace {

struct Tokens {
    std::string tag, callId, branch;
};

Tokens NextInvite(eXosip_t* ctx)
{
    osip_message_t* inv = nullptr;
    Tokens t;
    if (eXosip_call_build_initial_invite(
            ctx, &inv, "<sip:bob@127.0.0.1:5999>", "<sip:al@127.0.0.1>", nullptr, "call") != 0 ||
        inv == nullptr)
        return t;
    t.tag = TagOf(inv->from);
    t.callId = inv->call_id->number;
    t.branch = BranchOf(inv);
    osip_message_free(inv);
    return t;
}

// Every token of hexChars the context's seeded generator could have made in its first 32 words
// after Seed(seed), the way tokens were once made: none may turn up.
std::set<std::string> SeededTokens(uint64_t seed, int hexChars)
{
    static const char kHex[] = "0123456789abcdef";
    Prng p(seed);
    std::vector<uint32_t> words(40);
    for (uint32_t& w : words)
        w = p.Next();
    std::set<std::string> out;
    for (size_t start = 0; start < 32; ++start) {
        std::string s;
        uint32_t word = 0;
        size_t k = start;
        for (int i = 0; i < hexChars; ++i) {
            if (i % 8 == 0)
                word = words[k++];
            s.push_back(kHex[word & 0xFu]);
            word >>= 4;
        }
        out.insert(s);
    }
    return out;
}

void PatternSource(void* user, unsigned char* out, size_t n)
{
    auto* next = static_cast<unsigned char*>(user);
    for (size_t i = 0; i < n; ++i)
        out[i] = (*next)++;
}

}  // namespace

TEST(SipuaTokens, ThousandTagsAllDifferentAndNotFromTheSeededGenerator)
{
    Ua a, b;
    ASSERT_EQ(0, a.Start());
    ASSERT_EQ(0, b.Start());
    {
        Lock la(a.ctx->mutex);
        Lock lb(b.ctx->mutex);
        a.ctx->prng.Seed(42);
        b.ctx->prng.Seed(42);
    }
    std::set<std::string> tags, callIds, branches;
    for (int i = 0; i < 1000; ++i) {
        const Tokens t = NextInvite(a.ctx);
        ASSERT_EQ(10u, t.tag.size());
        tags.insert(t.tag);
        callIds.insert(t.callId);
        branches.insert(t.branch);
    }
    EXPECT_EQ(1000u, tags.size());
    EXPECT_EQ(1000u, callIds.size());
    EXPECT_EQ(1000u, branches.size());
    // Two contexts whose generators had the same seed still make different tokens, and none is
    // what that generator would have given.
    const Tokens fromB = NextInvite(b.ctx);
    EXPECT_EQ(0u, tags.count(fromB.tag));
    EXPECT_EQ(0u, branches.count(fromB.branch));
    const std::set<std::string> seeded10 = SeededTokens(42, 10);
    const std::set<std::string> seeded20 = SeededTokens(42, 20);
    tags.insert(fromB.tag);
    for (const std::string& t : tags)
        EXPECT_EQ(0u, seeded10.count(t)) << t;
    for (const std::string& c : callIds)
        EXPECT_EQ(0u, seeded20.count(c.substr(0, c.find('@')))) << c;
    for (const std::string& br : branches)
        EXPECT_EQ(0u, seeded20.count(br.substr(7))) << br;  // after "z9hG4bK"
}

TEST(SipuaTokens, InjectedSourceIsUsedUntilCleared)
{
    Ua ua;
    ASSERT_EQ(0, ua.Start());
    unsigned char next = 0xa0;
    SetTokenSource(ua.ctx, PatternSource, &next);
    const Tokens fixed = NextInvite(ua.ctx);
    // The tag takes 5 bytes; the order of the three tokens is the builder's, so each is checked
    // for the pattern's shape rather than its offset.
    ASSERT_EQ(10u, fixed.tag.size());
    auto consecutive = [](const std::string& hex) {
        for (size_t i = 2; i + 1 < hex.size(); i += 2)
            if (std::stoi(hex.substr(i, 2), nullptr, 16) !=
                ((std::stoi(hex.substr(i - 2, 2), nullptr, 16) + 1) & 0xff))
                return false;
        return true;
    };
    EXPECT_TRUE(consecutive(fixed.tag)) << fixed.tag;
    EXPECT_TRUE(consecutive(fixed.callId.substr(0, fixed.callId.find('@')))) << fixed.callId;
    EXPECT_TRUE(consecutive(fixed.branch.substr(7))) << fixed.branch;  // after "z9hG4bK"
    EXPECT_GT(next, 0xa0);
    SetTokenSource(ua.ctx, nullptr, nullptr);
    const unsigned char after = next;
    const Tokens secure = NextInvite(ua.ctx);
    EXPECT_EQ(after, next);  // the source is no longer asked
    EXPECT_NE(fixed.tag, secure.tag);
}

}  // namespace sipua_token_test
