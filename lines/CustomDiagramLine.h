#pragma once
// The base of every line: a connector between two link points, shaped by its
// handles. Each line class turns a route request into handles (CalcHandles)
// and handles into the points it draws (CalcPoints).
#include <memory>
#include <vector>

#include "diagram/DiagramControl.h"

class TPen;
class TLineArrow;

// A request to shape a line.
struct TLineRouteInfo {
    // What asked for the route.
    enum TKind : unsigned char {
        rkSetEnds = 0,      // creation, Reroute
        rkInsert = 1,       // insertion by the user
        rkMove = 2,         // the whole line is being moved
        rkDragHandle = 3,   // a handle is being dragged
        rkAnchorMoved = 4,  // an anchor moved (UpdateLinkedPosition)
    };
    TPoint SourcePoint;
    TPoint TargetPoint;
    TLinkPoint* SourceAnchor = nullptr;
    TLinkPoint* TargetAnchor = nullptr;
    TStretchHandle* DragHandle = nullptr;  // rkDragHandle only
    TPoint Delta;                          // of the dragged handle or the moved line
    unsigned char Kind = rkSetEnds;
};

// The six arrowhead shapes.
enum TArrowShape { asNone, asSolidArrow, asLineArrow, asDiamond, asRectangle, asEllipse };
const TEnumInfo& ArrowShapeInfo();

class TCustomDiagramLine : public TDiagramControl {
    QM_CLASS_INFO
public:
    explicit TCustomDiagramLine(TComponent* owner = nullptr);
    ~TCustomDiagramLine() override;
    TCustomDiagramLine* AsLine() override { return this; }

    TPen* Pen() const { return FPen.get(); }
    // The pen while the line is selected.
    TPen* SelPen() const { return FSelPen.get(); }
    TLineArrow* SourceArrow() const { return FSourceArrow.get(); }
    TLineArrow* TargetArrow() const { return FTargetArrow.get(); }

    // The points the line draws and is hit by, in diagram coordinates;
    // recomputed whenever the handles change.
    const TPointXArray& Points() const { return FPoints; }
    // The scratch copy of the handles that a gesture previews.
    // The handles a gesture previews; made on the first gesture, as most
    // lines of a large diagram are never dragged.
    TStretchHandles* DragBuffer() const;

    // 0: one text cell per segment; 1: a single cell on the middle of the line.
    int TextCellMode() const { return FTextCellMode; }

    // A line always has exactly two link points: 0 is its source end, 1 its target end.
    void EnsureTwoLinkPoints();
    // A line always has at least two handles, its ends.
    void EnsureTwoHandles();
    TLinkPoint* SourceLinkPoint();
    TLinkPoint* TargetLinkPoint();
    // Handle 0 belongs to link point 0 and the last handle to link point 1.
    TLinkPoint* LinkPointOfHandle(const TStretchHandle* handle) const;
    TStretchHandle* HandleOfLinkPoint(const TLinkPoint* linkPoint) const;

    // Re-routes from the anchors (or the ends' own positions) and lets the
    // objects attached to this line follow in turn.
    virtual void UpdateLinkedPosition();
    // Routes again between the current ends and anchors, from scratch.
    virtual void Reroute();
    // Places text cells on the segments.
    virtual void UpdateCells();

    // ---- TDiagramControl
    void HandlesChanged() override;
    void AnchorChanged(TLinkPoint* linkPoint) override;
    void AnchorMoved(TLinkPoint* linkPoint, bool detached) override;
    void Draw(TCanvas* canvas, const TRect& rect) override;
    bool PointInControl(TPoint p) const override;
    void MoveBy(int dx, int dy) override;
    TRect GetBoundsRect() const override;
    TRect GetSurroundRect() const override;
    void StartMove() override;
    void MoveDrag(TControlMoveInfo& info) override;
    void InsertDrag(TInsertDragInfo& info) override;
    void PointInsertDrag(TInsertDragInfo& info) override;
    void StartResize() override;
    void ResizeDrag(THandleDragInfo& info) override;
    TPoint GetLinkPointPosition(const TLinkPoint* linkPoint) const override;
    void DiagramChanging(TDiagramDocument* oldDiagram, TDiagramDocument* newDiagram) override;
    void SelectedChanged() override { Changed(); }
    bool MeetsRubberBand(const TRect& rect) const override;
    void Loaded() override;

