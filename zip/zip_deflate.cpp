// Raw deflate encoder (RFC 1951) for the zip writer.
// Match finding: 3-byte strings hashed into 32768 chain heads, a 32 KiB window kept in a 64 KiB
// buffer. Symbols collect in a literal/length buffer and a distance buffer until a block is cut;
// each block is then sent in the shortest of its three forms. Every consistency check records
// its text and fails the run instead of stopping the process.
#include "zip_deflate.h"

#include <algorithm>
#include <cstring>

namespace {

// ---- Alphabet ----
constexpr int kMaxBits = 15;   // longest literal/length or distance code
constexpr int kMaxBlBits = 7;  // longest code-length code
constexpr int kLengthCodes = 29;
constexpr int kLiterals = 256;
constexpr int kEndBlock = 256;
constexpr int kLCodes = kLiterals + 1 + kLengthCodes;  // 286
constexpr int kDCodes = 30;
constexpr int kBlCodes = 19;
constexpr int kHeapSize = 2 * kLCodes + 1;  // a tree of n leaves has 2n - 1 nodes
constexpr int kRep3To6 = 16;      // repeat the previous length 3 to 6 times (2 extra bits)
constexpr int kRepZ3To10 = 17;    // 3 to 10 zero lengths (3 extra bits)
constexpr int kRepZ11To138 = 18;  // 11 to 138 zero lengths (7 extra bits)

constexpr int kExtraLBits[kLengthCodes] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                           2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr int kExtraDBits[kDCodes] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                      6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr int kExtraBlBits[kBlCodes] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 3, 7};
// The order in which code-length code lengths are sent (RFC 1951 3.2.7).
constexpr uint8_t kBlOrder[kBlCodes] = {
    16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// ---- Window and matching ----
constexpr unsigned kWSize = 32768;  // window: the farthest a distance reaches back
constexpr unsigned kWMask = kWSize - 1;
constexpr unsigned kWindowBytes = 2 * kWSize;  // read ahead into the upper half, slide by kWSize
constexpr unsigned kHashBits = 15;
constexpr unsigned kHashSize = 1u << kHashBits;
constexpr unsigned kHashMask = kHashSize - 1;
// Each byte shifts the hash by 5, so after 3 bytes (15 bits) the oldest byte has left it.
constexpr unsigned kHashShift = (kHashBits + 3 - 1) / 3;
constexpr unsigned kMinMatch = 3;
constexpr unsigned kMaxMatch = 258;
// Enough lookahead for one longest match plus the next string's first bytes: 258 + 3 + 1.
constexpr unsigned kMinLookahead = kMaxMatch + kMinMatch + 1;
// Matches stay inside the window even after the lookahead: 32768 - 262 = 32506.
constexpr unsigned kMaxDist = kWSize - kMinLookahead;
// A 3-byte match costs about as much as three literals once its distance needs 10 extra bits.
constexpr unsigned kTooFar = 4096;
constexpr unsigned kNil = 0;  // chain end; position 0 is never a match candidate
// The window slides once the read position passes 32768 + 32506 - 1 = 65273.
constexpr unsigned kSlideAt = kWSize + kMaxDist;

// ---- Symbol buffers and output ----
constexpr unsigned kLitBufSize = 0x8000;   // a block holds at most 32767 literals and lengths
constexpr unsigned kDistBufSize = 0x8000;  // and at most 32768 distances
constexpr unsigned kOutBufSize = 16384;

struct Config {
    unsigned goodLength;  // above this previous match, search the chain a quarter as far
    unsigned maxLazy;     // no lazy search once the previous match is this long
    unsigned niceLength;  // stop the chain search at a match this long
    unsigned maxChain;
};
// Levels 4 to 8 of the usual table; only lazy evaluation is carried here.
constexpr Config kConfig[9] = {{0, 0, 0, 0},
                               {0, 0, 0, 0},
                               {0, 0, 0, 0},
                               {0, 0, 0, 0},
                               {4, 4, 16, 16},
                               {8, 16, 32, 32},
                               {8, 16, 128, 128},
                               {8, 32, 128, 256},
                               {32, 128, 258, 1024}};

struct TreeNode {
    uint16_t fc;  // frequency while building, then the bit-reversed code
    uint16_t dl;  // parent node while building, then the code length
};

unsigned BitReverse(unsigned code, int len)
{
    unsigned res = 0;
    do {
        res |= code & 1;
        code >>= 1;
        res <<= 1;
    } while (--len > 0);
    return res >> 1;
}

// Tables shared by every encoder, built once.
struct StaticTables {
    int baseLength[kLengthCodes];
    uint8_t lengthCode[256];  // match length - 3 -> length code
    int baseDist[kDCodes];
    uint8_t distCode[512];  // distance - 1 below 256, then (distance - 1) >> 7 from 256
    TreeNode ltree[kLCodes + 2];
    TreeNode dtree[kDCodes];
    const char* failed = nullptr;  // a check that failed while building

    // Codes from lengths: canonical Huffman (RFC 1951 3.2.2), bit-reversed for LSB-first output.
    static const char* GenCodes(TreeNode* tree, int maxCode, const uint16_t* blCount)
    {
        uint16_t nextCode[kMaxBits + 1];
        unsigned code = 0;
        for (int bits = 1; bits <= kMaxBits; bits++) {
            code = (code + blCount[bits - 1]) << 1;
            nextCode[bits] = static_cast<uint16_t>(code);
        }
        if (code + blCount[kMaxBits] - 1 != (1u << kMaxBits) - 1)
            return "inconsistent bit counts";
        for (int n = 0; n <= maxCode; n++) {
            const int len = tree[n].dl;
            if (len == 0)
                continue;
            tree[n].fc = static_cast<uint16_t>(BitReverse(nextCode[len]++, len));
        }
        return nullptr;
    }

    StaticTables()
    {
        int length = 0;
        int code;
        for (code = 0; code < kLengthCodes - 1; code++) {
            baseLength[code] = length;
            for (int n = 0; n < (1 << kExtraLBits[code]); n++)
                lengthCode[length++] = static_cast<uint8_t>(code);
        }
        if (length != 256)
            failed = "ct_init: length != 256";
        // Length 258 has a code of its own (28), so length 257 + 3 - 3 = 255 maps to it.
        baseLength[kLengthCodes - 1] = 0;
        lengthCode[255] = static_cast<uint8_t>(code);
        int dist = 0;
        for (code = 0; code < 16; code++) {
            baseDist[code] = dist;
            for (int n = 0; n < (1 << kExtraDBits[code]); n++)
                distCode[dist++] = static_cast<uint8_t>(code);
        }
        if (dist != 256 && !failed)
            failed = "ct_init: dist != 256";
        dist >>= 7;  // from here on distances are counted in steps of 128
        for (; code < kDCodes; code++) {
            baseDist[code] = dist << 7;
            for (int n = 0; n < (1 << (kExtraDBits[code] - 7)); n++)
                distCode[256 + dist++] = static_cast<uint8_t>(code);
        }
        if (dist != 256 && !failed)
            failed = "ct_init: 256+dist != 512";
        // The fixed literal/length code (RFC 1951 3.2.6).
        uint16_t blCount[kMaxBits + 1] = {};
        for (int n = 0; n <= 287; n++) {
            const uint16_t len = n <= 143 ? 8 : n <= 255 ? 9 : n <= 279 ? 7 : 8;
            ltree[n].dl = len;
            blCount[len]++;
        }
        const char* genFailed = GenCodes(ltree, kLCodes + 1, blCount);
        if (genFailed && !failed)
            failed = genFailed;
        for (int n = 0; n < kDCodes; n++) {
            dtree[n].dl = 5;
            dtree[n].fc = static_cast<uint16_t>(BitReverse(static_cast<unsigned>(n), 5));
        }
    }
};

const StaticTables& Tables()
{
    static const StaticTables t;
    return t;
}

struct TreeDesc {
    TreeNode* dynTree;
    int maxCode;  // largest code with a non-zero frequency
    const TreeNode* staticTree;
    const int* extraBits;
    int extraBase;
    int elems;
    int maxLength;
};

}  // namespace

