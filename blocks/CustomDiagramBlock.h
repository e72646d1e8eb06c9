#pragma once
// The base of every block: a rectangular, rotatable shape object with a fill,
// an outline, a gradient, a shadow, pictures and text cells.
#include <QStringList>
#include <memory>

#include "blocks/BlockShadow.h"
#include "blocks/DiagramGradient.h"
#include "diagram/TextLayout.h"
#include "diagram/DiagramControl.h"
#include "diagram/Pictures.h"

class QRegion;
class TStretchHandle;

enum TBlockShape { bsNoShape, bsRectangle, bsEllipse, bsRoundRect, bsDiamond };
enum TBitmapMode { bmStretch, bmCenter, bmTile };
enum TPictureMode { pmStretch, pmCenter, pmTile };
const TEnumInfo& BlockShapeInfo();
const TEnumInfo& BitmapModeInfo();
const TEnumInfo& PictureModeInfo();

class TCustomDiagramBlock : public TDiagramControl {
    QM_CLASS_INFO
public:
    explicit TCustomDiagramBlock(TComponent* owner = nullptr);
    ~TCustomDiagramBlock() override;
    TCustomDiagramBlock* AsBlock() override { return this; }

    // ---- bounds
    int Left() const { return FLeft; }
    void SetLeft(int value) { SetBounds(Bounds(value, FTop, FWidth, FHeight)); }
    int Top() const { return FTop; }
    void SetTop(int value) { SetBounds(Bounds(FLeft, value, FWidth, FHeight)); }
    int Width() const { return FWidth; }
    void SetWidth(int value) { SetBounds(Bounds(FLeft, FTop, value, FHeight)); }
    int Height() const { return FHeight; }
    void SetHeight(int value) { SetBounds(Bounds(FLeft, FTop, FWidth, value)); }
    // Normalises the rectangle; nothing happens when it equals BlockRect.
    // Minimum sizes do not apply here.
    void SetBounds(const TRect& r);
    void SetBounds(int left, int top, int width, int height) { SetBounds(Bounds(left, top, width, height)); }
    TRect BlockRect() const { return Bounds(FLeft, FTop, FWidth, FHeight); }

    // Stored in [0, 360).
    void SetAngle(double value) override;

