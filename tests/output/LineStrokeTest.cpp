// The same lines drawn on every output, measured at 96 dots per inch where
// one diagram unit is one pixel: each keeps its width and its dashes on the
// screen, in the bitmap, the SVG and PDF files, the preview and the printer.
#include <QImage>
#include <QPainter>
#include <QPicture>
#include <QSvgRenderer>
#include <functional>
#include <vector>

#include "control/view/DiagramView.h"
#include "diagram/Graphics.h"
#include "diagram/StretchHandle.h"
#include "lines/DiagramLine.h"
#include "output/export/DiagramExport.h"
#include "output/preview/PagePreview.h"
#include "tests/control/render/OutputFixture.h"
#include "tests/output/ToolRun.h"

using namespace outputtest;

namespace {

struct StrokeCase {
    const char* name;
    TPenStyle style;
    int width;
    // Dashes and gaps from the start of the line, in pixels; empty when solid.
    std::vector<int> runs;
};

// Dash lengths grow with the width, as the width itself does.
const StrokeCase kStrokes[] = {
    {"solid 1", psSolid, 1, {}},
    {"solid 4", psSolid, 4, {}},
    {"dash 1", psDash, 1, {18, 6, 18, 6}},
    {"dash 4", psDash, 4, {72, 24, 72, 24}},
    {"dot 1", psDot, 1, {3, 3, 3, 3}},
    {"dot 4", psDot, 4, {12, 12, 12, 12}},
    {"dash dot 3", psDashDot, 3, {27, 18, 9, 18, 27}},
};

constexpr int kLeft = 40, kRight = 340, kFirstY = 40, kStepY = 40;

int LineY(std::size_t index)
{
    return kFirstY + kStepY * int(index);
}

// A picture of the lines where diagram (x, y) is pixel (x, y) + Shift.
struct Rendering {
    QImage Image;
    QPoint Shift;
};

// How much darker than the paper a pixel is, 0 to 1; edges drawn smooth
// count in part.
double Ink(const QImage& image, int x, int y, int paper)
{
    if (!image.valid(x, y) || paper <= 0)
        return 0;
    return std::max(0, paper - qGray(image.pixel(x, y))) / double(paper);
}

// The stroke's width across a horizontal line: all ink of the column near it.
double StrokeWidth(const QImage& image, QPoint at, int paper)
{
    double ink = 0;
    for (int y = at.y() - 15; y <= at.y() + 15; ++y)
        ink += Ink(image, at.x(), y, paper);
    return ink;
}

// Dashes and gaps along a horizontal line from its first inked pixel, at
// most COUNT of them. A pixel counts as inked when the line's middle rows
// hold most of a pixel's ink there.
std::vector<int> Runs(const QImage& image, QPoint from, int to, std::size_t count, int paper)
{
    auto inked = [&](int x) {
        const int y = from.y();
        return std::max({Ink(image, x, y - 1, paper), Ink(image, x, y, paper), Ink(image, x, y + 1, paper)}) > 0.4;
    };
    int x = from.x() - 5;
    while (x < to && !inked(x))
        ++x;
    std::vector<int> runs;
    while (x < to && runs.size() < count) {
        const bool on = inked(x);
        int n = 0;
        while (x < to && inked(x) == on) {
            ++x;
            ++n;
        }
        runs.push_back(n);
    }
    return runs;
}

struct LineStroke : OutputFixture {
    LineStroke()
    {
        diagram->View()->SetClientArea(420, 360, 0);
        for (std::size_t i = 0; i < std::size(kStrokes); ++i) {
            auto* line = new TDiagramLine(form.get());
            line->Pen()->SetStyle(kStrokes[i].style);
            line->Pen()->SetWidth(kStrokes[i].width);
            line->SetDiagram(diagram);
            testsupport::SetHandles(line, {TPoint{kLeft, LineY(i)}, TPoint{kRight, LineY(i)}});
        }
    }

    void RequirePoppler()
    {
        if (!HaveTool("pdftoppm"))
            GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed; the test command installs it";
    }

