/*
 * Gives tests their folders, pixel checks, PNG bytes, a small mounted disk and a form with a
 * diagram. ExpectPixels reads through PixelAt, so colours are compared as TColor values. The disk
 * and the form fixture clean up in their destructors, and the diagram is deleted before the form
 * that owns it.
 */
#include "support/TestSupport.h"

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QtEndian>

#include <sys/mount.h>
#include <unistd.h>

#include "app/Libraries.h"
#include "diagram/Canvas.h"
#include "diagram/Component.h"
#include "control/Diagram.h"
#include "diagram/StretchHandle.h"

namespace testsupport {

QString OutputDir()
{
    QString dir = qEnvironmentVariable("QUILLMAP_TEST_OUTPUT");
    if (dir.isEmpty())
        dir = QDir::currentPath() + "/test-output";
    QDir().mkpath(dir);
    return dir;
}

QString SourceDir()
{
    QString dir = qEnvironmentVariable("QUILLMAP_SOURCE_DIR");
    return dir.isEmpty() ? QStringLiteral(QUILLMAP_SOURCE_DIR_DEFAULT) : dir;
}

TColor PixelAt(const QImage& image, int x, int y)
{
    return FromQColor(QColor(image.pixel(x, y)));
}

QByteArray PngGraphicData(const QImage& image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    QByteArray data(4, '\0');
    // A 300-byte PNG gets the prefix 2C 01 00 00, whatever the machine's byte order.
    qToLittleEndian<quint32>(quint32(png.size()), data.data());
    return data + png;
}

SmallMemoryDisk::SmallMemoryDisk(const QString& folder)
    : FPoint(QFile::encodeName(folder))
{
    // Without root the test stops before mount is tried; FMounted is then false and the destructor
    // unmounts nothing.
    FMounted = ::geteuid() == 0 && ::mount("quillmap-test", FPoint.constData(), "tmpfs", 0, "size=128k") == 0;
}

SmallMemoryDisk::~SmallMemoryDisk()
{
    if (FMounted)
        ::umount(FPoint.constData());
}

void ExpectPixels(const QImage& image, std::initializer_list<PixelProbe> probes)
{
    for (const PixelProbe& p : probes)
        EXPECT_EQ(PixelAt(image, p.X, p.Y), p.Color) << "pixel (" << p.X << ", " << p.Y << ") " << p.What;
}

FormAndDiagram::FormAndDiagram() : form(std::make_unique<TComponent>())
{
    RegisterDiagramLibraries();
    form->SetName("Form1");
    diagram = new TatDiagram(form.get());
}

FormAndDiagram::~FormAndDiagram()
{
    DeleteDiagram();
}

void FormAndDiagram::DeleteDiagram()
{
    delete diagram;
    // DiagramTest deletes in TearDown and the destructor calls this again; null makes that second
    // delete do nothing.
    diagram = nullptr;
}

void SetHandles(TDiagramControl* control, std::initializer_list<TPoint> points)
{
    TStretchHandles* h = control->Handles();
    // Lives until the function returns, so it spans both the clearing and the additions.
    CollectionUpdate update(h);
    h->Clear();
    for (TPoint p : points)
        h->AddHandle(p.X, p.Y);
}

} // namespace testsupport
