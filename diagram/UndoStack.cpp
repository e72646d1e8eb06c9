#include "diagram/UndoStack.h"

#include <QHash>
#include <algorithm>
#include <deque>
#include <unordered_map>
#include <unordered_set>

#include "diagram/DiagramDocument.h"
#include "diagram/LinkPoint.h"
#include "diagram/StreamParser.h"
#include "diagram/StreamReader.h"
#include "diagram/StreamWriter.h"

std::size_t TSnapshotPiece::HashOf() const
{
    if (!FHashed) {
        FHash = qHash(QByteArrayView(*Data));
        FHashed = true;
    }
    return FHash;
}

TSnapshotPieces::TChunk& TSnapshotPieces::Own(std::size_t c)
{
    std::shared_ptr<TChunk>& chunk = FChunks[c];
    if (chunk.use_count() > 1)
        chunk = std::make_shared<TChunk>(*chunk);
    return *chunk;
}

void TSnapshotPieces::push_back(TSnapshotPiece piece)
{
    if ((FSize & (ChunkSize - 1)) == 0) {
        FChunks.push_back(std::make_shared<TChunk>());
        FChunks.back()->reserve(ChunkSize);
    }
    Own(FChunks.size() - 1).push_back(std::move(piece));
    ++FSize;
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
        TSnapshotPiece piece = Find(data, position);
        if (!piece.Data)
            piece.Data = std::make_shared<const QByteArray>(data.toByteArray());
        return piece;
    }

    // The earlier piece holding the data, or a piece without data.
    TSnapshotPiece Find(QByteArrayView data, int position)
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
        return {};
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

// The new pieces of one step that writes many objects (the first after a
// load writes them all), copied into blocks of memory shared by many pieces
// and handed out as views of them: a copy of its own per piece would cost
// an allocation, a header and a count block per object. A block lives while
// any of its pieces does; blocks are made at their full size once, so they
// leave no holes in the heap behind them.
template <class TStoredForms>
class TPieceBlockBuilder {
public:
    TPieceBlockBuilder(TSnapshotPieces& pieces, TStoredForms& stored) : FPieces(pieces), FStored(stored) {}
    ~TPieceBlockBuilder() { Flush(); }
    TPieceBlockBuilder(const TPieceBlockBuilder&) = delete;
    TPieceBlockBuilder& operator=(const TPieceBlockBuilder&) = delete;

    // Copies the data of the piece at `index` of the snapshot; the piece
    // there gets it when its block is full or the builder goes.
    void Add(std::size_t index, const TDiagramControl* control, QByteArrayView data)
    {
        // Each piece ends in a zero, as a piece of its own would.
        const qsizetype needed = data.size() + 1;
        if (!FPending.empty() && FBytes.size() + needed > FBytes.capacity())
            Flush();
        if (FPending.empty())
            FBytes.reserve(std::max(BlockSize, needed));
        FPending.push_back({index, control, FBytes.size(), data.size()});
        FBytes.append(data);
        FBytes.append('\0');
    }

private:
    static constexpr qsizetype BlockSize = 64 * 1024;

    void Flush()
    {
        if (FPending.empty())
            return;
        struct TBlock {
            QByteArray Bytes;
            std::vector<QByteArray> Views;
        };
        auto block = std::make_shared<TBlock>();
        if (FBytes.size() < FBytes.capacity() / 2)
            FBytes.squeeze();
        block->Bytes = std::move(FBytes);
        FBytes = QByteArray();
        block->Views.reserve(FPending.size());
        for (const TPending& p : FPending) {
            block->Views.push_back(QByteArray::fromRawData(block->Bytes.constData() + p.Offset, p.Size));
            TSnapshotPiece piece;
            piece.Data = std::shared_ptr<const QByteArray>(block, &block->Views.back());
            FPieces.Set(p.Index, piece);
            FStored.insert_or_assign(p.Control, typename TStoredForms::mapped_type{piece, p.Index});
        }
        FPending.clear();
    }

    struct TPending {
        std::size_t Index;
        const TDiagramControl* Control;
        qsizetype Offset;
        qsizetype Size;
    };
    TSnapshotPieces& FPieces;
    TStoredForms& FStored;
    QByteArray FBytes;
    std::vector<TPending> FPending;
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
    for (std::size_t i = 0; i < Objects.size(); ++i)
        size += Objects[i].Data->size();
    data.reserve(size);
    data.append(*Header.Data);
    for (std::size_t i = 0; i < Objects.size(); ++i)
        data.append(*Objects[i].Data);
    data.append(compact::EndObject);
    return data;
}

