/*
 * Walks the bytes of a compiled help file and throws EHelpFileError at the first structure that
 * points outside the data, runs in a loop or exceeds what libchm's buffers take.
 * CheckHelpFileOnDisk maps or reads the file and hands the bytes to a THelpFileChecker. The
 * checker's steps must keep their order, because each reads at places whose bounds the earlier
 * ones have proved. The pass over the directory chunks also gathers the links and entries that the
 * last two steps examine.
 */
#include "app/HelpFileCheck.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <cstring>
#include <set>
#include <vector>

#include "app/HelpFile.h"

namespace {

constexpr quint64 kHeaderV2 = 0x58;
constexpr quint64 kHeaderV3 = 0x60;
constexpr quint64 kDirectoryHeader = 0x54;
constexpr quint64 kListingHeader = 0x14;
constexpr quint64 kIndexHeader = 0x08;
// libchm copies a name into a buffer of this many characters.
constexpr quint64 kMaxName = 512;
// libchm reads the control data into a buffer of 256 bytes.
constexpr quint64 kMaxControlData = 256;
// The last field read from the control data starts at 20 and takes four bytes, hence 24.
constexpr quint64 kMinControlData = 0x18;
// The last header field read from the reset table starts at 32 and takes eight bytes, hence 40.
constexpr quint64 kResetTableHeader = 0x28;
// Compressed content is cut into frames of 32 KB, each of which libchm
// reads into a buffer of the frame's size and 6144 bytes more.
constexpr quint64 kFrame = 0x8000;
constexpr quint64 kFrameSlack = 6144;
// An encoded integer of more than nine bytes no longer fits 63 bits.
constexpr int kMaxEncintBytes = 9;

const QByteArray kResetTableName =
    "::DataSpace/Storage/MSCompressed/Transform/{7FC28940-9D31-11D0-9B27-00A0C91E9C7C}/InstanceData/ResetTable";
const QByteArray kContentName = "::DataSpace/Storage/MSCompressed/Content";
const QByteArray kControlDataName = "::DataSpace/Storage/MSCompressed/ControlData";

// One object listed in the directory. In section 0 Start counts from FContent in the file; in
// section 1 it counts within the content after decompression.
struct TEntry {
    QByteArray Name;
    quint64 Section = 0;
    quint64 Start = 0;
    quint64 Length = 0;
};

// Whether LENGTH bytes from OFFSET lie inside SIZE, without overflowing.
bool Inside(quint64 offset, quint64 length, quint64 size)
{
    // The first test guards the subtraction in the second: with offset 10 and size 8, size -
    // offset would wrap to a huge number. An empty range right at the end is inside.
    return offset <= size && length <= size - offset;
}

// Keeps a view of the bytes, not a copy, so they must outlive it. An object serves for one Check:
// names, entries and the total length gather in its fields and are not cleared.
class THelpFileChecker {
public:
    THelpFileChecker(QByteArrayView data, const QString& fileName)
        : FData(reinterpret_cast<const uchar*>(data.data())), FSize(quint64(data.size())), FFileName(fileName)
    {
    }

    void Check()
    {
        CheckHeader();
        CheckDirectoryHeader();
        for (quint32 chunk = 0; chunk < FChunkCount; ++chunk)
            CheckChunk(chunk);
        CheckChunkLinks();
        CheckCompression();
    }

private:
    // Does not return, so the code after a failed test can take the tested condition as given.
    [[noreturn]] void Fail(const QString& reason) const
    {
        throw EHelpFileError(DamagedHelpFileMessage(FFileName, reason));
    }

    // These three test no bounds: the caller must already know that four or eight bytes from AT
    // lie in the data. They work at any alignment.
    quint32 U32(quint64 at) const { return qFromLittleEndian<quint32>(FData + at); }
    qint32 I32(quint64 at) const { return qFromLittleEndian<qint32>(FData + at); }
    quint64 U64(quint64 at) const { return qFromLittleEndian<quint64>(FData + at); }

