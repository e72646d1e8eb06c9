// The PDF paint device: what an independent reader (poppler) sees of the
// figures, clips, pictures and text painted on it, across pages, and what
// a failed export leaves behind.
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QImage>
#include <QMap>
#include <QMarginsF>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRawFont>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

#include "diagram/Canvas.h"
#include "diagram/Errors.h"
#include "diagram/Graphics.h"
#include "control/Diagram.h"
#include "diagram/TextCell.h"
#include "output/export/DiagramExport.h"
#include "output/export/PdfWriter.h"
#include "tests/control/render/OutputFixture.h"
#include "tests/output/ToolRun.h"
#include "tests/support/TestSupport.h"

using namespace outputtest;

namespace {

using Paint = std::function<void(TCanvas&)>;

// Pages of SIZE pixels at 72 dots per inch: one pixel is one point, so a
// reader rendering at 72 dots per inch gives back the same pixels.
constexpr QSize PageSize(300, 150);

bool HavePoppler()
{
    return HaveTool("pdftoppm") && HaveTool("pdftotext") && HaveTool("pdfinfo");
}

void WritePdf(const QString& file, const std::vector<Paint>& pages)
{
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    TPdfWriter pdf(&out, PageSize, 72, QSizeF(PageSize), QStringLiteral("test"));
    {
        TCanvas canvas(&pdf);
        for (size_t i = 0; i < pages.size(); ++i) {
            if (i)
                pdf.NewPage();
            pages[i](canvas);
        }
    }
    EXPECT_TRUE(pdf.Ok()) << pdf.ErrorString().toStdString();
}

// Page N as poppler draws it, without smoothing, so edges stay sharp.
QImage RenderPage(const QString& pdf, int page)
{
    const QString base = pdf + QStringLiteral("-page%1").arg(page);
    const QString n = QString::number(page);
    const ToolResult r = RunTool("pdftoppm", {"-r", "72", "-aa", "no", "-aaVector", "no", "-png", "-singlefile",
                                              "-f", n, "-l", n, pdf, base});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    return QImage(base + ".png").convertToFormat(QImage::Format_RGB32);
}

// PAINT on a white bitmap of SIZE, as the screen shows it.
QImage PaintBitmap(QSize size, const Paint& paint)
{
    QImage bitmap(size, QImage::Format_RGB32);
    bitmap.fill(Qt::white);
    TCanvas canvas(&bitmap);
    paint(canvas);
    return bitmap;
}

// Most of the red ink of PAGE lies where BITMAP has it; glyphs from the
// wrong face or in the wrong order would leave most of it apart.
void ExpectInkAsOnBitmap(const QImage& page, const QImage& bitmap, const char* reader = "poppler")
{
    ASSERT_FALSE(page.isNull()) << reader;
    auto inked = [](const QImage& image, int x, int y) { return qRed(image.pixel(x, y)) > qGreen(image.pixel(x, y)) + 60; };
    int both = 0, either = 0;
    for (int y = 0; y < std::min(page.height(), bitmap.height()); ++y)
        for (int x = 0; x < std::min(page.width(), bitmap.width()); ++x) {
            const bool a = inked(page, x, y), b = inked(bitmap, x, y);
            both += a && b ? 1 : 0;
            either += a || b ? 1 : 0;
        }
    ASSERT_GT(either, 100) << reader;
    EXPECT_GT(double(both) / either, 0.5) << reader << ": " << both << " of " << either << " inked pixels agree";
}

struct Probe {
    int X;
    int Y;
    QColor Color;
    const char* What;
};

// Colours match to a few steps, as readers round blended colours.
void ExpectProbes(const QImage& image, const std::vector<Probe>& probes)
{
    ASSERT_FALSE(image.isNull());
    for (const Probe& p : probes) {
        const QColor got = image.pixelColor(p.X, p.Y);
        const int d = std::abs(got.red() - p.Color.red()) + std::abs(got.green() - p.Color.green())
                      + std::abs(got.blue() - p.Color.blue());
        EXPECT_LE(d, 12) << p.What << " at (" << p.X << ", " << p.Y << "): got " << got.name().toStdString()
                         << ", expected " << p.Color.name().toStdString();
    }
}

void SetFigureTools(TCanvas& c, TColor pen, TColor brush, int width = 1)
{
    c.Pen()->SetColor(pen);
    c.Pen()->SetWidth(width);
    c.Pen()->SetStyle(psSolid);
    c.Brush()->SetStyle(bsSolid);
    c.Brush()->SetColor(brush);
}

class PdfWriterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!HavePoppler())
            GTEST_SKIP() << "pdftoppm, pdftotext and pdfinfo (poppler-utils) are not installed; the test command installs them";
        ASSERT_TRUE(dir.isValid());
    }
    QTemporaryDir dir;
};

