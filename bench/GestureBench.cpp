// One mouse-move step of dragging a block (hover test, erasing the previous
// preview and drawing the new one over the kept frame) on a small and a large
// diagram. The step must not grow with the number of objects.
#include <QImage>
#include <benchmark/benchmark.h>
#include <memory>

#include "blocks/DiagramBlock.h"
#include "diagram/Canvas.h"
#include "control/Diagram.h"
#include "app/Libraries.h"
#include "diagram/Registry.h"
#include "control/view/GestureOverlay.h"
#include "FrameOverlay.h"

namespace {

void BM_MoveStep(benchmark::State& state)
{
    const int count = int(state.range(0));
    OverlaidDiagram window;
    const std::unique_ptr<TatDiagram>& diagram = window.Diagram;
    {
        UpdateGuard batch(*diagram);
        // A grid of blocks reaching far beyond the window.
        const int perRow = 200;
        for (int i = 0; i < count; ++i) {
            // Unowned and unnamed: naming 20,000 objects is a benchmark of its own.
            auto* b = new TDiagramBlock;
            b->SetBounds(20 + (i % perRow) * 70, 20 + (i / perRow) * 70, 50, 50);
            b->SetDiagram(diagram.get());
        }
    }
    // Press on the first block and start dragging it.
    diagram->MouseDown(mbLeft, {}, 40, 40);
    diagram->MouseMove({ssLeft}, 45, 45);
    int step = 0;
    for (auto _ : state) {
        const int d = step++ % 40;
        diagram->MouseMove({ssLeft}, 50 + d, 50 + d);
    }
    diagram->MouseUp(mbLeft, {}, 50, 50);
    state.counters["objects"] = count;
}

BENCHMARK(BM_MoveStep)->Arg(20)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond);

} // namespace
