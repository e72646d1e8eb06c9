// quillmap --export OUT IN for pictures: each file opened again by a reader
// that is not ours, the options, and failures that leave OUT alone.
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QPainter>

#include "diagram/TextCell.h"
#include "diagram/Graphics.h"
#include "tests/diagram/output/OutputFixture.h"
#include "tests/output/ToolRun.h"

using namespace outputtest;

namespace {

struct PictureExport : OutputFixture {
    QString input;

    void SetUp() override
    {
        if (!QFileInfo::exists(ProgramPath()))
            GTEST_SKIP() << "the quillmap program is not built (" << ProgramPath().toStdString() << ")";
        TDiagramBlock* block = AddBlock(Rect(100, 50, 300, 250));
        block->TextCells()->AddItem();
        block->TextCells()->Items(0)->SetText("Receive order");
        input = dir.filePath("in.dgr");
        diagram->SaveToFile(input);
    }

    ToolResult Export(const QString& out, const QStringList& options = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("DISPLAY");
        env.remove("QT_QPA_PLATFORM");
        return RunTool(ProgramPath(), QStringList{"--export", out} + options + QStringList{input}, env);
    }

    void RequirePoppler()
    {
        if (!HaveTool("pdfinfo") || !HaveTool("pdftotext"))
            GTEST_SKIP() << "pdfinfo and pdftotext (poppler-utils) are not installed; the test command installs them";
    }
};

struct PngCase {
    QStringList options;
    QSize size;
    QPoint corner;
};

class PngExport : public PictureExport, public ::testing::WithParamInterface<PngCase> {};

TEST_P(PngExport, ImageReaderSeesTheBitmap)
{
    const QString out = dir.filePath("out.png");
    const ToolResult r = Export(out, GetParam().options);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QImage image(out);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), GetParam().size);
    const QPoint c = GetParam().corner;
    EXPECT_NE(PixelAt(image, c.x(), c.y()), clWhite);
    EXPECT_EQ(PixelAt(image, c.x() - 1, c.y() - 1), clWhite);
}

INSTANTIATE_TEST_SUITE_P(Export, PngExport,
                         ::testing::Values(PngCase{{}, {206, 206}, {3, 3}}, PngCase{{"--zoom", "200"}, {412, 412}, {6, 6}},
                                           PngCase{{"--extent", "origin"}, {400, 300}, {100, 50}},
                                           PngCase{{"--extent", "netto", "--zoom", "50"}, {206, 206}, {2, 2}}));

