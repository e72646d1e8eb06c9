#pragma once
// The diagram's undo history: a short list of whole-document snapshots.
// A snapshot keeps each object's stored form separately, so objects that
// did not change between two steps share one copy. A step writes only the
// objects marked as changed since the last one, and Undo and Redo rebuild
// only the objects whose stored forms differ.
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <deque>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

class TDiagramDocument;
class TDiagramControl;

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

// The pieces of a snapshot in fixed-size chunks shared between snapshots:
// a copy costs one count per chunk, and changing a piece copies only its
// chunk, so a step that changed a few objects does not copy the whole list.
class TSnapshotPieces {
public:
    static constexpr std::size_t ChunkShift = 8;
    static constexpr std::size_t ChunkSize = std::size_t(1) << ChunkShift;

    std::size_t size() const { return FSize; }
    bool empty() const { return FSize == 0; }
    const TSnapshotPiece& operator[](std::size_t i) const
    {
        return (*FChunks[i >> ChunkShift])[i & (ChunkSize - 1)];
    }
    void Set(std::size_t i, TSnapshotPiece piece) { Own(i >> ChunkShift)[i & (ChunkSize - 1)] = std::move(piece); }
    void push_back(TSnapshotPiece piece);
    void clear()
    {
        FChunks.clear();
        FSize = 0;
    }
    void reserve(std::size_t n) { FChunks.reserve((n + ChunkSize - 1) >> ChunkShift); }

    // True when the chunk holding piece `i` is the very same in both lists,
    // so all its pieces are the same.
    bool SharesChunkWith(const TSnapshotPieces& other, std::size_t i) const
    {
        const std::size_t c = i >> ChunkShift;
        return c < FChunks.size() && c < other.FChunks.size() && FChunks[c] == other.FChunks[c];
    }

private:
    using TChunk = std::vector<TSnapshotPiece>;
    // The chunk, copied first when another list shares it.
    TChunk& Own(std::size_t c);

    std::vector<std::shared_ptr<TChunk>> FChunks;
    std::size_t FSize = 0;
};

struct TDiagramSnapshot {
    TSnapshotPiece Header;   // the diagram block without its objects
    TSnapshotPieces Objects; // one per object, in z-order

    // Takes the diagram's state; pieces equal to ones of `previous` are shared.
    static TDiagramSnapshot Take(TDiagramDocument& diagram, const TDiagramSnapshot* previous = nullptr);
    // The whole snapshot as one compact stream.
    QByteArray Joined() const;
    // The diagram text of the state taken, as a save of it writes it.
    QByteArray Text() const;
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

    // The current step's snapshot while the document is still what that
    // step recorded; none once anything changed since (a keyboard move not
    // recorded yet, a setting, an Undo that rebuilt objects).
    const TDiagramSnapshot* CurrentSnapshot();

    // Bytes held by the history, each shared piece counted once.
    std::size_t MemoryUsed() const;

    // The object left the diagram: its stored form is no longer current.
    void Forget(const TDiagramControl* control)
    {
        FStored.erase(control);
        FMayDrift.erase(control);
    }

private:
    // The current document, writing only the objects marked since they were
    // last stored.
    TDiagramSnapshot TakeChanged(const TDiagramSnapshot* previous);
    void Restore(int index);
    // Replaces the document by the snapshot as a load does; false when the
    // objects that differ are too many for a partial rebuild to pay.
    bool RestoreChanged(const TDiagramSnapshot& target, const TDiagramSnapshot& now);
    // Which objects a restore keeps, which go and which are read again.
    struct TRestorePlan {
        // Objects keep their places but for a few (Places, ascending);
        // otherwise the z-order is built again.
        bool InPlace = false;
        std::vector<std::size_t> Places;
        // The object kept for each place (in place) or for each target
        // object not read again (otherwise); none where one is read.
        std::vector<TDiagramControl*> Kept;
        std::vector<std::size_t> ReadTargets;  // ascending
        std::unordered_set<const TDiagramControl*> Going;
        std::vector<TDiagramControl*> GoingInOrder;  // in z-order
        std::vector<std::size_t> GoingPlaces;        // in place: theirs
    };
    // Matches the snapshots place by place where only a few places differ;
    // false when they are not so, or an object to go cannot be found cheaply.
    bool MatchInPlace(const TDiagramSnapshot& target, const TDiagramSnapshot& now, TRestorePlan& plan);
    void MatchAll(const TDiagramSnapshot& target, const TDiagramSnapshot& now, TRestorePlan& plan);
    // Objects that stay, moved into the places of those going while these
    // wait at the end of the z-order, with the places they came from.
    struct TParking {
        std::vector<std::pair<std::size_t, TDiagramControl*>> Moved;
    };
    TParking Park(const TRestorePlan& plan);
    // The objects kept and read put in their places; false when the z-order
    // could not be made the target's.
    bool PlaceInSlots(const TRestorePlan& plan, const TParking& parking, const std::vector<TDiagramControl*>& read,
                      std::vector<std::pair<TDiagramControl*, std::size_t>>& readPlaces,
                      std::vector<std::pair<TDiagramControl*, std::size_t>>& movedPlaces);
    // The same for the block and line lists, each place's object found in
    // its family's list; false when one cannot be found cheaply.
    struct TFamilyParking {
        struct TSlot {
            std::deque<TDiagramControl*>* List = nullptr;
            std::size_t Index = 0;
        };
        struct TMoved {
            std::deque<TDiagramControl*>* List;
            std::size_t Index;
            TDiagramControl* Control;
        };
        std::vector<TSlot> Slots;  // per place of the plan
        std::vector<TMoved> Moved;
        std::vector<std::size_t> Sizes;  // blocks, lines
    };
    std::deque<TDiagramControl*>* FamilyList(TDiagramControl* control) const;
    bool ParkFamilies(const TRestorePlan& plan, TFamilyParking& parking);
    // False when a place changed family: the lists are then built again.
    bool PlaceFamilies(const TRestorePlan& plan, const TFamilyParking& parking);
    bool PlaceAll(const TRestorePlan& plan, const std::vector<TDiagramControl*>& read, std::size_t m,
                  std::vector<std::pair<TDiagramControl*, std::size_t>>& readPlaces);
    void RestoreWhole(const TDiagramSnapshot& target);
    // Routes again the objects whose ends drifted from their anchors, as a
    // load does, looking only at those that may have drifted when known.
    void RerouteDrifted(bool partial);

    TDiagramDocument& FDiagram;
    std::vector<TDiagramUndoItem> FItems;
    int FCurrent = -1;
    // The last stored form of each object in the diagram, and its place then.
    struct TStoredForm {
        TSnapshotPiece Piece;
        std::size_t Index = 0;
    };
    std::unordered_map<const TDiagramControl*, TStoredForm> FStored;
    // The document as last taken; while no object came, went or changed
    // places since, a step copies it and writes only the marked objects.
    TDiagramSnapshot FLastTaken;
    unsigned FLastOrderStamp = 0;
    bool FLastTakenValid = false;
    // Objects whose ends may sit off their anchors: those written since the
    // last Undo or Redo, what is attached to them, and those left drifted
    // then. Every other object sits on its anchors while FDriftKnown holds.
    std::unordered_set<const TDiagramControl*> FMayDrift;
    bool FDriftKnown = false;
    // The current step is the document as last taken: true from a Push
    // until an Undo or Redo makes another step current.
    bool FCurrentIsLastTaken = false;
    // The block and line lists follow the z-order: a restore left them so,
    // and no object came, went or changed places since.
    bool FFamiliesInOrder = false;
    unsigned FFamiliesStamp = 0;
};