struct Deflater::State {
    // Window and hash chains.
    uint8_t window[kWindowBytes];
    uint16_t prev[kWSize];  // link to the older string with the same hash, by position & kWMask
    uint16_t head[kHashSize];
    unsigned insH = 0;
    unsigned strStart = 0;
    unsigned lookahead = 0;
    long blockStart = 0;  // negative once the block's start has slid out of the window
    unsigned matchStart = 0;
    unsigned prevLength = 0;
    bool eofile = false;
    Config cfg{};

    // Symbol buffers.
    uint8_t lBuf[kLitBufSize];         // literal, or match length - 3
    uint16_t dBuf[kDistBufSize];       // distance - 1
    uint8_t flagBuf[kLitBufSize / 8];  // bit set: the symbol is a match
    unsigned lastLit = 0, lastDist = 0, lastFlags = 0;
    uint8_t flags = 0, flagBit = 1;

    // Trees.
    TreeNode dynLtree[kHeapSize];
    TreeNode dynDtree[2 * kDCodes + 1];
    TreeNode blTree[2 * kBlCodes + 1];
    TreeDesc lDesc{}, dDesc{}, blDesc{};
    uint16_t blCount[kMaxBits + 1];
    int heap[2 * kLCodes + 1];
    int heapLen = 0, heapMax = 0;
    uint8_t depth[2 * kLCodes + 1];
    uint64_t optLen = 0;     // [bits] of the block with the dynamic trees, trees included
    uint64_t staticLen = 0;  // [bits] of the block with the fixed trees

