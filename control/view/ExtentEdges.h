#pragma once
// The outer edges of the shown objects, kept as objects change, so that
// fitting the view after a small edit does not measure every object again.
// Only the objects on an edge are remembered: a changed object that was not
// on one can only push the edges out; when the objects holding an edge all
// moved inwards or left, the next question measures everything again.
#include <unordered_map>
#include <unordered_set>

#include "diagram/Types.h"

class TDiagramControl;
class TDiagramDocument;

class TExtentEdges {
public:
    // The edges kept for a diagram, made when first asked for; they go with
    // Forget, which the diagram calls as it goes. Kept beside the diagram so
    // the control's header, which most of the program includes, stays as is.
    static TExtentEdges& Of(const TDiagramDocument& diagram);
    static TExtentEdges* Find(const TDiagramDocument& diagram);
    static void Forget(const TDiagramDocument& diagram);

    struct TEdges {
        // Left and Top never above 0: only edges left of or above the origin
        // matter there. Right and Bottom are the objects' own, when Any.
        int Left = 0;
        int Top = 0;
        int Right = 0;
        int Bottom = 0;
        bool Any = false;
    };

    // The edges of the document's shown objects as they are now.
    const TEdges& Edges(const TDiagramDocument& diagram);

    // The object changed or joined the document.
    void Changed(const TDiagramControl* control, std::size_t controlCount);
    // The object leaves the document.
    void Leaving(const TDiagramControl* control);
    // Something every object's shown state or place depends on changed.
    void Invalidate();

private:
    enum : unsigned char { OnLeft = 1, OnTop = 2, OnRight = 4, OnBottom = 8 };

    void Measure(const TDiagramDocument& diagram);
    void Remeasure(const TDiagramControl* control);
    void Add(const TDiagramControl* control, const TRect& r);
    unsigned char SidesOf(const TRect& r) const;
    void DropSides(unsigned char sides);

    TEdges FEdges;
    bool FValid = false;
    int FLayers = 0;
    std::unordered_map<const TDiagramControl*, unsigned char> FHolders;
    std::unordered_set<const TDiagramControl*> FChanged;
    // Edges whose holders moved inwards or left since they were measured.
    unsigned char FOrphaned = 0;
};
