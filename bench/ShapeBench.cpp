// The free shapes whose cost could grow with their point count: a frame
// showing a small piece of a huge arc, and one mouse-move step of dragging a
// vertex of a polygon. Both should cost about what a simple shape costs.
#include <QImage>
#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>
#include <numbers>

#include "app/Libraries.h"
#include "blocks/DiagramBlock.h"
#include "blocks/PolygonBlock.h"
#include "diagram/Canvas.h"
#include "diagram/DragInfo.h"
#include "diagram/StretchHandle.h"
#include "control/Diagram.h"
#include "control/view/DiagramView.h"
#include "control/view/GestureOverlay.h"
#include "FrameOverlay.h"
#include "lines/DiagramArc.h"
#include "lines/DiagramLine.h"

namespace {

constexpr int kViewWidth = 1600;
constexpr int kViewHeight = 1000;

// 20,000 objects, all of them out of the view at 1,000 %, and one line
// starting in the view: straight, or a circular arc of about 40,000 points
// (a radius of some 10,000,000 units, nearly flat where it is seen).
struct ZoomedDocument {
    std::unique_ptr<TComponent> form = std::make_unique<TComponent>();
    TatDiagram* diagram = new TatDiagram(form.get());
    TCustomDiagramLine* line = nullptr;

    explicit ZoomedDocument(bool arc)
    {
        RegisterDiagramLibraries();
        diagram->View()->SetClientArea(kViewWidth, kViewHeight, 0);
        UpdateGuard update(*diagram);
        for (int i = 0; i < 20000; ++i) {
            auto* b = new TDiagramBlock(form.get());
            b->SetBounds(1000 + (i % 200) * 70, 1000 + (i / 200) * 70, 50, 50);
            b->SetDiagram(diagram);
        }
        if (arc) {
            auto* a = new TDiagramArc(form.get());
            a->SetArcType(atCircular);
            a->SetDiagram(diagram);
            TStretchHandles* h = a->Handles();
            CollectionUpdate handles(h);
            h->Clear();
            h->AddHandle(0, 60);
            h->AddHandle(20000, 40);
            h->AddHandle(40000, 60);
            line = a;
        } else {
            auto* l = new TDiagramLine(form.get());
            l->SetDiagram(diagram);
            TStretchHandles* h = l->Handles();
            CollectionUpdate handles(h);
            h->Clear();
            h->AddHandle(0, 40);
            h->AddHandle(40000, 40);
            line = l;
        }
        diagram->SetZoom(1000);
    }
};

void BM_ZoomedFrame(benchmark::State& state)
{
    const bool arc = state.range(0) != 0;
    static std::unique_ptr<ZoomedDocument> documents[2];
    auto& doc = documents[arc];
    if (!doc)
        doc = std::make_unique<ZoomedDocument>(arc);
    QImage image(kViewWidth, kViewHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        TCanvas canvas(&image);
        doc->diagram->PaintDiagram(&canvas, omScreen, TPoint{});
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetLabel(arc ? "huge arc" : "straight line");
    state.counters["points"] = double(doc->line->Points().size());
}
BENCHMARK(BM_ZoomedFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// One mouse-move step of dragging the first vertex of a regular polygon of
// 200 units' radius, drawn point by point as the user draws it.
void BM_PolygonVertexDragStep(benchmark::State& state)
{
    const int count = int(state.range(0));
    OverlaidDiagram window;
    const std::unique_ptr<TatDiagram>& diagram = window.Diagram;
    auto* b = static_cast<TPolygonBlock*>(diagram->CreateDControl(TPolygonBlock::StaticClassInfo(), {}));
    TInsertDragInfo info;
    info.Diagram = diagram.get();
    TPoint last{};
    for (int i = 0; i < count; ++i) {
        const double a = 2 * std::numbers::pi * i / count;
        const TPoint p{int(std::lround(400 + 200 * std::cos(a))), int(std::lround(400 + 200 * std::sin(a)))};
        info.Mode = i == 0 ? dmFirstPoint : dmAddPoint;
        info.StartPoint = i == 0 ? p : last;
        info.EndPoint = p;
        b->PointInsertDrag(info);
        last = p;
    }
    info.Mode = dmFinish;
    b->PointInsertDrag(info);
    b->SetDiagram(diagram.get());
    b->SetSelected(true);

    const TPoint vertex = diagram->DiagramToClient(TPoint{b->Points()->Items(0)->X(), b->Points()->Items(0)->Y()});
    diagram->MouseDown(mbLeft, {}, vertex.X, vertex.Y);
    diagram->MouseMove({ssLeft}, vertex.X + 5, vertex.Y + 5);
    int step = 0;
    for (auto _ : state) {
        const int d = step++ % 40;
        diagram->MouseMove({ssLeft}, vertex.X + 10 + d, vertex.Y + 10 + d);
    }
    diagram->MouseUp(mbLeft, {}, vertex.X + 10, vertex.Y + 10);
    state.counters["vertices"] = count;
}
BENCHMARK(BM_PolygonVertexDragStep)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace
