// The checks a help file passes before libchm reads it, each shown on the
// test help file (tests/data/help/orvane.chm) with a few bytes changed.
#include <gtest/gtest.h>

#include <QFile>
#include <QtEndian>
#include <functional>

#include "app/HelpFile.h"
#include "app/HelpFileCheck.h"
#include "support/TestSupport.h"

namespace {

// Starts from an intact help file held in memory, overwrites a few bytes at known offsets and
// looks at the message CheckHelpFile throws. Fixture reads the file anew on each call, so damage
// done by one case never reaches another. Put and WithIndexChunk make the changes, and
// CheckFailure turns the outcome into text, empty when the check passes. The offsets hold for this
// one fixture: replacing it means working them out again.
QByteArray Fixture()
{
    QFile file(testsupport::SourceDir() + "/tests/data/help/orvane.chm");
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Where the parts of the fixture lie.
constexpr int kDirectory = 0x78;
constexpr int kChunk = kDirectory + 0x54;
// The only directory chunk starts at 204 and is 4096 bytes long, so the content follows directly
// at 4300. The two offsets below build on this one and do not fit data grown by WithIndexChunk.
constexpr int kContent = 4300;
constexpr int kControlData = kContent + 4414;
constexpr int kResetTable = kContent + 4488;

// T decides how many bytes are overwritten, so callers name it: Put<quint64> replaces eight bytes
// even when given a small number. Nothing checks the range; AT plus the size of T has to lie
// within the data.
template <typename T>
void Put(QByteArray& data, int at, T value)
{
    qToLittleEndian<T>(value, data.data() + at);
}

// The directory grown by a second chunk, an index chunk with one entry
// that leads to CHILD, which the index starts from.
QByteArray WithIndexChunk(quint8 child)
{
    QByteArray data = Fixture();
    QByteArray chunk(4096, '\0');
    chunk.replace(0, 4, "PMGI");
    // One entry: a name length of 1, the name "/" and the number of the chunk it leads to.
    const char entry[] = {1, '/', char(child)};
    chunk.replace(8, 3, QByteArray(entry, 3));
    // The free space is what remains after the 8-byte head and the 3-byte entry, 4085 bytes.
    qToLittleEndian<quint32>(4096 - 8 - 3, chunk.data() + 4);
    // Inserted behind chunk 0, which keeps its place and number; the new chunk becomes number 1.
    data.insert(kChunk + 4096, chunk);
    // The header must agree with the longer file: the directory grows from 4180 bytes (a head of
    // 84 and one chunk) to 8276, and the content moves from 4300 to 8396.
    Put<quint64>(data, 0x50, 4180 + 4096);
    Put<quint64>(data, 0x58, kContent + 4096);
    Put<qint32>(data, kDirectory + 0x1c, 1);
    Put<quint32>(data, kDirectory + 0x2c, 2);
    return data;
}

// Only EHelpFileError counts as a finding; another exception leaves this function and fails the
// test by itself.
QString CheckFailure(const QByteArray& data)
{
    try {
        CheckHelpFile(data, "orvane.chm");
    } catch (const EHelpFileError& e) {
        return e.Message();
    }
    return {};
}

TEST(HelpFileCheck, SoundFilesPass)
{
    const QByteArray data = Fixture();
    // An unreadable fixture comes back empty, and this tells that apart from a check that wrongly
    // refuses the file.
    ASSERT_FALSE(data.isEmpty());
    EXPECT_EQ(CheckFailure(data), "");
    EXPECT_EQ(CheckFailure(WithIndexChunk(0)), "");
}

TEST(HelpFileCheck, EachDamageIsNamed)
{
    struct Case {
        const char* name;
        std::function<void(QByteArray&)> damage;
        QString says;
    };
    // Some values sit on an edge. The wrapping length is 2^64 - 11: added to the directory's
    // offset of 120 it overflows to 109, which would look like a place inside the file. The entry
    // cut by free space leaves 3 bytes after the chunk's 20-byte head, too few for its first
    // entry.
    const Case cases[] = {
        {"empty", [](QByteArray& d) { d.clear(); }, "it is not a compiled help file"},
        {"header cut short", [](QByteArray& d) { d.truncate(0x40); }, "its header is cut short"},
        {"unknown version", [](QByteArray& d) { Put<quint32>(d, 4, 5); }, "its header is of an unknown kind"},
        {"directory past the end", [](QByteArray& d) { Put<quint64>(d, 0x48, 10000); }, "lies outside the file of 10718 bytes"},
        {"directory length wraps", [](QByteArray& d) { Put<quint64>(d, 0x50, ~quint64(0) - 10); }, "lies outside the file"},
        {"content past the end", [](QByteArray& d) { Put<quint64>(d, 0x58, 20000); }, "its content starts at 20000, after the end of the file"},
        {"chunks of no length", [](QByteArray& d) { Put<quint32>(d, kDirectory + 0x10, 0); }, "its directory has no room for its listing"},
        {"more chunks than room", [](QByteArray& d) { Put<quint32>(d, kDirectory + 0x2c, 2); }, "claims 2 chunks of 4096 bytes"},
        {"listing head outside", [](QByteArray& d) { Put<qint32>(d, kDirectory + 0x20, 5); }, "its directory starts at chunk 5 of 1"},
        {"index root outside", [](QByteArray& d) { Put<qint32>(d, kDirectory + 0x1c, 1); }, "its directory index starts at chunk 1 of 1"},
        {"chunk of unknown kind", [](QByteArray& d) { d.replace(kChunk, 4, "XXXX"); }, "directory chunk 0 is of an unknown kind"},
        {"more free space than the chunk", [](QByteArray& d) { Put<quint32>(d, kChunk + 4, 5000); }, "claims more free space than it has"},
        {"listing that is its own next", [](QByteArray& d) { Put<qint32>(d, kChunk + 0x10, 0); }, "its directory listing runs in a loop at chunk 0"},
        {"entry cut by the free space", [](QByteArray& d) { Put<quint32>(d, kChunk + 4, 4096 - 0x14 - 3); }, "cut short"},
        {"file cut short", [](QByteArray& d) { d.truncate(d.size() - 100); }, "\"::DataSpace/Storage/MSCompressed/Content\" claims 1874 bytes, more than the file holds"},
        {"no window size", [](QByteArray& d) { Put<quint32>(d, kControlData + 16, 0); }, "its compression settings are damaged"},
        {"no windows per reset", [](QByteArray& d) { Put<quint32>(d, kControlData + 20, 0); }, "its compression settings are damaged"},
        {"window of an odd size", [](QByteArray& d) { Put<quint32>(d, kControlData + 16, 3); }, "its compression settings are damaged"},
        {"control data of another kind", [](QByteArray& d) { d.replace(kControlData + 4, 4, "LZXD"); }, "its compression settings are damaged"},
        {"compression without settings", [](QByteArray& d) { Put<quint32>(d, kResetTable, 1); }, "its compressed section has no compression settings"},
        {"frames of no length", [](QByteArray& d) { Put<quint64>(d, kResetTable + 32, 0); }, "its reset table is damaged"},
        {"frame table past its entry", [](QByteArray& d) { Put<quint32>(d, kResetTable + 4, 3); }, "its reset table is damaged"},
        {"frame past the compressed data", [](QByteArray& d) { Put<quint64>(d, kResetTable + 48, 100000); }, "its reset table is damaged at frame 0"},
        {"index that leads to itself", [](QByteArray& d) { d = WithIndexChunk(1); }, "its directory index runs in a loop at chunk 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray data = Fixture();
        c.damage(data);
        const QString failure = CheckFailure(data);
        // The opening carries the name handed to CheckHelpFile, and every kind of damage must
        // share it.
        EXPECT_TRUE(failure.startsWith("The help file \"orvane.chm\" is damaged: ")) << failure.toStdString();
        EXPECT_TRUE(failure.contains(c.says)) << failure.toStdString();
    }
}

} // namespace
