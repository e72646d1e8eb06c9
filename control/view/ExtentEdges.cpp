/*
 * Keeps the outer edges of a document's shown objects, so that they need not all be measured after
 * each change. Every edge has its holders, the objects that reach it, recorded as side bits.
 * Changed and Leaving only take notes; Edges then works them off, and measures everything only
 * when an edge has lost its last holder, the active layers differ or the state is invalid.
 */
#include "control/view/ExtentEdges.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "diagram/DiagramDocument.h"

namespace {

std::unordered_map<const TDiagramDocument*, std::unique_ptr<TExtentEdges>>& KeptEdges()
{
    static std::unordered_map<const TDiagramDocument*, std::unique_ptr<TExtentEdges>> kept;
    return kept;
}

} // namespace

TExtentEdges& TExtentEdges::Of(const TDiagramDocument& diagram)
{
    // The map holds pointers, so the returned object stays where it is when other documents are
    // added.
    std::unique_ptr<TExtentEdges>& edges = KeptEdges()[&diagram];
    if (!edges)
        edges = std::make_unique<TExtentEdges>();
    return *edges;
}

TExtentEdges* TExtentEdges::Find(const TDiagramDocument& diagram)
{
    auto& kept = KeptEdges();
    auto it = kept.find(&diagram);
    return it == kept.end() ? nullptr : it->second.get();
}

// The document's address is the key, so without this call a later document at the same address
// would get the old edges.
void TExtentEdges::Forget(const TDiagramDocument& diagram)
{
    KeptEdges().erase(&diagram);
}

const TExtentEdges::TEdges& TExtentEdges::Edges(const TDiagramDocument& diagram)
{
    if (!FValid || FLayers != diagram.ActiveLayers()) {
        Measure(diagram);
        return FEdges;
    }
    for (const TDiagramControl* control : FChanged)
        Remeasure(control);
    FChanged.clear();
    if (FOrphaned) {
        // An edge its holders left stands while another object still holds
        // it, such as the one that took a replaced object's place.
        unsigned char held = 0;
        for (const auto& [control, sides] : FHolders)
            held |= sides;
        // Tested only after all changed objects are remeasured, since any of them may have taken
        // up the edge.
        if (FOrphaned & ~held)
            Measure(diagram);
        FOrphaned = 0;
    }
    return FEdges;
}

void TExtentEdges::Changed(const TDiagramControl* control, std::size_t controlCount)
{
    if (!FValid)
        return;
    // Past a quarter of the objects, measuring them all is as cheap.
    if (FChanged.size() >= std::max<std::size_t>(64, controlCount / 4)) {
        Invalidate();
        return;
    }
    FChanged.insert(control);
}

// Must run before the object is destroyed, or Edges would call a dead pointer from FChanged.
void TExtentEdges::Leaving(const TDiagramControl* control)
{
    if (!FValid)
        return;
    FChanged.erase(control);
    if (auto holder = FHolders.find(control); holder != FHolders.end()) {
        FOrphaned |= holder->second;
        FHolders.erase(holder);
    }
}

void TExtentEdges::Invalidate()
{
    FValid = false;
    FHolders.clear();
    FChanged.clear();
    FOrphaned = 0;
}

void TExtentEdges::Measure(const TDiagramDocument& diagram)
{
    FHolders.clear();
    FChanged.clear();
    FOrphaned = 0;
    FEdges = {};
    std::vector<std::pair<const TDiagramControl*, TRect>> shown;
    shown.reserve(std::size_t(diagram.DControlCount()));
    for (int i = 0; i < diagram.DControlCount(); ++i) {
        const TDiagramControl* control = diagram.DControls(i);
        if (!control->IsShown())
            continue;
        const TRect r = control->GetSurroundRect();
        FEdges.Left = std::min(FEdges.Left, r.Left);
        FEdges.Top = std::min(FEdges.Top, r.Top);
        // Right and Bottom start from the first shown object, so a diagram wholly at negative
        // positions keeps negative edges.
        FEdges.Right = FEdges.Any ? std::max(FEdges.Right, r.Right) : r.Right;
        FEdges.Bottom = FEdges.Any ? std::max(FEdges.Bottom, r.Bottom) : r.Bottom;
        FEdges.Any = true;
        shown.emplace_back(control, r);
    }
    // Holders need a second pass, as the final edges are known only once all objects are measured.
    for (const auto& [control, r] : shown)
        if (const unsigned char sides = SidesOf(r))
            FHolders[control] |= sides;
    FLayers = diagram.ActiveLayers();
    FValid = true;
}

// If the only holder of Right 100 shrinks to 80, that side is orphaned and Edges measures again;
// if it grows to 120, Add simply moves the edge.
void TExtentEdges::Remeasure(const TDiagramControl* control)
{
    const bool shown = control->IsShown();
    const TRect r = shown ? control->GetSurroundRect() : TRect{};
    if (auto holder = FHolders.find(control); holder != FHolders.end()) {
        // The edges it no longer reaches may have moved in.
        unsigned char lost = holder->second;
        if (shown) {
            if (r.Left <= FEdges.Left)
                lost &= static_cast<unsigned char>(~OnLeft);
            if (r.Top <= FEdges.Top)
                lost &= static_cast<unsigned char>(~OnTop);
            if (r.Right >= FEdges.Right)
                lost &= static_cast<unsigned char>(~OnRight);
            if (r.Bottom >= FEdges.Bottom)
                lost &= static_cast<unsigned char>(~OnBottom);
        }
        FOrphaned |= lost;
        FHolders.erase(holder);
    }
    if (shown)
        Add(control, r);
}

void TExtentEdges::Add(const TDiagramControl* control, const TRect& r)
{
    unsigned char moved = 0;
    if (r.Left < FEdges.Left) {
        FEdges.Left = r.Left;
        moved |= OnLeft;
    }
    if (r.Top < FEdges.Top) {
        FEdges.Top = r.Top;
        moved |= OnTop;
    }
    if (!FEdges.Any || r.Right > FEdges.Right) {
        FEdges.Right = r.Right;
        moved |= OnRight;
    }
    if (!FEdges.Any || r.Bottom > FEdges.Bottom) {
        FEdges.Bottom = r.Bottom;
        moved |= OnBottom;
    }
    FEdges.Any = true;
    if (moved) {
        DropSides(moved);
        // An edge pushed outward lies beyond all former holders, so it is certain without a full
        // measure.
        FOrphaned &= static_cast<unsigned char>(~moved);
    }
    if (const unsigned char sides = SidesOf(r))
        FHolders[control] |= sides;
}

unsigned char TExtentEdges::SidesOf(const TRect& r) const
{
    unsigned char sides = 0;
    // Left and Top count as held only when negative; at zero or above they need no holder.
    if (FEdges.Left < 0 && r.Left == FEdges.Left)
        sides |= OnLeft;
    if (FEdges.Top < 0 && r.Top == FEdges.Top)
        sides |= OnTop;
    if (FEdges.Any && r.Right == FEdges.Right)
        sides |= OnRight;
    if (FEdges.Any && r.Bottom == FEdges.Bottom)
        sides |= OnBottom;
    return sides;
}

// Entries left without sides are removed, so every object in FHolders holds at least one edge.
void TExtentEdges::DropSides(unsigned char sides)
{
    for (auto it = FHolders.begin(); it != FHolders.end();) {
        it->second &= static_cast<unsigned char>(~sides);
        if (it->second == 0)
            it = FHolders.erase(it);
        else
            ++it;
    }
}
