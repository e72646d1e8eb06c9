/*
 * Keeps one index of line segments in a slot the diagram owns and reuses it while the diagram's
 * change stamp stands still. Of gathers the shown lines that draw hops, in the diagram's own
 * order, and Build numbers them and files their segments in a grid. SegmentsBelow answers from
 * those tables, asked with the number that OrderOf gives.
 */
#include "lines/CrossingIndex.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "diagram/DiagramDocument.h"
#include "lines/CustomDiagramLine.h"

const TCrossingIndex& TCrossingIndex::Of(TDiagramDocument& diagram)
{
    std::shared_ptr<void>& slot = diagram.LineCrossingCache();
    auto index = std::static_pointer_cast<TCrossingIndex>(slot);
    if (index && index->FStamp == diagram.ChangeStamp())
        return *index;
    if (!index) {
        index = std::make_shared<TCrossingIndex>();
        slot = index;
    }
    std::vector<const TCustomDiagramLine*> lines;
    for (int i = 0; i < diagram.DControlCount(); ++i) {
        auto* line = dynamic_cast<const TCustomDiagramLine*>(diagram.DControls(i));
        if (line && line->IsShown() && line->DrawsCrossIndicators())
            lines.push_back(line);
    }
    index->Build(lines);
    // Taken last, so a Build that throws leaves the old stamp behind.
    index->FStamp = diagram.ChangeStamp();
    return *index;
}

void TCrossingIndex::Build(const std::vector<const TCustomDiagramLine*>& lines)
{
    FSegments.clear();
    FGrid.Clear();
    FOrder.clear();
    for (std::size_t order = 0; order < lines.size(); ++order) {
        const TCustomDiagramLine* line = lines[order];
        FOrder.emplace(line, int(order));
        line->GetBoundsRect();  // brings the points up to date
        const TPointXArray& pts = line->Points();
        for (std::size_t i = 1; i < pts.size(); ++i)
            FSegments.push_back({pts[i - 1], pts[i], int(order)});
    }
    // The grid stores positions in FSegments, which SegmentsBelow uses to get back to the segment.
    for (std::size_t s = 0; s < FSegments.size(); ++s) {
        const TSegment& seg = FSegments[s];
        FGrid.Insert(int(s), seg.A.X, seg.A.Y, seg.B.X, seg.B.Y);
    }
}

int TCrossingIndex::OrderOf(const TCustomDiagramLine* line) const
{
    auto it = FOrder.find(line);
    return it == FOrder.end() ? -1 : it->second;
}

void TCrossingIndex::SegmentsBelow(int order, TPointX a, TPointX b, std::vector<const TSegment*>& out) const
{
    // Order 0 is the bottom line, with nothing below it, and -1 from OrderOf means the line is not
    // indexed.
    if (FSegments.empty() || order <= 0)
        return;
    const double left = std::min(a.X, b.X), right = std::max(a.X, b.X);
    const double top = std::min(a.Y, b.Y), bottom = std::max(a.Y, b.Y);
    FGrid.ForEachNear(left, top, right, bottom, [&](int s) {
        const TSegment& seg = FSegments[std::size_t(s)];
        if (seg.Order >= order)
            return;
        if (std::max(seg.A.X, seg.B.X) < left || std::min(seg.A.X, seg.B.X) > right
            || std::max(seg.A.Y, seg.B.Y) < top || std::min(seg.A.Y, seg.B.Y) > bottom)
            return;
        // The pointers lead into FSegments, so they hold only until the next Build.
        out.push_back(&seg);
    });
}