QByteArray TDiagramSnapshot::Text() const
{
    TTextStreamWriter writer;
    ReplayCompactStream(*Header.Data, writer);
    for (std::size_t i = 0; i < Objects.size(); ++i)
        ReplayCompactStream(*Objects[i].Data, writer);
    writer.EndObject();
    return writer.Text();
}

void TDiagramUndoStack::Push(const QString& actionName)
{
    // Recording after undoing discards the undone steps.
    while (int(FItems.size()) > FCurrent + 1)
        FItems.pop_back();
    const TDiagramSnapshot* previous = FItems.empty() ? nullptr : &FItems.back().State;
    TDiagramUndoItem item{actionName, TakeChanged(previous)};
    FItems.push_back(std::move(item));
    ++FCurrent;
    FCurrentIsLastTaken = true;
    if (int(FItems.size()) > MaxUndoSnapshots) {
        FItems.erase(FItems.begin());
        --FCurrent;
    }
}

void TDiagramUndoStack::Clear()
{
    FItems.clear();
    FCurrent = -1;
    FDriftKnown = false;
    FMayDrift.clear();
    Push({});
}

const TDiagramSnapshot* TDiagramUndoStack::CurrentSnapshot()
{
    if (FCurrent < 0 || !FCurrentIsLastTaken || !FLastTakenValid)
        return nullptr;
    // Objects that come, go or change places move the order stamp; while
    // it stands, the marked list points at live objects only.
    if (FLastOrderStamp != FDiagram.FOrderStamp)
        return nullptr;
    const TDiagramSnapshot& state = FItems[std::size_t(FCurrent)].State;
    const std::size_t n = FDiagram.FDControls.size();
    if (state.Objects.size() != n)
        return nullptr;
    // Every change to an object marks it, but so does what the file does
    // not keep (a selection): a marked object counts as changed only when
    // it writes something else now. Past a quarter of the objects,
    // streaming the document is as cheap as finding out.
    if (FDiagram.FMarkedControls.size() > std::max<std::size_t>(64, n / 4))
        return nullptr;
    TCompactStreamWriter object;
    for (TDiagramControl* control : FDiagram.FMarkedControls) {
        if (!control->ChangeMarked())
            continue;
        auto stored = FStored.find(control);
        if (stored == FStored.end())
            return nullptr;
        const std::size_t index = stored->second.Index;
        if (index >= n || FDiagram.FDControls[index] != control)
            return nullptr;
        WriteComponent(object, *control);
        if (*state.Objects[index].Data != object.View())
            return nullptr;
        object.Clear();
    }
    // The diagram's own settings take no mark: they are few, and compared
    // as written.
    TCompactStreamWriter header;
    header.BeginObject({}, FDiagram.ClassName());
    WriteProperties(header, FDiagram);
    if (*state.Header.Data != header.View())
        return nullptr;
    return &state;
}

