/*
 * Turns bytes into deflate blocks, each with Huffman codes of its own; no zlib header or checksum
 * is added. Deflate goes through the data once, chooses a literal or a match wherever it stops,
 * and gathers the choices in FSymbols while counting them in FLitFreq and FDistFreq. WriteBlock
 * makes codes from the counts, writes the block through a TBitSink and clears the gathered state.
 * Bits short of a whole byte stay in FBits and FBitCount, so the blocks must reach the output in
 * the order they are made.
 */
#include "output/export/RowDeflater.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace {

// MatchLength takes the lowest differing bit for the earliest differing byte, and TBitSink copies
// whole words out low byte first; both hold on little-endian machines only.
static_assert(std::endian::native == std::endian::little, "matches are found by comparing little-endian words");

constexpr std::size_t MinMatch = 3;
constexpr std::size_t MaxMatch = 258;
constexpr std::size_t MaxDistance = 32768;
// A repeat one row up costs a long distance; shorter ones are cheaper as literals.
constexpr std::size_t MinRowMatch = 4;
// Symbols gathered before a block is written: bounds the memory and lets
// the codes follow the picture as it changes down the page.
constexpr std::size_t BlockSymbols = 1 << 16;
// Marks a match in a packed symbol: the length is in bits 16 to 24, the distance less one in the
// low 16. Length 10 at distance 1 is 0x800A0000; a literal is just its byte value.
constexpr std::uint32_t MatchFlag = 1u << 31;
constexpr int HashBits = 15;
// A match this long is taken without looking further.
constexpr std::size_t GoodMatch = 32;
constexpr int EndOfBlock = 256;

// Smallest length of each length code; LengthExtra gives the number of bits that say how far above
// it the length is. Length 20 falls to index 12 (base 19, two extra bits), so symbol 269 is sent,
// then the value 1.
constexpr std::array<std::uint16_t, 29> LengthBase = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<std::uint8_t, 29> LengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<std::uint16_t, 30> DistBase = {1,    2,    3,    4,    5,    7,     9,     13,    17,  25,
                                                    33,   49,   65,   97,   129,  193,   257,   385,   513, 769,
                                                    1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
// Order in which the code lengths of the code-length alphabet are sent.
constexpr std::array<std::uint8_t, 19> CodeLengthOrder = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5,
                                                          11, 4,  12, 3, 13, 2, 14, 1, 15};

// Index into LengthBase of each match length.
const std::array<std::uint8_t, MaxMatch + 1>& LengthCodes()
{
    static const auto table = [] {
        std::array<std::uint8_t, MaxMatch + 1> t{};
        for (std::size_t code = 0; code < LengthBase.size(); ++code)
            for (std::size_t len = LengthBase[code]; len <= MaxMatch && len < LengthBase[code] + (1u << LengthExtra[code]); ++len)
                t[len] = std::uint8_t(code);
        // 258 has a code of its own, though 227 + 31 reaches it too.
        t[MaxMatch] = 28;
        return t;
    }();
    return table;
}

// Distances from 5 up have two codes for each power of two: the top bit of dist - 1 picks the
// pair, the bit below it the half. For 100, 99 has its top bit at 6 and the next one set, giving 2
// * 6 + 1 = 13, whose base is 97. dist must be 1 to 32768.
int DistCode(std::size_t dist)
{
    if (dist <= 4)
        return int(dist) - 1;
    const int high = std::bit_width(dist - 1) - 1;
    return 2 * high + int(((dist - 1) >> (high - 1)) & 1);
}

int DistExtra(int code)
{
    return code < 4 ? 0 : code / 2 - 1;
}

// Reads four bytes, so the caller must have that many left. Different bytes can share a slot: a
// hit is only a candidate, to be compared.
std::uint32_t Hash(const unsigned char* p)
{
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return (v * 2654435761u) >> (32 - HashBits);
}

// Compares eight bytes at a time; if the lowest differing bit is bit 19, then 19 >> 3 = 2 more
// bytes agree. The ranges may overlap, which is how a run is found against the byte before.
// Nothing at or past limit is read.
std::size_t MatchLength(const unsigned char* a, const unsigned char* b, std::size_t limit)
{
    std::size_t n = 0;
    while (n + 8 <= limit) {
        std::uint64_t x, y;
        std::memcpy(&x, a + n, 8);
        std::memcpy(&y, b + n, 8);
        if (x != y)
            return n + std::size_t(std::countr_zero(x ^ y) >> 3);
        n += 8;
    }
    while (n < limit && a[n] == b[n])
        ++n;
    return n;
}

