// Flowcharts joined by side lines: reading and writing them against the same
// chart with straight lines, a full-view frame with and without crossing
// hops, and copying and pasting every object at once.
#include <benchmark/benchmark.h>

#include <QImage>
#include <malloc.h>
#include <memory>

#include "blocks/DiagramBlock.h"
#include "diagram/Canvas.h"
#include "control/Diagram.h"
#include "control/view/DiagramView.h"
#include "app/Libraries.h"
#include "diagram/Registry.h"
#include "lines/DiagramLine.h"
#include "lines/DiagramSideLine.h"
#include "diagram/LinkPoint.h"

namespace {

// `blocks` blocks, 100 to a row, each joined to the next by a line from its
// right side to the next one's left side (so each row's last line runs back
// across the chart).
struct Flowchart {
    std::unique_ptr<TComponent> form = std::make_unique<TComponent>();
    TatDiagram* diagram;

    Flowchart(int blocks, bool sideLines)
    {
        RegisterDiagramLibraries();
        form->SetName("Form1");
        diagram = new TatDiagram(form.get());
        diagram->SetName("atDiagram1");
        diagram->View()->SetClientArea(1600, 1000, 0);
        UpdateGuard batch(*diagram);
        std::vector<TDiagramBlock*> made;
        for (int i = 0; i < blocks; ++i) {
            auto* b = static_cast<TDiagramBlock*>(diagram->CreateDControl(TDiagramBlock::StaticClassInfo(), {}));
            b->SetBounds((i % 100) * 160, (i / 100) * 100, 80, 50);
            b->LinkPoints()->AddLinkPoint(100, 50, aoRight);
            b->LinkPoints()->AddLinkPoint(0, 50, aoLeft);
            b->SetDiagram(diagram);
            made.push_back(b);
        }
        const TClassInfo& cls = sideLines ? TDiagramSideLine::StaticClassInfo() : TDiagramLine::StaticClassInfo();
        for (int i = 0; i + 1 < blocks; ++i) {
            auto* l = static_cast<TCustomDiagramLine*>(diagram->CreateDControl(cls, {}));
            l->SetDiagram(diagram);
            l->SourceLinkPoint()->AttachTo(made[std::size_t(i)]->LinkPoints()->Items(0));
            l->TargetLinkPoint()->AttachTo(made[std::size_t(i + 1)]->LinkPoints()->Items(1));
        }
    }
};

void BM_FlowchartSave(benchmark::State& state)
{
    Flowchart chart(int(state.range(0)), state.range(1) != 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(chart.diagram->SaveToText());
}

// The heap in use, for what a loaded document takes.
double HeapMegabytes()
{
    return double(mallinfo2().uordblks) / 1e6;
}

void BM_FlowchartLoad(benchmark::State& state)
{
    Flowchart chart(int(state.range(0)), state.range(1) != 0);
    const QByteArray text = chart.diagram->SaveToText();
    for (auto _ : state)
        chart.diagram->LoadFromText(text);
    const double loaded = HeapMegabytes();
    chart.diagram->Clear();
    state.counters["document_MB"] = loaded - HeapMegabytes();
}

// Second argument: 0 straight lines, 1 side lines.
BENCHMARK(BM_FlowchartSave)->Args({10000, 0})->Args({10000, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlowchartLoad)->Args({10000, 0})->Args({10000, 1})->Unit(benchmark::kMillisecond);

// The whole chart in view; the index of crossings is built once, when the
// lines last changed, not on every frame.
void BM_FlowchartFrame(benchmark::State& state)
{
    static Flowchart chart(10000, true);
    chart.diagram->SetZoom(10);
    chart.diagram->SetShowCrossIndicators(state.range(0) != 0);
    QImage image(1600, 1000, QImage::Format_RGB32);
    for (auto _ : state) {
        TCanvas canvas(&image);
        chart.diagram->PaintDiagram(&canvas, omScreen, {});
    }
}
BENCHMARK(BM_FlowchartFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Copy every object and paste it into the same diagram: every pasted name is
// taken, so every copy is renamed; compared with reading twice as many objects.
void BM_CopyPasteAll(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        Flowchart chart(5000, true);
        chart.diagram->SelectAll();
        state.ResumeTiming();
        chart.diagram->PasteText(chart.diagram->CopyText());
        state.PauseTiming();
        chart.form.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CopyPasteAll)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LoadTwiceAsMany(benchmark::State& state)
{
    Flowchart chart(10000, true);
    const QByteArray text = chart.diagram->SaveToText();
    for (auto _ : state)
        chart.diagram->LoadFromText(text);
}
BENCHMARK(BM_LoadTwiceAsMany)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
