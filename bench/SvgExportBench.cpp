// SVG export of the flowchart the peer comparison times: action blocks
// labelled "Step i" in rows of 50, each joined to the next by a side line
// with a solid arrow. Loading is left out; only the export is timed.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "app/Libraries.h"
#include "diagram/control/Diagram.h"
#include "output/export/DiagramExport.h"

namespace {

QByteArray PeerFlowchartText(int n)
{
    QByteArray t;
    t.reserve(n * 420);
    t += "object TatDiagram\n  NettoExportOffset = 3\n  AutomaticNodes = False\n  AutoScroll = True\n"
         "  ShowLinkPoints = True\n  Zoom = 100\n";
    for (int i = 0; i < n; ++i) {
        const int x = 20 + (i % 50) * 120, y = 20 + (i / 50) * 80;
        t += QStringLiteral("  object FlowActionBlock%1: TFlowActionBlock\n    Left = %2\n    Top = %3\n"
                            "    Width = 90\n    Height = 40\n    Color = clWhite\n    TextCells = <\n      item\n"
                            "        Left = 0\n        Top = 0\n        Width = 100\n        Height = 100\n"
                            "        Text = 'Step %1'\n        Alignment = taCenter\n        VertAlign = vaCenter\n"
                            "      end>\n    Collapsed = False\n  end\n")
                 .arg(i + 1).arg(x).arg(y).toUtf8();
    }
    for (int i = 0; i + 1 < n; ++i) {
        // Right side to left side along a row, bottom to top to the next row.
        const bool sameRow = i % 50 != 49;
        t += QStringLiteral("  object DiagramSideLine%1: TDiagramSideLine\n    TargetArrow.Shape = asSolidArrow\n"
                            "    Collapsed = False\n    LinkPoints = <\n      item\n"
                            "        Anchor = Form1.FlowActionBlock%1\n        AnchorIndex = %2\n      end\n"
                            "      item\n        Anchor = Form1.FlowActionBlock%3\n        AnchorIndex = %4\n"
                            "      end>\n  end\n")
                 .arg(i + 1).arg(sameRow ? 3 : 1).arg(i + 2).arg(sameRow ? 2 : 0).toUtf8();
    }
    t += "end\n";
    return t;
}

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
        diagram->LoadFromText(PeerFlowchartText(10000));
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
