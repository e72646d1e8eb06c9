#include "app/HelpFile.h"

#include <QFile>
#include <QStringList>
#include <algorithm>
#include <QtEndian>

#ifdef QUILLMAP_HAVE_CHM
#include <chm_lib.h>
#endif

struct THelpFile::TImpl {
#ifdef QUILLMAP_HAVE_CHM
    chmFile* File = nullptr;
    QStringList Paths;  // every object in the file, for topics named by a longer path
    ~TImpl()
    {
        if (File)
            chm_close(File);
    }
#endif
};

THelpFile::THelpFile()
    : FImpl(std::make_unique<TImpl>())
{
}

THelpFile::~THelpFile() = default;

#ifdef QUILLMAP_HAVE_CHM

namespace {

int CollectPath(chmFile*, chmUnitInfo* unit, void* context)
{
    static_cast<QStringList*>(context)->append(QString::fromUtf8(unit->path));
    return CHM_ENUMERATOR_CONTINUE;
}

} // namespace

bool THelpFile::Supported()
{
    return true;
}

bool THelpFile::Open(const QString& fileName)
{
    FImpl = std::make_unique<TImpl>();
    FImpl->File = chm_open(QFile::encodeName(fileName).constData());
    if (!FImpl->File)
        return false;
    chm_enumerate(FImpl->File, CHM_ENUMERATE_NORMAL, CollectPath, &FImpl->Paths);
    return true;
}

bool THelpFile::IsOpen() const
{
    return FImpl->File != nullptr;
}

QByteArray THelpFile::Read(const QString& path) const
{
    if (!FImpl->File)
        return {};
    chmUnitInfo unit;
    if (chm_resolve_object(FImpl->File, path.toUtf8().constData(), &unit) != CHM_RESOLVE_SUCCESS || unit.length == 0)
        return {};
    QByteArray data(qsizetype(unit.length), Qt::Uninitialized);
    const LONGINT64 got = chm_retrieve_object(FImpl->File, &unit, reinterpret_cast<unsigned char*>(data.data()), 0, unit.length);
    data.truncate(got > 0 ? qsizetype(got) : 0);
    return data;
}

bool THelpFile::Contains(const QString& path) const
{
    chmUnitInfo unit;
    return FImpl->File && chm_resolve_object(FImpl->File, path.toUtf8().constData(), &unit) == CHM_RESOLVE_SUCCESS;
}

QString THelpFile::TopicOf(int contextNumber) const
{
    // The context map: a byte count, then pairs of context number and the
    // offset of the topic's name in the string table.
    const QByteArray map = Read(QStringLiteral("/#IVB"));
    const QByteArray strings = Read(QStringLiteral("/#STRINGS"));
    if (map.size() < 4)
        return {};
    const auto* bytes = reinterpret_cast<const uchar*>(map.constData());
    const qsizetype end = std::min<qsizetype>(map.size(), 4 + qFromLittleEndian<quint32>(bytes));
    for (qsizetype at = 4; at + 8 <= end; at += 8) {
        if (qFromLittleEndian<qint32>(bytes + at) != contextNumber)
            continue;
        const quint32 offset = qFromLittleEndian<quint32>(bytes + at + 4);
        if (offset >= quint32(strings.size()))
            return {};
        QString name = QString::fromUtf8(strings.constData() + offset);
        name.replace(QLatin1Char('\\'), QLatin1Char('/'));
        const QString inside = name.startsWith(QLatin1Char('/')) ? name : QLatin1Char('/') + name;
        if (Contains(inside))
            return inside;
        // Some compilers write the topic's full path on the machine that
        // compiled it; the page is the object that path ends with.
        QString best;
        for (const QString& p : FImpl->Paths)
            if (p.size() > 1 && inside.endsWith(p, Qt::CaseInsensitive) && p.size() > best.size())
                best = p;
        return best;
    }
    return {};
}

#else

bool THelpFile::Supported()
{
    return false;
}

bool THelpFile::Open(const QString&)
{
    return false;
}

bool THelpFile::IsOpen() const
{
    return false;
}

QByteArray THelpFile::Read(const QString&) const
{
    return {};
}

bool THelpFile::Contains(const QString&) const
{
    return false;
}

QString THelpFile::TopicOf(int) const
{
    return {};
}

#endif