TDiagramSnapshot TDiagramUndoStack::TakeChanged(const TDiagramSnapshot* previous)
{
    TPieceMatcher matcher(previous);
    TDiagramSnapshot snapshot;
    {
        TCompactStreamWriter header;
        header.BeginObject({}, FDiagram.ClassName());
        WriteProperties(header, FDiagram);
        // Only another header could equal it: a new one is not looked for
        // among the objects.
        if (previous && *previous->Header.Data == header.View())
            snapshot.Header = previous->Header;
        else
            snapshot.Header.Data = std::make_shared<const QByteArray>(header.View().toByteArray());
    }
    TCompactStreamWriter object;
    // A changed object that wrote what it wrote before still shares it. When
    // nothing changed places, its own last form and the piece at its place
    // are the only likely equals: looking further would cost a pass over
    // the whole previous snapshot for every step.
    auto write = [&](TDiagramControl* control, std::size_t index, bool inPlace) {
        object.Clear();
        WriteComponent(object, *control);
        TSnapshotPiece piece;
        if (inPlace) {
            auto stored = FStored.find(control);
            if (stored != FStored.end() && *stored->second.Piece.Data == object.View())
                piece = stored->second.Piece;
            else if (previous && index < previous->Objects.size() && *previous->Objects[index].Data == object.View())
                piece = previous->Objects[index];
            else
                piece.Data = std::make_shared<const QByteArray>(object.View().toByteArray());
        } else {
            piece = matcher.Match(object.View(), int(index));
        }
        FStored.insert_or_assign(control, TStoredForm{piece, index});
        // Only known drift needs keeping up; otherwise the next Undo or Redo
        // looks at every object anyway.
        if (FDriftKnown)
            FMayDrift.insert(control);
        control->ClearChangeMark();
        return piece;
    };
    const std::size_t n = FDiagram.FDControls.size();
    if (FLastTakenValid && FLastOrderStamp == FDiagram.FOrderStamp && FLastTaken.Objects.size() == n) {
        // Nothing came, went or changed places: the last snapshot, with the
        // objects marked since written again.
        snapshot.Objects = FLastTaken.Objects;
        for (TDiagramControl* control : FDiagram.FMarkedControls) {
            if (!control->ChangeMarked())
                continue;
            auto stored = FStored.find(control);
            const std::size_t index = stored != FStored.end() ? stored->second.Index : n;
            if (index >= n || FDiagram.FDControls[index] != control) {
                FLastTakenValid = false;
                break;
            }
            snapshot.Objects.Set(index, write(control, index, true));
        }
    }
    if (!FLastTakenValid || FLastOrderStamp != FDiagram.FOrderStamp || FLastTaken.Objects.size() != n) {
        snapshot.Objects.clear();
        snapshot.Objects.reserve(n);
        TPieceBlockBuilder newPieces(snapshot.Objects, FStored);
        for (std::size_t i = 0; i < n; ++i) {
            TDiagramControl* control = FDiagram.FDControls[i];
            if (!control->ChangeMarked()) {
                auto stored = FStored.find(control);
                if (stored != FStored.end()) {
                    stored->second.Index = i;
                    snapshot.Objects.push_back(stored->second.Piece);
                    continue;
                }
            }
            object.Clear();
            WriteComponent(object, *control);
            TSnapshotPiece piece = matcher.Find(object.View(), int(i));
            if (piece.Data)
                FStored.insert_or_assign(control, TStoredForm{piece, i});
            else
                newPieces.Add(i, control, object.View());
            if (FDriftKnown)
                FMayDrift.insert(control);
            control->ClearChangeMark();
            snapshot.Objects.push_back(std::move(piece));
        }
    }
    FDiagram.FMarkedControls.clear();
    FLastTaken.Objects = snapshot.Objects;
    FLastOrderStamp = FDiagram.FOrderStamp;
    FLastTakenValid = true;
    return snapshot;
}

namespace {

bool SamePiece(const TSnapshotPiece& a, const TSnapshotPiece& b)
{
    return a.Data == b.Data || *a.Data == *b.Data;
}

} // namespace

void TDiagramUndoStack::Restore(int index)
{
    const TDiagramSnapshot& target = FItems[std::size_t(index)].State;
    FCurrentIsLastTaken = false;
    // The document may hold changes no step recorded (keyboard moves): it is
    // compared as it stands, not as the current step stored it.
    const TDiagramSnapshot now = TakeChanged(&FItems[std::size_t(FCurrent)].State);
    if (!RestoreChanged(target, now))
        RestoreWhole(target);
}

void TDiagramUndoStack::RestoreWhole(const TDiagramSnapshot& target)
{
    TStreamObject root = ParseCompactHeader(*target.Header.Data);
    root.Children.reserve(target.Objects.size());
    for (std::size_t i = 0; i < target.Objects.size(); ++i)
        root.Children.push_back(ParseCompactStream(*target.Objects[i].Data));
    FDiagram.Clear();
    FDriftKnown = false;
    FMayDrift.clear();
    // The read brackets itself as a load, so the finished load keeps the
    // history, and routes the attached lines once it is whole.
    FDiagram.ReadStreamTree(root);
}

namespace {

// The places where two snapshots of the same length hold different pieces,
// ascending; chunks the two share are skipped whole. False once more than
// `most` differ.
bool DifferingPlaces(const TSnapshotPieces& a, const TSnapshotPieces& b, std::size_t most, std::vector<std::size_t>& places)
{
    const std::size_t n = a.size();
    for (std::size_t first = 0; first < n; first += TSnapshotPieces::ChunkSize) {
        if (a.SharesChunkWith(b, first))
            continue;
        const std::size_t last = std::min(n, first + TSnapshotPieces::ChunkSize);
        for (std::size_t i = first; i < last; ++i) {
            if (SamePiece(a[i], b[i]))
                continue;
            if (places.size() == most)
                return false;
            places.push_back(i);
        }
    }
    return true;
}

} // namespace

