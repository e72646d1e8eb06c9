// The PNG writer alone, without drawing: filtering, the checksum and the
// compressor over a picture that looks like a drawing (framed boxes with
// labels in rows, lines between them, long white runs). The whole export,
// drawing included, is BM_ExportPng.
#include <benchmark/benchmark.h>

#include <QFont>
#include <QTemporaryFile>
#include <QImage>
#include <QPainter>
#include <cstring>

#include "output/export/PngWriter.h"

namespace {

const QImage& Drawing()
{
    static const QImage image = [] {
        QImage picture(6000, 2048, QImage::Format_RGB32);
        picture.fill(Qt::white);
        QPainter p(&picture);
        p.setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
        int n = 0;
        for (int y = 20; y + 40 < picture.height(); y += 80)
            for (int x = 20; x + 90 < picture.width(); x += 120) {
                p.drawRect(x, y, 90, 40);
                p.drawText(QRect(x, y, 90, 40), Qt::AlignCenter, QStringLiteral("Step %1").arg(++n));
                p.drawLine(x + 45, y + 40, x + 45, y + 80);
            }
        return picture;
    }();
    return image;
}

void BM_PngWriterBands(benchmark::State& state)
{
    const QImage& source = Drawing();
    QTemporaryFile out;
    if (!out.open()) {
        state.SkipWithError("no temporary file");
        return;
    }
    for (auto _ : state) {
        out.resize(0);
        out.seek(0);
        TPngWriter png(&out, source.width(), source.height(), source.format());
        while (!png.AtEnd()) {
            // The band's image holds only its own rows.
            const int top = png.NextTop();
            for (int row = 0; row < png.NextRows(); ++row)
                std::memcpy(png.Picture().scanLine(row), source.constScanLine(top + row), std::size_t(source.bytesPerLine()));
            png.Submit();
        }
        png.Finish();
    }
    state.SetBytesProcessed(state.iterations() * source.sizeInBytes());
    out.flush();
    state.counters["file_bytes"] = double(out.size());
}
// Bands are compressed on worker threads: the CPU time of the whole process counts.
BENCHMARK(BM_PngWriterBands)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

} // namespace