    void CheckHeader()
    {
        if (FSize < 4 || memcmp(FData, "ITSF", 4) != 0)
            Fail("it is not a compiled help file");
        // libchm reads the longer header whatever the version says.
        if (FSize < kHeaderV3)
            Fail("its header is cut short");
        const qint32 version = I32(4);
        const qint32 headerLength = I32(8);
        // The length is read as signed, so a negative one is refused here too.
        if ((version != 2 && version != 3) || headerLength < qint32(version == 2 ? kHeaderV2 : kHeaderV3))
            Fail("its header is of an unknown kind");
        FDirectory = U64(0x48);
        FDirectoryLength = U64(0x50);
        // Asking for at least the directory header's length lets CheckDirectoryHeader read its
        // fields at fixed offsets without further tests.
        if (!Inside(FDirectory, FDirectoryLength, FSize) || FDirectoryLength < kDirectoryHeader)
            Fail(QString("its directory (%1 bytes at %2) lies outside the file of %3 bytes")
                     .arg(FDirectoryLength)
                     .arg(FDirectory)
                     .arg(FSize));
        // Version 2 has no field for this, and the content follows the directory. Inside has held
        // by now, so the sum is at most FSize and cannot wrap.
        FContent = version == 3 ? U64(0x58) : FDirectory + FDirectoryLength;
        if (FContent > FSize)
            Fail(QString("its content starts at %1, after the end of the file").arg(FContent));
    }

    void CheckDirectoryHeader()
    {
        const quint64 at = FDirectory;
        if (memcmp(FData + at, "ITSP", 4) != 0 || I32(at + 4) != 1 || U32(at + 8) != kDirectoryHeader)
            Fail("its directory header is of an unknown kind");
        FChunkLength = U32(at + 0x10);
        FRoot = I32(at + 0x1c);
        FHead = I32(at + 0x20);
        FChunkCount = U32(at + 0x2c);
        // A chunk longer than the listing header is also longer than the index header, so
        // CheckChunk can subtract either from it. It also keeps the division below from dividing
        // by zero.
        if (FChunkLength <= kListingHeader || FChunkCount == 0)
            Fail("its directory has no room for its listing");
        // Dividing avoids a product that could overflow. A directory of 8276 bytes less its header
        // of 84 leaves 8192, room for two chunks of 4096; a claim of three fails. After this each
        // chunk is known to lie in the file.
        if (quint64(FChunkCount) > (FDirectoryLength - kDirectoryHeader) / FChunkLength)
            Fail(QString("its directory claims %1 chunks of %2 bytes, more than the directory holds")
                     .arg(FChunkCount)
                     .arg(FChunkLength));
        FChunks = FDirectory + kDirectoryHeader;
        if (!IsChunk(FHead))
            Fail(QString("its directory starts at chunk %1 of %2").arg(FHead).arg(FChunkCount));
        // libchm searches from the first listing chunk when there is no index.
        if (FRoot < 0)
            FRoot = FHead;
        if (!IsChunk(FRoot))
            Fail(QString("its directory index starts at chunk %1 of %2").arg(FRoot).arg(FChunkCount));
        // Sized only now that the count is known to fit the directory, so a false count cannot ask
        // for memory out of proportion to the file.
        FNextChunk.assign(FChunkCount, -1);
        FChildren.assign(FChunkCount, {});
        FIsListing.assign(FChunkCount, false);
    }

    // Takes 64 bits so that a negative link stays negative beside the unsigned count. The -1 that
    // ends a listing is thus not a chunk, and callers that allow it test for it first.
    bool IsChunk(qint64 number) const { return number >= 0 && number < qint64(FChunkCount); }