    // ---- look
    TBrush* Brush() const { return FBrush.get(); }
    void SetBrush(const TBrush* value);
    TBrush* SelBrush() const { return FSelBrush.get(); }
    void SetSelBrush(const TBrush* value);
    TColor Color() const { return FColor; }
    void SetColor(TColor value);
    TColor SelColor() const { return FSelColor; }
    void SetSelColor(TColor value);
    TPen* Pen() const { return FPen.get(); }
    void SetPen(const TPen* value);
    TBlockShape Shape() const { return FShape; }
    void SetShape(TBlockShape value);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool value);
    bool ClipText() const { return FClipText; }
    void SetClipText(bool value);
    TBlockShadow* Shadow() const { return FShadow.get(); }
    void SetShadow(const TBlockShadow* value);
    TDiagramGradient* Gradient() const { return FGradient.get(); }
    void SetGradient(const TDiagramGradient* value);

    // ---- pictures
    TBitmap* Bitmap() const { return FBitmap.get(); }
    void SetBitmap(const TBitmap* value);
    TBitmapMode BitmapMode() const { return FBitmapMode; }
    void SetBitmapMode(TBitmapMode value);
    bool BitmapTransparent() const;
    void SetBitmapTransparent(bool value);
    TMetafile* Metafile() const { return FMetafile.get(); }
    void SetMetafile(const TMetafile* value);
    TPicture* Picture() const { return FPicture.get(); }
    void SetPicture(const TPicture* value);
    TPictureMode PictureMode() const { return FPictureMode; }
    void SetPictureMode(TPictureMode value);

    // ---- views of the first text cell (created when written)
    QStringList Strings() const;
    void SetStrings(const QStringList& value);
    TAlignment Alignment() const;
    void SetAlignment(TAlignment value);
    TVertAlign VertAlign() const;
    void SetVertAlign(TVertAlign value);
    bool WordWrap() const;
    void SetWordWrap(bool value);

    // ---- handles and the drag gestures (CustomDiagramBlockHandles.cpp)
    // The eight size handles and the rotation handle, laid out in the
    // reference rectangle (when they were made yet), and the angle passed on.
    void BuildHandles();
    // Turns the size-handle cursors so they keep pointing the way they resize.
    void UpdateHandleCursors();
    // The handle with that index number, or none.
    TStretchHandle* HandleByIndex(int indexNumber) const;
    // The dotted, inverting outline of a gesture preview; r in canvas coordinates.
    void DrawOutline(TCanvas* canvas, const TRect& r, double angle);
    double CalcRotationAngle(const TStretchHandle* handle, int dx, int dy) const;
    TRect CalcResizeRect(const TStretchHandle* handle, int dx, int dy) const;
    // Minimum size and kept ratio, then the gesture's fixed corner is put back
    // where it was on the screen (the handle tells which corner that is).
    TRect ApplySizeConstraints(const TStretchHandle* handle, const TRect& newRect, const TRect& oldRect) const;
    // Size limits of a handle resize; values below 5 are stored as 5.
    int MinWidth() const { return FMinWidth; }
    void SetMinWidth(int value);
    int MinHeight() const { return FMinHeight; }
    void SetMinHeight(int value);
    // Degrees the rotation handle snaps to.
    int RotationStep() const { return FRotationStep; }
    void SetRotationStep(int value) { FRotationStep = value; }
    // The gesture outline follows the shape rather than the rectangle.
    bool ShapedOutline() const { return FShapedOutline; }
    void SetShapedOutline(bool value) { FShapedOutline = value; }
    void AngleChanged() override;
    TPoint GetHandlePosition(const TStretchHandle* handle) const override;

    // ---- hints: ShowHint follows the diagram while ParentShowHint is on
    void SetShowHint(bool value) override;
    bool IsShowHintStored() const { return !ParentShowHint(); }
    void Loaded() override;

    // ---- outline, hit test and clipping
    // The outline polygon in diagram coordinates: hit testing, clipping,
    // rubber-band selection and link points all use it. The diagram's
    // OnGetSurroundPts may replace it (with at least three points).
    void GetSurroundPts(TPointArray& pts) const;
    TPointArray GetSurroundPts() const;
    // The outline in canvas coordinates, as a region (caller owns nothing).
    QRegion CreateShapeRegion() const;
    void ClipToShape(TCanvas* canvas) const;
    void RemoveClip(TCanvas* canvas) const;

    // ---- painting
    void DrawBitmap(TCanvas* canvas, const TRect& r);
    void DrawMetafile(TCanvas* canvas, const TRect& r);
    void DrawPicture(TCanvas* canvas, const TRect& r);

    // Bit i (mod 32) set for every collapsed link point i.
    int CollapsedNodes() const;
    void SetCollapsedNodes(int value);
    bool IsCollapsedNodesStored() const { return CollapsedNodes() != 0; }

    // ---- TDiagramControl
    void HandlesChanged() override {}
    TRect TranslateCellRect(const TRect& cellRect) const override;
    void AnchorChanged(TLinkPoint*) override {}
    void AnchorMoved(TLinkPoint*, bool) override {}
    void Draw(TCanvas* canvas, const TRect& rect) override;
    bool PointInControl(TPoint p) const override;
    void MoveBy(int dx, int dy) override;
    TRect GetBoundsRect() const override { return BlockRect(); }
    TRect GetSurroundRect() const override;
    void StartMove() override {}
    void MoveDrag(TControlMoveInfo& info) override;
    void InsertDrag(TInsertDragInfo& info) override;
    void PointInsertDrag(TInsertDragInfo& info) override;
    void StartResize() override {}
    void ResizeDrag(THandleDragInfo& info) override;
    TPoint GetLinkPointPosition(const TLinkPoint* linkPoint) const override;
    void DiagramChanging(TDiagramDocument* oldDiagram, TDiagramDocument* newDiagram) override;
    void SelectedChanged() override;
    bool MeetsRubberBand(const TRect& rect) const override;
    void SnapOnJoin() override;

    // ---- operations blocks add
    virtual void BlockMouseEnter() {}
    virtual void BlockMouseLeave() {}
    // The default outline by Shape; shape classes give their own.
    virtual void BuildSurroundPts(TPointArray& pts) const;
    // The caller has loaded the drawer with the canvas, r and angle.
    virtual void DrawShape(TCanvas* canvas, const TRect& r, double angle);
    // The default painting: shadow, fill, gradient, outline, pictures.
    virtual void DrawBlock(TCanvas* canvas, const TRect& r);

    static const TPropInfo& PropLeft();
    static const TPropInfo& PropTop();
    static const TPropInfo& PropWidth();
    static const TPropInfo& PropHeight();
    static const TPropInfo& PropAngle();
    static const TPropInfo& PropBrush();
    static const TPropInfo& PropSelBrush();
    static const TPropInfo& PropColor();
    static const TPropInfo& PropSelColor();
    static const TPropInfo& PropPen();
    static const TPropInfo& PropShape();
    static const TPropInfo& PropStrings();
    static const TPropInfo& PropAlignment();
    static const TPropInfo& PropVertAlign();
    static const TPropInfo& PropClipText();
    static const TPropInfo& PropWordWrap();
    static const TPropInfo& PropMinWidth();
    static const TPropInfo& PropMinHeight();
    static const TPropInfo& PropShadow();
    static const TPropInfo& PropShowHint();
    static const TPropInfo& PropGradient();
    static const TPropInfo& PropBitmap();
    static const TPropInfo& PropBitmapMode();
    static const TPropInfo& PropBitmapTransparent();
    static const TPropInfo& PropMetafile();
    static const TPropInfo& PropPicture();
    static const TPropInfo& PropPictureMode();
    static const TPropInfo& PropTransparent();
    static const TPropInfo& PropExtraCollapsedNodes();

