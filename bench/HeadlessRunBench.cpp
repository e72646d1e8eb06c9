// The fixed cost every run without a window pays: the program started on the
// small example and written as a diagram file and as an SVG picture, where
// the diagram's own work is a small part. The work happens in the started
// process, so the time is wall time and the process's own CPU time is the
// counter beside it.
#include <benchmark/benchmark.h>

#include <QProcess>
#include <QTemporaryDir>
#include <sys/resource.h>

namespace {

double ChildrenCpuSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void RunProgram(benchmark::State& state, const QString& suffix)
{
    QTemporaryDir dir;
    const QStringList args{"--export", dir.filePath("out." + suffix), QStringLiteral(QUILLMAP_EXAMPLE)};
    const double cpuBefore = ChildrenCpuSeconds();
    for (auto _ : state) {
        QProcess program;
        program.start(QStringLiteral(QUILLMAP_PROGRAM), args);
        if (!program.waitForFinished(30000) || program.exitStatus() != QProcess::NormalExit || program.exitCode() != 0) {
            state.SkipWithError(program.readAllStandardError().constData());
            return;
        }
    }
    state.counters["cpu_ms"] =
        benchmark::Counter((ChildrenCpuSeconds() - cpuBefore) * 1000, benchmark::Counter::kAvgIterations);
}

void BM_HeadlessExportSmallDiagram(benchmark::State& state)
{
    RunProgram(state, "dgr");
}
BENCHMARK(BM_HeadlessExportSmallDiagram)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HeadlessExportSmallSvg(benchmark::State& state)
{
    RunProgram(state, "svg");
}
BENCHMARK(BM_HeadlessExportSmallSvg)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