    // A big-endian number in seven-bit groups, the high bit saying more follow.
    bool ReadEncint(quint64& at, quint64 end, quint64& value) const
    {
        // The bytes 0x81 0x05 give 1 * 128 + 5 = 133; the clear high bit of the second ends the
        // number. AT moves past what was read and never beyond END. False means that END or the
        // byte limit came before a closing byte.
        value = 0;
        for (int n = 0; n < kMaxEncintBytes && at < end; ++n) {
            const uchar b = FData[at++];
            value = (value << 7) | (b & 0x7f);
            if (!(b & 0x80))
                return true;
        }
        return false;
    }

    // An entry's name, which libchm copies into a buffer of fixed size and
    // treats as a C string that is never empty.
    QByteArray ReadName(quint64& at, quint64 end, quint32 chunk) const
    {
        quint64 length = 0;
        // ReadEncint comes first because it sets the length and moves AT to the name's first byte;
        // AT is still at most END, so the subtraction cannot wrap.
        if (!ReadEncint(at, end, length) || length == 0 || length > kMaxName || length > end - at)
            Fail(QString("directory chunk %1 has an entry whose name is cut short").arg(chunk));
        const QByteArray name(reinterpret_cast<const char*>(FData + at), qsizetype(length));
        // A zero byte would end the name early for libchm, which would then see another name than
        // the one checked here.
        if (name.contains('\0'))
            Fail(QString("directory chunk %1 has an entry whose name is cut short").arg(chunk));
        at += length;
        return name;
    }

    // Checks one chunk, a listing (PMGL) or an index (PMGI), and records what it links to. Links
    // are only tested for range here, since they may lead to chunks not yet read; CheckChunkLinks
    // follows them once all are recorded.
    void CheckChunk(quint32 chunk)
    {
        const quint64 start = FChunks + quint64(chunk) * FChunkLength;
        const quint64 end = start + FChunkLength;
        const bool listing = memcmp(FData + start, "PMGL", 4) == 0;
        if (!listing && memcmp(FData + start, "PMGI", 4) != 0)
            Fail(QString("directory chunk %1 is of an unknown kind").arg(chunk));
        FIsListing[chunk] = listing;
        const quint64 header = listing ? kListingHeader : kIndexHeader;
        const quint32 freeSpace = U32(start + 4);
        // Keeps the end of the entries from falling before their start. In a listing chunk of 4096
        // bytes the free space may be up to 4076, which leaves no entries.
        if (freeSpace > FChunkLength - header)
            Fail(QString("directory chunk %1 claims more free space than it has").arg(chunk));
        if (listing) {
            const qint32 next = I32(start + 0x10);
            if (next != -1 && !IsChunk(next))
                Fail(QString("directory chunk %1 names chunk %2 as the next of %3").arg(chunk).arg(next).arg(FChunkCount));
            FNextChunk[chunk] = next;
        }
        // The entries fill the chunk up to its free space exactly: libchm
        // reads whole entries for as long as it has not reached that end.
        const quint64 entriesEnd = end - freeSpace;
        quint64 at = start + header;
        // Each read is bounded by entriesEnd and a name takes at least one byte, so the loop moves
        // forward and stops exactly there.
        while (at < entriesEnd) {
            TEntry entry;
            entry.Name = ReadName(at, entriesEnd, chunk);
            if (listing) {
                if (!ReadEncint(at, entriesEnd, entry.Section) || !ReadEncint(at, entriesEnd, entry.Start)
                    || !ReadEncint(at, entriesEnd, entry.Length))
                    Fail(QString("the entry \"%1\" is cut short").arg(QString::fromUtf8(entry.Name)));
                AddEntry(std::move(entry));
            } else {
                quint64 child = 0;
                if (!ReadEncint(at, entriesEnd, child))
                    Fail(QString("directory chunk %1 has an entry that is cut short").arg(chunk));
                // Compared while still 64 bits wide; narrowed first, a huge number could pass for
                // a valid chunk.
                if (child >= FChunkCount)
                    Fail(QString("directory chunk %1 refers to chunk %2 of %3").arg(chunk).arg(child).arg(FChunkCount));
                FChildren[chunk].push_back(quint32(child));
            }
        }
    }