template <std::size_t N>
void BuildLengths(const std::uint32_t (&frequencies)[N], int limit, std::array<std::uint8_t, N>& lengths)
{
    const std::vector<std::uint8_t> built = DeflateCodeLengths(frequencies, N, limit);
    std::copy(built.begin(), built.end(), lengths.begin());
}

// Canonical codes, bit-reversed for a stream that is written from the low bit up.
template <std::size_t N>
std::array<std::uint16_t, N> Codes(const std::array<std::uint8_t, N>& lengths)
{
    std::array<int, 16> count{};
    for (std::uint8_t len : lengths)
        ++count[len];
    // Symbols without a code must not push up the first code of length 1.
    count[0] = 0;
    std::array<int, 16> next{};
    int code = 0;
    for (int bits = 1; bits < 16; ++bits) {
        // First code of each length: lengths 2, 1, 3, 3 give 0 for one bit, 2 (binary 10) for two
        // and 6 (110) for three. Symbols of equal length then take consecutive codes in symbol
        // order, as a decoder assumes.
        code = (code + count[std::size_t(bits - 1)]) << 1;
        next[std::size_t(bits)] = code;
    }
    std::array<std::uint16_t, N> codes{};
    for (std::size_t s = 0; s < N; ++s) {
        const int len = lengths[s];
        if (len == 0)
            continue;
        int c = next[std::size_t(len)]++, reversed = 0;
        for (int i = 0; i < len; ++i, c >>= 1)
            reversed = (reversed << 1) | (c & 1);
        codes[s] = std::uint16_t(reversed);
    }
    return codes;
}

// Works directly on the deflater's FBits and FBitCount, so what it leaves there is carried on. Put
// leaves fewer than 32 bits held, so another 32 always fit in the 64. There is no bounds check at
// p: the caller provides the room.
struct TBitSink {
    std::uint64_t& bits;
    int& count;
    unsigned char* p;

    // At most 32 bits at a time.
    void Put(std::uint32_t value, int n)
    {
        bits |= std::uint64_t(value) << count;
        count += n;
        if (count >= 32) {
            const auto word = std::uint32_t(bits);
            std::memcpy(p, &word, 4);
            p += 4;
            bits >>= 32;
            count -= 32;
        }
    }
    // Writes the whole bytes held; fewer than 8 bits stay.
    void Drain()
    {
        while (count >= 8) {
            *p++ = static_cast<unsigned char>(bits);
            bits >>= 8;
            count -= 8;
        }
    }
};

} // namespace

std::vector<std::uint8_t> DeflateCodeLengths(const std::uint32_t* frequencies, std::size_t count, int limit)
{
    if (count < 2)
        return std::vector<std::uint8_t>(count, 1);
    std::vector<std::uint32_t> freq(frequencies, frequencies + count);
    int used = int(std::count_if(freq.begin(), freq.end(), [](std::uint32_t f) { return f > 0; }));
    // Tops up to two symbols from the lowest unused ones; a block without matches thus gives
    // distance codes 0 and 1 one bit each.
    for (std::size_t s = 0; s < count && used < 2; ++s)
        if (freq[s] == 0) {
            freq[s] = 1;
            ++used;
        }

    std::vector<std::uint16_t> leaves(count);
    std::vector<std::uint64_t> weight(2 * count);
    std::vector<std::uint16_t> parent(2 * count);
    std::vector<std::uint8_t> depth(2 * count);
    // Each round builds a Huffman tree and measures it. Halving rounds up, so no used symbol drops
    // out, and repeated rounds bring all weights to 1, where the tree is as flat as it can be: 9
    // levels for 286 symbols, 5 for 19, within the limits of 15 and 7 used here.
    for (;;) {
        int m = 0;
        for (std::size_t s = 0; s < count; ++s)
            if (freq[s] > 0)
                leaves[std::size_t(m++)] = std::uint16_t(s);
        std::sort(leaves.begin(), leaves.begin() + m, [&freq](std::uint16_t a, std::uint16_t b) {
            return freq[a] != freq[b] ? freq[a] < freq[b] : a < b;
        });
        for (int i = 0; i < m; ++i)
            weight[std::size_t(i)] = freq[leaves[std::size_t(i)]];
        // Leaves are nodes 0 .. m-1 by weight, joined nodes follow in the
        // order made, which is also by weight: two queues give the two lightest.
        int nextLeaf = 0, nextJoined = m, made = m;
        // On a tie the leaf goes first, which keeps the deepest branch short.
        auto lightest = [&] {
            if (nextLeaf < m && (nextJoined >= made || weight[std::size_t(nextLeaf)] <= weight[std::size_t(nextJoined)]))
                return nextLeaf++;
            return nextJoined++;
        };
        // Weights 1, 1, 2, 4 join as 1+1, 2+2 and 4+4, giving depths 3, 3, 2, 1.
        while (made < 2 * m - 1) {
            const int a = lightest(), b = lightest();
            weight[std::size_t(made)] = weight[std::size_t(a)] + weight[std::size_t(b)];
            parent[std::size_t(a)] = parent[std::size_t(b)] = std::uint16_t(made);
            ++made;
        }
        depth[std::size_t(2 * m - 2)] = 0;
        int longest = 0;
        // A parent is made after its children and so has the higher number; going down from the
        // root, its depth is already known.
        for (int node = made - 2; node >= 0; --node) {
            depth[std::size_t(node)] = std::uint8_t(depth[parent[std::size_t(node)]] + 1);
            if (node < m)
                longest = std::max(longest, int(depth[std::size_t(node)]));
        }
        if (longest <= limit) {
            std::vector<std::uint8_t> lengths(count, 0);
            for (int i = 0; i < m; ++i)
                lengths[leaves[std::size_t(i)]] = depth[std::size_t(i)];
            return lengths;
        }
        // Too deep: flatten the frequencies and build again.
        for (std::uint32_t& f : freq)
            if (f > 0)
                f = (f + 1) / 2;
    }
}

