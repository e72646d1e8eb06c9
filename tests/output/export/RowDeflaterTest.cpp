// The picture compressor's output is read back by the standard decoder: one
// stream made of pieces compressed on their own, whatever the data does to
// the codes (no repeats at all, nothing but repeats, very uneven byte counts).
#include <QByteArray>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "output/export/RowDeflater.h"

namespace {

using Bytes = std::vector<unsigned char>;

quint32 Adler32(const Bytes& data)
{
    quint32 a = 1, b = 0;
    for (unsigned char c : data) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

// The pieces compressed one after the other into one stream, read back.
QByteArray RoundTrip(const std::vector<Bytes>& pieces, std::size_t rowBytes)
{
    Bytes whole;
    for (const Bytes& p : pieces)
        whole.insert(whole.end(), p.begin(), p.end());
    // The decoder wants the expected size first, then the stream with its header.
    Bytes stream(4);
    qToBigEndian(quint32(std::max<std::size_t>(whole.size(), 1)), stream.data());
    stream.push_back(0x78);
    stream.push_back(0x01);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        // Each piece on a compressor of its own, as the bands of a picture are.
        TRowDeflater deflater(rowBytes);
        deflater.Deflate(pieces[i].data(), pieces[i].size(), i + 1 == pieces.size(), stream);
    }
    const std::size_t end = stream.size();
    stream.resize(end + 4);
    qToBigEndian(Adler32(whole), stream.data() + end);
    return qUncompress(stream.data(), qsizetype(stream.size()));
}

Bytes Random(std::size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    Bytes data(size);
    for (unsigned char& c : data)
        c = static_cast<unsigned char>(random());
    return data;
}

// Rows that mostly repeat the row above, with a few bytes changed, as a
// filtered drawing does.
Bytes Rows(std::size_t rowBytes, int rows)
{
    Bytes data = Random(rowBytes, 7);
    std::mt19937 random(8);
    for (int r = 1; r < rows; ++r) {
        data.insert(data.end(), data.end() - std::ptrdiff_t(rowBytes), data.end());
        for (int k = 0; k < 5; ++k)
            data[data.size() - 1 - random() % rowBytes] = static_cast<unsigned char>(random());
    }
    return data;
}

struct DeflateCase {
    const char* name;
    std::function<std::vector<Bytes>()> pieces;
    std::size_t rowBytes;
};

const DeflateCase kCases[] = {
    {"Empty", [] { return std::vector<Bytes>{Bytes()}; }, 100},
    {"OneByte", [] { return std::vector<Bytes>{Bytes{42}}; }, 100},
    {"LongRunOfZeros", [] { return std::vector<Bytes>{Bytes(300000, 0)}; }, 17929},
    {"NoRepeatsOverManyBlocks", [] { return std::vector<Bytes>{Random(200000, 1)}; }, 1000},
    {"RowsRepeatingTheRowAbove", [] { return std::vector<Bytes>{Rows(1801, 120)}; }, 1801},
    {"RowsLongerThanTheWindow", [] { return std::vector<Bytes>{Rows(40000, 4)}; }, 40000},
    {"PiecesJoinIntoOneStream",
     [] { return std::vector<Bytes>{Rows(900, 40), Bytes(5000, 0), Random(3, 2), Rows(900, 7)}; }, 900},
    {"EmptyPieceBetweenOthers", [] { return std::vector<Bytes>{Random(10, 4), Bytes(), Random(10, 5)}; }, 0},
};

class RowDeflaterCases : public ::testing::TestWithParam<DeflateCase> {};

TEST_P(RowDeflaterCases, ReadsBackAsWritten)
{
    const std::vector<Bytes> pieces = GetParam().pieces();
    Bytes whole;
    for (const Bytes& p : pieces)
        whole.insert(whole.end(), p.begin(), p.end());
    const QByteArray back = RoundTrip(pieces, GetParam().rowBytes);
    ASSERT_EQ(std::size_t(back.size()), whole.size());
    EXPECT_TRUE(std::equal(whole.begin(), whole.end(), reinterpret_cast<const unsigned char*>(back.constData())));
}

INSTANTIATE_TEST_SUITE_P(Deflate, RowDeflaterCases, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct LengthCase {
    const char* name;
    std::vector<std::uint32_t> frequencies;
    int limit;
};

std::vector<std::uint32_t> Fibonacci(int count)
{
    std::vector<std::uint32_t> f{1, 1};
    while (int(f.size()) < count)
        f.push_back(f[f.size() - 1] + f[f.size() - 2]);
    return f;
}

// Counts that grow like the Fibonacci numbers give the deepest code for
// their number of symbols, far past the longest code allowed.
const LengthCase kLengthCases[] = {
    {"Even", std::vector<std::uint32_t>(286, 5), 15},
    {"FibonacciPastFifteen", Fibonacci(30), 15},
    {"FibonacciPastSeven", Fibonacci(19), 7},
    {"OneSymbolUsed", {0, 0, 9, 0}, 15},
    {"NoneUsed", std::vector<std::uint32_t>(30, 0), 15},
};

class CodeLengthCases : public ::testing::TestWithParam<LengthCase> {};

// Every code a decoder accepts is complete: the lengths fill the code
// space exactly. Symbols that occur all get a code within the limit.
TEST_P(CodeLengthCases, CompleteAndWithinTheLimit)
{
    const LengthCase& c = GetParam();
    const std::vector<std::uint8_t> lengths = DeflateCodeLengths(c.frequencies.data(), c.frequencies.size(), c.limit);
    ASSERT_EQ(lengths.size(), c.frequencies.size());
    double space = 0;
    for (std::size_t s = 0; s < lengths.size(); ++s) {
        EXPECT_LE(lengths[s], c.limit) << "symbol " << s;
        if (c.frequencies[s] > 0)
            EXPECT_GT(lengths[s], 0) << "symbol " << s;
        if (lengths[s] > 0)
            space += std::ldexp(1.0, -lengths[s]);
    }
    EXPECT_EQ(space, 1.0);
}

INSTANTIATE_TEST_SUITE_P(Deflate, CodeLengthCases, ::testing::ValuesIn(kLengthCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RowDeflater, RepeatedRowsCompressWell)
{
    // A hundred rows of one figure: each row after the first is one long
    // repeat, so the stream is a small part of the data.
    const Bytes row = Random(3000, 9);
    Bytes data;
    for (int r = 0; r < 100; ++r)
        data.insert(data.end(), row.begin(), row.end());
    Bytes out;
    TRowDeflater(row.size()).Deflate(data.data(), data.size(), true, out);
    EXPECT_LT(out.size(), row.size() + data.size() / 50);
}

} // namespace
