#include "lines/CrossingIndex.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "diagram/DiagramDocument.h"
#include "lines/CustomDiagramLine.h"

namespace {

// Lines with many segments are indexed cell by cell; a segment longer than
// this many cells is rare and simply fills them all.
constexpr double CellSize = 128;

int CellOf(double v)
{
    return int(std::floor(v / CellSize));
}

} // namespace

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
    index->FStamp = diagram.ChangeStamp();
    return *index;
}

void TCrossingIndex::Build(const std::vector<const TCustomDiagramLine*>& lines)
{
    FSegments.clear();
    FCells.clear();
    FOrder.clear();
    FCellSize = CellSize;
    for (std::size_t order = 0; order < lines.size(); ++order) {
        const TCustomDiagramLine* line = lines[order];
        FOrder.emplace(line, int(order));
        line->GetBoundsRect();  // brings the points up to date
        const TPointXArray& pts = line->Points();
        for (std::size_t i = 1; i < pts.size(); ++i)
            FSegments.push_back({pts[i - 1], pts[i], int(order)});
    }
    for (std::size_t s = 0; s < FSegments.size(); ++s) {
        int x0, y0, x1, y1;
        CellRange(FSegments[s].A, FSegments[s].B, x0, y0, x1, y1);
        for (int cx = x0; cx <= x1; ++cx)
            for (int cy = y0; cy <= y1; ++cy)
                FCells[Key(cx, cy)].push_back(int(s));
    }
    FSeen.assign(FSegments.size(), 0);
    FQuery = 0;
}

int TCrossingIndex::OrderOf(const TCustomDiagramLine* line) const
{
    auto it = FOrder.find(line);
    return it == FOrder.end() ? -1 : it->second;
}

void TCrossingIndex::CellRange(TPointX a, TPointX b, int& x0, int& y0, int& x1, int& y1) const
{
    x0 = CellOf(std::min(a.X, b.X));
    x1 = CellOf(std::max(a.X, b.X));
    y0 = CellOf(std::min(a.Y, b.Y));
    y1 = CellOf(std::max(a.Y, b.Y));
}

void TCrossingIndex::SegmentsBelow(int order, TPointX a, TPointX b, std::vector<const TSegment*>& out) const
{
    if (FSegments.empty() || order <= 0)
        return;
    if (++FQuery == 0) {
        std::fill(FSeen.begin(), FSeen.end(), 0);
        FQuery = 1;
    }
    const double left = std::min(a.X, b.X), right = std::max(a.X, b.X);
    const double top = std::min(a.Y, b.Y), bottom = std::max(a.Y, b.Y);
    int x0, y0, x1, y1;
    CellRange(a, b, x0, y0, x1, y1);
    for (int cx = x0; cx <= x1; ++cx) {
        for (int cy = y0; cy <= y1; ++cy) {
            auto it = FCells.find(Key(cx, cy));
            if (it == FCells.end())
                continue;
            for (int s : it->second) {
                const TSegment& seg = FSegments[std::size_t(s)];
                if (seg.Order >= order || FSeen[std::size_t(s)] == FQuery)
                    continue;
                FSeen[std::size_t(s)] = FQuery;
                if (std::max(seg.A.X, seg.B.X) < left || std::min(seg.A.X, seg.B.X) > right
                    || std::max(seg.A.Y, seg.B.Y) < top || std::min(seg.A.Y, seg.B.Y) > bottom)
                    continue;
                out.push_back(&seg);
            }
        }
    }
}
