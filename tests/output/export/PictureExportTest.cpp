// quillmap --export OUT IN for pictures: each file opened again by a reader
// that is not ours, the options, and failures that leave OUT alone.
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QtEndian>
#include <utility>
#include <vector>
#include <zlib.h>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QPainter>

#include "diagram/TextCell.h"
#include "diagram/Graphics.h"
#include "tests/control/render/OutputFixture.h"
#include "tests/output/ToolRun.h"

using namespace outputtest;

namespace {

// Each test runs the built program as a separate process on a diagram saved to disk and judges it
// by exit code, standard error and the file at OUT. SetUp draws one block and saves it to input. A
// test that draws more must save to input again before running, because the program sees the file
// and not the diagram in memory. Export builds the command line, and the parameterised suites
// derive from this fixture, so each case starts with its own saved diagram. The large cases start
// the program themselves, since a memory limit has to stand in front of it.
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
        // The child gets a copy of this process's environment without these two variables, so an
        // export has to work with no X display named and no Qt platform chosen for it.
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

// The colour of one pixel of a PNG file this program wrote (true colour, rows
// filtered Sub or Up), read row by row: the pictures here are too large for
// QImage. Black when the file cannot be read.
QRgb PngPixel(const QString& fileName, int x, int y)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    // The 8-byte signature and the 25-byte IHDR chunk make 33 bytes, so the next read starts on a
    // chunk header. The width is at 16, after the signature and the chunk's length and type.
    const QByteArray head = file.read(33);
    const int width = int(qFromBigEndian<quint32>(head.constData() + 16));
    // A row is one filter byte and three bytes a pixel: 1,187,953 bytes for a width of 395,984.
    const std::size_t stride = 1 + std::size_t(width) * 3;
    // PNG takes the row above the first one as zeros, so the Up filter needs no special case
    // there.
    std::vector<unsigned char> row(stride), above(stride, 0);
    // Kept outside the chunk loop, because a row may begin in one IDAT chunk and end in a later
    // one.
    std::size_t filled = 0;
    int rowIndex = 0;
    z_stream z{};
    inflateInit(&z);
    // Stays 0 if the row is never reached. qRgb sets alpha to 255, so 0 equals neither colour the
    // tests expect.
    QRgb found = 0;
    bool done = false;
    while (!done && !file.atEnd()) {
        const QByteArray lengthAndType = file.read(8);
        const quint32 length = qFromBigEndian<quint32>(lengthAndType.constData());
        // The four extra bytes are the chunk's CRC, read to reach the next chunk header and kept
        // out of avail_in below.
        QByteArray data = file.read(length + 4);
        if (lengthAndType.mid(4) != "IDAT")
            continue;
        // The IDAT chunks together hold one zlib stream, so only the input pointer changes here
        // and the inflate state carries on.
        z.next_in = reinterpret_cast<Bytef*>(data.data());
        z.avail_in = length;
        while (!done && z.avail_in > 0) {
            // Worked out afresh on each pass, because the swap below exchanges the buffers. Output
            // is capped at the end of the current row, so inflate never runs into the next.
            z.next_out = row.data() + filled;
            z.avail_out = uInt(stride - filled);
            const int status = inflate(&z, Z_NO_FLUSH);
            filled = stride - z.avail_out;
            if (filled == stride) {
                // Undoes the filter in place, from left to right, since Sub adds the byte three
                // places back after that one has been restored. The first pixel (i from 1 to 3)
                // has no left neighbour and gets 0. Sums wrap at 256, as PNG requires.
                for (std::size_t i = 1; i < stride; ++i)
                    row[i] += row[0] == 2 ? above[i] : (row[0] == 1 && i > 3 ? row[i - 3] : 0);
                if (rowIndex == y) {
                    const unsigned char* p = row.data() + 1 + std::size_t(x) * 3;
                    found = qRgb(p[0], p[1], p[2]);
                    done = true;
                }
                // The restored row becomes the one above. The old contents of the other buffer do
                // no harm, as a row is used only once all its bytes are filled.
                std::swap(row, above);
                filled = 0;
                ++rowIndex;
            }
            // Tested after the row is handled, because the last row can arrive together with
            // Z_STREAM_END. Without the break, input left after the end of the stream would keep
            // this loop running for ever.
            if (status != Z_OK)
                break;
        }
    }
    inflateEnd(&z);
    return found;
}