// A row longer than the farthest distance deflate can express turns the search one row up off.
TRowDeflater::TRowDeflater(std::size_t rowBytes)
    : FRowBytes(rowBytes <= MaxDistance ? rowBytes : 0)
{
    FSymbols.reserve(BlockSymbols);
}

// Greedy: the longest match found at a position is taken at once. FLastSeen is wiped for each call
// because its positions count from this call's data.
void TRowDeflater::Deflate(const unsigned char* data, std::size_t size, bool last, std::vector<unsigned char>& out)
{
    const auto& lengthCodes = LengthCodes();
    const std::size_t row = FRowBytes;
    // Where each four bytes were last seen, plus one; 0 for never.
    FLastSeen.assign(std::size_t(1) << HashBits, 0);
    std::size_t i = 0;
    while (i < size) {
        const std::size_t limit = std::min(MaxMatch, size - i);
        std::size_t best = 0, dist = 0;
        if (i >= 1) {
            const std::size_t run = MatchLength(data + i, data + i - 1, limit);
            if (run >= MinMatch) {
                best = run;
                dist = 1;
            }
        }
        if (row != 0 && i >= row && best < limit) {
            const std::size_t up = MatchLength(data + i, data + i - row, limit);
            // On equal length the run stays, as distance 1 needs no extra bits.
            if (up >= MinRowMatch && up > best) {
                best = up;
                dist = row;
            }
        }
        // Elsewhere: the same figure or letter further along the row.
        if (best < GoodMatch && i + 4 <= size) {
            // Read as a candidate, then overwritten with this position. Bytes inside a match, and
            // positions where a long match was already found, are not entered.
            std::uint32_t& seen = FLastSeen[Hash(data + i)];
            if (seen != 0 && i + 1 - seen <= MaxDistance) {
                const std::size_t from = seen - 1;
                const std::size_t len = MatchLength(data + i, data + from, limit);
                if (len >= MinRowMatch && len > best) {
                    best = len;
                    dist = i - from;
                }
            }
            seen = std::uint32_t(i + 1);
        }
        if (best > 0) {
            FSymbols.push_back(MatchFlag | std::uint32_t(best << 16) | std::uint32_t(dist - 1));
            ++FLitFreq[257 + lengthCodes[best]];
            ++FDistFreq[DistCode(dist)];
            i += best;
        } else {
            FSymbols.push_back(data[i]);
            ++FLitFreq[data[i]];
            ++i;
        }
        if (FSymbols.size() >= BlockSymbols)
            WriteBlock(false, out);
    }
    // Written even with no symbols waiting, since the last block has to carry the final flag.
    WriteBlock(last, out);

    // Close on a byte boundary: the stream's end, or an empty stored block
    // after which the next piece starts afresh.
    unsigned char tail[16];
    TBitSink sink{FBits, FBitCount, tail};
    if (!last)
        sink.Put(0, 3);
    // Put has already updated FBitCount through the sink. With 6 bits held and the 3 of a stored
    // block's header, 9 % 8 = 1 asks for 7 more, making two whole bytes; an aligned count adds
    // none.
    sink.Put(0, (8 - FBitCount % 8) % 8);
    sink.Drain();
    if (!last) {
        static const unsigned char emptyStored[] = {0x00, 0x00, 0xff, 0xff};
        std::memcpy(sink.p, emptyStored, 4);
        sink.p += 4;
    }
    out.insert(out.end(), tail, sink.p);
}