    void AddEntry(TEntry entry)
    {
        const QString name = QString::fromUtf8(entry.Name);
        // libchm compares names ignoring case; two alike would make it
        // read one while the checks looked at the other.
        if (!FNames.insert(entry.Name.toLower()).second)
            Fail(QString("its directory lists \"%1\" twice").arg(name));
        if (entry.Section > 1)
            Fail(QString("the entry \"%1\" lies in an unknown section").arg(name));
        // Proves that FContent + Start stays within the file, so the next test can form that sum
        // without wrapping.
        if (entry.Section == 0 && !Inside(FContent, entry.Start, FSize))
            Fail(QString("the entry \"%1\" starts after the end of the file").arg(name));
        if (entry.Section == 0 && !Inside(FContent + entry.Start, entry.Length, FSize))
            Fail(QString("the entry \"%1\" claims %2 bytes, more than the file holds").arg(name).arg(entry.Length));
        // The total grows only by lengths that passed this test, so it stays within the limit and
        // the difference does not go below zero. Lengths in both sections count, which also bounds
        // what compressed entries may claim to unpack to.
        if (entry.Length > kMaxHelpContents - FTotalLength)
            Fail(QString("the entry \"%1\" claims %2 bytes, more than a help file may hold").arg(name).arg(entry.Length));
        FTotalLength += entry.Length;
        FEntries.push_back(std::move(entry));
    }

    // libchm follows the index from its root and the listing from its
    // head; a loop in either would never end.
    void CheckChunkLinks() const
    {
        std::vector<bool> seen(FChunkCount, false);
        // Each link is -1 or a valid chunk number, as CheckChunk and the test of FHead made sure,
        // so it can index the tables directly.
        for (qint32 chunk = FHead; chunk != -1; chunk = FNextChunk[quint32(chunk)]) {
            if (seen[quint32(chunk)])
                Fail(QString("its directory listing runs in a loop at chunk %1").arg(chunk));
            if (!FIsListing[quint32(chunk)])
                Fail(QString("its directory listing leads to index chunk %1").arg(chunk));
            seen[quint32(chunk)] = true;
        }
        // A child still on the path is its own ancestor, which makes a loop; a finished one is
        // merely shared. If chunks 1 and 2 both refer to 3, the second visit finds it done and
        // passes, but a link from 3 back to 1 while 1 is on the path fails. Finished chunks are
        // not walked again, so shared branches do not multiply the work.
        enum : char { kUnvisited, kOnPath, kDone };
        std::vector<char> state(FChunkCount, kUnvisited);
        // An explicit stack: a deep index must not exhaust ours.
        std::vector<std::pair<quint32, size_t>> path{{quint32(FRoot), 0}};
        state[quint32(FRoot)] = kOnPath;
        while (!path.empty()) {
            auto& [chunk, next] = path.back();
            // A listing chunk has no children, so it is done at once; that also covers a root that
            // is the first listing chunk.
            if (next == FChildren[chunk].size()) {
                state[chunk] = kDone;
                path.pop_back();
                continue;
            }
            // The position advances before push_back below, which may move the vector's storage
            // and leave the references chunk and next dangling.
            const quint32 child = FChildren[chunk][next++];
            if (state[child] == kOnPath)
                Fail(QString("its directory index runs in a loop at chunk %1").arg(child));
            if (state[child] == kUnvisited) {
                state[child] = kOnPath;
                path.push_back({child, 0});
            }
        }
    }

    // Ignores case as AddEntry does, and since that refuses duplicates there is at most one match.
    // The pointer leads into FEntries and holds only while no entry is added, so this is for use
    // after the chunks have been read.
    const TEntry* Find(const QByteArray& name) const
    {
        const QByteArray key = name.toLower();
        for (const TEntry& e : FEntries)
            if (e.Name.toLower() == key)
                return &e;
        return nullptr;
    }