TEST_F(PictureExport, SvgIsVectorDrawingWithRealText)
{
    const QString out = dir.filePath("out.svg");
    const ToolResult r = Export(out);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QSvgRenderer svg(out);
    ASSERT_TRUE(svg.isValid());
    EXPECT_EQ(svg.viewBox(), QRect(0, 0, 206, 206));
    QImage image(206, 206, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    svg.render(&painter);
    painter.end();
    EXPECT_EQ(PixelAt(image, 30, 30), clBlue);
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // Searchable text, not outlines: the words sit in text elements.
    EXPECT_TRUE(text.contains(QRegularExpression("<text[^>]*>[^<]*Receive")));
    EXPECT_FALSE(text.contains("<image"));
}

TEST_F(PictureExport, PdfHasOnePagePerPrintedPageWithText)
{
    RequirePoppler();
    AddBlock(Rect(900, 300, 1000, 400), clRed);
    diagram->SaveToFile(input);
    const QString out = dir.filePath("out.pdf");
    const ToolResult r = Export(out);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // A4 at 600 dpi: 4861 printable pixels, 777 units a page.
    EXPECT_EQ(PdfPageCount(out), 2);
    EXPECT_TRUE(PdfLine(out, "Page size").startsWith("595")) << PdfLine(out, "Page size").toStdString();
    const ToolResult text = RunTool("pdftotext", {out, "-"});
    EXPECT_TRUE(text.out.contains("Receive order")) << text.out.toStdString();
}

TEST_F(PictureExport, PdfPageSizeByName)
{
    RequirePoppler();
    const QString out = dir.filePath("letter.pdf");
    ASSERT_EQ(Export(out, {"--page-size", "Letter"}).exitCode, 0);
    EXPECT_TRUE(PdfLine(out, "Page size").startsWith("612 x 792")) << PdfLine(out, "Page size").toStdString();
    const ToolResult bad = Export(out, {"--page-size", "Napkin"});
    EXPECT_NE(bad.exitCode, 0);
    EXPECT_TRUE(bad.err.contains("Napkin"));
}

// Scaled once: the diagram font (about 8 points) is about 8 points on paper,
// not 8 points scaled again by the printer's resolution.
TEST_F(PictureExport, PrintedTextKeepsItsPointSize)
{
    RequirePoppler();
    const QString out = dir.filePath("out.pdf");
    ASSERT_EQ(Export(out).exitCode, 0);
    const ToolResult r = RunTool("pdftotext", {"-bbox", out, "-"});
    const QRegularExpression word("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">Receive</word>");
    const QRegularExpressionMatch m = word.match(r.out);
    ASSERT_TRUE(m.hasMatch()) << r.out.toStdString();
    const double height = m.captured(4).toDouble() - m.captured(2).toDouble();
    EXPECT_GT(height, 5.0);
    EXPECT_LT(height, 16.0);
}

// Two objects far apart at a high zoom. A picture past 2 GB is drawn (the
// raster engine once addressed its rows past an int and crashed); past the
// limits or past what a file can say it is refused at once, naming its size
// and the zoom that fits, and OUT is left alone. Run with 4 GB of address
// space, so a picture that takes memory without limit fails quickly.
struct LargeCase {
    const char* name;
    const char* out;
    TRect far;  // the first object spans (100, 50) to (300, 250)
    QStringList options;
    int status;
    QString message;  // 0: the PNG's size
    QSize size;
};

const LargeCase kLargeCases[] = {
    {"PngPastTwoGigabytes", "out.png", {1000, 6000, 1090, 6040}, {"--zoom", "1000"}, 0, {}, {9960, 59960}},
    {"PngPastTheLimit",
     "keep.png",
     {6000, 6000, 6090, 6040},
     {"--zoom", "1000"},
     1,
     "The picture of 59,960 x 59,960 pixels (3,595,201,600 pixels, 14,380 MB) is larger than a picture may be: at most "
     "1,000,000,000 pixels (4,000 MB) and 1,000,000 pixels a side; --zoom 527 or less makes it fit",
     {}},
    {"SvgPastAnInt", "keep.svg", {0, 300'000'000, 90, 300'000'040}, {"--zoom", "1000"}, 1, "at most 2147483647 pixels a side", {}},
    {"PdfPastTheLimit", "keep.pdf", {0, 400'000'000, 90, 400'000'040}, {}, 1, "at most 10,000 pages are printed", {}},
};

class LargeExport : public PictureExport, public ::testing::WithParamInterface<LargeCase> {};

TEST_P(LargeExport, DrawnOrRefusedAtOnce)
{
    const LargeCase& c = GetParam();
    if (!HaveTool("prlimit"))
        GTEST_SKIP() << "prlimit (util-linux) is not installed";
    AddBlock(c.far);
    diagram->SaveToFile(input);
    const QString out = dir.filePath(c.out);
    {
        QFile keep(out);
        ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
        keep.write("old");
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    const ToolResult r = RunTool("prlimit", QStringList{"--as=4000000000", ProgramPath(), "--export", out} + c.options
                                                + QStringList{input}, env);
    ASSERT_EQ(r.exitCode, c.status) << r.err.toStdString();
    if (c.status == 0) {
        QImageReader reader(out);
        EXPECT_EQ(reader.size(), c.size);
        return;
    }
    EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
    QFile keep(out);
    ASSERT_TRUE(keep.open(QIODevice::ReadOnly));
    EXPECT_EQ(keep.readAll(), "old");
}

INSTANTIATE_TEST_SUITE_P(Export, LargeExport, ::testing::ValuesIn(kLargeCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct FailureCase {
    const char* name;
    const char* out;      // relative to the test folder
    bool missingInput;
    int status;
    const char* message;  // part of what standard error says
};

const FailureCase kFailures[] = {
    {"MissingInput", "keep.png", true, 1, "missing.dgr"},
    {"MissingInputPdf", "keep.pdf", true, 1, "missing.dgr"},
    {"NoSuchFolder", "no/such/folder/out.png", false, 1, "Cannot write"},
    {"NoSuchFolderPdf", "no/such/folder/out.pdf", false, 1, "Cannot write"},
    {"UnknownFileType", "keep.txt", false, 1, "not supported"},
};

class ExportFailure : public PictureExport, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ExportFailure, ExitsWithAMessageAndLeavesOutAlone)
{
    const FailureCase& c = GetParam();
    const QString out = dir.filePath(c.out);
    {
        QFile keep(out);
        if (keep.open(QIODevice::WriteOnly))
            keep.write("old");
    }
    if (c.missingInput)
        input = dir.filePath("missing.dgr");
    const ToolResult r = Export(out);
    EXPECT_EQ(r.exitCode, c.status);
    EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
    QFile keep(out);
    if (keep.open(QIODevice::ReadOnly))
        EXPECT_EQ(keep.readAll(), "old");
    // No temporary files left behind.
    const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    for (const QString& name : left)
        EXPECT_TRUE(name == "in.dgr" || name == QFileInfo(out).fileName()) << name.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Export, ExportFailure, ::testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