    // Output.
    uint64_t bitBuf = 0;
    int bitCount = 0;
    uint64_t bitsSent = 0;
    uint8_t outBuf[kOutBufSize];
    unsigned outPos = 0;
    uint64_t outTotal = 0;

    ReadFn read = nullptr;
    WriteFn write = nullptr;
    void* user = nullptr;
    const char* check = nullptr;  // first failed check of this run
    bool writeFailed = false;

    bool Failed() const { return check != nullptr || writeFailed; }
    void Check(bool ok, const char* text)
    {
        if (!ok && !check)
            check = text;
    }

    // ---- Output ----
    void FlushOut()
    {
        if (outPos == 0)
            return;
        if (!writeFailed && !write(user, outBuf, outPos))
            writeFailed = true;
        outTotal += outPos;
        outPos = 0;
    }
    void PutByte(uint8_t b)
    {
        if (outPos == kOutBufSize)
            FlushOut();
        outBuf[outPos++] = b;
    }
    void SendBits(unsigned value, int length)
    {
        bitBuf |= static_cast<uint64_t>(value) << bitCount;
        bitCount += length;
        bitsSent += static_cast<unsigned>(length);
        if (bitCount >= 32) {
            if (outPos + 4 > kOutBufSize)
                FlushOut();
            uint8_t* o = outBuf + outPos;
            o[0] = static_cast<uint8_t>(bitBuf);
            o[1] = static_cast<uint8_t>(bitBuf >> 8);
            o[2] = static_cast<uint8_t>(bitBuf >> 16);
            o[3] = static_cast<uint8_t>(bitBuf >> 24);
            outPos += 4;
            bitBuf >>= 32;
            bitCount -= 32;
        }
    }
    void SendCode(int c, const TreeNode* tree) { SendBits(tree[c].fc, tree[c].dl); }
    // Pads to a byte boundary and writes out every pending bit.
    void BiWindup()
    {
        while (bitCount > 0) {
            PutByte(static_cast<uint8_t>(bitBuf));
            bitBuf >>= 8;
            bitCount -= 8;
        }
        bitBuf = 0;
        bitCount = 0;
        bitsSent = (bitsSent + 7) & ~uint64_t{7};
    }

    // ---- Input and window ----
    void UpdateHash(uint8_t c) { insH = ((insH << kHashShift) ^ c) & kHashMask; }
    unsigned InsertString(unsigned pos)
    {
        UpdateHash(window[pos + kMinMatch - 1]);
        const unsigned h = head[insH];
        prev[pos & kWMask] = static_cast<uint16_t>(h);
        head[insH] = static_cast<uint16_t>(pos);
        return h;
    }

