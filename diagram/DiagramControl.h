#pragma once
// TDiagramControl is no control but the base of every diagram object (the name is published): blocks
// and lines. It holds what all objects share (selection, restrictions, layer, font, text cells,
// link points, handles) and the virtual operations the families override.
#include <memory>
#include <vector>
#include <QString>

#include "diagram/BlockDrawer.h"
#include "diagram/Colors.h"
#include "diagram/Component.h"
#include "diagram/Graphics.h"
#include "diagram/InPlace.h"
#include "diagram/Types.h"

class TDiagramDocument;
class TCanvas;
class TTextCell;
class TTextCells;
class TLinkPoint;
class TLinkPoints;
class TStretchHandle;
class TStretchHandles;
class TCustomDiagramBlock;
class TCustomDiagramLine;
struct TCellTextInfo;
struct TControlMoveInfo;
struct THandleDragInfo;
struct TInsertDragInfo;

enum TControlRestriction { crNoMove, crNoResize, crNoRotation, crNoEdit, crNoDelete, crKeepRatio, crNoClipboard, crNoSelect };
using TControlRestrictions = TSet<TControlRestriction>;
const TEnumInfo& ControlRestrictionInfo();

enum TMouseButton { mbLeft, mbRight, mbMiddle };
enum TShiftFlag { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = TSet<TShiftFlag>;

class TDiagramControl : public TComponent {
    QM_CLASS_INFO
public:
    explicit TDiagramControl(TComponent* owner = nullptr);
    ~TDiagramControl() override;

    // ---- virtual operations, in slot order
    virtual void HandlesChanged() = 0;                                                     // 1
    virtual TRect TranslateCellRect(const TRect& cellRect) const { return cellRect; }      // 2
    virtual void DrawCellText(TCanvas* canvas, TFont* font, TCellTextInfo& info);          // 3
    virtual void LinkAdded(TCustomDiagramLine* link, TLinkPoint* linkPoint);               // 4
    virtual void LinkRemoved(TCustomDiagramLine* link, TLinkPoint* linkPoint);             // 5
    virtual void AngleChanged();                                                           // 6
    virtual void AnchorChanged(TLinkPoint* linkPoint) = 0;                                 // 7
    virtual void AnchorMoved(TLinkPoint* linkPoint, bool detached) = 0;                    // 8
    virtual void Changed();                                                                // 9
    virtual void DrawCells(TCanvas* canvas);                                               // 10
    virtual void DrawCell(TCanvas* canvas, TTextCell* cell);                               // 11
    virtual void Draw(TCanvas* canvas, const TRect& rect) = 0;                             // 12
    virtual bool PointInControl(TPoint p) const = 0;                                       // 13
    virtual void DblClick() {}                                                             // 14
    virtual void Click() {}                                                                // 15
    virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y) {}        // 16
    virtual void HandleMouseDown(TMouseButton button, TShiftState shift, TStretchHandle* handle, int x, int y) {}  // 17
    virtual void MouseMove(TShiftState shift, int x, int y) {}                             // 18
    virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y) {}          // 19
    virtual void MoveBy(int dx, int dy) = 0;                                               // 20
    virtual TRect GetBoundsRect() const = 0;                                               // 21
    virtual TRect GetSurroundRect() const = 0;                                             // 22
    virtual void StartMove() = 0;                                                          // 23
    virtual void MoveDrag(TControlMoveInfo& info) = 0;                                     // 24
    virtual void InsertDrag(TInsertDragInfo& info) = 0;                                    // 25
    virtual void PointInsertDrag(TInsertDragInfo& info) = 0;                               // 26
    virtual void StartResize() = 0;                                                        // 27
    virtual void ResizeDrag(THandleDragInfo& info) = 0;                                    // 28
    virtual void DrawHandle(TCanvas* canvas, TStretchHandle* handle);                      // 29
    virtual TPoint GetHandlePosition(const TStretchHandle* handle) const;                  // 30
    virtual TPoint GetLinkPointPosition(const TLinkPoint* linkPoint) const;                // 31
    virtual void DiagramChanging(TDiagramDocument* oldDiagram, TDiagramDocument* newDiagram); // 32
    virtual void SelectedChanged() {}                                                      // 33
    virtual const TClassInfo& LinkPointClass() const;                                      // 34

    // Lays out a cell's text as DrawCellText does without drawing; the
    // unrotated rectangle the text covers.
    TRect MeasureCellText(TCanvas* canvas, TFont* font, const TCellTextInfo& info) const;

    // After a stream was read: take the diagram font when DiagramFont is on
    // and pass the angle on to the text cells. Families add their own steps.
    void Loaded() override;
    // The reader is done with the object: its properties, Loaded step and
    // references are all in (or reading failed after the object was made).
    // A family that held work back while it was read finishes it here.
    virtual void ReadingFinished() {}

    // Drawn point by point (poly lines, polygon blocks) rather than by dragging a rectangle.
    virtual bool InsertsPointByPoint() const { return false; }
    // The object as a block or as a line, none for other kinds: how the
    // gestures tell the families apart without knowing their classes.
    virtual TCustomDiagramBlock* AsBlock() { return nullptr; }
    // Whether the rubber band (diagram units) takes this object into the selection.
    virtual bool MeetsRubberBand(const TRect& rect) const { return false; }
    // Called when the object has joined a diagram; a family that sits on the
    // snap grid moves there.
    virtual void SnapOnJoin() {}
    // The object as a line, for the link points that report the lines
    // attached to them; null for every other family.
    virtual TCustomDiagramLine* AsLine() { return nullptr; }

    void SetName(const QString& name) override;

    // ---- fields
    TDiagramDocument* Diagram() const { return FDiagram; }
    // Joins or leaves a diagram (see TDiagramDocument::AddDControl / RemoveDControl).
    void SetDiagram(TDiagramDocument* diagram);

    bool Selected() const;
    void SetSelected(bool value);
    TControlRestrictions Restrictions() const { return FRestrictions; }
    virtual void SetRestrictions(TControlRestrictions value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool value);
    int Layer() const { return FLayer; }
    void SetLayer(int value);
    bool Collapsed() const { return FCollapsed; }
    void SetCollapsed(bool value);
    TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor value) { FCursor = value; MarkChanged(); }
    const QString& Hint() const { return FHint; }
    void SetHint(const QString& value) { FHint = value; MarkChanged(); }
    bool ShowHint() const { return FShowHint; }
    virtual void SetShowHint(bool value);
    bool ParentShowHint() const { return FParentShowHint; }
    virtual void SetParentShowHint(bool value);
    TFont* Font() const { return FFont.get(); }
    bool DiagramFont() const { return FDiagramFont; }
    void SetDiagramFont(bool value);
    bool IsFontStored() const { return !FDiagramFont; }
    TTextCells* TextCells() const { return FTextCells.get(); }
    TLinkPoints* LinkPoints() const { return FLinkPoints.get(); }
    // Made when first asked for: most blocks are never selected, and their
    // handles would be most of what they allocate.
    TStretchHandles* Handles() const;
    const QString& StringData() const { return FStringData; }
    void SetStringData(const QString& value) { FStringData = value; MarkChanged(); }
    // The class name while no identifier was given.
    QString DControlID() const;
    void SetDControlID(const QString& value) { FDControlID = value; MarkChanged(); }
    bool IsDControlIDStored() const { return DControlID() != ClassName(); }
    double Angle() const { return FAngle; }
    virtual void SetAngle(double value);
    TPen* LinkPointPen() const { return FLinkPointPen.get(); }
    TBrush* LinkPointBrush() const { return FLinkPointBrush.get(); }
    // The object's geometry helper: a scratch object that every operation
    // loads with the rectangle and angle it needs before using it.
    TBlockDrawer* Drawer() const { return FDrawer.get(); }

    // ---- other operations
    bool IsShown() const;
    void CheckShown();
    void NotifyAnchoredLinks(bool detach);
    void FontChanged();
    void ApplyDiagramFont();
    TTextCell* FirstTextCell();
    bool HasTextCells() const;
    TTextCell* NextTextCell(TTextCell* cell, bool forward) const;
    void EditText();

    // Set by every change to the object (and when it is made), cleared once
    // the undo history has stored it: a step stores only what is marked.
    bool ChangeMarked() const { return FChangeMarked; }
    void MarkChanged();
    void ClearChangeMark() { FChangeMarked = false; }
    // Link points of other objects whose Anchor is this object.
    const std::vector<TLinkPoint*>& AnchorReferrers() const { return FAnchorReferrers; }

    // Descriptors of the common fields, for the classes that publish them.
    static const TPropInfo& PropCursor();
    static const TPropInfo& PropTextCells();
    static const TPropInfo& PropFont();
    static const TPropInfo& PropDiagramFont();
    static const TPropInfo& PropStringData();
    static const TPropInfo& PropVisible();
    static const TPropInfo& PropLayer();
    static const TPropInfo& PropLinkPoints();
    static const TPropInfo& PropRestrictions();
    static const TPropInfo& PropShowHint();
    static const TPropInfo& PropParentShowHint();
    static const TPropInfo& PropHint();
    // Extra stream properties every object writes.
    static const TPropInfo& PropExtraDControlID();
    static const TPropInfo& PropExtraCollapsed();