    // The first page of a PDF file at 96 dots per inch, edges left sharp.
    QImage Rasterize(const QString& pdf)
    {
        const QString base = dir.filePath("raster");
        const ToolResult r = RunTool("pdftoppm", {"-r", "96", "-aa", "no", "-aaVector", "no", "-png", "-singlefile",
                                                  "-f", "1", "-l", "1", pdf, base});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return QImage(base + ".png");
    }
};

// Page pixels are printer pixels at 600 dots per inch inside 50-pixel margins:
// at 96 dots per inch the margins are 8 pixels.
constexpr int kPageMargin = 50 * 96 / 600;

struct OutputCase {
    const char* name;
    bool needsPoppler;
    std::function<Rendering(LineStroke&)> render;
};

const OutputCase kOutputs[] = {
    {"Screen", false,
     [](LineStroke& t) {
         QImage image(420, 360, QImage::Format_RGB32);
         image.fill(Qt::white);
         {
             TCanvas canvas(&image);
             t.diagram->PaintDiagram(&canvas, omScreen, {});
         }
         const TPoint origin = t.diagram->DiagramToClient(TPoint{0, 0});
         return Rendering{image, QPoint(origin.X, origin.Y)};
     }},
    {"Png", false,
     [](LineStroke& t) {
         const QString file = t.dir.filePath("lines.png");
         ExportPng(*t.diagram, file, {eeFromOrigin, 100});
         return Rendering{QImage(file), QPoint(0, 0)};
     }},
    {"Svg", false,
     [](LineStroke& t) {
         const QString file = t.dir.filePath("lines.svg");
         ExportSvg(*t.diagram, file, {eeFromOrigin, 100});
         QSvgRenderer svg(file);
         EXPECT_TRUE(svg.isValid());
         QImage image(svg.viewBox().size(), QImage::Format_RGB32);
         image.fill(Qt::white);
         QPainter painter(&image);
         svg.render(&painter, QRectF(QPointF(0, 0), QSizeF(svg.viewBox().size())));
         return Rendering{image, QPoint(0, 0)};
     }},
    {"Pdf", true,
     [](LineStroke& t) {
         const QString file = t.dir.filePath("lines.pdf");
         ExportPdf(*t.diagram, file);
         return Rendering{t.Rasterize(file), QPoint(kPageMargin, kPageMargin)};
     }},
    {"Preview", false,
     [](LineStroke& t) {
         // The preview's page frame at a sixth of the printer's pixels.
         std::unique_ptr<QPicture> page = t.diagram->PageMetafile(1);
         TPagePreview preview;
         preview.resize(5100 * 96 / 600 + 5, 6600 * 96 / 600 + 5);
         preview.SetPage(page.get());
         return Rendering{preview.grab().toImage(), QPoint(1 + kPageMargin, 1 + kPageMargin)};
     }},
    {"Printer", true,
     [](LineStroke& t) {
         t.diagram->Print();
         return Rendering{t.Rasterize(t.printer->outputFileName()), QPoint(kPageMargin, kPageMargin)};
     }},
};

class StrokesOnEveryOutput : public LineStroke, public ::testing::WithParamInterface<OutputCase> {};

TEST_P(StrokesOnEveryOutput, KeepTheirWidthAndDashes)
{
    if (GetParam().needsPoppler)
        RequirePoppler();
    const Rendering r = GetParam().render(*this);
    ASSERT_FALSE(r.Image.isNull());
    EXPECT_TRUE(r.Image.save(testsupport::OutputDir() + "/strokes-" + GetParam().name + ".png"));
    for (std::size_t i = 0; i < std::size(kStrokes); ++i) {
        const StrokeCase& c = kStrokes[i];
        SCOPED_TRACE(c.name);
        const QPoint start = QPoint(kLeft, LineY(i)) + r.Shift;
        const int end = kRight + r.Shift.x();
        // The screen's paper is the diagram's colour, not white.
        const int paper = qGray(r.Image.pixel(start.x() - 20, start.y()));
        // Across the middle of the first dash, or of the line.
        const int across = start.x() + (c.runs.empty() ? (kRight - kLeft) / 2 : c.runs[0] / 2);
        EXPECT_NEAR(StrokeWidth(r.Image, QPoint(across, start.y()), paper), c.width, 0.75);
        const std::vector<int> runs = Runs(r.Image, start, end, std::max<std::size_t>(c.runs.size(), 2), paper);
        if (c.runs.empty()) {
            // Unbroken from end to end (round ends may reach a little further).
            ASSERT_FALSE(runs.empty());
            EXPECT_EQ(runs.size(), 1u);
            EXPECT_GE(runs[0], kRight - kLeft - 1);
            continue;
        }
        EXPECT_EQ(runs.size(), c.runs.size());
        for (std::size_t k = 0; k < std::min(runs.size(), c.runs.size()); ++k)
            EXPECT_NEAR(runs[k], c.runs[k], 1) << "run " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Outputs, StrokesOnEveryOutput, ::testing::ValuesIn(kOutputs),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