    void FillWindow()
    {
        unsigned more = kWindowBytes - lookahead - strStart;
        if (strStart >= kSlideAt) {
            // The lower half has left the window: move the upper half down.
            std::memcpy(window, window + kWSize, kWSize);
            matchStart -= kWSize;
            strStart -= kWSize;
            blockStart -= static_cast<long>(kWSize);
            for (unsigned n = 0; n < kHashSize; n++)
                head[n] = static_cast<uint16_t>(head[n] >= kWSize ? head[n] - kWSize : kNil);
            for (unsigned n = 0; n < kWSize; n++)
                prev[n] = static_cast<uint16_t>(prev[n] >= kWSize ? prev[n] - kWSize : kNil);
            more += kWSize;
        }
        if (eofile)
            return;
        Check(more >= 2, "more < 2");
        const uint32_t n = read(user, window + strStart + lookahead, more);
        if (n == 0)
            eofile = true;
        else
            lookahead += n;
    }

    // Longest match from strStart along the chain starting at curMatch, at least prevLength+1
    // long to count. Sets matchStart; returns the length (may pass the lookahead).
    unsigned LongestMatch(unsigned curMatch)
    {
        unsigned chainLength = cfg.maxChain;
        unsigned bestLen = prevLength;
        const unsigned limit = strStart > kMaxDist ? strStart - kMaxDist : kNil;
        if (prevLength >= cfg.goodLength)
            chainLength >>= 2;
        Check(strStart <= kWindowBytes - kMinLookahead, "insufficient lookahead");
        if (check)
            return kMinMatch - 1;
        const uint8_t* const scanStart = window + strStart;
        const uint8_t* const strEnd = scanStart + kMaxMatch;
        uint8_t scanEnd1 = scanStart[bestLen - 1];
        uint8_t scanEnd = scanStart[bestLen];
        do {
            if (curMatch >= strStart) {
                Check(false, "no future");
                return kMinMatch - 1;
            }
            const uint8_t* match = window + curMatch;
            if (match[bestLen] != scanEnd || match[bestLen - 1] != scanEnd1 ||
                match[0] != scanStart[0] || match[1] != scanStart[1])
                continue;
            // The first two bytes are equal and the hash covers the third: compare from there.
            const uint8_t* scan = scanStart + 2;
            match += 2;
            while (scan < strEnd && *scan == *match) {
                scan++;
                match++;
            }
            if (scan > window + (kWindowBytes - 1)) {
                Check(false, "wild scan");
                return kMinMatch - 1;
            }
            const unsigned len = static_cast<unsigned>(scan - scanStart);
            if (len > bestLen) {
                matchStart = curMatch;
                bestLen = len;
                if (len >= cfg.niceLength)
                    break;
                scanEnd1 = scanStart[bestLen - 1];
                scanEnd = scanStart[bestLen];
            }
        } while ((curMatch = prev[curMatch & kWMask]) > limit && --chainLength != 0);
        return bestLen;
    }

    // ---- Symbols ----
    void InitBlock()
    {
        for (int n = 0; n < kLCodes; n++)
            dynLtree[n].fc = 0;
        for (int n = 0; n < kDCodes; n++)
            dynDtree[n].fc = 0;
        for (int n = 0; n < kBlCodes; n++)
            blTree[n].fc = 0;
        dynLtree[kEndBlock].fc = 1;
        optLen = staticLen = 0;
        lastLit = lastDist = lastFlags = 0;
        flags = 0;
        flagBit = 1;
    }

    static unsigned DCode(const StaticTables& t, unsigned dist)
    {
        return dist < 256 ? t.distCode[dist] : t.distCode[256 + (dist >> 7)];
    }

    // Records a literal (dist 0, lc the byte) or a match (dist, lc = length - 3). True when the
    // block should be cut now.
    bool Tally(unsigned dist, unsigned lc)
    {
        const StaticTables& t = Tables();
        lBuf[lastLit++] = static_cast<uint8_t>(lc);
        if (dist == 0) {
            dynLtree[lc].fc++;
        } else {
            dist--;
            Check(dist < kMaxDist && lc <= kMaxMatch - kMinMatch && DCode(t, dist) < kDCodes,
                  "ct_tally: bad match");
            if (check)
                return false;
            dynLtree[t.lengthCode[lc] + kLiterals + 1].fc++;
            dynDtree[DCode(t, dist)].fc++;
            dBuf[lastDist++] = static_cast<uint16_t>(dist);
            flags |= flagBit;
        }
        flagBit = static_cast<uint8_t>(flagBit << 1);
        if ((lastLit & 7) == 0) {
            flagBuf[lastFlags++] = flags;
            flags = 0;
            flagBit = 1;
        }
        // Every 4096 symbols: cut early when matches are rare and the block already compresses
        // well, so the next block's statistics can differ.
        if ((lastLit & 0xFFF) == 0) {
            uint64_t outLength = uint64_t{lastLit} * 8;
            const uint64_t inLength =
                static_cast<uint64_t>(static_cast<long>(strStart) - blockStart);
            for (int d = 0; d < kDCodes; d++)
                outLength += uint64_t{dynDtree[d].fc} * static_cast<unsigned>(5 + kExtraDBits[d]);
            outLength >>= 3;
            if (lastDist < lastLit / 2 && outLength < inLength / 2)
                return true;
        }
        return lastLit == kLitBufSize - 1 || lastDist == kDistBufSize;
    }