protected:
    // Whether the handles were asked for yet: a family that keeps them in
    // step with its geometry has nothing to do while they were not.
    bool HandlesMade() const { return FHandles != nullptr; }
    // Fills the handles when they are made; this is no change of the object.
    virtual void InitHandles(TStretchHandles&) {}

    // Leaving the diagram must run while the object is still of its full class
    // (the family overrides of DiagramChanging keep the diagram's lists), so the
    // family destructors call this first; the base destructor calls it again
    // harmlessly for classes that did not.
    void ReleaseFromDiagram();

    // Raw state for the families.
    bool FSelected = false;
    double FAngle = 0;

private:
    void FontSettingChanged();

    TDiagramDocument* FDiagram = nullptr;
    TControlRestrictions FRestrictions;
    bool FVisible = true;
    int FLayer = 0;
    bool FCollapsed = false;
    TCursor FCursor = crDefault;
    QString FHint;
    bool FShowHint = false;
    bool FParentShowHint = true;
    TInPlace<TFont> FFont;
    bool FDiagramFont = true;
    bool FApplyingDiagramFont = false;
    std::unique_ptr<TTextCells> FTextCells;
    std::unique_ptr<TLinkPoints> FLinkPoints;
    mutable std::unique_ptr<TStretchHandles> FHandles;
    QString FStringData;
    QString FDControlID;
    TInPlace<TPen> FLinkPointPen;
    TInPlace<TBrush> FLinkPointBrush;
    TInPlace<TBlockDrawer> FDrawer;
    bool FNotifyingLinks = false;
    // What the document's selection lists and counts know of the object: the
    // family list holding it and whether it is counted as selected there.
    friend class TDiagramDocument;
    enum class TFamilyList : unsigned char { None, Blocks, Lines };
    TFamilyList FFamilyList = TFamilyList::None;
    bool FCountedSelected = false;
    // Whether the document lists the object in Selecteds.
    bool FInSelecteds = false;
    bool FChangeMarked = true;
    // Link points of other objects whose Anchor is this object (attached or
    // not); they are cleared when this object goes.
    friend class TLinkPoint;
    std::vector<TLinkPoint*> FAnchorReferrers;
};