struct PngCase {
    QStringList options;
    QSize size;
    // The block's top left pixel. Both coordinates must be at least 1, as the test also looks one
    // pixel up and to the left.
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

// The block is 200 units square and the picture adds 3 on each side: 200 + 6 = 206, with the
// corner at 3. Zoom 200 doubles both, to 412 and 6. From the origin the block keeps its own place,
// (100, 50).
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
    // A new QImage holds undefined pixels, and an SVG need not paint its background.
    image.fill(Qt::white);
    QPainter painter(&image);
    svg.render(&painter);
    painter.end();
    // The block covers about 3 to 203 here, so (30, 30) lies well inside its edge.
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
    // Starts at 900, past the 777 units of the first page, so a second page across is needed.
    AddBlock(Rect(900, 300, 1000, 400), clRed);
    diagram->SaveToFile(input);
    const QString out = dir.filePath("out.pdf");
    const ToolResult r = Export(out);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // A4 at 600 dpi: 4861 printable pixels, 777 units a page.
    EXPECT_EQ(PdfPageCount(out), 2);
    // A4 is 210 mm wide, 595.28 points; the prefix leaves the decimals open.
    EXPECT_TRUE(PdfLine(out, "Page size").startsWith("595")) << PdfLine(out, "Page size").toStdString();
    const ToolResult text = RunTool("pdftotext", {out, "-"});
    EXPECT_TRUE(text.out.contains("Receive order")) << text.out.toStdString();
}

TEST_F(PictureExport, PdfPageSizeByName)
{
    RequirePoppler();
    const QString out = dir.filePath("letter.pdf");
    ASSERT_EQ(Export(out, {"--page-size", "Letter"}).exitCode, 0);
    // 8.5 x 11 inches at 72 points an inch.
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
    // Boxes are in points with y growing downwards, so yMax - yMin is the height. The range is
    // wide because a box follows the font's ascent and descent. Scaled again from 72 to 600 dpi, 8
    // points would come out near 67.
    const double height = m.captured(4).toDouble() - m.captured(2).toDouble();
    EXPECT_GT(height, 5.0);
    EXPECT_LT(height, 16.0);
}

// Two objects far apart at a high zoom, run with 1.5 GB of address space. A
// very wide picture is drawn in bands of a few rows (bands of 512 rows of
// 1.6 MB each took it all); past the limits or past what a file can say a
// picture is refused at once, naming its size and the zoom that fits, and
// OUT is left alone.
struct LargeCase {
    const char* name;
    const char* out;
    TRect far;  // the first object spans (100, 50) to (300, 250)
    QStringList options;
    int status;
    QString message;  // 0: the PNG's size
    QSize size;
    // Needs y of at least 250, because the test expects white 250 rows higher.
    QPoint inside;  // a pixel inside the far object, drawn blue
};

// Sizes include the margin of 3 units a side. PngVeryWide: (99,090 - 100 + 6) x 4 = 395,984 wide,
// about 326 million pixels, within both limits. PngPastTheLimit: 5,996 x 10 = 59,960 a side; zoom
// 527 gives about 31,599 a side, just under 1,000,000,000 pixels, and 528 goes over. SvgPastAnInt:
// nearly 3,000,000,000 high, more than an int holds. PdfPastTheLimit: 10,000 pages would have to
// be 40,000 units high each.
const LargeCase kLargeCases[] = {
    {"PngVeryWide", "out.png", {99'000, 100, 99'090, 140}, {"--zoom", "400"}, 0, {}, {395'984, 824}, {395'800, 300}},
    {"PngPastTheLimit",
     "keep.png",
     {6000, 6000, 6090, 6040},
     {"--zoom", "1000"},
     1,
     "The picture of 59,960 x 59,960 pixels (3,595,201,600 pixels, 14,380 MB) is larger than a picture may be: at most "
     "1,000,000,000 pixels (4,000 MB) and 1,000,000 pixels a side; --zoom 527 or less makes it fit",
     {}},
    {"SvgPastAnInt", "keep.svg", {0, 300'000'000, 90, 300'000'040}, {"--zoom", "1000"}, 1, "at most 2,147,483,647 pixels a side; a smaller --zoom makes it fit", {}},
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
        // The inner scope closes the file, so "old" is on disk before the program starts.
        QFile keep(out);
        ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
        keep.write("old");
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    // prlimit sets the address space in bytes and then runs the program, which inherits the limit.
    const ToolResult r = RunTool("prlimit", QStringList{"--as=1500000000", ProgramPath(), "--export", out} + c.options
                                                + QStringList{input}, env);
    ASSERT_EQ(r.exitCode, c.status) << r.err.toStdString();
    if (c.status == 0) {
        // Asks for the size without decoding the picture, which would take about 1.3 GB at four
        // bytes a pixel.
        QImageReader reader(out);
        EXPECT_EQ(reader.size(), c.size);
        EXPECT_EQ(PngPixel(out, c.inside.x(), c.inside.y()), qRgb(0, 0, 255));
        EXPECT_EQ(PngPixel(out, c.inside.x(), c.inside.y() - 250), qRgb(255, 255, 255));
        return;
    }
    EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
    QFile keep(out);
    ASSERT_TRUE(keep.open(QIODevice::ReadOnly));
    EXPECT_EQ(keep.readAll(), "old");
}

// The names become part of the test names, so they must be unique and use only letters, digits and
// underscores.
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
        // Not an assertion, because in the NoSuchFolder cases the file cannot be created and there
        // is nothing to preserve.
        if (keep.open(QIODevice::WriteOnly))
            keep.write("old");
    }
    // Export reads input when called, so this redirects it. The in.dgr saved by SetUp stays in the
    // folder, which is why the check at the end allows that name.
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
