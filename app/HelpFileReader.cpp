/*
 * Gathers all output in memory before any of it is sent: RunHelpReader takes the file name from
 * the arguments, ReadHelpObjects returns the finished records, and only then is standard output
 * written, so a file that fails the checks leaves it empty. Libchm is used in two passes,
 * CollectUnit listing the objects first and the contents being read after. Without
 * QUILLMAP_HAVE_CHM the public functions remain, but reading throws.
 */
#include "app/HelpFileReader.h"

#include <QFile>
#include <QtEndian>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/HelpFile.h"
#include "app/HelpFileCheck.h"

#ifdef QUILLMAP_HAVE_CHM
#include <chm_lib.h>
#endif

namespace {

// The loop stops one short of the end, so an option given last, with no file after it, yields an
// empty name.
QString ReaderFileName(int argc, char** argv)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (!std::strcmp(argv[i], kReadHelpOption))
            return QFile::decodeName(argv[i + 1]);
    return {};
}

#ifdef QUILLMAP_HAVE_CHM

int CollectUnit(chmFile*, chmUnitInfo* unit, void* context)
{
    static_cast<std::vector<chmUnitInfo>*>(context)->push_back(*unit);
    return CHM_ENUMERATOR_CONTINUE;
}

// A path of 6 bytes with 10 bytes of contents takes 4 + 6 + 8 + 10 = 28 bytes.
void AppendRecord(QByteArray& records, const QByteArray& path, const QByteArray& contents)
{
    uchar length[8];
    qToLittleEndian<quint32>(quint32(path.size()), length);
    records.append(reinterpret_cast<const char*>(length), 4);
    records.append(path);
    qToLittleEndian<quint64>(quint64(contents.size()), length);
    records.append(reinterpret_cast<const char*>(length), 8);
    records.append(contents);
}

#endif

} // namespace

bool IsHelpReaderRun(int argc, char** argv)
{
    return argc > 1 && !std::strcmp(argv[1], kReadHelpOption);
}

int RunHelpReader(int argc, char** argv)
{
    const QString fileName = ReaderFileName(argc, argv);
    try {
        const QByteArray records = ReadHelpObjects(fileName);
        if (std::fwrite(records.constData(), 1, size_t(records.size()), stdout) != size_t(records.size()))
            return 1;
        // Output is buffered, so a full disk or a closed pipe may show only at the flush.
        return std::fflush(stdout) == 0 ? 0 : 1;
    } catch (const EDiagramError& e) {
        std::fprintf(stderr, "%s\n", e.Message().toUtf8().constData());
        return 1;
    }
}

#ifdef QUILLMAP_HAVE_CHM

bool HelpReaderSupported()
{
    return true;
}

QByteArray ReadHelpObjects(const QString& fileName)
{
    // False covers only a file that cannot be opened; damage is thrown by the check itself, before
    // libchm sees the file.
    if (!CheckHelpFileOnDisk(fileName))
        throw EHelpFileError(QString("The help file \"%1\" cannot be opened.").arg(fileName));
    chmFile* file = chm_open(QFile::encodeName(fileName).constData());
    if (!file)
        throw EHelpFileError(DamagedHelpFileMessage(fileName, "it cannot be opened as compiled help"));
    std::vector<chmUnitInfo> units;
    chm_enumerate(file, CHM_ENUMERATE_FILES | CHM_ENUMERATE_NORMAL | CHM_ENUMERATE_SPECIAL, CollectUnit, &units);
    QByteArray records;
    for (chmUnitInfo& unit : units) {
        // The checks bound every length by the file or the compressed
        // section; an object that reads short keeps what was read.
        QByteArray contents(qsizetype(unit.length), Qt::Uninitialized);
        const LONGINT64 got = unit.length == 0 ? 0
            : chm_retrieve_object(file, &unit, reinterpret_cast<unsigned char*>(contents.data()), 0, LONGINT64(unit.length));
        // A failed read still gives a record, with a contents length of 0.
        contents.truncate(got > 0 ? qsizetype(got) : 0);
        AppendRecord(records, QByteArray(unit.path), contents);
    }
    chm_close(file);
    return records;
}

#else

bool HelpReaderSupported()
{
    return false;
}

QByteArray ReadHelpObjects(const QString& fileName)
{
    throw EHelpFileError(QString("This build of the program cannot read the help file \"%1\".").arg(fileName));
}

#endif
