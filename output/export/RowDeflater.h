#pragma once
// Compresses filtered picture rows into deflate blocks, quickly. A general
// compressor hashes every few bytes to find repeats anywhere in the last
// 32 KB; a filtered drawing repeats in two places only: the byte before
// (runs, mostly of zeros) and the same place one row up (edges and fills
// that go on down the picture). Looking only there costs a comparison of a
// few words per position and finds nearly every repeat the general search
// would.
#include <cstddef>
#include <cstdint>
#include <vector>

// Code lengths of a Huffman code for the frequencies, none longer than
// limit. At least two symbols get a code, so that every code is complete,
// as decoders require; a symbol that never occurs may take the second one.
std::vector<std::uint8_t> DeflateCodeLengths(const std::uint32_t* frequencies, std::size_t count, int limit);

class TRowDeflater {
public:
    // Rows of rowBytes bytes each; rowBytes 0 looks for runs only.
    explicit TRowDeflater(std::size_t rowBytes);

    // Appends the deflate blocks of data to out. The last piece of a stream
    // ends it; any other piece ends on a byte boundary with everything
    // flushed, so that the next piece, compressed on its own, continues the
    // same stream.
    void Deflate(const unsigned char* data, std::size_t size, bool last, std::vector<unsigned char>& out);

private:
    void WriteBlock(bool final, std::vector<unsigned char>& out);

    std::size_t FRowBytes;
    // Literals and matches of the block being gathered.
    std::vector<std::uint32_t> FSymbols;
    std::vector<std::uint32_t> FLastSeen;
    std::uint32_t FLitFreq[286] = {};
    std::uint32_t FDistFreq[30] = {};
    // Bits not yet a whole byte, carried from one block to the next.
    std::uint64_t FBits = 0;
    int FBitCount = 0;
};
