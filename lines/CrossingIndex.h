#pragma once
// The segments of the lines that draw crossing hops, filed by area, so that a
// line finds the few segments below it that it may cross without looking at
// every other line. Built from the diagram when a frame first needs it after
// a change, and kept from frame to frame.
#include <unordered_map>
#include <vector>

#include "diagram/Types.h"
#include "diagram/UniformGrid.h"

class TDiagramDocument;
class TCustomDiagramLine;

class TCrossingIndex {
public:
    struct TSegment {
        TPointX A, B;  // diagram units
        int Order;     // the line's place among the indexed lines, bottom first
    };

    // The index of the diagram, rebuilt when the diagram changed since.
    static const TCrossingIndex& Of(TDiagramDocument& diagram);

    // Files the segments of the given lines (bottom first).
    void Build(const std::vector<const TCustomDiagramLine*>& lines);
    // The line's place, or -1 when it is not indexed.
    int OrderOf(const TCustomDiagramLine* line) const;
    // Segments of lines below `order` whose bounds meet those of A-B (edges
    // included), each once.
    void SegmentsBelow(int order, TPointX a, TPointX b, std::vector<const TSegment*>& out) const;
    int SegmentCount() const { return int(FSegments.size()); }

private:
    std::vector<TSegment> FSegments;
    // Lines with many segments are filed cell by cell.
    TUniformGrid FGrid{128, 128};
    std::unordered_map<const TCustomDiagramLine*, int> FOrder;
    unsigned FStamp = 0;
};
