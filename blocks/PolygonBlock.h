#pragma once
// The free polygon: drawn point by point, its vertices dragged afterwards.
// The points stay in the diagram coordinates they were drawn in; their
// bounding box is the block's reference rectangle, so moving, stretching and
// turning the block maps them like any other shape.
#include <memory>
#include <vector>

#include "blocks/CustomDiagramBlock.h"
#include "diagram/DrawPoints.h"

class TPolygonPoint : public TDrawPoint {
    QM_CLASS_INFO
public:
    ~TPolygonPoint() override;
    // The block's handle on this vertex, or none until the handles are rebuilt.
    TStretchHandle* VertexHandle() const { return FVertexHandle; }
    void SetVertexHandle(TStretchHandle* value) { FVertexHandle = value; }
    void Assign(const TPersistent& source) override;

private:
    TStretchHandle* FVertexHandle = nullptr;
};

class TPolygonPoints : public TDrawPoints {
public:
    explicit TPolygonPoints(TPersistent* owner);
    ~TPolygonPoints() override;
    TPolygonPoint* Items(int index) const { return static_cast<TPolygonPoint*>(Item(index)); }
    // Removing a point then removes its vertex handle from the block too.
    bool OwnsHandles() const { return FOwnsHandles; }
    void SetOwnsHandles(bool value) { FOwnsHandles = value; }
    TPolygonPoint* PointOfHandle(const TStretchHandle* handle) const;

private:
    bool FOwnsHandles = false;
};

class TCustomPolygonBlock : public TCustomDiagramBlock {
    QM_CLASS_INFO
public:
    explicit TCustomPolygonBlock(TComponent* owner = nullptr);
    ~TCustomPolygonBlock() override;

    // The vertices in drawing order; the closing edge is implied.
    TPolygonPoints* Points() const { return FPoints.get(); }
    // A copy of the points with one vertex moved, shown while it is dragged.
    TPolygonPoints* PreviewPoints() const { return FPreviewPoints.get(); }
    TPoint RubberEnd() const { return FRubberEnd; }

    // The closed outline of a point list, mapped with the drawer as loaded.
    TPointArray MapPoints(const TPolygonPoints* list) const;
    // (min X, min Y, max X, max Y) of the points in their own coordinates.
    TRect PointsBounds() const;
    // Reference rectangle and handles from the points.
    void RebuildPolygon();
    // Moves a vertex by a displacement on the screen, in diagram units.
    void MoveVertex(TPolygonPoint* point, int dx, int dy);

    bool InsertsPointByPoint() const override { return true; }
    void DrawShape(TCanvas* canvas, const TRect& r, double angle) override;
    void BuildSurroundPts(TPointArray& pts) const override;
    TRect TranslateCellRect(const TRect& cellRect) const override;
    void PointInsertDrag(TInsertDragInfo& info) override;
    void StartResize() override;
    void ResizeDrag(THandleDragInfo& info) override;
    void Loaded() override;

    static const TPropInfo& PropExtraPolygon();

private:
    // Where a diagram point is drawn during a gesture.
    TPoint ToClient(TDiagramDocument* diagram, TPoint p) const;

    std::unique_ptr<TPolygonPoints> FPoints;
    std::unique_ptr<TPolygonPoints> FPreviewPoints;
    TPoint FRubberEnd;
    // A vertex drag moves one point at a time: the preview keeps the other
    // points and their outline on the device from one step to the next.
    bool FPreviewCurrent = false;
    bool FHalfErased = false;  // the last erase took off only the edges at the vertex
    int FPreviewIndex = -1;
    TPointArray FPreviewOutline;
    TRect FOutlineRect;
    double FOutlineAngle = 0;
    std::vector<int> FOutlineStale;  // vertices moved since the outline was mapped
    void PreviewVertex(int index, int dx, int dy);
};

class TPolygonBlock : public TCustomPolygonBlock {
    QM_CLASS_INFO
public:
    using TCustomPolygonBlock::TCustomPolygonBlock;
};