    // ---- Huffman trees ----
    bool Smaller(const TreeNode* tree, int n, int m) const
    {
        return tree[n].fc < tree[m].fc || (tree[n].fc == tree[m].fc && depth[n] <= depth[m]);
    }
    void PqDownHeap(const TreeNode* tree, int k)
    {
        const int v = heap[k];
        int j = k << 1;
        while (j <= heapLen) {
            if (j < heapLen && Smaller(tree, heap[j + 1], heap[j]))
                j++;
            if (Smaller(tree, v, heap[j]))
                break;
            heap[k] = heap[j];
            k = j;
            j <<= 1;
        }
        heap[k] = v;
    }

    // Code lengths from the built tree, limited to the descriptor's maximum; adds the block's
    // bit counts to optLen and staticLen.
    void GenBitLen(TreeDesc* desc)
    {
        TreeNode* tree = desc->dynTree;
        const int maxCode = desc->maxCode;
        const TreeNode* stree = desc->staticTree;
        const int* extra = desc->extraBits;
        const int base = desc->extraBase;
        const int maxLength = desc->maxLength;
        int overflow = 0;
        for (int bits = 0; bits <= kMaxBits; bits++)
            blCount[bits] = 0;
        tree[heap[heapMax]].dl = 0;  // the root
        int h;
        for (h = heapMax + 1; h < kHeapSize; h++) {
            const int n = heap[h];
            int bits = tree[tree[n].dl].dl + 1;
            if (bits > maxLength) {
                bits = maxLength;
                overflow++;
            }
            tree[n].dl = static_cast<uint16_t>(bits);
            if (n > maxCode)
                continue;  // not a leaf
            blCount[bits]++;
            const int xbits = n >= base ? extra[n - base] : 0;
            const uint64_t f = tree[n].fc;
            optLen += f * static_cast<unsigned>(bits + xbits);
            if (stree)
                staticLen += f * static_cast<unsigned>(stree[n].dl + xbits);
        }
        if (overflow == 0)
            return;
        // Too long: move leaves up from the deepest level, two at a time.
        do {
            int bits = maxLength - 1;
            while (blCount[bits] == 0)
                bits--;
            blCount[bits]--;
            blCount[bits + 1] += 2;
            blCount[maxLength]--;
            overflow -= 2;
        } while (overflow > 0);
        // Give the leaves, in order of frequency, the corrected lengths.
        h = kHeapSize;
        for (int bits = maxLength; bits != 0; bits--) {
            int n = blCount[bits];
            while (n != 0) {
                const int m = heap[--h];
                if (m > maxCode)
                    continue;
                if (tree[m].dl != bits) {
                    optLen += (static_cast<uint64_t>(bits) - tree[m].dl) * tree[m].fc;
                    tree[m].dl = static_cast<uint16_t>(bits);
                }
                n--;
            }
        }
    }

