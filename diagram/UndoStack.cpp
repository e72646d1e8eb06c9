#include "diagram/UndoStack.h"

#include <QHash>
#include <unordered_map>
#include <unordered_set>

#include "diagram/Diagram.h"
#include "diagram/StreamParser.h"
#include "diagram/StreamWriter.h"

namespace {

TSnapshotPiece MakePiece(QByteArray&& data, const std::unordered_multimap<std::size_t, const TSnapshotPiece*>& known)
{
    std::size_t hash = qHash(data);
    auto [first, last] = known.equal_range(hash);
    for (auto it = first; it != last; ++it)
        if (*it->second->Data == data)
            return *it->second;
    return {std::make_shared<const QByteArray>(std::move(data)), hash};
}

} // namespace

TDiagramSnapshot TDiagramSnapshot::Take(TatDiagram& diagram, const TDiagramSnapshot* previous)
{
    // Pieces of the previous snapshot by content, so that an object that did
    // not change (wherever it now stands in the z-order) is stored once.
    std::unordered_multimap<std::size_t, const TSnapshotPiece*> known;
    if (previous) {
        known.reserve(previous->Objects.size() + 1);
        known.emplace(previous->Header.Hash, &previous->Header);
        for (const TSnapshotPiece& piece : previous->Objects)
            known.emplace(piece.Hash, &piece);
    }
    TDiagramSnapshot snapshot;
    {
        TCompactStreamWriter header;
        header.BeginObject({}, diagram.ClassName());
        WriteProperties(header, diagram);
        snapshot.Header = MakePiece(std::move(header.Data()), known);
    }
    snapshot.Objects.reserve(std::size_t(diagram.DControlCount()));
    for (int i = 0; i < diagram.DControlCount(); ++i) {
        TCompactStreamWriter object;
        WriteComponent(object, *diagram.DControls(i));
        snapshot.Objects.push_back(MakePiece(std::move(object.Data()), known));
    }
    return snapshot;
}

QByteArray TDiagramSnapshot::Joined() const
{
    QByteArray data;
    qsizetype size = Header.Data->size() + 1;
    for (const TSnapshotPiece& piece : Objects)
        size += piece.Data->size();
    data.reserve(size);
    data.append(*Header.Data);
    for (const TSnapshotPiece& piece : Objects)
        data.append(*piece.Data);
    data.append(compact::EndObject);
    return data;
}

void TDiagramUndoStack::Push(const QString& actionName)
{
    // Recording after undoing discards the undone steps.
    while (int(FItems.size()) > FCurrent + 1)
        FItems.pop_back();
    const TDiagramSnapshot* previous = FItems.empty() ? nullptr : &FItems.back().State;
    TDiagramUndoItem item{actionName, TDiagramSnapshot::Take(FDiagram, previous)};
    FItems.push_back(std::move(item));
    ++FCurrent;
    if (int(FItems.size()) > MaxUndoSnapshots) {
        FItems.erase(FItems.begin());
        --FCurrent;
    }
}

void TDiagramUndoStack::Clear()
{
    FItems.clear();
    FCurrent = -1;
    Push({});
}

void TDiagramUndoStack::Restore(int index)
{
    const TDiagramSnapshot& state = FItems[std::size_t(index)].State;
    TStreamObject root = ParseCompactHeader(*state.Header.Data);
    root.Children.reserve(state.Objects.size());
    for (const TSnapshotPiece& piece : state.Objects)
        root.Children.push_back(ParseCompactStream(*piece.Data));
    FDiagram.Clear();
    // Read inside a load bracket, so the finished load keeps the history.
    LoadingGuard loading(FDiagram);
    FDiagram.ReadStreamTree(root);
}

void TDiagramUndoStack::Undo()
{
    if (FCurrent <= 0)
        return;
    Restore(FCurrent - 1);
    --FCurrent;
    FDiagram.Redraw();
}

void TDiagramUndoStack::Redo()
{
    if (FCurrent >= int(FItems.size()) - 1)
        return;
    Restore(FCurrent + 1);
    ++FCurrent;
    FDiagram.Redraw();
}

QString TDiagramUndoStack::NextUndoAction() const
{
    if (FCurrent > 0 && FCurrent < int(FItems.size()))
        return FItems[std::size_t(FCurrent)].ActionName;
    return {};
}

QString TDiagramUndoStack::NextRedoAction() const
{
    if (FCurrent >= -1 && FCurrent < int(FItems.size()) - 1)
        return FItems[std::size_t(FCurrent + 1)].ActionName;
    return {};
}

std::size_t TDiagramUndoStack::MemoryUsed() const
{
    std::unordered_set<const QByteArray*> seen;
    std::size_t bytes = 0;
    auto count = [&](const TSnapshotPiece& piece) {
        if (seen.insert(piece.Data.get()).second)
            bytes += std::size_t(piece.Data->size());
    };
    for (const TDiagramUndoItem& item : FItems) {
        count(item.State.Header);
        for (const TSnapshotPiece& piece : item.State.Objects)
            count(piece);
    }
    return bytes;
}