    // Only for an entry of section 0, whose range AddEntry has shown to lie in the file. The start
    // of a section 1 entry is no file position.
    const uchar* SectionZero(const TEntry& entry) const { return FData + FContent + entry.Start; }

    // libchm decompresses when the reset table, the content and the control
    // data are all in the uncompressed section and the reset table is of the
    // version it knows; from then on it divides by what the control data
    // says. So these are checked whenever libchm would use them, and
    // whenever an entry needs them.
    void CheckCompression() const
    {
        const TEntry* table = Find(kResetTableName);
        const TEntry* content = Find(kContentName);
        const TEntry* control = Find(kControlDataName);
        const bool present = table && content && control && table->Section == 0 && content->Section == 0
            && control->Section == 0;
        // The length is tested before the version is read, so that U32 stays within the table.
        const bool used = present && table->Length >= kResetTableHeader && U32(FContent + table->Start) == 2;
        bool needed = false;
        // An empty entry needs nothing decompressed and so does not call for settings.
        for (const TEntry& e : FEntries)
            needed = needed || (e.Section == 1 && e.Length > 0);
        // Three outcomes: settings neither used nor needed leave nothing to check; needed but not
        // usable is damage; usable ones are checked even when no entry needs them.
        if (!used && !needed)
            return;
        if (!used)
            Fail("its compressed section has no compression settings");
        CheckControlData(*control);
        const quint64 uncompressed = CheckResetTable(*table, *content);
        // Empty entries are tested as well: their start may be at most the uncompressed length.
        for (const TEntry& e : FEntries)
            if (e.Section == 1 && !Inside(e.Start, e.Length, uncompressed))
                Fail(QString("the entry \"%1\" claims %2 bytes, more than the compressed section holds")
                         .arg(QString::fromUtf8(e.Name))
                         .arg(e.Length));
    }

    void CheckControlData(const TEntry& control) const
    {
        if (control.Length < kMinControlData || control.Length > kMaxControlData)
            Fail("its compression settings are damaged");
        const uchar* at = SectionZero(control);
        const quint32 version = qFromLittleEndian<quint32>(at + 8);
        quint32 resetInterval = qFromLittleEndian<quint32>(at + 12);
        quint32 windowSize = qFromLittleEndian<quint32>(at + 16);
        const quint32 windowsPerReset = qFromLittleEndian<quint32>(at + 20);
        // Version 2 counts in frames of 32 KB; libchm multiplies in 32 bits.
        if (version == 2) {
            // The product has to wrap just as libchm's does, so that the value tested is the one
            // it will use: 0x20000 * 0x8000 is 2^32, which becomes 0 and is refused below.
            resetInterval *= 0x8000u;
            windowSize *= 0x8000u;
        }
        // The decompressor takes windows of 2^15 to 2^21 bytes.
        const bool window = windowSize >= (1u << 15) && windowSize <= (1u << 21) && (windowSize & (windowSize - 1)) == 0;
        // The window is tested before anything is divided by its half, which is then at least
        // 2^14. In version 2, an interval of 2 and a window of 2 both become 65536: the interval
        // is a multiple of 32768, and 2 times one window per reset is not zero. The last product
        // is also formed in 32 bits, so one that wraps to zero is refused.
        if (memcmp(at + 4, "LZXC", 4) != 0 || !window || resetInterval == 0 || resetInterval % (windowSize / 2) != 0
            || windowsPerReset == 0 || resetInterval / (windowSize / 2) * windowsPerReset == 0)
            Fail("its compression settings are damaged");
    }

