#pragma once
// The diagram's undo history: a short list of whole-document snapshots.
// A snapshot keeps each object's stored form separately, so objects that
// did not change between two steps share one copy.
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <memory>
#include <vector>

class TDiagramDocument;

// One stored piece of a snapshot: the compact form of the diagram's own
// settings or of one object, with its hash for finding equal pieces.
struct TSnapshotPiece {
    std::shared_ptr<const QByteArray> Data;
    // Computed when first needed: most pieces are matched by position.
    std::size_t HashOf() const;

private:
    mutable std::size_t FHash = 0;
    mutable bool FHashed = false;
};

struct TDiagramSnapshot {
    TSnapshotPiece Header;                // the diagram block without its objects
    std::vector<TSnapshotPiece> Objects;  // one per object, in z-order

    // Takes the diagram's state; pieces equal to ones of `previous` are shared.
    static TDiagramSnapshot Take(TDiagramDocument& diagram, const TDiagramSnapshot* previous = nullptr);
    // The whole snapshot as one compact stream.
    QByteArray Joined() const;
};

struct TDiagramUndoItem {
    QString ActionName;
    TDiagramSnapshot State;
};

class TDiagramUndoStack {
public:
    static constexpr int MaxUndoSnapshots = 10;

    explicit TDiagramUndoStack(TDiagramDocument& diagram) : FDiagram(diagram) {}

    int Count() const { return int(FItems.size()); }
    const TDiagramUndoItem& Items(int index) const { return FItems[std::size_t(index)]; }
    int Current() const { return FCurrent; }

    void Push(const QString& actionName);
    void Clear();
    void Undo();
    void Redo();
    QString NextUndoAction() const;
    QString NextRedoAction() const;

    // Bytes held by the history, each shared piece counted once.
    std::size_t MemoryUsed() const;

private:
    void Restore(int index);

    TDiagramDocument& FDiagram;
    std::vector<TDiagramUndoItem> FItems;
    int FCurrent = -1;
};
