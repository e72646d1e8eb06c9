// Output of a large flowchart: counting and rendering printed pages (the
// preview's set-up) and the three picture exports of the command line.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPicture>
#include <QPrinter>
#include <QTemporaryDir>
#include <memory>

#include "blocks/DiagramBlock.h"
#include "diagram/control/Diagram.h"
#include "diagram/output/CurrentPrinter.h"
#include "lines/DiagramLine.h"
#include "output/export/DiagramExport.h"

namespace {

// N blocks 90 x 40 in rows of 50, 120 x 80 units apart, each but the last
// with a line to the next: the layout the peer comparison uses.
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
        form->SetName("Form1");
        UpdateGuard update(*diagram);
        for (int i = 0; i < n; ++i) {
            const int x = 20 + (i % 50) * 120, y = 20 + (i / 50) * 80;
            auto* b = new TDiagramBlock(form.get());
            b->SetBounds(x, y, 90, 40);
            b->SetDiagram(diagram);
            if (i + 1 < n) {
                auto* l = new TDiagramLine(form.get());
                const TRect r = l->GetBoundsRect();
                l->MoveBy(x + 92 - r.Left, y + 20 - r.Top);
                l->SetDiagram(diagram);
            }
        }
    }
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
    for (auto _ : state) {
        const int pages = c.diagram->PageCount();
        for (int n = 1; n <= pages; ++n)
            benchmark::DoNotOptimize(c.diagram->PageMetafile(n));
    }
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
