// SVG export of the flowchart the peer comparison times: action blocks
// labelled "Step i" in rows of 50, each joined to the next by a side line
// with a solid arrow. Loading is left out; only the export is timed.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "app/Libraries.h"
#include "control/Diagram.h"
#include "output/export/DiagramExport.h"
#include "PeerFlowchart.h"

namespace {

struct PeerFlowchart {
    TComponent form;
    TatDiagram* diagram;
    QTemporaryDir dir;

    PeerFlowchart()
    {
        RegisterDiagramLibraries();
        form.SetName("Form1");
        diagram = new TatDiagram(&form);
        diagram->SetName("atDiagram1");
        diagram->LoadFromText(PeerFlowchartText(10000, QStringLiteral("TDiagramSideLine")));
    }
};

void BM_ExportSvgPeerFlowchart(benchmark::State& state)
{
    static PeerFlowchart chart;
    for (auto _ : state)
        ExportSvg(*chart.diagram, chart.dir.filePath("out.svg"));
}
BENCHMARK(BM_ExportSvgPeerFlowchart)->Unit(benchmark::kMillisecond);

} // namespace