    void BuildTree(TreeDesc* desc)
    {
        TreeNode* tree = desc->dynTree;
        const TreeNode* stree = desc->staticTree;
        const int elems = desc->elems;
        int maxCode = -1;
        heapLen = 0;
        heapMax = kHeapSize;
        for (int n = 0; n < elems; n++) {
            if (tree[n].fc != 0) {
                heap[++heapLen] = maxCode = n;
                depth[n] = 0;
            } else {
                tree[n].dl = 0;
            }
        }
        // A code needs two symbols at least: add codes of frequency 1, which are never sent.
        while (heapLen < 2) {
            const int node = heap[++heapLen] = maxCode < 2 ? ++maxCode : 0;
            tree[node].fc = 1;
            depth[node] = 0;
            optLen--;
            if (stree)
                staticLen -= stree[node].dl;
        }
        desc->maxCode = maxCode;
        for (int n = heapLen / 2; n >= 1; n--)
            PqDownHeap(tree, n);
        int node = elems;
        do {
            const int n = heap[1];
            heap[1] = heap[heapLen--];
            PqDownHeap(tree, 1);
            const int m = heap[1];
            heap[--heapMax] = n;
            heap[--heapMax] = m;
            tree[node].fc = static_cast<uint16_t>(tree[n].fc + tree[m].fc);
            depth[node] = static_cast<uint8_t>(std::max(depth[n], depth[m]) + 1);
            tree[n].dl = tree[m].dl = static_cast<uint16_t>(node);
            heap[1] = node++;
            PqDownHeap(tree, 1);
        } while (heapLen >= 2);
        heap[--heapMax] = heap[1];
        GenBitLen(desc);
        const char* failed = StaticTables::GenCodes(tree, maxCode, blCount);
        Check(failed == nullptr, failed);
    }

    // Counts the code-length symbols the tree's lengths will need (run-length coded).
    void ScanTree(TreeNode* tree, int maxCode)
    {
        int prevLen = -1;
        int nextLen = tree[0].dl;
        int count = 0;
        int maxCount = 7, minCount = 4;
        if (nextLen == 0)
            maxCount = 138, minCount = 3;
        tree[maxCode + 1].dl = 0xFFFF;  // guard
        for (int n = 0; n <= maxCode; n++) {
            const int curLen = nextLen;
            nextLen = tree[n + 1].dl;
            if (++count < maxCount && curLen == nextLen)
                continue;
            if (count < minCount)
                blTree[curLen].fc = static_cast<uint16_t>(blTree[curLen].fc + count);
            else if (curLen != 0) {
                if (curLen != prevLen)
                    blTree[curLen].fc++;
                blTree[kRep3To6].fc++;
            } else if (count <= 10) {
                blTree[kRepZ3To10].fc++;
            } else {
                blTree[kRepZ11To138].fc++;
            }
            count = 0;
            prevLen = curLen;
            if (nextLen == 0)
                maxCount = 138, minCount = 3;
            else if (curLen == nextLen)
                maxCount = 6, minCount = 3;
            else
                maxCount = 7, minCount = 4;
        }
    }

    void SendTree(const TreeNode* tree, int maxCode)
    {
        int prevLen = -1;
        int nextLen = tree[0].dl;
        int count = 0;
        int maxCount = 7, minCount = 4;
        if (nextLen == 0)
            maxCount = 138, minCount = 3;
        for (int n = 0; n <= maxCode; n++) {
            const int curLen = nextLen;
            nextLen = tree[n + 1].dl;
            if (++count < maxCount && curLen == nextLen)
                continue;
            if (count < minCount) {
                do {
                    SendCode(curLen, blTree);
                } while (--count != 0);
            } else if (curLen != 0) {
                if (curLen != prevLen) {
                    SendCode(curLen, blTree);
                    count--;
                }
                Check(count >= 3 && count <= 6, " 3_6?");
                SendCode(kRep3To6, blTree);
                SendBits(static_cast<unsigned>(count - 3), 2);
            } else if (count <= 10) {
                SendCode(kRepZ3To10, blTree);
                SendBits(static_cast<unsigned>(count - 3), 3);
            } else {
                SendCode(kRepZ11To138, blTree);
                SendBits(static_cast<unsigned>(count - 11), 7);
            }
            count = 0;
            prevLen = curLen;
            if (nextLen == 0)
                maxCount = 138, minCount = 3;
            else if (curLen == nextLen)
                maxCount = 6, minCount = 3;
            else
                maxCount = 7, minCount = 4;
        }
    }

    int BuildBlTree()
    {
        ScanTree(dynLtree, lDesc.maxCode);
        ScanTree(dynDtree, dDesc.maxCode);
        BuildTree(&blDesc);
        int maxBlIndex;
        for (maxBlIndex = kBlCodes - 1; maxBlIndex >= 3; maxBlIndex--) {
            if (blTree[kBlOrder[maxBlIndex]].dl != 0)
                break;
        }
        // 3 bits per code-length code, plus HLIT (5), HDIST (5) and HCLEN (4).
        optLen += 3 * (static_cast<uint64_t>(maxBlIndex) + 1) + 5 + 5 + 4;
        return maxBlIndex;
    }

