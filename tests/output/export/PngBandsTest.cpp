// PNG files written a band of rows at a time: the file is the picture the
// bitmap export draws, pixel for pixel, whatever crosses the bands' edges,
// and it reads back whole at any size.
#include <QFile>
#include <cstring>
#include <QImage>
#include <QImageReader>

#include "diagram/Errors.h"
#include "diagram/Graphics.h"
#include "diagram/TextCell.h"
#include "blocks/BlockShadow.h"
#include "lines/DiagramLine.h"
#include "output/export/DiagramExport.h"
#include "output/export/PngWriter.h"
#include "tests/control/render/OutputFixture.h"

using namespace outputtest;
using testsupport::SetHandles;

namespace {

// The first row where two pictures differ, or -1.
int FirstDifferentRow(const QImage& a, const QImage& b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const quint32*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const quint32*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col)
            if ((p[col] & 0xffffff) != (q[col] & 0xffffff))
                return row;
    }
    return -1;
}

struct BandCase {
    const char* name;
    TExportExtent kind;
    int zoom;
};

// At 200 % the picture is about 2,700 rows: several bands, and every figure
// below crosses the edge of one.
const BandCase kBandCases[] = {
    {"NettoAt100", eeNetto, 100},
    {"NettoAt200", eeNetto, 200},
    {"FromOriginAt50", eeFromOrigin, 50},
    {"CanvasAt100", eeCanvas, 100},
};

class PngBands : public OutputFixture, public ::testing::WithParamInterface<BandCase> {
protected:
    void SetUp() override
    {
        // Long lines are stepped from where the device cuts them.
        auto* shallow = new TDiagramLine(form.get());
        shallow->SetDiagram(diagram);
        SetHandles(shallow, {{5, 505}, {990, 533}});
        auto* steep = new TDiagramLine(form.get());
        steep->SetDiagram(diagram);
        SetHandles(steep, {{5, 300}, {990, 1200}});
        auto* dashed = new TDiagramLine(form.get());
        dashed->SetDiagram(diagram);
        dashed->Pen()->SetStyle(psDash);
        SetHandles(dashed, {{980, 20}, {15, 1300}});
        // Hatching is laid on device pixels.
        TDiagramBlock* hatched = AddBlock(Rect(100, 480, 400, 560), clRed);
        hatched->Brush()->SetStyle(bsDiagCross);
        TDiagramBlock* turned = AddBlock(Rect(450, 470, 650, 560), clGreen);
        turned->SetAngle(30);
        turned->TextCells()->AddItem();
        turned->TextCells()->Items(0)->SetText("Turned text across the edge");
        TDiagramBlock* shadowed = AddBlock(Rect(700, 500, 800, 506), clYellow);
        shadowed->Shadow()->SetVisible(true);
        // Text far bigger than its block and not clipped to it.
        shadowed->TextCells()->AddItem();
        shadowed->TextCells()->Items(0)->SetText("Line one\nLine two\nLine three\nLine four");
        AddBlock(Rect(20, 1250, 120, 1340), clBlue);
    }
};

TEST_P(PngBands, FileIsTheBitmapPixelForPixel)
{
    const BandCase& c = GetParam();
    diagram->SetZoom(c.zoom);
    QImage bitmap;
    diagram->CopyToBitmap(bitmap, c.kind);
    TExportOptions options;
    options.Extent = c.kind;
    options.Zoom = c.zoom;
    const QString out = dir.filePath("bands.png");
    ExportPng(*diagram, out, options);
    const QImage file(out);
    ASSERT_EQ(file.size(), bitmap.size());
    EXPECT_EQ(FirstDifferentRow(file, bitmap), -1);
}

INSTANTIATE_TEST_SUITE_P(Export, PngBands, ::testing::ValuesIn(kBandCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct WriterCase {
    int width;
    int height;
    int threads;
    QImage::Format format;
};

// A picture whose rows change, repeat and run in one colour, as drawings do.
QImage Pattern(int width, int height, QImage::Format format)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<quint32*>(image.scanLine(y));
        const int band = y / 7;
        for (int x = 0; x < width; ++x)
            row[x] = band % 3 == 0 ? 0xffffffu : qRgb((x * 7 + band) & 0xff, (band * 3) & 0xff, (x ^ band) & 0xff);
    }
    return image.convertToFormat(format);
}

class PngWriterSizes : public ::testing::TestWithParam<WriterCase> {};

TEST_P(PngWriterSizes, ReadsBackAsWritten)
{
    const WriterCase& c = GetParam();
    const QImage source = Pattern(c.width, c.height, c.format);
    QTemporaryDir dir;
    QFile file(dir.filePath("out.png"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    {
        TPngWriter png(&file, c.width, c.height, c.format, c.threads);
        while (!png.AtEnd()) {
            for (int y = png.NextTop(); y < png.NextTop() + png.NextRows(); ++y)
                std::memcpy(png.Picture().scanLine(y - png.NextTop()), source.constScanLine(y), std::size_t(source.bytesPerLine()));
            png.Submit();
        }
        png.Finish();
    }
    file.close();
    QImageReader reader(file.fileName());
    EXPECT_EQ(reader.imageFormat(), QImage::Format_RGB32);
    const QImage back = reader.read();
    ASSERT_EQ(back.size(), source.size()) << reader.errorString().toStdString();
    EXPECT_EQ(FirstDifferentRow(back, source), -1);
}

// Heights around the band size, one worker and several, the 16-bit screen
// format, which goes to the file as true colour, and rows too long for the
// compressor to reach back to the row above.
INSTANTIATE_TEST_SUITE_P(Export, PngWriterSizes,
                         ::testing::Values(WriterCase{1, 1, 1, QImage::Format_RGB32},
                                           WriterCase{3, 511, 2, QImage::Format_RGB32},
                                           WriterCase{777, 512, 1, QImage::Format_RGB32},
                                           WriterCase{777, 513, 3, QImage::Format_RGB32},
                                           WriterCase{1001, 2900, 2, QImage::Format_RGB32},
                                           WriterCase{1001, 2900, 4, QImage::Format_RGB16},
                                           WriterCase{33, 700, 2, QImage::Format_RGB888},
                                           WriterCase{11000, 40, 2, QImage::Format_RGB32}));

TEST(PngWriter, FullDiskIsAnError)
{
    QFile full("/dev/full");
    if (!full.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        GTEST_SKIP() << "/dev/full cannot be opened here";
    try {
        TPngWriter png(&full, 2000, 1500, QImage::Format_RGB32, 2);
        while (!png.AtEnd())
            png.Submit();
        png.Finish();
        FAIL() << "the writer reported success";
    } catch (const EFileError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains("Cannot write")) << e.what();
    }
}

} // namespace