bool TDiagramUndoStack::MatchInPlace(const TDiagramSnapshot& target, const TDiagramSnapshot& now, TRestorePlan& plan)
{
    const auto& list = FDiagram.FDControls;
    const std::size_t n = list.size();
    if (target.Objects.size() != n || now.Objects.size() != n)
        return false;
    // Past this many, the whole comparison below costs about as much.
    std::vector<std::size_t> places;
    if (!DifferingPlaces(now.Objects, target.Objects, std::max<std::size_t>(64, n / 8), places))
        return false;

    // Objects of the differing places that only changed places among them
    // (an ordering command) are kept; the others are read again.
    std::unordered_map<std::size_t, std::size_t> slotOf;
    std::unordered_multimap<std::size_t, std::size_t> byContent;
    for (std::size_t s = 0; s < places.size(); ++s) {
        slotOf.emplace(places[s], s);
        byContent.emplace(now.Objects[places[s]].HashOf(), places[s]);
    }
    std::vector<TDiagramControl*> kept(places.size(), nullptr);
    std::unordered_map<const TDiagramControl*, std::size_t> keptSlot;
    for (std::size_t s = 0; s < places.size(); ++s) {
        const TSnapshotPiece& wanted = target.Objects[places[s]];
        auto [first, last] = byContent.equal_range(wanted.HashOf());
        for (auto it = first; it != last; ++it) {
            TDiagramControl* candidate = list[it->second];
            if (!keptSlot.count(candidate) && SamePiece(now.Objects[it->second], wanted)) {
                kept[s] = candidate;
                keptSlot.emplace(candidate, s);
                break;
            }
        }
    }

    // What goes: the objects of the differing places not kept, and whatever
    // is attached to an object that goes, found at its place.
    std::vector<const TDiagramControl*> frontier;
    for (std::size_t place : places)
        if (!keptSlot.count(list[place]) && plan.Going.insert(list[place]).second)
            frontier.push_back(list[place]);
    while (!frontier.empty()) {
        std::vector<const TDiagramControl*> next;
        for (const TDiagramControl* control : frontier) {
            for (const TLinkPoint* referrer : control->AnchorReferrers()) {
                const TDiagramControl* owner = referrer->Owner();
                if (!owner || plan.Going.count(owner))
                    continue;
                auto stored = FStored.find(owner);
                if (stored == FStored.end() || stored->second.Index >= n || list[stored->second.Index] != owner)
                    return false;
                const std::size_t place = stored->second.Index;
                if (auto k = keptSlot.find(owner); k != keptSlot.end()) {
                    kept[k->second] = nullptr;
                    keptSlot.erase(k);
                }
                if (!slotOf.count(place)) {
                    slotOf.emplace(place, places.size());
                    places.push_back(place);
                    kept.push_back(nullptr);
                }
                plan.Going.insert(owner);
                next.push_back(owner);
            }
        }
        frontier.swap(next);
    }

    std::vector<std::size_t> order(places.size());
    for (std::size_t s = 0; s < order.size(); ++s)
        order[s] = s;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return places[a] < places[b]; });
    plan.InPlace = true;
    for (std::size_t s : order) {
        plan.Places.push_back(places[s]);
        plan.Kept.push_back(kept[s]);
        if (!kept[s])
            plan.ReadTargets.push_back(places[s]);
        if (plan.Going.count(list[places[s]])) {
            plan.GoingInOrder.push_back(list[places[s]]);
            plan.GoingPlaces.push_back(places[s]);
        }
    }
    return true;
}