    void SendAllTrees(int lcodes, int dcodes, int blcodes)
    {
        Check(lcodes >= 257 && dcodes >= 1 && blcodes >= 4, "not enough codes");
        Check(lcodes <= kLCodes && dcodes <= kDCodes && blcodes <= kBlCodes, "too many codes");
        if (check)
            return;
        SendBits(static_cast<unsigned>(lcodes - 257), 5);
        SendBits(static_cast<unsigned>(dcodes - 1), 5);
        SendBits(static_cast<unsigned>(blcodes - 4), 4);
        for (int rank = 0; rank < blcodes; rank++)
            SendBits(blTree[kBlOrder[rank]].dl, 3);
        SendTree(dynLtree, lcodes - 1);
        SendTree(dynDtree, dcodes - 1);
    }

    void CompressBlock(const TreeNode* ltree, const TreeNode* dtree)
    {
        const StaticTables& t = Tables();
        unsigned lx = 0, dx = 0, fx = 0;
        unsigned flag = 0;
        while (lx < lastLit) {
            if ((lx & 7) == 0)
                flag = flagBuf[fx++];
            unsigned lc = lBuf[lx++];
            if ((flag & 1) == 0) {
                SendCode(static_cast<int>(lc), ltree);
            } else {
                int code = t.lengthCode[lc];
                SendCode(code + kLiterals + 1, ltree);
                int extra = kExtraLBits[code];
                if (extra != 0) {
                    lc -= static_cast<unsigned>(t.baseLength[code]);
                    SendBits(lc, extra);
                }
                unsigned dist = dBuf[dx++];
                code = static_cast<int>(DCode(t, dist));
                Check(code < kDCodes, "bad d_code");
                if (check)
                    return;
                SendCode(code, dtree);
                extra = kExtraDBits[code];
                if (extra != 0) {
                    dist -= static_cast<unsigned>(t.baseDist[code]);
                    SendBits(dist, extra);
                }
            }
            flag >>= 1;
        }
        SendCode(kEndBlock, ltree);
    }

    // Sends the collected symbols as one block: stored when that is no longer than the
    // shorter Huffman form, else fixed codes when they are no longer than dynamic ones.
    void FlushBlock(bool eof)
    {
        const uint8_t* buf = blockStart >= 0 ? window + blockStart : nullptr;
        const uint64_t storedLen = static_cast<uint64_t>(static_cast<long>(strStart) - blockStart);
        flagBuf[lastFlags] = flags;
        BuildTree(&lDesc);
        BuildTree(&dDesc);
        const int maxBlIndex = BuildBlTree();
        uint64_t optLenB = (optLen + 3 + 7) >> 3;
        const uint64_t staticLenB = (staticLen + 3 + 7) >> 3;
        if (staticLenB <= optLenB)
            optLenB = staticLenB;
        const unsigned last = eof ? 1 : 0;
        if (storedLen + 4 <= optLenB && buf != nullptr) {
            Check(storedLen <= 0xFFFF, "invalid length");
            if (check)
                return;
            SendBits((0u << 1) + last, 3);
            BiWindup();
            const unsigned len = static_cast<unsigned>(storedLen);
            PutByte(static_cast<uint8_t>(len));
            PutByte(static_cast<uint8_t>(len >> 8));
            PutByte(static_cast<uint8_t>(~len));
            PutByte(static_cast<uint8_t>(~len >> 8));
            for (unsigned i = 0; i < len; i++)
                PutByte(buf[i]);
            bitsSent += uint64_t{len} * 8 + 32;
        } else {
            const uint64_t before = bitsSent;
            uint64_t expected;
            if (staticLenB == optLenB) {
                SendBits((1u << 1) + last, 3);
                CompressBlock(Tables().ltree, Tables().dtree);
                expected = 3 + staticLen;
            } else {
                SendBits((2u << 1) + last, 3);
                SendAllTrees(lDesc.maxCode + 1, dDesc.maxCode + 1, maxBlIndex + 1);
                CompressBlock(dynLtree, dynDtree);
                expected = 3 + optLen;
            }
            Check(check != nullptr || bitsSent - before == expected, "bad compressed size");
        }
        InitBlock();
        if (eof)
            BiWindup();
    }
};

