// Saving, loading and the undo history on generated diagrams: half blocks
// with text, half lines attached to them.
#include <benchmark/benchmark.h>

#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <unistd.h>

#include "blocks/DiagramBlock.h"
#include "diagram/TextCell.h"
#include "control/Diagram.h"
#include "app/Libraries.h"
#include "diagram/Registry.h"
#include "diagram/UndoStack.h"
#include "lines/DiagramLine.h"
#include "diagram/LinkPoint.h"
#include "diagram/StretchHandle.h"

namespace {

struct GeneratedDiagram {
    explicit GeneratedDiagram(int objects)
    {
        RegisterDiagramLibraries();
        Form.SetName("Form1");
        Diagram = new TatDiagram(&Form);
        Diagram->SetName("atDiagram1");
        {
            // One fit of the view at the end, not one per object added.
            UpdateGuard batch(*Diagram);
            Build(objects);
        }
        Diagram->ClearUndoStack();
    }

    void Build(int objects)
    {
        const int blocks = objects / 2;
        std::vector<TDiagramBlock*> made;
        made.reserve(std::size_t(blocks));
        for (int i = 0; i < blocks; ++i) {
            auto* b = new TDiagramBlock(&Form);
            b->SetName(QString("DiagramBlock%1").arg(i + 1));
            b->SetBounds((i % 100) * 150, (i / 100) * 120, 100, 60);
            b->LinkPoints()->AddLinkPoint(50, 0, aoUp);
            b->LinkPoints()->AddLinkPoint(100, 50, aoRight);
            b->LinkPoints()->AddLinkPoint(50, 100, aoDown);
            b->LinkPoints()->AddLinkPoint(0, 50, aoLeft);
            b->FirstTextCell()->SetText(QString("Step %1: check the input and go on").arg(i));
            b->SetDiagram(Diagram);
            made.push_back(b);
        }
        for (int i = 0; i < objects - blocks; ++i) {
            auto* l = new TDiagramLine(&Form);
            l->SetName(QString("DiagramLine%1").arg(i + 1));
            TDiagramBlock* from = made[std::size_t(i % blocks)];
            TDiagramBlock* to = made[std::size_t((i + 1) % blocks)];
            l->Handles()->AddHandle(from->Left() + 50, from->Top() + 60);
            l->Handles()->AddHandle(to->Left() + 50, to->Top());
            l->SourceLinkPoint()->SetAnchor(from);
            l->SourceLinkPoint()->SetAnchorIndex(2);
            l->TargetLinkPoint()->SetAnchor(to);
            l->TargetLinkPoint()->SetAnchorIndex(0);
            l->SetDiagram(Diagram);
        }
    }
    TComponent Form;
    TatDiagram* Diagram;
};

void BM_Save(benchmark::State& state)
{
    GeneratedDiagram g(int(state.range(0)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        QByteArray text = g.Diagram->SaveToText();
        bytes = std::size_t(text.size());
        benchmark::DoNotOptimize(text);
    }
    state.counters["bytes"] = double(bytes);
}

// The same diagram saved to a file, as the program saves: the text goes out
// in pieces through a save file that replaces the old one once the new one
// is on the disk. The CPU column leaves out the wait for the disk.
void BM_SaveFile(benchmark::State& state)
{
    GeneratedDiagram g(int(state.range(0)));
    QTemporaryDir dir;
    const QString file = dir.filePath("saved.dgr");
    for (auto _ : state)
        g.Diagram->SaveToFile(file);
    state.counters["bytes"] = double(QFileInfo(file).size());
}

void BM_Load(benchmark::State& state)
{
    GeneratedDiagram g(int(state.range(0)));
    const QByteArray text = g.Diagram->SaveToText();
    for (auto _ : state)
        g.Diagram->LoadFromText(text);
    if (g.Diagram->DControlCount() != state.range(0))
        state.SkipWithError("wrong object count after loading");
}

void BM_PushUndoStack(benchmark::State& state)
{
    GeneratedDiagram g(int(state.range(0)));
    auto* block = static_cast<TDiagramBlock*>(g.Diagram->Blocks(0));
    int step = 0;
    for (auto _ : state) {
        block->SetLeft(++step % 500);
        g.Diagram->PushUndoStack("move");
    }
    // Ten steps that each changed one object, against one snapshot.
    g.Diagram->ClearUndoStack();
    const double one = double(g.Diagram->UndoStack()->MemoryUsed());
    for (int i = 0; i < 9; ++i) {
        static_cast<TDiagramBlock*>(g.Diagram->Blocks(i * 7))->SetTop(5000 + i);
        g.Diagram->PushUndoStack("move");
    }
    state.counters["snapshot_MB"] = one / 1e6;
    state.counters["history_x_snapshot"] = double(g.Diagram->UndoStack()->MemoryUsed()) / one;
}

void BM_Undo(benchmark::State& state)
{
    GeneratedDiagram g(int(state.range(0)));
    static_cast<TDiagramBlock*>(g.Diagram->Blocks(0))->SetLeft(3);
    g.Diagram->PushUndoStack("move");
    for (auto _ : state) {
        g.Diagram->Undo();
        state.PauseTiming();
        g.Diagram->Redo();
        state.ResumeTiming();
    }
}

void BM_Redo(benchmark::State& state)
{
    GeneratedDiagram g(int(state.range(0)));
    static_cast<TDiagramBlock*>(g.Diagram->Blocks(0))->SetLeft(3);
    g.Diagram->PushUndoStack("move");
    for (auto _ : state) {
        state.PauseTiming();
        g.Diagram->Undo();
        state.ResumeTiming();
        g.Diagram->Redo();
    }
}

// Resident memory of the process, in megabytes.
double ResidentMB()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / 1e6;
}

// Resident memory with the flowchart loaded and ten one-object steps taken;
// QUILLMAP_BENCH_FLOWCHART names a file to load instead of the generated
// diagram. Run it on its own: what earlier benchmarks left in the heap
// counts too.
void BM_TenStepsResident(benchmark::State& state)
{
    const char* file = std::getenv("QUILLMAP_BENCH_FLOWCHART");
    for (auto _ : state) {
        GeneratedDiagram g(file ? 0 : int(state.range(0)));
        if (file)
            g.Diagram->LoadFromFile(QString::fromLocal8Bit(file));
        state.counters["loaded_MB"] = ResidentMB();
        for (int i = 0; i < 10; ++i) {
            static_cast<TDiagramBlock*>(g.Diagram->Blocks(i * 97))->SetLeft(20000 + i);
            g.Diagram->PushUndoStack("move");
        }
        state.counters["ten_steps_MB"] = ResidentMB();
        state.counters["history_MB"] = double(g.Diagram->UndoStack()->MemoryUsed()) / 1e6;
    }
}

// The text of a recovery copy converted from the undo history's current
// step; BM_Save is the same text streamed from the objects.
void BM_RecoveryTextConverted(benchmark::State& state)
{
    GeneratedDiagram g(int(state.range(0)));
    if (g.Diagram->UndoStepText() != g.Diagram->SaveToText()) {
        state.SkipWithError("the converted step differs from the saved text");
        return;
    }
    for (auto _ : state) {
        std::optional<QByteArray> text = g.Diagram->UndoStepText();
        benchmark::DoNotOptimize(text);
    }
}

} // namespace

BENCHMARK(BM_RecoveryTextConverted)->Arg(2000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save)->Arg(2000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveFile)->Arg(2000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load)->Arg(2000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PushUndoStack)->Arg(2000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Undo)->Arg(2000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Redo)->Arg(2000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TenStepsResident)->Arg(20000)->Iterations(1)->Unit(benchmark::kMillisecond);