void TDiagramUndoStack::MatchAll(const TDiagramSnapshot& target, const TDiagramSnapshot& now, TRestorePlan& plan)
{
    const std::vector<TDiagramControl*> live(FDiagram.FDControls.begin(), FDiagram.FDControls.end());
    const std::size_t n = live.size();
    const std::size_t m = target.Objects.size();
    // Each object of the target is matched with a live object of the same
    // stored form: first at the same place (shifted by what earlier matches
    // showed, one place either way followed), then by content among the
    // live objects left over, so a step that changed a few objects looks up
    // only those.
    std::vector<int> liveOfTarget(m, -1);
    std::vector<int> targetOfLive(n, -1);
    std::vector<std::size_t> pending;
    std::ptrdiff_t shift = 0;
    auto matchAt = [&](std::size_t j, std::ptrdiff_t k) {
        if (k < 0 || std::size_t(k) >= n || targetOfLive[std::size_t(k)] >= 0 || !SamePiece(now.Objects[std::size_t(k)], target.Objects[j]))
            return false;
        liveOfTarget[j] = int(k);
        targetOfLive[std::size_t(k)] = int(j);
        return true;
    };
    for (std::size_t j = 0; j < m; ++j) {
        const std::ptrdiff_t k = std::ptrdiff_t(j) + shift;
        if (matchAt(j, k))
            continue;
        if (matchAt(j, k + 1)) {
            ++shift;
            continue;
        }
        if (matchAt(j, k - 1)) {
            --shift;
            continue;
        }
        pending.push_back(j);
    }
    if (!pending.empty()) {
        std::unordered_multimap<std::size_t, std::size_t> byContent;
        for (std::size_t i = 0; i < n; ++i)
            if (targetOfLive[i] < 0)
                byContent.emplace(now.Objects[i].HashOf(), i);
        for (std::size_t j : pending) {
            const TSnapshotPiece& wanted = target.Objects[j];
            auto [first, last] = byContent.equal_range(wanted.HashOf());
            for (auto it = first; it != last; ++it) {
                if (targetOfLive[it->second] < 0 && SamePiece(now.Objects[it->second], wanted)) {
                    liveOfTarget[j] = int(it->second);
                    targetOfLive[it->second] = int(j);
                    break;
                }
            }
        }
    }

    // Objects attached to an object that goes lose that attachment: they
    // are rebuilt too, and so, in turn, is whatever is attached to them.
    std::unordered_set<const TDiagramControl*>& going = plan.Going;
    std::vector<const TDiagramControl*> frontier;
    for (std::size_t k = 0; k < n; ++k)
        if (targetOfLive[k] < 0) {
            going.insert(live[k]);
            frontier.push_back(live[k]);
        }
    while (!frontier.empty()) {
        std::vector<const TDiagramControl*> next;
        for (const TDiagramControl* control : frontier)
            for (const TLinkPoint* referrer : control->AnchorReferrers())
                if (const TDiagramControl* owner = referrer->Owner(); owner && going.insert(owner).second)
                    next.push_back(owner);
        frontier.swap(next);
    }
    for (std::size_t k = 0; k < n; ++k) {
        if (targetOfLive[k] >= 0 && going.count(live[k])) {
            liveOfTarget[std::size_t(targetOfLive[k])] = -1;
            targetOfLive[k] = -1;
        }
    }
    for (std::size_t k = 0; k < n; ++k)
        if (targetOfLive[k] < 0)
            plan.GoingInOrder.push_back(live[k]);
    for (std::size_t j = 0; j < m; ++j)
        if (liveOfTarget[j] < 0)
            plan.ReadTargets.push_back(j);
        else
            plan.Kept.push_back(live[std::size_t(liveOfTarget[j])]);
}

TDiagramUndoStack::TParking TDiagramUndoStack::Park(const TRestorePlan& plan)
{
    auto& list = FDiagram.FDControls;
    const std::size_t n = list.size();
    const std::size_t going = plan.GoingInOrder.size();
    const std::size_t tail = n - going;
    TParking parking;
    // The objects staying that sit where the going ones are parked take
    // the places those leave, and go back once the new ones are read.
    std::size_t d = tail;
    for (std::size_t place : plan.GoingPlaces) {
        if (place >= tail)
            break;
        while (plan.Going.count(list[d]))
            ++d;
        parking.Moved.emplace_back(d, list[d]);
        list[place] = list[d];
        ++d;
    }
    for (std::size_t t = 0; t < going; ++t)
        list[n - 1 - t] = plan.GoingInOrder[t];
    return parking;
}

bool TDiagramUndoStack::PlaceInSlots(const TRestorePlan& plan, const TParking& parking, const std::vector<TDiagramControl*>& read,
                                     std::vector<std::pair<TDiagramControl*, std::size_t>>& readPlaces,
                                     std::vector<std::pair<TDiagramControl*, std::size_t>>& movedPlaces)
{
    auto& list = FDiagram.FDControls;
    if (read.size() != plan.ReadTargets.size()) {
        // Some object could not be read again: the others keep their order.
        const std::size_t n = list.size() - read.size() + plan.GoingInOrder.size();
        std::vector<TDiagramControl*> places(n, nullptr);
        for (std::size_t i = 0; i + plan.GoingInOrder.size() < n; ++i)
            places[i] = list[i];
        for (const auto& [place, control] : parking.Moved)
            places[place] = control;
        std::size_t r = 0;
        for (std::size_t s = 0; s < plan.Places.size(); ++s)
            places[plan.Places[s]] = plan.Kept[s] ? plan.Kept[s] : r < read.size() ? read[r++] : nullptr;
        std::deque<TDiagramControl*> order;
        for (TDiagramControl* control : places)
            if (control)
                order.push_back(control);
        list.swap(order);
        ++FDiagram.FOrderStamp;
        return false;
    }
    for (const auto& [place, control] : parking.Moved)
        list[place] = control;
    std::size_t r = 0;
    for (std::size_t s = 0; s < plan.Places.size(); ++s) {
        const std::size_t place = plan.Places[s];
        if (plan.Kept[s]) {
            list[place] = plan.Kept[s];
            movedPlaces.emplace_back(plan.Kept[s], place);
        } else {
            readPlaces.emplace_back(read[r], place);
            list[place] = read[r++];
        }
    }
    return true;
}