Deflater::Deflater() : s(new State)
{
    State& st = *s;
    st.lDesc = {st.dynLtree, 0, Tables().ltree, kExtraLBits, kLiterals + 1, kLCodes, kMaxBits};
    st.dDesc = {st.dynDtree, 0, Tables().dtree, kExtraDBits, 0, kDCodes, kMaxBits};
    st.blDesc = {st.blTree, 0, nullptr, kExtraBlBits, 0, kBlCodes, kMaxBlBits};
}

Deflater::~Deflater() = default;

int Deflater::Run(ReadFn read, WriteFn write, void* user, int level)
{
    State& st = *s;
    st.read = read;
    st.write = write;
    st.user = user;
    st.check = Tables().failed;
    st.writeFailed = false;
    st.bitBuf = 0;
    st.bitCount = 0;
    st.bitsSent = 0;
    st.outPos = 0;
    st.outTotal = 0;
    compressedBytes = 0;
    if (level < 4 || level > 8)
        st.Check(false, "bad pack level");
    if (st.check) {
        if (!*checkText)
            checkText = st.check;
        return kCheckFailed;
    }
    st.cfg = kConfig[level];
    std::memset(st.window, 0, sizeof st.window);
    std::memset(st.head, 0, sizeof st.head);
    st.InitBlock();
    st.strStart = 0;
    st.blockStart = 0;
    st.matchStart = 0;
    st.insH = 0;
    st.eofile = false;
    st.lookahead = read(user, st.window, kWindowBytes);
    if (st.lookahead == 0)
        st.eofile = true;
    while (st.lookahead < kMinLookahead && !st.eofile)
        st.FillWindow();
    for (unsigned j = 0; j < kMinMatch - 1; j++)
        st.UpdateHash(st.window[j]);

    // Lazy evaluation: a match is kept only when the match at the next byte is not longer.
    bool matchAvailable = false;
    unsigned matchLength = kMinMatch - 1;
    while (st.lookahead != 0 && !st.Failed()) {
        const unsigned hashHead = st.InsertString(st.strStart);
        st.prevLength = matchLength;
        const unsigned prevMatch = st.matchStart;
        matchLength = kMinMatch - 1;
        if (hashHead != kNil && st.prevLength < st.cfg.maxLazy &&
            st.strStart - hashHead <= kMaxDist) {
            matchLength = st.LongestMatch(hashHead);
            if (matchLength > st.lookahead)
                matchLength = st.lookahead;
            if (matchLength == kMinMatch && st.strStart - st.matchStart > kTooFar)
                matchLength--;
        }
        if (st.prevLength >= kMinMatch && matchLength <= st.prevLength) {
            const bool cut = st.Tally(st.strStart - 1 - prevMatch, st.prevLength - kMinMatch);
            // Insert the strings of the match; the first was inserted already.
            st.lookahead -= st.prevLength - 1;
            unsigned left = st.prevLength - 2;
            do {
                st.strStart++;
                st.InsertString(st.strStart);
            } while (--left != 0);
            matchAvailable = false;
            matchLength = kMinMatch - 1;
            st.strStart++;
            if (cut) {
                st.FlushBlock(false);
                st.blockStart = st.strStart;
            }
        } else if (matchAvailable) {
            if (st.Tally(0, st.window[st.strStart - 1])) {
                st.FlushBlock(false);
                st.blockStart = st.strStart;
            }
            st.strStart++;
            st.lookahead--;
        } else {
            matchAvailable = true;
            st.strStart++;
            st.lookahead--;
        }
        // Called at the end of the input too, so the window keeps sliding and a match search
        // never reads past the buffer.
        while (st.lookahead < kMinLookahead && !st.Failed()) {
            st.FillWindow();
            if (st.eofile)
                break;
        }
    }
    if (!st.Failed()) {
        if (matchAvailable)
            st.Tally(0, st.window[st.strStart - 1]);
        st.FlushBlock(true);
        st.FlushOut();
    }
    compressedBytes = st.outTotal;
    if (st.check) {
        if (!*checkText)
            checkText = st.check;
        return kCheckFailed;
    }
    return st.writeFailed ? kWriteFailed : kOk;
}
