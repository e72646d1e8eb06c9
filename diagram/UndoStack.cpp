#include "diagram/UndoStack.h"

#include <QHash>
#include <unordered_map>
#include <unordered_set>

#include "diagram/DiagramDocument.h"
#include "diagram/StreamParser.h"
#include "diagram/StreamWriter.h"

std::size_t TSnapshotPiece::HashOf() const
{
    if (!FHashed) {
        FHash = qHash(QByteArrayView(*Data));
        FHashed = true;
    }
    return FHash;
}

namespace {

// Finds, for each newly written piece, an equal piece of the previous
// snapshot: first at the same position (shifted by what earlier matches
// showed, so a deletion or insertion costs one lookup), then by content.
class TPieceMatcher {
public:
    explicit TPieceMatcher(const TDiagramSnapshot* previous) : FPrevious(previous) {}

    // The data is copied only when no earlier piece holds it.
    TSnapshotPiece Match(QByteArrayView data, int position)
    {
        if (FPrevious) {
            const auto& old = FPrevious->Objects;
            const int j = position + FShift;
            if (position >= 0 && j >= 0 && j < int(old.size()) && *old[std::size_t(j)].Data == data)
                return old[std::size_t(j)];
            BuildTable();
            const std::size_t hash = qHash(data);
            auto [first, last] = FTable.equal_range(hash);
            for (auto it = first; it != last; ++it) {
                const TSnapshotPiece& candidate = Piece(it->second);
                if (*candidate.Data == data) {
                    if (position >= 0 && it->second >= 0)
                        FShift = it->second - position;
                    return candidate;
                }
            }
        }
        TSnapshotPiece piece;
        piece.Data = std::make_shared<const QByteArray>(data.toByteArray());
        return piece;
    }

private:
    // Index -1 stands for the header.
    const TSnapshotPiece& Piece(int index) const
    {
        return index < 0 ? FPrevious->Header : FPrevious->Objects[std::size_t(index)];
    }
    void BuildTable()
    {
        if (FBuilt)
            return;
        FBuilt = true;
        FTable.reserve(FPrevious->Objects.size() + 1);
        FTable.emplace(FPrevious->Header.HashOf(), -1);
        for (std::size_t i = 0; i < FPrevious->Objects.size(); ++i)
            FTable.emplace(FPrevious->Objects[i].HashOf(), int(i));
    }

    const TDiagramSnapshot* FPrevious;
    std::unordered_multimap<std::size_t, int> FTable;
    bool FBuilt = false;
    int FShift = 0;
};

} // namespace

TDiagramSnapshot TDiagramSnapshot::Take(TDiagramDocument& diagram, const TDiagramSnapshot* previous)
{
    TPieceMatcher matcher(previous);
    TDiagramSnapshot snapshot;
    {
        TCompactStreamWriter header;
        header.BeginObject({}, diagram.ClassName());
        WriteProperties(header, diagram);
        if (previous && *previous->Header.Data == header.View())
            snapshot.Header = previous->Header;
        else
            snapshot.Header = matcher.Match(header.View(), -1);
    }
    snapshot.Objects.reserve(std::size_t(diagram.DControlCount()));
    TCompactStreamWriter object;
    for (int i = 0; i < diagram.DControlCount(); ++i) {
        object.Clear();
        WriteComponent(object, *diagram.DControls(i));
        snapshot.Objects.push_back(matcher.Match(object.View(), i));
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
    // The read brackets itself as a load, so the finished load keeps the
    // history, and routes the attached lines once it is whole.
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