bool TDiagramUndoStack::PlaceAll(const TRestorePlan& plan, const std::vector<TDiagramControl*>& read, std::size_t m,
                                 std::vector<std::pair<TDiagramControl*, std::size_t>>& readPlaces)
{
    std::deque<TDiagramControl*> order;
    std::size_t r = 0, kept = 0, next = 0;
    for (std::size_t j = 0; j < m; ++j) {
        if (next < plan.ReadTargets.size() && plan.ReadTargets[next] == j) {
            ++next;
            if (r < read.size()) {
                readPlaces.emplace_back(read[r], j);
                order.push_back(read[r++]);
            }
        } else {
            order.push_back(plan.Kept[kept++]);
        }
    }
    if (order.size() != FDiagram.FDControls.size())
        return false;
    FDiagram.FDControls.swap(order);
    return true;
}

std::deque<TDiagramControl*>* TDiagramUndoStack::FamilyList(TDiagramControl* control) const
{
    if (control->AsBlock())
        return &FDiagram.FBlocks;
    if (control->AsLine())
        return &FDiagram.FLines;
    return nullptr;
}

bool TDiagramUndoStack::ParkFamilies(const TRestorePlan& plan, TFamilyParking& parking)
{
    const auto& list = FDiagram.FDControls;
    const std::size_t n = list.size();
    // A family list follows the z-order, so an object is found in it by its
    // place, through the places stored for the objects met on the way.
    auto placeOf = [&](const TDiagramControl* control, std::size_t& place) {
        auto stored = FStored.find(control);
        if (stored == FStored.end() || stored->second.Index >= n || list[stored->second.Index] != control)
            return false;
        place = stored->second.Index;
        return true;
    };
    parking.Slots.resize(plan.Places.size());
    for (std::size_t s = 0; s < plan.Places.size(); ++s) {
        TDiagramControl* control = list[plan.Places[s]];
        std::deque<TDiagramControl*>* family = FamilyList(control);
        parking.Slots[s].List = family;
        if (!family)
            continue;
        std::size_t low = 0, high = family->size();
        while (low < high) {
            const std::size_t mid = low + (high - low) / 2;
            std::size_t place = 0;
            if (!placeOf((*family)[mid], place))
                return false;
            if (place < plan.Places[s])
                low = mid + 1;
            else
                high = mid;
        }
        if (low >= family->size() || (*family)[low] != control)
            return false;
        parking.Slots[s].Index = low;
    }
    for (std::deque<TDiagramControl*>* family : {&FDiagram.FBlocks, &FDiagram.FLines}) {
        // The going members in z-order, which is their order in the list.
        std::vector<std::pair<std::size_t, TDiagramControl*>> going;
        for (std::size_t s = 0; s < plan.Places.size(); ++s) {
            TDiagramControl* control = list[plan.Places[s]];
            if (parking.Slots[s].List == family && plan.Going.count(control))
                going.emplace_back(parking.Slots[s].Index, control);
        }
        parking.Sizes.push_back(family->size());
        const std::size_t tail = family->size() - going.size();
        std::size_t d = tail;
        for (const auto& [index, control] : going) {
            if (index >= tail)
                break;
            while (plan.Going.count((*family)[d]))
                ++d;
            parking.Moved.push_back({family, d, (*family)[d]});
            (*family)[index] = (*family)[d];
            ++d;
        }
        for (std::size_t t = 0; t < going.size(); ++t)
            (*family)[family->size() - 1 - t] = going[t].second;
    }
    return true;
}

