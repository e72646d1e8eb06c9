// One update pass over every diagram action of the main window (menus, the
// block toolbar) with every object of a large diagram selected. The pass runs
// after nearly every event, so it must not grow with the selection.
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

#include "app/Libraries.h"
#include "app/MainWindow.h"
#include "blocks/DiagramBlock.h"
#include "commands/ActionUpdater.h"
#include "control/Diagram.h"
#include "lines/DiagramLine.h"

namespace {

void BM_ActionUpdatePass(benchmark::State& state)
{
    RegisterDiagramLibraries();
    // The window reads and writes its settings; keep them away from the user's.
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", QDir(home.path()).filePath("config").toLocal8Bit());
    qputenv("XDG_DATA_HOME", QDir(home.path()).filePath("data").toLocal8Bit());
    const int count = int(state.range(0));
    TForm1 form;
    TatDiagram* diagram = form.Diagram();
    {
        UpdateGuard batch(*diagram);
        // Half blocks, half lines, so the block and the line commands both
        // have their whole share to look at.
        for (int i = 0; i < count; ++i) {
            // Unowned and unnamed: naming 20,000 objects is a benchmark of its own.
            TDiagramControl* c = i % 2 ? static_cast<TDiagramControl*>(new TDiagramLine) : new TDiagramBlock;
            if (auto* b = dynamic_cast<TDiagramBlock*>(c))
                b->SetBounds(20 + (i % 200) * 70, 20 + (i / 200) * 70, 50, 50);
            c->SetDiagram(diagram);
        }
    }
    diagram->SelectAll();
    for (auto _ : state)
        ActionUpdater::UpdateAll();
    state.counters["objects"] = count;
    state.counters["selected"] = diagram->SelectedCount();
    // The objects go before the window, which is what owns the diagram.
    diagram->Clear();
}

BENCHMARK(BM_ActionUpdatePass)->Arg(20)->Arg(20000)->Unit(benchmark::kMicrosecond);

} // namespace