// ---- figures

struct FigureCase {
    const char* name;
    Paint paint;
    std::vector<Probe> probes;
};

class PdfWriterFigures : public PdfWriterTest, public ::testing::WithParamInterface<FigureCase> {};

TEST_P(PdfWriterFigures, ReaderSeesWhatWasPainted)
{
    const QString file = dir.filePath("figure.pdf");
    WritePdf(file, {GetParam().paint});
    ExpectProbes(RenderPage(file, 1), GetParam().probes);
}

const QColor White(255, 255, 255), Red(255, 0, 0), Blue(0, 0, 255), Green(0, 128, 0), Yellow(255, 255, 0);

INSTANTIATE_TEST_SUITE_P(
    Cases, PdfWriterFigures,
    ::testing::Values(
        FigureCase{"OutlinedFilledRectangle",
                   [](TCanvas& c) {
                       SetFigureTools(c, clBlue, clRed, 3);
                       c.Rectangle(20, 20, 80, 60);
                   },
                   {{50, 40, Red, "inside"}, {21, 40, Blue, "left edge"}, {50, 58, Blue, "bottom edge"},
                    {90, 40, White, "outside"}}},
        FigureCase{"ClearBrushLeavesTheInside",
                   [](TCanvas& c) {
                       SetFigureTools(c, clBlue, clRed, 3);
                       c.Brush()->SetStyle(bsClear);
                       c.Rectangle(20, 20, 80, 60);
                   },
                   {{50, 40, White, "inside"}, {21, 40, Blue, "edge"}}},
        FigureCase{"EllipseIsRound",
                   [](TCanvas& c) {
                       SetFigureTools(c, clBlack, clYellow);
                       c.Ellipse(20, 20, 120, 120);
                   },
                   {{70, 70, Yellow, "centre"}, {24, 24, White, "corner of its box"}}},
        FigureCase{"PolygonAndPolyline",
                   [](TCanvas& c) {
                       SetFigureTools(c, clBlack, clLime);
                       c.Polygon({{10, 10}, {110, 10}, {10, 110}});
                       c.Pen()->SetColor(clBlue);
                       c.Pen()->SetWidth(3);
                       // A polyline is never filled, even with a brush.
                       c.Polyline({{130, 10}, {190, 10}, {190, 70}});
                   },
                   {{30, 30, QColor(0, 255, 0), "inside the triangle"},
                    {90, 90, White, "beyond its long side"},
                    {170, 30, White, "inside the polyline's corner"},
                    {160, 10, Blue, "on the polyline"}}},
        FigureCase{"ClipCutsAndRemovingItRestores",
                   [](TCanvas& c) {
                       SetFigureTools(c, clRed, clRed);
                       c.SelectClipRect(Rect(0, 0, 50, 150));
                       c.FillRect(Rect(10, 10, 100, 40));
                       c.RemoveClip();
                       c.Brush()->SetColor(clBlue);
                       c.FillRect(Rect(10, 60, 100, 90));
                   },
                   {{30, 25, Red, "inside the clip"}, {80, 25, White, "cut by the clip"},
                    {80, 75, Blue, "drawn after the clip was removed"}}},
        FigureCase{"ClipReplacedByAWiderOne",
                   [](TCanvas& c) {
                       SetFigureTools(c, clRed, clRed);
                       c.SelectClipRect(Rect(0, 0, 50, 150));
                       c.FillRect(Rect(10, 10, 100, 40));
                       c.SelectClipRect(Rect(0, 0, 150, 150));
                       c.Brush()->SetColor(clBlue);
                       c.FillRect(Rect(10, 60, 100, 90));
                   },
                   {{80, 25, White, "cut by the first clip"}, {80, 75, Blue, "inside the second clip"}}},
        FigureCase{"PictureAtItsPlace",
                   [](TCanvas& c) {
                       QImage picture(20, 10, QImage::Format_RGB32);
                       picture.fill(Qt::blue);
                       for (int y = 0; y < 10; ++y)
                           for (int x = 10; x < 20; ++x)
                               picture.setPixel(x, y, qRgb(255, 0, 0));
                       c.StretchDraw(Rect(40, 40, 120, 80), picture);
                   },
                   {{60, 60, Blue, "left half"}, {100, 60, Red, "right half"}, {30, 60, White, "beside it"}}},
        FigureCase{"TranslucentFillBlends",
                   [](TCanvas& c) {
                       SetFigureTools(c, clBlue, clBlue);
                       c.FillRect(Rect(0, 0, 100, 100));
                       c.Painter()->fillRect(QRect(50, 0, 100, 100), QColor(255, 0, 0, 128));
                   },
                   {{25, 50, Blue, "under no red"}, {75, 50, QColor(128, 0, 127), "red over blue"},
                    {125, 50, QColor(255, 127, 127), "red over white"}}},
        FigureCase{"TurnedFigure",
                   [](TCanvas& c) {
                       QPainter& p = *c.Painter();
                       p.save();
                       p.translate(100, 20);
                       p.rotate(90);
                       // 80 wide and 20 high, turned: 20 wide and 80 high, left of x = 100.
                       p.fillRect(QRect(0, 0, 80, 20), Qt::red);
                       p.restore();
                   },
                   {{90, 60, Red, "turned down"}, {140, 30, White, "where it lay unturned"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PdfWriterTest, DashedLineHasGaps)
{
    const QString file = dir.filePath("dash.pdf");
    WritePdf(file, {[](TCanvas& c) {
        // Thin pens dash in pixels, as on the screen.
        SetFigureTools(c, clBlue, clWhite, 1);
        c.Pen()->SetStyle(psDash);
        c.MoveTo(10, 50);
        c.LineTo(190, 50);
    }});
    const QImage page = RenderPage(file, 1);
    int blue = 0;
    for (int x = 10; x < 190; ++x)
        blue += page.pixelColor(x, 50) == Blue ? 1 : 0;
    EXPECT_GT(blue, 180 / 2);
    EXPECT_LT(blue, 180 * 9 / 10);
}

// Hatches lie on the page as on the bitmap: the same rows of a column are lines.
TEST_F(PdfWriterTest, HatchedBrushLiesAsOnTheBitmap)
{
    const Paint paint = [](TCanvas& c) {
        SetFigureTools(c, clRed, clRed);
        c.Pen()->SetStyle(psClear);
        c.Brush()->SetStyle(bsHorizontal);
        c.FillRect(Rect(0, 0, 64, 64));
    };
    const QString file = dir.filePath("hatch.pdf");
    WritePdf(file, {paint});
    const QImage page = RenderPage(file, 1);
    QImage bitmap(PageSize, QImage::Format_RGB32);
    bitmap.fill(Qt::white);
    {
        TCanvas canvas(&bitmap);
        paint(canvas);
    }
    QString pdfRows, bitmapRows;
    for (int y = 0; y < 24; ++y) {
        pdfRows += page.pixelColor(20, y) == Red ? 'x' : '.';
        bitmapRows += bitmap.pixelColor(20, y) == Red ? 'x' : '.';
    }
    EXPECT_EQ(pdfRows, bitmapRows);
    EXPECT_TRUE(bitmapRows.contains('x') && bitmapRows.contains('.')) << bitmapRows.toStdString();
}

// ---- pages

// The painter keeps its pen, brush and clip across a page break; each page
// of the file must say them again.
TEST_F(PdfWriterTest, EveryPageCarriesThePainterState)
{
    const QString file = dir.filePath("pages.pdf");
    WritePdf(file, {[](TCanvas& c) {
                        SetFigureTools(c, clBlue, clRed, 3);
                        c.SelectClipRect(Rect(0, 0, 100, 150));
                        c.Rectangle(20, 20, 80, 60);
                    },
                    [](TCanvas& c) { c.Rectangle(60, 80, 180, 140); },
                    [](TCanvas&) {}});
    EXPECT_EQ(PdfPageCount(file), 3);
    ExpectProbes(RenderPage(file, 1), {{50, 40, Red, "page 1 figure"}, {120, 110, White, "page 2 figure"}});
    ExpectProbes(RenderPage(file, 2), {{50, 40, White, "page 1 figure"},
                                       {80, 110, Red, "fill kept"},
                                       {61, 110, Blue, "pen kept"},
                                       {120, 110, White, "clip kept"}});
    ExpectProbes(RenderPage(file, 3), {{80, 110, White, "an empty page"}});
    EXPECT_TRUE(PdfLine(file, "Page size").startsWith("300 x 150")) << PdfLine(file, "Page size").toStdString();
}

// ---- text

// The words poppler finds in FILE span WIDTH pixels from LEFT.
void ExpectWordsSpan(const QString& file, double left, double width)
{
    const ToolResult boxes = RunTool("pdftotext", {"-bbox", file, "-"});
    const QRegularExpression word("<word xMin=\"([\\d.]+)\" yMin=\"[\\d.]+\" xMax=\"([\\d.]+)\"");
    double from = 1e9, to = 0;
    for (auto it = word.globalMatch(boxes.out); it.hasNext();) {
        const auto m = it.next();
        from = std::min(from, m.captured(1).toDouble());
        to = std::max(to, m.captured(2).toDouble());
    }
    EXPECT_NEAR(from, left, 2) << boxes.out.toStdString();
    EXPECT_NEAR(to - from, width, 3) << boxes.out.toStdString();
}

struct TextCase {
    const char* name;
    const char* family;
    QString text;
};

class PdfWriterText : public PdfWriterTest, public ::testing::WithParamInterface<TextCase> {};

// Real text: a reader gets the characters back, and each run covers the
// width the layout measured for it, so words sit where the bitmap has them.
TEST_P(PdfWriterText, ReaderGetsTheTextBackAtItsPlace)
{
    const QString file = dir.filePath("text.pdf");
    int width = 0;
    WritePdf(file, {[&](TCanvas& c) {
        c.Font()->SetName(GetParam().family);
        c.Font()->SetSize(14);
        c.Font()->SetColor(clRed);
        c.Brush()->SetStyle(bsClear);
        width = c.TextWidth(GetParam().text);
        c.TextOut(10, 30, GetParam().text);
    }});
    // In the font's colour, which the canvas gives just before the text.
    const QImage page = RenderPage(file, 1);
    int red = 0, other = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            red += c == Red ? 1 : 0;
            other += c != Red && c != White ? 1 : 0;
        }
    EXPECT_GT(red, 50);
    EXPECT_EQ(other, 0);
    const ToolResult plain = RunTool("pdftotext", {file, "-"});
    EXPECT_EQ(plain.out.trimmed(), GetParam().text) << plain.err.toStdString();
    ExpectWordsSpan(file, 10, width);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, PdfWriterText,
    ::testing::Values(TextCase{"Sans", "DejaVu Sans", "Receive order 42"},
                      TextCase{"MetricCompatibleSans", "Arial", "Ship the goods"},
                      TextCase{"Serif", "DejaVu Serif", "Wide WWW and thin iii"},
                      TextCase{"Accents", "DejaVu Sans", QString::fromUtf8("Grüße à Genève €")}),
    [](const auto& info) { return std::string(info.param.name); });

// Two faces and two sizes on one page: each run keeps its own.
TEST_F(PdfWriterTest, FacesAndSizesChangeBetweenRuns)
{
    const QString file = dir.filePath("faces.pdf");
    WritePdf(file, {[](TCanvas& c) {
        c.Brush()->SetStyle(bsClear);
        c.Font()->SetName("DejaVu Sans");
        c.Font()->SetSize(10);
        c.TextOut(10, 10, "small");
        c.Font()->SetName("DejaVu Serif");
        c.Font()->SetSize(24);
        c.TextOut(10, 50, "large");
        c.Font()->SetName("DejaVu Sans");
        c.Font()->SetSize(10);
        c.TextOut(10, 100, "again");
    }});
    const ToolResult fonts = RunTool("pdffonts", {file});
    EXPECT_EQ(fonts.out.count("CID TrueType"), 2) << fonts.out.toStdString();
    const ToolResult boxes = RunTool("pdftotext", {"-bbox", file, "-"});
    auto height = [&](const QString& w) {
        const QRegularExpression re("yMin=\"([\\d.]+)\" xMax=\"[\\d.]+\" yMax=\"([\\d.]+)\">" + w + "<");
        const auto m = re.match(boxes.out);
        return m.hasMatch() ? m.captured(2).toDouble() - m.captured(1).toDouble() : -1.0;
    };
    EXPECT_GT(height("large"), 2 * height("small"));
    EXPECT_NEAR(height("again"), height("small"), 0.5);
}

// Labels the painter must shape (a character the label's face lacks, taken
// from another face; a script that runs right to left) come out as the
// painter draws them on a bitmap: not as empty boxes, not backwards.
class PdfWriterShaped : public PdfWriterTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(PdfWriterShaped, LooksAsOnTheBitmap)
{
    const Paint label = [](TCanvas& c) {
        c.Font()->SetName(GetParam().family);
        c.Font()->SetSize(36);
        c.Font()->SetColor(clRed);
        c.Brush()->SetStyle(bsClear);
        c.TextOut(10, 10, GetParam().text);
    };
    const QString file = dir.filePath("shaped.pdf");
    WritePdf(file, {label});
    const QImage page = RenderPage(file, 1);
    ASSERT_FALSE(page.isNull());
    const QImage bitmap = PaintBitmap(page.size(), label);
    ExpectInkAsOnBitmap(page, bitmap);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, PdfWriterShaped,
    ::testing::Values(TextCase{"CharacterFromAnotherFace", "Liberation Sans", QString(QChar(0x2713))},
                      TextCase{"RightToLeft", "DejaVu Sans", QString::fromUtf8("וווששש")}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- faces

// A face drawn as outlines must not reach the file as a font program, and
// one embedded must carry its glyphs.
enum class Program { Embedded, NotEmbedded, Either };

struct FaceCase {
    const char* name;
    QString (*family)();  // empty when no such face is installed
    QString text;
    Program program;
};

// The first installed family whose regular face FITS, in a stable order.
QString InstalledFace(bool (*fits)(const QRawFont&))
{
    QStringList families = QFontDatabase::families();
    families.sort();
    for (const QString& family : families) {
        QFont font(family);
        font.setPixelSize(20);
        const QRawFont raw = QRawFont::fromFont(font);
        if (raw.isValid() && raw.familyName() == family && fits(raw))
            return family;
    }
    return {};
}

// A copy of DejaVu Sans named NAME (as long as "DejaVu Sans") whose OS/2
// table gives FS_TYPE as the licence's embedding permissions; empty when
// DejaVu Sans is not installed.
QString LicensedFace(quint16 fsType, const QString& name)
{
    static QMap<QString, QString> made;
    if (made.contains(name))
        return made[name];
    QString& family = made[name];
    QFile file(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    if (!file.open(QIODevice::ReadOnly))
        return family;
    QByteArray data = file.readAll();
    auto get16 = [&](qsizetype at) { return (quint8(data[at]) << 8) | quint8(data[at + 1]); };
    auto get32 = [&](qsizetype at) { return (quint32(get16(at)) << 16) | quint32(get16(at + 2)); };
    for (int i = 0; i < get16(4); ++i) {
        const qsizetype entry = 12 + 16 * i;
        if (data.mid(entry, 4) == "OS/2") {
            const qsizetype at = qsizetype(get32(entry + 8)) + 8;
            data[at] = char(fsType >> 8);
            data[at + 1] = char(fsType);
        }
    }
    // The name in the name table's two encodings.
    const QString from = QStringLiteral("DejaVu Sans");
    auto utf16 = [](const QString& s) {
        QByteArray b;
        for (const QChar c : s)
            b.append(char(c.unicode() >> 8)).append(char(c.unicode()));
        return b;
    };
    data.replace(utf16(from), utf16(name));
    data.replace(from.toLatin1(), name.toLatin1());
    if (QFontDatabase::applicationFontFamilies(QFontDatabase::addApplicationFontFromData(data)).contains(name))
        family = name;
    return family;
}

// The version in the file's header is at least the one its features need.
void ExpectVersionCovers(const QByteArray& pdf)
{
    ASSERT_TRUE(pdf.startsWith("%PDF-1.")) << pdf.left(16).toStdString();
    const int version = pdf[7] - '0';
    struct Feature {
        const char* key;
        int version;
    };
    for (const Feature f : {Feature{"/OpenType", 6}, Feature{"/SMask", 4}, Feature{"/CA ", 4}, Feature{"/ca ", 4}})
        if (pdf.contains(f.key))
            EXPECT_GE(version, f.version) << "header 1." << version << " but the file uses " << f.key;
}

// Whether any font program in FILE, as mupdf extracts them, draws glyphs.
bool AnyFontProgramHasOutlines(const QString& file, const QString& dir)
{
    QProcess extract;
    extract.setWorkingDirectory(dir);
    extract.start(QStringLiteral("mutool"), {QStringLiteral("extract"), file});
    extract.waitForFinished(60000);
    for (const QString& name : QDir(dir).entryList({QStringLiteral("font-*")}, QDir::Files)) {
        QFile font(QDir(dir).filePath(name));
        if (!font.open(QIODevice::ReadOnly))
            continue;
        const QRawFont raw(font.readAll(), 20);
        if (!raw.isValid() || !raw.fontTable("glyf").isEmpty() || !raw.fontTable("CFF ").isEmpty())
            return true;
    }
    return false;
}

// The text poppler extracts from FILE, without the controls it puts around
// a right-to-left run.
QString ExtractedText(const QString& file)
{
    const ToolResult text = RunTool("pdftotext", {file, "-"});
    EXPECT_EQ(text.exitCode, 0) << text.err.toStdString();
    QString extracted = text.out.trimmed();
    extracted.remove(QRegularExpression(QStringLiteral("[\\x{202A}-\\x{202E}]")));
    return extracted;
}

// PAINT through Qt's own PDF engine, into FILE.
void WriteQtPdf(const QString& file, const Paint& paint)
{
    QPdfWriter pdf(file);
    pdf.setResolution(72);
    pdf.setPageSize(QPageSize(QSizeF(PageSize), QPageSize::Point));
    pdf.setPageMargins(QMarginsF());
    TCanvas canvas(&pdf);
    paint(canvas);
}

class PdfWriterFaces : public PdfWriterTest, public ::testing::WithParamInterface<FaceCase> {};

// Whatever the face, two readers draw the label as the bitmap has it, the
// text comes back out where the label is, as from Qt's own engine, every font the pages name is
// embedded and the file passes a structural check.
TEST_P(PdfWriterFaces, TwoReadersDrawAndExtractTheLabel)
{
    for (const char* tool : {"mutool", "qpdf", "pdffonts"})
        if (!HaveTool(tool))
            GTEST_SKIP() << tool << " is not installed (mupdf-tools, qpdf, poppler-utils); the test command installs them";
    const QString family = GetParam().family();
    if (family.isEmpty())
        GTEST_SKIP() << "no such face is installed (fonts-urw-base35 and fonts-dejavu-core bring them)";
    int width = 0;
    const Paint label = [&](TCanvas& c) {
        c.Font()->SetName(family);
        c.Font()->SetSize(20);
        c.Font()->SetColor(clRed);
        c.Brush()->SetStyle(bsClear);
        width = c.TextWidth(GetParam().text);
        c.TextOut(10, 10, GetParam().text);
    };
    const QString file = dir.filePath("face.pdf");
    WritePdf(file, {label});
    const QImage bitmap = PaintBitmap(PageSize, label);

    ExpectInkAsOnBitmap(RenderPage(file, 1), bitmap);
    const QString png = dir.filePath("face-mupdf.png");
    const ToolResult mupdf = RunTool("mutool", {"draw", "-q", "-r", "72", "-A", "0", "-o", png, file, "1"});
    EXPECT_EQ(mupdf.exitCode, 0);
    EXPECT_FALSE(mupdf.err.contains("error", Qt::CaseInsensitive)) << mupdf.err.toStdString();
    ExpectInkAsOnBitmap(QImage(png).convertToFormat(QImage::Format_RGB32), bitmap, "mupdf");

    // The same text as from the same label through Qt's PDF engine, which
    // gives joined Arabic letters as their presentation forms.
    const QString oracle = dir.filePath("face-qt.pdf");
    WriteQtPdf(oracle, label);
    EXPECT_EQ(ExtractedText(file).toStdString(), GetParam().text.toStdString());
    EXPECT_EQ(ExtractedText(oracle).normalized(QString::NormalizationForm_KC).toStdString(),
              GetParam().text.toStdString())
        << "Qt's engine";
    ExpectWordsSpan(file, 10, width);

    const ToolResult fonts = RunTool("pdffonts", {file});
    EXPECT_EQ(fonts.exitCode, 0) << fonts.err.toStdString();
    const QStringList rows = fonts.out.split('\n', Qt::SkipEmptyParts).mid(2);
    EXPECT_FALSE(rows.isEmpty()) << "no font for the text to be extracted from";
    const QRegularExpression flags(" (yes|no) +(yes|no) +(yes|no) +\\d+ +\\d+$");
    for (const QString& row : rows) {
        const auto m = flags.match(row);
        EXPECT_TRUE(m.hasMatch() && m.captured(1) == "yes" && m.captured(3) == "yes")
            << "a font not embedded or without its characters: " << row.toStdString();
    }
    if (GetParam().program != Program::Either)
        EXPECT_EQ(AnyFontProgramHasOutlines(file, dir.path()), GetParam().program == Program::Embedded);

    const ToolResult check = RunTool("qpdf", {"--check", file});
    EXPECT_EQ(check.exitCode, 0) << check.out.toStdString() << check.err.toStdString();
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    ExpectVersionCovers(in.readAll());
}

INSTANTIATE_TEST_SUITE_P(
    Faces, PdfWriterFaces,
    ::testing::Values(
        FaceCase{"TrueType", [] { return QStringLiteral("DejaVu Sans"); }, "Receive order 42", Program::Embedded},
        FaceCase{"Cff",
                 [] { return InstalledFace([](const QRawFont& r) { return !r.fontTable("CFF ").isEmpty(); }); },
                 "Receive order 42", Program::Either},
        FaceCase{"Type1", [] { return InstalledFace([](const QRawFont& r) { return r.fontTable("head").isEmpty(); }); },
                 "Receive order 42", Program::Either},
        // Restricted-licence embedding forbids it unless a laxer permission
        // is also given; so does a licence for bitmaps only.
        FaceCase{"RestrictedLicence", [] { return LicensedFace(0x0002, "Locked Sans"); }, "Receive order 42",
                 Program::NotEmbedded},
        FaceCase{"RestrictedButPrintable", [] { return LicensedFace(0x0006, "Viewed Sans"); }, "Receive order 42",
                 Program::Embedded},
        FaceCase{"BitmapsOnly", [] { return LicensedFace(0x0200, "Bitmap Sans"); }, "Receive order 42",
                 Program::NotEmbedded},
        FaceCase{"MissingCharacter", [] { return QStringLiteral("Liberation Sans"); },
                 QString::fromUtf8("Done \u2713"), Program::Either},
        FaceCase{"Hebrew", [] { return QStringLiteral("DejaVu Sans"); }, QString::fromUtf8("שלום עולם"), Program::Either},
        FaceCase{"Arabic", [] { return QStringLiteral("DejaVu Sans"); }, QString::fromUtf8("مرحبا بالعالم"),
                 Program::Either}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the export

class PdfExportFailure : public OutputFixture {};

// Writing stops when the disk is full: the export fails and the file that
// was there stays as it was, with nothing else left beside it.
TEST_F(PdfExportFailure, FullDiskKeepsThePreviousFile)
{
    const QString mountPoint = dir.filePath("small");
    QDir().mkpath(mountPoint);
    const testsupport::SmallMemoryDisk disk(mountPoint);
    if (!disk.Mounted())
        GTEST_SKIP() << "a tmpfs cannot be mounted here (needs root)";
    TDiagramBlock* block = AddBlock(Rect(100, 50, 300, 250));
    block->TextCells()->AddItem();
    block->TextCells()->Items(0)->SetText("Receive order");
    const QString file = mountPoint + "/keep.pdf";
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("previous contents");
    }
    // The disk filled, then 8 KB freed: the export starts and runs out of
    // room on the way (its embedded font alone is larger).
    {
        QFile filler(mountPoint + "/filler");
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray page(4096, 'f');
        while (filler.write(page) == page.size()) {
        }
        filler.resize(std::max<qint64>(0, filler.size() - 8192));
    }
    EXPECT_THROW(ExportPdf(*diagram, file), EFileError);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("previous contents"));
    EXPECT_EQ(QDir(mountPoint).entryList(QDir::Files | QDir::Hidden), (QStringList{"filler", "keep.pdf"}));
}

} // namespace