bool TDiagramUndoStack::PlaceFamilies(const TRestorePlan& plan, const TFamilyParking& parking)
{
    // Each place keeps its family, or the lists are built again.
    if (FDiagram.FBlocks.size() != parking.Sizes[0] || FDiagram.FLines.size() != parking.Sizes[1])
        return false;
    for (std::size_t s = 0; s < plan.Places.size(); ++s)
        if (FamilyList(FDiagram.FDControls[plan.Places[s]]) != parking.Slots[s].List)
            return false;
    for (const auto& moved : parking.Moved)
        (*moved.List)[moved.Index] = moved.Control;
    for (std::size_t s = 0; s < plan.Places.size(); ++s)
        if (parking.Slots[s].List)
            (*parking.Slots[s].List)[parking.Slots[s].Index] = FDiagram.FDControls[plan.Places[s]];
    return true;
}

bool TDiagramUndoStack::RestoreChanged(const TDiagramSnapshot& target, const TDiagramSnapshot& now)
{
    const std::size_t n = FDiagram.FDControls.size();
    const std::size_t m = target.Objects.size();
    TRestorePlan plan;
    if (!MatchInPlace(target, now, plan)) {
        plan = TRestorePlan();
        MatchAll(target, now, plan);
    }
    // Taking objects out of the middle of the lists costs a shift each; when
    // most of the document differs, reading it whole is cheaper.
    if (plan.Going.size() + plan.ReadTargets.size() > std::max<std::size_t>(64, (n + m) / 4))
        return false;
    const std::unordered_set<const TDiagramControl*>& going = plan.Going;

    const bool hadObjects = n > 0;
    const bool sameHeader = SamePiece(now.Header, target.Header);
    {
        UpdateGuard update(FDiagram);
        // Nothing is selected afterwards, as after reading the whole snapshot.
        {
            SelectionChangeGuard selection(FDiagram);
            const std::vector<TDiagramControl*> selected(FDiagram.FSelecteds.begin(), FDiagram.FSelecteds.end());
            for (TDiagramControl* control : selected)
                if (!going.count(control))
                    control->SetSelected(false);
        }
        // The objects that differ go first, so their names are free for
        // the ones read in their place; each goes as a Clear removes it.
        // In place, they are first parked at the end of the z-order, each
        // where it leaves from the back, so no removal searches the list.
        // The block and line lists are handled the same way while they are
        // known to follow the z-order.
        TFamilyParking families;
        bool familiesInPlace = plan.InPlace && FFamiliesInOrder && FFamiliesStamp == FDiagram.FOrderStamp
            && ParkFamilies(plan, families);
        TParking parking;
        if (plan.InPlace)
            parking = Park(plan);
        for (TDiagramControl* control : plan.GoingInOrder)
            delete control;
        // An object going marks what was attached to it; those that went
        // too must not stay listed, nor be taken for one read at their address.
        auto& marked = FDiagram.FMarkedControls;
        marked.erase(std::remove_if(marked.begin(), marked.end(), [&](const TDiagramControl* c) { return going.count(c) > 0; }),
                     marked.end());
        FDiagram.Cleared();

        LoadingGuard loading(FDiagram);
        const QString name = FDiagram.Name();
        TStreamReader reader(FDiagram, name);
        TComponentStateScope loadingFlag(FDiagram, csLoading);
        TComponentStateScope readingFlag(FDiagram, csReading);
        if (!sameHeader) {
            FDiagram.ResetSettings();
            TStreamObject header = ParseCompactHeader(*target.Header.Data);
            reader.ReadProperties(FDiagram, name, header.Properties);
        }
        try {
            for (std::size_t j : plan.ReadTargets)
                reader.ReadObject(ParseCompactStream(*target.Objects[j].Data));
            reader.RunLoaded();
            reader.ResolveReferences();
        } catch (...) {
            try {
                reader.FinishObjects();
            } catch (...) {
            }
            for (TDiagramControl* control : reader.ObjectsRead())
                control->SetComponentStateFlag(csLoading, false);
            throw;
        }
        const std::vector<TDiagramControl*>& read = reader.ObjectsRead();

        // The z-order of the snapshot, with the objects read in their places.
        std::vector<std::pair<TDiagramControl*, std::size_t>> readPlaces;
        readPlaces.reserve(read.size());
        std::vector<std::pair<TDiagramControl*, std::size_t>> movedPlaces;
        const bool placed = plan.InPlace ? PlaceInSlots(plan, parking, read, readPlaces, movedPlaces)
                                         : PlaceAll(plan, read, m, readPlaces);
        if (placed) {
            ++FDiagram.FOrderStamp;
            // The document now stands as the target: the next step starts
            // from it instead of looking up every object's stored form.
            // The objects read are born marked but not listed as marked:
            // they are listed here so the next step writes them again, and
            // their places let that step stay on the short path.
            for (const auto& [control, j] : readPlaces) {
                FStored.insert_or_assign(control, TStoredForm{target.Objects[j], j});
                FMayDrift.insert(control);
                if (control->ChangeMarked())
                    FDiagram.FMarkedControls.push_back(control);
            }
            for (const auto& [control, j] : movedPlaces)
                FStored.insert_or_assign(control, TStoredForm{target.Objects[j], j});
            FLastTaken.Header = target.Header;
            FLastTaken.Objects = target.Objects;
            FLastOrderStamp = FDiagram.FOrderStamp;
            FLastTakenValid = m == FDiagram.FDControls.size();
        } else {
            FLastTakenValid = false;
        }
        // The block and line lists follow the z-order, as after reading the
        // whole snapshot (ordering commands move objects in the z-order only).
        if (!(familiesInPlace && placed && PlaceFamilies(plan, families))) {
            FDiagram.FBlocks.clear();
            FDiagram.FLines.clear();
            for (TDiagramControl* control : FDiagram.FDControls) {
                if (control->AsBlock())
                    FDiagram.FBlocks.push_back(control);
                else if (control->AsLine())
                    FDiagram.FLines.push_back(control);
            }
        }
        FFamiliesInOrder = true;
        FFamiliesStamp = FDiagram.FOrderStamp;
    }
    // Reading routes again every line whose ends drifted from their anchors
    // (a line moved on its own), kept ones included. New settings may move
    // every link point, so then all are looked at.
    if (FDiagram.LoadDepth() == 0) {
        RerouteDrifted(sameHeader && FLastTakenValid);
    } else {
        FDriftKnown = false;
        FMayDrift.clear();
    }
    // A Clear of a document that held objects reports a change even when
    // none of them differed.
    if (hadObjects && going.empty())
        FDiagram.NotifyModified();
    return true;
}

