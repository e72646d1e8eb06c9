// Frames of the view. A frame should cost what is visible, not what the
// document holds: culling skips every object whose surround rectangle misses
// the view, and a fit-all frame grows linearly with the objects drawn.
#include <benchmark/benchmark.h>

#include <QImage>
#include <map>
#include <memory>

#include "blocks/DiagramBlock.h"
#include "diagram/Canvas.h"
#include "control/Diagram.h"
#include "control/view/DiagramView.h"
#include "lines/DiagramLine.h"

namespace {

constexpr int kViewWidth = 1600;
constexpr int kViewHeight = 1000;
constexpr int kPitchX = 160;  // block every 160 units across, 100 down
constexpr int kPitchY = 100;

// Blocks 80 x 50 in a grid, each with a line from its right side towards the
// next block. cols x rows blocks and as many lines.
struct Document {
    std::unique_ptr<TComponent> form = std::make_unique<TComponent>();
    TatDiagram* diagram = new TatDiagram(form.get());
    int objects = 0;

    Document(int cols, int rows)
    {
        diagram->View()->SetClientArea(kViewWidth, kViewHeight, 0);
        UpdateGuard update(*diagram);
        for (int j = 0; j < rows; ++j) {
            for (int i = 0; i < cols; ++i) {
                auto* b = new TDiagramBlock(form.get());
                b->SetBounds(i * kPitchX, j * kPitchY, 80, 50);
                b->SetDiagram(diagram);
                auto* l = new TDiagramLine(form.get());
                TRect r = l->GetBoundsRect();
                l->MoveBy(i * kPitchX + 85 - r.Left, j * kPitchY + 20 - r.Top);
                l->SetDiagram(diagram);
                objects += 2;
            }
        }
    }
};

Document& DocumentOf(int cols, int rows)
{
    static std::map<std::pair<int, int>, std::unique_ptr<Document>> documents;
    auto& d = documents[{cols, rows}];
    if (!d)
        d = std::make_unique<Document>(cols, rows);
    return *d;
}

// Painting repeats the frame as scrolling and exposing do; with
// afterEdit, every frame follows a change, so every object is measured again.
void PaintFrames(benchmark::State& state, Document& doc, int zoom, bool afterEdit = false)
{
    doc.diagram->SetZoom(zoom);
    QImage image(kViewWidth, kViewHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        if (afterEdit)
            doc.diagram->Redraw();
        TCanvas canvas(&image);
        doc.diagram->PaintDiagram(&canvas, omScreen, TPoint{});
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["objects"] = doc.objects;
}

// 10 x 10 blocks and their lines fill the 1600 x 1000 view at 100 %.
void BM_Frame_200Visible_Of20000(benchmark::State& state)
{
    PaintFrames(state, DocumentOf(100, 100), 100);
}
BENCHMARK(BM_Frame_200Visible_Of20000)->Unit(benchmark::kMillisecond);

void BM_Frame_200Visible_Of20000_AfterEdit(benchmark::State& state)
{
    PaintFrames(state, DocumentOf(100, 100), 100, true);
}
BENCHMARK(BM_Frame_200Visible_Of20000_AfterEdit)->Unit(benchmark::kMillisecond);

// A real edit before each frame: one block in view moves back and forth, so
// the lines attached to it follow.
void BM_Frame_200Visible_Of20000_AfterMove(benchmark::State& state)
{
    Document& doc = DocumentOf(100, 100);
    doc.diagram->SetZoom(100);
    auto* block = static_cast<TDiagramBlock*>(doc.diagram->Blocks(55));
    QImage image(kViewWidth, kViewHeight, QImage::Format_RGB32);
    int step = 0;
    for (auto _ : state) {
        block->SetLeft(block->Left() + ((++step & 1) ? 3 : -3));
        TCanvas canvas(&image);
        doc.diagram->PaintDiagram(&canvas, omScreen, TPoint{});
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["objects"] = doc.objects;
}
BENCHMARK(BM_Frame_200Visible_Of20000_AfterMove)->Unit(benchmark::kMillisecond);

void BM_Frame_200Visible_Only(benchmark::State& state)
{
    PaintFrames(state, DocumentOf(10, 10), 100);
}
BENCHMARK(BM_Frame_200Visible_Only)->Unit(benchmark::kMillisecond);

// Everything in view at 10 %: 5,000, 10,000 and 20,000 objects.
void BM_Frame_FitAll(benchmark::State& state)
{
    const int objects = int(state.range(0));
    const int cols = 100;
    const int rows = objects / 2 / cols;
    PaintFrames(state, DocumentOf(cols, rows), 10);
}
BENCHMARK(BM_Frame_FitAll)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

} // namespace