protected:
    void InitHandles(TStretchHandles& handles) override;
    // Called after the bounds changed (not while the block is read from a
    // stream), for subclasses whose geometry follows the bounds.
    virtual void BoundsChanged() {}

private:
    // The diagram-to-canvas conversion of the view, or none off a diagram.
    TPoint ToCanvas(TPoint p) const;
    TSize ScaledSize(int width, int height) const;
    // Drawing preview or printer pages rather than the screen.
    bool DrawingPages() const;
    // Draws a graphic stretched into q, turned by the block's angle about q's centre.
    void DrawRotated(TCanvas* canvas, const TGraphic& graphic, const TRect& q);
    void PlaceHandles();

    int FLeft = 0;
    int FTop = 0;
    int FWidth = 50;
    int FHeight = 50;
    TInPlace<TBrush> FBrush;
    TInPlace<TBrush> FSelBrush;
    TInPlace<TPen> FPen;
    TInPlace<TBlockShadow> FShadow;
    TInPlace<TDiagramGradient> FGradient;
    TInPlace<TBitmap> FBitmap;
    TBitmapMode FBitmapMode = bmStretch;
    TInPlace<TMetafile> FMetafile;
    TInPlace<TPicture> FPicture;
    TPictureMode FPictureMode = pmStretch;
    TColor FColor = clWhite;
    TColor FSelColor = clWhite;
    TBlockShape FShape = bsNoShape;
    bool FTransparent = false;
    bool FClipText = false;
    int FMinWidth = 40;
    int FMinHeight = 40;
    int FRotationStep = 5;
    bool FShapedOutline = false;
};