namespace {

bool Drifted(const TDiagramControl* control)
{
    const TLinkPoints* points = control->LinkPoints();
    for (int i = 0; points && i < points->Count(); ++i) {
        const TLinkPoint* point = points->Items(i);
        const TLinkPoint* anchor = point->AnchorLink();
        if (anchor && !(point->GetDiagramPoint() == anchor->GetDiagramPoint()))
            return true;
    }
    return false;
}

} // namespace

void TDiagramUndoStack::RerouteDrifted(bool partial)
{
    const std::size_t n = FDiagram.FDControls.size();
    std::vector<std::pair<std::size_t, TDiagramControl*>> candidates;
    if (partial && FDriftKnown) {
        // Routing an object moves what is attached to it in turn, as the
        // whole pass would reach it, so those are looked at too.
        std::unordered_set<const TDiagramControl*> seen;
        std::vector<const TDiagramControl*> frontier(FMayDrift.begin(), FMayDrift.end());
        for (TDiagramControl* control : FDiagram.FMarkedControls)
            if (control->ChangeMarked())
                frontier.push_back(control);
        while (!frontier.empty() && partial) {
            const TDiagramControl* control = frontier.back();
            frontier.pop_back();
            if (!seen.insert(control).second)
                continue;
            auto stored = FStored.find(control);
            if (stored == FStored.end() || stored->second.Index >= n || FDiagram.FDControls[stored->second.Index] != control) {
                partial = false;
                break;
            }
            candidates.emplace_back(stored->second.Index, FDiagram.FDControls[stored->second.Index]);
            for (const TLinkPoint* referrer : control->AnchorReferrers())
                if (const TDiagramControl* owner = referrer->Owner())
                    frontier.push_back(owner);
        }
    } else {
        partial = false;
    }
    if (partial) {
        std::sort(candidates.begin(), candidates.end());
        std::vector<TDiagramControl*> ordered;
        ordered.reserve(candidates.size());
        for (const auto& [index, control] : candidates)
            ordered.push_back(control);
        FDiagram.RerouteAnchoredLines(ordered);
        FMayDrift.clear();
        for (TDiagramControl* control : ordered)
            if (Drifted(control))
                FMayDrift.insert(control);
        return;
    }
    const std::vector<TDiagramControl*> all(FDiagram.FDControls.begin(), FDiagram.FDControls.end());
    FDiagram.RerouteAnchoredLines(all);
    FMayDrift.clear();
    for (TDiagramControl* control : all)
        if (Drifted(control))
            FMayDrift.insert(control);
    FDriftKnown = true;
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
        for (std::size_t i = 0; i < item.State.Objects.size(); ++i)
            count(item.State.Objects[i]);
    }
    return bytes;
}
