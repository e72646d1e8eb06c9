// Output of a large flowchart: counting and rendering printed pages (the
// preview's set-up) and the three picture exports of the command line.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPicture>
#include <QPrinter>
#include <QTemporaryDir>
#include <memory>

#include "app/Libraries.h"
#include "diagram/control/Diagram.h"
#include "diagram/output/CurrentPrinter.h"
#include "output/export/DiagramExport.h"

namespace {

// N action blocks 90 x 40 labelled "Step i" in rows of 50, 120 x 80 units
// apart, each but the last joined to the next by a line with a solid arrow:
// the layout the peer comparison generates, read from the same text.
QByteArray FlowchartText(int n)
{
    QByteArray t = "object TatDiagram\n  NettoExportOffset = 3\n  AutomaticNodes = False\n";
    for (int i = 0; i < n; ++i) {
        const int x = 20 + (i % 50) * 120, y = 20 + (i / 50) * 80;
        t += QStringLiteral("  object FlowActionBlock%1: TFlowActionBlock\n"
                            "    Left = %2\n    Top = %3\n    Width = 90\n    Height = 40\n    Color = clWhite\n"
                            "    TextCells = <\n      item\n        Left = 0\n        Top = 0\n"
                            "        Width = 100\n        Height = 100\n        Text = 'Step %1'\n"
                            "        Alignment = taCenter\n        VertAlign = vaCenter\n      end>\n  end\n")
                 .arg(i + 1)
                 .arg(x)
                 .arg(y)
                 .toLatin1();
    }
    for (int i = 0; i + 1 < n; ++i) {
        const bool sameRow = i % 50 != 49;
        t += QStringLiteral("  object DiagramLine%1: TDiagramLine\n    TargetArrow.Shape = asSolidArrow\n"
                            "    LinkPoints = <\n      item\n        Anchor = Form1.FlowActionBlock%1\n"
                            "        AnchorIndex = %2\n      end\n      item\n        Anchor = Form1.FlowActionBlock%3\n"
                            "        AnchorIndex = %4\n      end>\n  end\n")
                 .arg(i + 1)
                 .arg(sameRow ? 3 : 1)
                 .arg(i + 2)
                 .arg(sameRow ? 2 : 0)
                 .toLatin1();
    }
    return t + "end\n";
}

struct Flowchart {
    std::unique_ptr<TComponent> form = std::make_unique<TComponent>();
    TatDiagram* diagram = new TatDiagram(form.get());
    QTemporaryDir dir;
    QPrinter printer{QPrinter::HighResolution};
    CurrentPrinterScope scope{&printer};

    explicit Flowchart(int n)
    {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setResolution(600);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageMargins(QMarginsF(0, 0, 0, 0));
        printer.setOutputFileName(dir.filePath("pages.pdf"));
        RegisterDiagramLibraries();
        form->SetName("Form1");
        diagram->LoadFromText(FlowchartText(n));
    }
    // The diagram goes before the form, as the main window lets it go.
    ~Flowchart() { delete diagram; }
};

Flowchart& Chart()
{
    static Flowchart chart(10000);
    return chart;
}

void BM_PageCount(benchmark::State& state)
{
    Flowchart& c = Chart();
    for (auto _ : state)
        benchmark::DoNotOptimize(c.diagram->PageCount());
}
BENCHMARK(BM_PageCount)->Unit(benchmark::kMillisecond);

// What the preview window does when it opens: every page rendered once.
void BM_PreviewPages(benchmark::State& state)
{
    Flowchart& c = Chart();
    for (auto _ : state)
        benchmark::DoNotOptimize(c.diagram->PageMetafiles());
}
BENCHMARK(BM_PreviewPages)->Unit(benchmark::kMillisecond);

void BM_ExportPng(benchmark::State& state)
{
    Flowchart& c = Chart();
    for (auto _ : state)
        ExportPng(*c.diagram, c.dir.filePath("out.png"));
}
// Bands are compressed on worker threads: the CPU time of the whole process counts.
BENCHMARK(BM_ExportPng)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_ExportSvg(benchmark::State& state)
{
    Flowchart& c = Chart();
    for (auto _ : state)
        ExportSvg(*c.diagram, c.dir.filePath("out.svg"));
}
BENCHMARK(BM_ExportSvg)->Unit(benchmark::kMillisecond);

void BM_ExportPdf(benchmark::State& state)
{
    Flowchart& c = Chart();
    for (auto _ : state)
        ExportPdf(*c.diagram, c.dir.filePath("out.pdf"));
}
BENCHMARK(BM_ExportPdf)->Unit(benchmark::kMillisecond);

} // namespace
