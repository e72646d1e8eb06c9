// Output of a large flowchart: counting and rendering printed pages (the
// preview's set-up) and the three picture exports of the command line.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPicture>
#include <QPrinter>
#include <QTemporaryDir>
#include <memory>

#include "app/Libraries.h"
#include "control/Diagram.h"
#include "control/render/CurrentPrinter.h"
#include "output/export/DiagramExport.h"
#include "PeerFlowchart.h"

namespace {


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
        diagram->LoadFromText(PeerFlowchartText(n));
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
// Pages are compressed on another thread: the CPU time of the whole process counts.
BENCHMARK(BM_ExportPdf)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

} // namespace