    // Answers the uncompressed length of the compressed section.
    quint64 CheckResetTable(const TEntry& table, const TEntry& content) const
    {
        // The header fields can be read without a test because CheckCompression comes here only
        // when the table is at least kResetTableHeader long.
        const uchar* at = SectionZero(table);
        const quint32 blockCount = qFromLittleEndian<quint32>(at + 4);
        const quint32 tableOffset = qFromLittleEndian<quint32>(at + 12);
        const quint64 uncompressed = qFromLittleEndian<quint64>(at + 16);
        const quint64 compressed = qFromLittleEndian<quint64>(at + 24);
        const quint64 frame = qFromLittleEndian<quint64>(at + 32);
        // The count is widened before the multiplication, so eight bytes for each block cannot
        // overflow 32 bits.
        if (frame != kFrame || blockCount == 0 || !Inside(tableOffset, quint64(blockCount) * 8, table.Length))
            Fail("its reset table is damaged");
        // Each block unpacks to at most one frame: three blocks allow 3 * 32768 = 98304 bytes.
        if (compressed > content.Length || uncompressed > quint64(blockCount) * kFrame)
            Fail("its reset table claims more than the compressed section holds");
        const uchar* blocks = at + tableOffset;
        for (quint32 i = 0; i < blockCount; ++i) {
            const quint64 from = qFromLittleEndian<quint64>(blocks + quint64(i) * 8);
            // A frame ends where the next begins, and the last ends with the compressed data.
            // Offsets 0, 9000 and 20000 with 26000 compressed bytes give frames of 9000, 11000 and
            // 6000.
            const quint64 to = i + 1 < blockCount ? qFromLittleEndian<quint64>(blocks + quint64(i + 1) * 8) : compressed;
            // The order is tested before the subtraction, which would otherwise wrap. The longest
            // frame allowed is 32768 + 6144 = 38912 bytes.
            if (from > to || to > compressed || to - from > kFrame + kFrameSlack)
                Fail(QString("its reset table is damaged at frame %1").arg(i));
        }
        return uncompressed;
    }

    const uchar* FData;
    quint64 FSize;
    QString FFileName;
    quint64 FDirectory = 0;
    quint64 FDirectoryLength = 0;
    quint64 FContent = 0;
    quint64 FChunks = 0;
    quint32 FChunkLength = 0;
    quint32 FChunkCount = 0;
    qint32 FRoot = -1;
    qint32 FHead = 0;
    // Indexed by chunk number and filled by CheckChunk. The next chunk is -1 at the end of a
    // listing and stays -1 for an index chunk; the children of a listing chunk stay empty.
    std::vector<qint32> FNextChunk;
    std::vector<std::vector<quint32>> FChildren;
    std::vector<bool> FIsListing;
    std::vector<TEntry> FEntries;
    // Names in lower case, kept only to find duplicates.
    std::set<QByteArray> FNames;
    quint64 FTotalLength = 0;
};

} // namespace

QString DamagedHelpFileMessage(const QString& fileName, const QString& reason)
{
    // Both arguments go in with one call, so a "%2" inside the file name is not taken for the
    // place of the reason. The stop is added here; reasons come without one.
    return QString("The help file \"%1\" is damaged: %2.").arg(fileName, reason);
}

void CheckHelpFile(QByteArrayView data, const QString& fileName)
{
    THelpFileChecker(data, fileName).Check();
}

// False means that there is no regular file or that it cannot be opened; damage is thrown. True is
// answered only after the whole check has passed.
bool CheckHelpFileOnDisk(const QString& fileName)
{
    if (!QFileInfo(fileName).isFile())
        return false;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Mapped rather than read: a large file costs no memory to check.
    const qint64 size = file.size();
    // An empty file is not mapped; it goes on to readAll and fails the signature test. The mapping
    // lasts as long as the QFile, which outlives the check.
    const uchar* mapped = size > 0 ? file.map(0, size) : nullptr;
    if (mapped) {
        CheckHelpFile(QByteArrayView(mapped, size), fileName);
        return true;
    }
    // Without a mapping the whole file has to go into memory, so its size is limited first.
    if (size > qint64(kMaxHelpContents))
        throw EHelpFileError(QString("The help file \"%1\" cannot be read: %2").arg(fileName, file.errorString()));
    const QByteArray data = file.readAll();
    CheckHelpFile(data, fileName);
    return true;
}