void TRowDeflater::WriteBlock(bool final, std::vector<unsigned char>& out)
{
    // The end mark must be counted before the lengths are built, or it might get no code.
    ++FLitFreq[EndOfBlock];
    std::array<std::uint8_t, 286> litLengths;
    std::array<std::uint8_t, 30> distLengths;
    BuildLengths(FLitFreq, 15, litLengths);
    BuildLengths(FDistFreq, 15, distLengths);
    int litCount = 286, distCount = 30;
    // Unused codes at the end are not sent. The header holds the count less 257, so it cannot go
    // lower: if 269 is the highest symbol used, 270 lengths go out and the field is 13.
    while (litCount > 257 && litLengths[std::size_t(litCount - 1)] == 0)
        --litCount;
    while (distCount > 1 && distLengths[std::size_t(distCount - 1)] == 0)
        --distCount;

    // The code lengths are sent as they are, without runs: a few hundred
    // bytes a block at most.
    std::uint32_t lengthFreq[19] = {};
    for (int s = 0; s < litCount; ++s)
        ++lengthFreq[litLengths[std::size_t(s)]];
    for (int s = 0; s < distCount; ++s)
        ++lengthFreq[distLengths[std::size_t(s)]];
    std::array<std::uint8_t, 19> lengthLengths;
    // Limited to 7 because these lengths are themselves sent in three bits each.
    BuildLengths(lengthFreq, 7, lengthLengths);
    int orderCount = 19;
    while (orderCount > 4 && lengthLengths[CodeLengthOrder[std::size_t(orderCount - 1)]] == 0)
        --orderCount;

    const auto litCodes = Codes(litLengths);
    const auto distCodes = Codes(distLengths);
    const auto lengthCodes = Codes(lengthLengths);

    // Header, code lengths (316 at 7 bits at most) and at most 48 bits a symbol.
    const std::size_t bound = 8 + 19 + 316 + FSymbols.size() * 6 + 16;
    const std::size_t start = out.size();
    if (out.capacity() < start + bound)
        out.reserve(std::max(start + bound, out.capacity() * 2));
    // Sized for the worst case because the sink writes through a raw pointer; out must not grow
    // again until the block is done. The surplus is cut off below.
    out.resize(start + bound);
    TBitSink sink{FBits, FBitCount, out.data() + start};

    sink.Put((final ? 1u : 0u) | (2u << 1), 3);
    sink.Put(std::uint32_t(litCount - 257), 5);
    sink.Put(std::uint32_t(distCount - 1), 5);
    sink.Put(std::uint32_t(orderCount - 4), 4);
    for (int i = 0; i < orderCount; ++i)
        sink.Put(lengthLengths[CodeLengthOrder[std::size_t(i)]], 3);
    for (int s = 0; s < litCount; ++s)
        sink.Put(lengthCodes[litLengths[std::size_t(s)]], lengthLengths[litLengths[std::size_t(s)]]);
    for (int s = 0; s < distCount; ++s)
        sink.Put(lengthCodes[distLengths[std::size_t(s)]], lengthLengths[distLengths[std::size_t(s)]]);

    const auto& lengthIndex = LengthCodes();
    for (const std::uint32_t symbol : FSymbols) {
        if (!(symbol & MatchFlag)) {
            sink.Put(litCodes[symbol], litLengths[symbol]);
            continue;
        }
        const std::size_t len = (symbol >> 16) & 0x1ff, dist = (symbol & 0xffff) + 1;
        const int lc = lengthIndex[len];
        // Huffman codes were bit-reversed by Codes, while the extra bits go in as plain numbers.
        // The decoder expects this order: length code, its extra bits, distance code, its extra
        // bits.
        sink.Put(litCodes[std::size_t(257 + lc)], litLengths[std::size_t(257 + lc)]);
        if (LengthExtra[std::size_t(lc)] > 0)
            sink.Put(std::uint32_t(len - LengthBase[std::size_t(lc)]), LengthExtra[std::size_t(lc)]);
        const int dc = DistCode(dist);
        sink.Put(distCodes[std::size_t(dc)], distLengths[std::size_t(dc)]);
        if (DistExtra(dc) > 0)
            sink.Put(std::uint32_t(dist - DistBase[std::size_t(dc)]), DistExtra(dc));
    }
    sink.Put(litCodes[EndOfBlock], litLengths[EndOfBlock]);
    sink.Drain();
    out.resize(std::size_t(sink.p - out.data()));

    // The counts belong to one block only; left standing, they would shape the next block's codes.
    FSymbols.clear();
    std::fill(std::begin(FLitFreq), std::end(FLitFreq), 0u);
    std::fill(std::begin(FDistFreq), std::end(FDistFreq), 0u);
}