    // Draws points given in client coordinates as a polyline with this
    // line's hops and, on request, arrowheads; the canvas pen and brush are
    // the caller's.
    void DrawPolyline(TCanvas* canvas, const TPointArray& clientPoints, bool arrows);
    // The segments of DrawPolyline without the arrowheads.
    void DrawSegments(TCanvas* canvas, const TPointArray& clientPoints);
    // Lines that draw hops where they cross earlier lines of their kind
    // (side lines, while the diagram shows cross indicators) answer true.
    virtual bool DrawsCrossIndicators() const { return false; }

    static const TPropInfo& PropPen();
    static const TPropInfo& PropSelPen();
    static const TPropInfo& PropSourceArrow();
    static const TPropInfo& PropTargetArrow();
    static const TPropInfo& PropExtraHandles();
    static const TPropInfo& PropExtraLinkPoints();

protected:
    // Builds handles from a route request.
    virtual void CalcHandles(TStretchHandles* handles, const TLineRouteInfo& route) = 0;
    // Builds the point list from the given handles, starting from an empty
    // list (AddPoint appends).
    virtual void CalcPoints(const TStretchHandles* handles) const = 0;
    void AddPoint(double x, double y) const { FPoints.push_back({x, y}); }
    // The points the given handles make, leaving the line's own points alone.
    TPointXArray PointsOf(const TStretchHandles* handles) const;
    // Recomputes the line's own points from its handles.
    void UpdatePoints() const;
    // Recomputes them when the handles are not the ones they were made from.
    void EnsurePoints() const;
    // For state other than the handles that shapes the points, changed
    // without UpdatePoints (while loading): the next use recomputes them.
    void InvalidatePoints() { FPointsValid = false; }

    // Each concrete class routes its new line from its constructor (a
    // constructor cannot reach the class's own CalcHandles from here).
    void RouteNew(TPoint source, TPoint target);
    void SetTextCellMode(int mode);

    // The dotted inverting preview of a gesture, drawn from the drag buffer.
    void DrawPreview(TCanvas* canvas);

private:
    TPoint HandlePosition(int index) const;
    // The drag buffer's or the handles' points converted for drawing.
    TPointArray ClientPoints(const TStretchHandles* handles) const;
    void DetachEnds();
    // Long point lists (arcs of a huge radius) are drawn piece by piece: only
    // the runs of segments whose box can reach the canvas's clip rectangle.
    bool DrawVisiblePieces(TCanvas* canvas);
    void UpdatePointBoxes() const;

    TInPlace<TPen> FPen;
    TInPlace<TPen> FSelPen;
    std::unique_ptr<TLineArrow> FSourceArrow;
    std::unique_ptr<TLineArrow> FTargetArrow;
    mutable std::unique_ptr<TStretchHandles> FDragBuffer;
    mutable TPointXArray FPoints;
    // The bounds of FPoints in runs of kPointsPerBox segments, box k covering
    // the points k * kPointsPerBox up to and including (k + 1) * kPointsPerBox.
    struct TPointsBox {
        double Left, Top, Right, Bottom;
    };
    static constexpr std::size_t kPointsPerBox = 32;
    mutable std::vector<TPointsBox> FPointBoxes;
    mutable TRect FPointsBounds;
    // The handles' positions, visibility and data that FPoints were made from.
    mutable std::vector<double> FPointsKey;
    mutable bool FPointsValid = false;
    void StoreHandlesKey() const;
    bool HandlesMatchKey() const;
    int FTextCellMode = 0;
    // Set while UpdateLinkedPosition re-routes: it tells the attached objects
    // itself once it is done, so the handles' change need not tell them too
    // (twice at every step would double the work along a chain of lines).
    bool FRouting = false;
};

// The line hit test on a point list: within 5 units of a segment.
bool PointOnPolyline(const TPointXArray& points, TPoint p);

// Where a line's arrowheads go on its drawn points: the source head points
// back along the first segment of non-zero length, the target head forward
// along the last one. A line whose points all coincide gets none.
struct TArrowPlacement {
    bool HasSource = false;
    TPoint SourceFrom, SourceTip;
    bool HasTarget = false;
    TPoint TargetFrom, TargetTip;
};
TArrowPlacement PlaceArrows(const TPointArray& points);
