/*
 * Joins the document to what shows it and what handles its events: drawing, zoom and scrolling go
 * to the view, mouse and keys to the input object, and the diagram keeps the settings and the
 * object waiting to be inserted. StartInsert creates that object and sets the mouse state; it then
 * stays owned here until it is taken, replaced or cancelled. Changes come back through Redraw and
 * ControlChanged, which pass them to the input, the view and the extent's edges. The link point
 * code at the end decides which anchors are accepted, finds points under a position and draws
 * them.
 */
#include "control/Diagram.h"

#include <cstdlib>
#include <utility>

#include "blocks/CustomDiagramBlock.h"
#include "control/render/ExportExtent.h"
#include "diagram/Errors.h"
#include "diagram/Graphics.h"
#include "diagram/Registry.h"
#include "control/input/DiagramInput.h"
#include "control/view/PageLines.h"
#include "control/view/DiagramBackground.h"
#include "control/view/DiagramRuler.h"
#include "control/view/DiagramScrollBar.h"
#include "control/view/DiagramView.h"
#include "control/view/ExtentEdges.h"
#include "control/view/Margins.h"
#include "control/view/SnapGrid.h"
#include "control/view/ViewHost.h"
#include "diagram/Canvas.h"
#include "diagram/LinkPoint.h"
#include "lines/CustomDiagramLine.h"

// The record is a function-local static: built on the first call, so other static data may ask for
// it at any time, and the returned reference stays valid while the program runs.
const TEnumInfo& DiagramKeyActionInfo()
{
    static const TEnumInfo info{"TDiagramKeyAction", {"kaEscape", "kaMove", "kaPage", "kaResize", "kaSelect"}};
    return info;
}

const TPropInfo& TatDiagram::PropKeyActions()
{
    static const TPropInfo p = props::Set<TatDiagram, TDiagramKeyAction>(
        "KeyActions", DiagramKeyActionInfo(), &TatDiagram::KeyActions, &TatDiagram::SetKeyActions);
    return p;
}

const TEnumInfo& MouseWheelModeInfo()
{
    static const TEnumInfo info{"TMouseWheelMode", {"mwOff", "mwHorizontal", "mwVertical"}};
    return info;
}

const TEnumInfo& BorderStyleInfo()
{
    static const TEnumInfo info{"TBorderStyle", {"bsNone", "bsSingle"}};
    return info;
}

const TEnumInfo& BevelCutInfo()
{
    static const TEnumInfo info{"TBevelCut", {"bvNone", "bvLowered", "bvRaised", "bvSpace"}};
    return info;
}

const TEnumInfo& HelpTypeInfo()
{
    static const TEnumInfo info{"THelpType", {"htKeyword", "htContext"}};
    return info;
}

// Describes the class and its published properties. Each description is a static because the list
// below stores only its address.
const TClassInfo& TatDiagram::StaticClassInfo()
{
    using D = TatDiagram;
    // General window properties: the program leaves them at their defaults.
    static const TPropInfo alignWithMargins = props::Bool<D>("AlignWithMargins", &D::AlignWithMargins, &D::SetAlignWithMargins, false);
    static const TPropInfo cursor = props::Cursor<D>("Cursor", &D::Cursor, &D::SetCursor, crDefault);
    static const TPropInfo hint = props::String<D>("Hint", &D::Hint, &D::SetHint);
    static const TPropInfo helpType = props::Enum<D, THelpType>("HelpType", HelpTypeInfo(), &D::HelpType, &D::SetHelpType, htContext);
    static const TPropInfo helpKeyword = props::String<D>("HelpKeyword", &D::HelpKeyword, &D::SetHelpKeyword);
    static const TPropInfo helpContext = props::Int<D>("HelpContext", &D::HelpContext, &D::SetHelpContext, 0);
    static const TPropInfo margins = props::Object<D, TMargins>("Margins", &D::Margins);
    // The diagram's own settings.
    static const TPropInfo paintLinesFirst = props::Bool<D>("PaintLinesFirst", &D::PaintLinesFirst, &D::SetPaintLinesFirst, false);
    static const TPropInfo nettoExportOffset = props::Int<D>("NettoExportOffset", &D::NettoExportOffset, &D::SetNettoExportOffset);
    static const TPropInfo autoScroll = props::Bool<D>("AutoScroll", &D::AutoScroll, &D::SetAutoScroll);
    static const TPropInfo autoPage = props::Bool<D>("AutoPage", &D::AutoPage, &D::SetAutoPage);
    static const TPropInfo background = props::Object<D, TDiagramBackground>("Background", &D::Background);
    static const TPropInfo snapGrid = props::Object<D, TSnapGrid>("SnapGrid", &D::SnapGrid);
    static const TPropInfo leftRuler = props::Object<D, TDiagramRuler>("LeftRuler", &D::LeftRuler);
    static const TPropInfo topRuler = props::Object<D, TDiagramRuler>("TopRuler", &D::TopRuler);
    static const TPropInfo zoom = props::Int<D>("Zoom", &D::Zoom, &D::SetZoom);
    static const TPropInfo borderColor = props::Color<D>("BorderColor", &D::BorderColor, &D::SetBorderColor);
    static const TPropInfo vertScrollBar = props::Object<D, TDiagramScrollBar>("VertScrollBar", &D::VertScrollBar);
    static const TPropInfo horzScrollBar = props::Object<D, TDiagramScrollBar>("HorzScrollBar", &D::HorzScrollBar);
    static const TPropInfo mouseWheelMode = props::Enum<D, TMouseWheelMode>("MouseWheelMode", MouseWheelModeInfo(), &D::MouseWheelMode, &D::SetMouseWheelMode);
    static const TPropInfo linkCursor = props::Cursor<D>("LinkCursor", &D::LinkCursor, &D::SetLinkCursor);
    static const TPropInfo panCursor = props::Cursor<D>("PanCursor", &D::PanCursor, &D::SetPanCursor);
    static const TPropInfo zoomCursor = props::Cursor<D>("ZoomCursor", &D::ZoomCursor, &D::SetZoomCursor);
    static const TPropInfo ignoreScreenDPI = props::Bool<D>("IgnoreScreenDPI", &D::IgnoreScreenDPI, &D::SetIgnoreScreenDPI);
    static const TPropInfo showCrossIndicators = props::Bool<D>("ShowCrossIndicators", &D::ShowCrossIndicators, &D::SetShowCrossIndicators);
    static const TPropInfo pageLines = props::Object<D, TPageLines>("PageLines", &D::PageLines);
    // Window properties a running program stores.
    static const TPropInfo bevelInner = props::Enum<D, TBevelCut>("BevelInner", BevelCutInfo(), &D::BevelInner, &D::SetBevelInner, bvRaised);
    static const TPropInfo bevelOuter = props::Enum<D, TBevelCut>("BevelOuter", BevelCutInfo(), &D::BevelOuter, &D::SetBevelOuter, bvLowered);
    static const TPropInfo borderStyle = props::Enum<D, TBorderStyle>("BorderStyle", BorderStyleInfo(), &D::BorderStyle, &D::SetBorderStyle);
    // Color and Font carry a condition, a method of the diagram that says whether the value is to
    // be stored at all.
    static const TPropInfo color = props::StoredIf(props::Color<D>("Color", &D::Color, &D::SetColor), &D::IsColorStored);
    static const TPropInfo font = props::StoredIf(props::Object<D, TFont>("Font", &D::Font), &D::IsFontStored);
    static const TPropInfo parentColor = props::Bool<D>("ParentColor", &D::ParentColor, &D::SetParentColor, true);
    static const TPropInfo parentCtl3D = props::Bool<D>("ParentCtl3D", &D::ParentCtl3D, &D::SetParentCtl3D, false);
    static const TPropInfo parentFont = props::Bool<D>("ParentFont", &D::ParentFont, &D::SetParentFont, true);

    // The parent named here is TComponent, not the document class, so the document's properties
    // have to be listed by hand among the diagram's own. A property that is described above but
    // missing from this list does not become part of the class.
    static const TClassInfo info{"TatDiagram", &TComponent::StaticClassInfo(),
        [](TComponent* owner) -> TComponent* { return new TatDiagram(owner); },
        {&PropName(), &PropTag(), &alignWithMargins, &cursor, &hint, &helpType, &helpKeyword, &helpContext, &margins,
         &paintLinesFirst, &nettoExportOffset, &TDiagramDocument::PropAutomaticNodes(), &autoScroll, &autoPage, &background, &snapGrid,
         &TDiagramDocument::PropShowLinkPoints(), &leftRuler, &topRuler, &zoom, &borderColor, &vertScrollBar, &horzScrollBar,
         &mouseWheelMode, &TDiagramDocument::PropActiveLayers(), &linkCursor, &panCursor, &zoomCursor, &ignoreScreenDPI,
         &showCrossIndicators, &pageLines, &PropKeyActions(), &bevelInner, &bevelOuter, &borderStyle, &color, &font,
         &parentColor, &parentCtl3D, &parentFont},
        {}};
    return info;
}

// The helpers receive the diagram while it is still being built, so their constructors must not
// rely on other members being ready. Members are created in the order the class declares them,
// whatever the order here.
TatDiagram::TatDiagram(TComponent* owner)
    : TDiagramDocument(owner)
    , FView(std::make_unique<TDiagramView>(*this))
    , FInput(std::make_unique<TDiagramInput>(*this))
    , FSnapGrid(std::make_unique<TSnapGrid>(this))
    , FBackground(std::make_unique<TDiagramBackground>(this))
    , FPageLines(std::make_unique<TPageLines>(this))
    , FMargins(std::make_unique<TMargins>(this))
{
}

// Everything that needs the view or the input has to happen in this body, since the members are
// destroyed only after it. The loop deletes the first object until the list is empty and so relies
// on each object removing itself from the list as it goes; one that stayed would be deleted twice.
TatDiagram::~TatDiagram()
{
    Destroying();
    TExtentEdges::Forget(*this);
    DestroyEditor();
    // Also sets the mouse state, so the input object must still exist.
    CancelInsert();
    // The objects go while the control is whole: leaving, they reach its view and input.
    while (!FDControls.empty())
        delete FDControls.front();
}

// The cast is unchecked: it holds only while the document's block list contains nothing but
// TCustomDiagramBlock objects. Lines below makes the same demand for lines.
TCustomDiagramBlock* TatDiagram::Blocks(int index) const
{
    return static_cast<TCustomDiagramBlock*>(TDiagramDocument::Blocks(index));
}

TCustomDiagramLine* TatDiagram::Lines(int index) const
{
    return static_cast<TCustomDiagramLine*>(TDiagramDocument::Lines(index));
}

// Replaces any pending object with a new one and returns the resulting mouse state. The class is
// the registered one for the identifier if it is a creatable diagram control; otherwise the
// default class is used. An unknown identifier is therefore no error in itself, and the exception
// comes only when there is no default either.
TDiagramMouseState TatDiagram::StartInsert(const QString& identifier, bool keepInserting)
{
    FKeepInserting = keepInserting;
    const TClassInfo* cls = DefaultDControlClass();
    if (const TRegDControl* entry = FindDControlEntry(identifier))
        if (entry->DControlClass && entry->DControlClass->InheritsFrom(TDiagramControl::StaticClassInfo())
            && entry->DControlClass->Create)
            cls = entry->DControlClass;
    // The member is cleared before the delete, so code reached from the object's destructor no
    // longer finds it as the pending one. CancelInsert keeps the same order.
    if (FInsertingControl) {
        TDiagramControl* old = FInsertingControl;
        FInsertingControl = nullptr;
        delete old;
    }
    if (!cls)
        throw EComponentError(QString("Class %1 not found").arg(identifier));
    // The identifier goes along even when the default class stands in for an unknown one.
    FInsertingControl = CreateDControl(*cls, identifier);
    UnselectAll();
    // Objects drawn one point at a time wait for their first point; the others wait for a single
    // placement.
    SetMouseState(FInsertingControl->InsertsPointByPoint() ? msPointWait : msInsertWait);
    return MouseState();
}

// Hands the pending object to the caller, who owns it from then on. The member becomes null in the
// same step, so a later CancelInsert or StartInsert cannot delete an object that has already been
// placed.
TDiagramControl* TatDiagram::TakeInsertingControl()
{
    return std::exchange(FInsertingControl, nullptr);
}

// May be called with nothing pending: deleting null does nothing, and the mouse state still
// returns to idle, which also ends any other mode.
void TatDiagram::CancelInsert()
{
    TDiagramControl* pending = FInsertingControl;
    FInsertingControl = nullptr;
    delete pending;
    SetMouseState(msIdle);
}

void TatDiagram::Cleared()
{
    CancelInsert();
}

// Drops the references to an object on its way out: the hover, the extent's edges and whatever the
// input holds. A new member that points at an object needs clearing here too, or it would be left
// dangling.
void TatDiagram::ControlLeaving(TDiagramControl* control)
{
    if (FHovered == control)
        FHovered = nullptr;
    // Find may give null, in which case there are no edges to keep up to date.
    if (TExtentEdges* edges = TExtentEdges::Find(*this))
        edges->Leaving(control);
    FInput->ControlRemoved(control);
}

void TatDiagram::ResetSettings()
{
    // The guard lives to the end of the method and so spans all the changes below.
    UpdateGuard update(*this);
    TDiagramDocument::ResetSettings();
    SetMouseState(msIdle);
    FView->SetPrintZoomFactor(1.0);
    FView->SetZoomFactor(1.0);
    // The four numbers are one margin per side, not the corners of a rectangle, which would be
    // empty.
    FPageMargins = Rect(50, 50, 50, 50);
    FBackground->Reset();
    FSnapGrid->SetVisible(false);
    FSnapGrid->SetActive(false);
    FPageLines->SetVisible(false);
    // Where the view stands is stored too, and left out at the origin: a
    // file or undo step without it shows its drawing from there, not from
    // where the document before had scrolled (or a paste had shifted it).
    FView->HorzScrollBar()->SetPosition(0);
    FView->VertScrollBar()->SetPosition(0);
}

// Hit data is dropped on every call, even during painting, because the next mouse event must not
// use old positions.
void TatDiagram::Redraw()
{
    // Something changed: where objects are may have changed too.
    FInput->InvalidateHits();
    // A request made while a frame is being painted only advances the change stamp and does not
    // pass on to the document's Redraw, so painting does not start that path from within itself.
    if (FView->Painting()) {
        ++FChangeStamp;
        return;
    }
    TDiagramDocument::Redraw();
}

void TatDiagram::NotifyModified()
{
    TDiagramDocument::NotifyModified();
}

void TatDiagram::ControlChanged(TDiagramControl* control)
{
    // The edges get the object together with the current number of objects; the view is told
    // afterwards in either case.
    if (TExtentEdges* edges = TExtentEdges::Find(*this))
        edges->Changed(control, FDControls.size());
    FView->ControlChanged(control);
}

const TClassInfo& TatDiagram::StreamDiagramClass() const
{
    return StaticClassInfo();
}

// ---- the view's published names and the document's questions to the view

TDrawContext TatDiagram::DrawContext(TCanvas* canvas) const
{
    return FView->DrawContext(canvas);
}

void TatDiagram::UpdateExtent()
{
    FView->UpdateExtent();
}

void TatDiagram::RequestRepaint()
{
    FView->RequestRepaint();
}

void TatDiagram::DrawDiagram(TCanvas* canvas)
{
    FView->DrawFrame(canvas);
}

// The conversions and sizes below are plain forwards. Zoom and scroll position belong to the view,
// so a change to how points are mapped belongs there and not here.
int TatDiagram::ClientWidth() const { return FView->ClientWidth(); }
int TatDiagram::ClientHeight() const { return FView->ClientHeight(); }
TPoint TatDiagram::DiagramToClient(TPoint p) const { return FView->DiagramToClient(p); }
TPoint TatDiagram::DiagramToClient(TPointX p) const { return FView->DiagramToClient(p); }
TRect TatDiagram::DiagramToClient(const TRect& r) const { return FView->DiagramToClient(r); }
TPoint TatDiagram::ClientToDiagram(TPoint p) const { return FView->ClientToDiagram(p); }
TRect TatDiagram::ClientToDiagram(const TRect& r) const { return FView->ClientToDiagram(r); }
int TatDiagram::Zoom() const { return FView->Zoom(); }
void TatDiagram::SetZoom(int value) { FView->SetZoom(value); }
void TatDiagram::ZoomStep(bool up, const TRect& rect) { FView->ZoomStep(up, rect); }
int TatDiagram::ScreenDPI() const { return FView->ScreenDPI(); }
void TatDiagram::UpdateScrollBars() { FView->UpdateScrollBars(); }
void TatDiagram::PaintDiagram(TCanvas* canvas, TOutputMode mode, TPoint offset) { FView->PaintDiagram(canvas, mode, offset); }
TExportArea TatDiagram::GetExportExtent(TExportExtent kind) const { return FView->GetExportExtent(kind); }
TDiagramRuler* TatDiagram::LeftRuler() const { return FView->LeftRuler(); }
TDiagramRuler* TatDiagram::TopRuler() const { return FView->TopRuler(); }
TDiagramScrollBar* TatDiagram::HorzScrollBar() const { return FView->HorzScrollBar(); }
TDiagramScrollBar* TatDiagram::VertScrollBar() const { return FView->VertScrollBar(); }

// ---- input: the state machine handles the window's events

TDiagramMouseState TatDiagram::MouseState() const { return FInput->State(); }
// StartInsert, CancelInsert and ResetSettings all change state through this call, so the input
// object remains the single holder of the mouse state.
void TatDiagram::SetMouseState(TDiagramMouseState state) { FInput->SetMouseState(state); }
void TatDiagram::MouseDown(TMouseButton button, TShiftState shift, int x, int y) { FInput->MouseDown(button, shift, x, y); }
void TatDiagram::MouseMove(TShiftState shift, int x, int y) { FInput->MouseMove(shift, x, y); }
void TatDiagram::MouseUp(TMouseButton button, TShiftState shift, int x, int y) { FInput->MouseUp(button, shift, x, y); }
// The key is passed by reference, which lets the input change it for the caller.
void TatDiagram::KeyDown(int& key, TShiftState shift) { FInput->KeyDown(key, shift); }
void TatDiagram::SelectNeighbour(TSelectDirection direction) { FInput->SelectNeighbour(direction); }
void TatDiagram::StartPanMode() { FInput->StartPanMode(); }
void TatDiagram::StartZoomMode(bool zoomIn) { FInput->StartZoomMode(zoomIn); }
TDiagramControl* TatDiagram::FindControlAt(TPoint p, bool blocksOnly) const { return FInput->FindControlAt(p, blocksOnly); }
TStretchHandle* TatDiagram::FindHandleAt(TPoint p) const { return FInput->FindHandleAt(p); }
TPoint TatDiagram::GestureStart() const { return FInput->GestureStart; }
TCursor TatDiagram::ScreenCursor() const { return FInput->ScreenCursor; }
void TatDiagram::DrawGesturePreview(TCanvas* canvas) { FInput->DrawGesturePreview(canvas); }

void TatDiagram::DblClick()
{
    // The double click itself reaches the objects through MouseDown (ssDouble).
}

void TatDiagram::MouseLeave()
{
    // Only the cursor is put back. The mouse state is left alone, so a gesture or a pending
    // insertion outlives the pointer leaving the window.
    FInput->ScreenCursor = crDefault;
}

void TatDiagram::KeyUp(int&, TShiftState)
{
}

// ---- the snap grid

TPoint TatDiagram::SnapPoint(TPoint p) const
{
    return FSnapGrid->SnapPoint(p);
}

// Returns true and replaces p only while the grid's Force is on. On false p is untouched, so the
// caller can go on with its own point.
bool TatDiagram::ForcedGridPoint(TPoint& p) const
{
    if (!FSnapGrid->Force())
        return false;
    // The order matters: SnapPoint may move the point first, and RoundToGrid then decides the
    // final position.
    p = FSnapGrid->RoundToGrid(FSnapGrid->SnapPoint(p));
    return true;
}

// ---- settings of the view

void TatDiagram::SetPaintLinesFirst(bool value)
{
    // Like the setters below, it leaves early on an unchanged value, so assigning the same setting
    // again costs no redraw.
    if (value == FPaintLinesFirst)
        return;
    FPaintLinesFirst = value;
    Redraw();
}

void TatDiagram::SetAutoScroll(bool value)
{
    if (value == FAutoScroll)
        return;
    FAutoScroll = value;
    // Turning it on brings the extent up to date at once; turning it off leaves the extent as it
    // stands.
    if (value)
        UpdateExtent();
}

void TatDiagram::SetAutoPage(bool value)
{
    if (value == FAutoPage)
        return;
    FAutoPage = value;
    // The extent is computed before the redraw is asked for, so the new frame can use it.
    // Switching off does neither.
    if (value) {
        UpdateExtent();
        Redraw();
    }
}

void TatDiagram::SetBorderColor(TColor value)
{
    if (value == FBorderColor)
        return;
    FBorderColor = value;
    // The border is the host's concern. Without a host the value is just kept.
    if (TDiagramViewHost* host = FView->Host())
        host->BorderChanged();
}

void TatDiagram::SetBorderStyle(TBorderStyle value)
{
    if (value == FBorderStyle)
        return;
    FBorderStyle = value;
    if (TDiagramViewHost* host = FView->Host())
        host->BorderChanged();
}

void TatDiagram::SetIgnoreScreenDPI(bool value)
{
    if (value == FIgnoreScreenDPI)
        return;
    FIgnoreScreenDPI = value;
    // The rulers measure in screen inches.
    FView->RulerChanged(FView->TopRuler(), false);
}

void TatDiagram::SetShowCrossIndicators(bool value)
{
    if (value == FShowCrossIndicators)
        return;
    FShowCrossIndicators = value;
    Redraw();
}

void TatDiagram::SetColor(TColor value)
{
    // Cleared before the comparison on purpose: setting the very colour the diagram already shows
    // still counts as an own colour and ends following the parent.
    FParentColor = false;
    if (value == FColor)
        return;
    FColor = value;
    Redraw();
}

void TatDiagram::SetParentColor(bool value)
{
    if (value == FParentColor)
        return;
    FParentColor = value;
    // Turning the flag on overwrites the colour, and turning it off keeps the current one. The
    // field is written directly because SetColor would clear the flag that has just been set.
    if (value) {
        // The parent is the main window, whose face is the button face colour.
        FColor = clBtnFace;
        Redraw();
    }
}

void TatDiagram::SetParentFont(bool value)
{
    if (value == FParentFont)
        return;
    FParentFont = value;
    if (value) {
        // The parent window's font, which the diagram then follows.
        TFont parent;
        // The flag is up only during the assignment, which marks this font change as coming from
        // the parent and not from a caller.
        FApplyingParentFont = true;
        Font()->Assign(parent);
        FApplyingParentFont = false;
    }
}

// Takes a window position and gives the hint with the window area it holds for. When it returns
// false, neither output has been touched.
bool TatDiagram::HintAt(TPoint clientPoint, QString& hint, TRect& validRect) const
{
    TPoint p = FView->ClientToDiagram(clientPoint);
    // The topmost shown object under the point, as a mouse press finds it.
    for (auto it = FDControls.rbegin(); it != FDControls.rend(); ++it) {
        // Later objects lie above earlier ones, so the list is walked from its end.
        TDiagramControl* c = *it;
        if (!c->IsShown() || !c->PointInControl(p))
            continue;
        // An object with its hint turned off still covers what lies below, so the search stops
        // here instead of showing the hint of a hidden object.
        if (!c->ShowHint())
            return false;
        hint = c->Hint();
        // The object's rectangle is in diagram units and the caller works in window pixels, hence
        // the conversion back.
        validRect = FView->DiagramToClient(c->GetSurroundRect());
        return true;
    }
    return false;
}

// The diagram's side of anchoring: the acceptance rules, collapsing and
// finding link points.
void TatDiagram::ToggleCollapse(TLinkPoint* linkPoint)
{
    // A null point, or one that cannot collapse, is ignored, so callers may pass a search result
    // without checking it.
    if (linkPoint && linkPoint->CanCollapse())
        linkPoint->SetCollapsed(!linkPoint->Collapsed());
}

// Accepts by default. The handler is asked only when there is a line and at least one anchor; a
// line with both ends free is accepted without a question.
bool TatDiagram::AcceptLink(TCustomDiagramLine* link, TLinkPoint* anchor1, TLinkPoint* anchor2)
{
    bool accept = true;
    if (link && (anchor1 || anchor2) && OnAcceptLink)
        OnAcceptLink(this, link, anchor1, anchor2, accept);
    return accept;
}

// Applies the anchor's own constraint first and lets the handler have the last word. A missing
// point on either side is accepted at once, without calling the handler.
bool TatDiagram::AcceptAnchor(TLinkPoint* linkPoint, TLinkPoint* anchor)
{
    bool accept = true;
    if (!linkPoint || !anchor)
        return accept;
    // The constraint binds only points that belong to a line; a point of any other object passes
    // on to the handler as accepted.
    if (auto* line = dynamic_cast<TCustomDiagramLine*>(linkPoint->Owner())) {
        TLinkPoints* ends = line->LinkPoints();
        switch (anchor->LinkConstraint()) {
        case lcAll:
            break;
        case lcSourceOnly:
            // The first point of a line is its source and the last its target. With three points,
            // index 0 passes here, index 2 passes lcTargetOnly, and the middle one fails both. A
            // line with a single point would pass both.
            accept = ends->Count() > 0 && ends->Items(0) == linkPoint;
            break;
        case lcTargetOnly:
            accept = ends->Count() > 0 && ends->Items(ends->Count() - 1) == linkPoint;
            break;
        case lcNone:
            accept = false;
            break;
        }
    }
    // The handler receives the verdict so far and may overturn it either way, even allowing what
    // lcNone refused.
    if (OnAcceptAnchor)
        OnAcceptAnchor(this, linkPoint, anchor, accept);
    return accept;
}

// Returns the first link point near p, or null. The filters leave out hidden objects, the excluded
// one and, on request, selected objects or points that cannot collapse.
TLinkPoint* TatDiagram::FindLinkPointAt(TPoint p, const TDiagramControl* exclude, bool onlyCollapsable,
                                        bool skipSelected) const
{
    // Nothing is picked through a ruler.
    if (FView->RulerAt(FView->DiagramToClient(p)))
        return nullptr;
    // The tolerance is in diagram units, whatever the zoom.
    constexpr int tolerance = 5;
    // Gives an object's first point in range, not its nearest: where two points of one object lie
    // close together, the lower index wins.
    auto pointOf = [&](const TDiagramControl* c) -> TLinkPoint* {
        if (!c->IsShown() || c == exclude || (skipSelected && c->Selected()))
            return nullptr;
        TLinkPoints* points = c->LinkPoints();
        for (int i = 0; i < points->Count(); ++i) {
            TLinkPoint* lp = points->Items(i);
            if (onlyCollapsable && !lp->CanCollapse())
                continue;
            TPoint q = lp->GetDiagramPoint();
            // The range is a square, edges included: for p at (100, 100) a point at (105, 95) is
            // hit, while one at (106, 100) is not.
            if (std::abs(p.X - q.X) <= tolerance && std::abs(p.Y - q.Y) <= tolerance)
                return lp;
        }
        return nullptr;
    };
    // Blocks are searched before the full list, so a block's point beats a line's point at the
    // same place even if the line lies on top. Within each pass the later object wins.
    for (int i = BlockCount() - 1; i >= 0; --i)
        if (TLinkPoint* lp = pointOf(Blocks(i)))
            return lp;
    for (int i = DControlCount() - 1; i >= 0; --i)
        if (TLinkPoint* lp = pointOf(DControls(i)))
            return lp;
    return nullptr;
}

void TatDiagram::DrawLinkPoint(TCanvas* canvas, TLinkPoint* linkPoint, TPoint at)
{
    if (!canvas || !linkPoint)
        return;
    // The handler may draw the point itself. Unless it sets done, the standard mark is drawn as
    // well, over anything it has painted.
    if (OnDrawLinkPoint) {
        bool done = false;
        OnDrawLinkPoint(this, canvas, linkPoint, at, done);
        if (done)
            return;
    }
    const int x = at.X, y = at.Y;
    // The guard restores pen and brush on both ways out below, so neither the box colours nor the
    // owner's pen leak into later drawing.
    PenBrushGuard saved(canvas);
    TPen* pen = canvas->Pen();
    if (linkPoint->CanCollapse()) {
        // A box with a minus, or a plus while the branch is hidden.
        pen->SetMode(pmCopy);
        pen->SetStyle(psSolid);
        pen->SetWidth(1);
        pen->SetColor(clGray);
        canvas->Brush()->SetStyle(bsSolid);
        canvas->Brush()->SetColor(clWhite);
        // The far edges are given one past the last pixel: x - 4 up to but not including x + 5 is
        // 9 pixels wide, with x in the middle.
        canvas->Rectangle(x - 4, y - 4, x + 5, y + 5);
        pen->SetColor(clBlack);
        // The minus covers x - 2 to x + 2, five pixels, and leaves a gap to the box on both sides.
        canvas->MoveTo(x - 2, y);
        canvas->LineTo(x + 3, y);
        // A vertical stroke of the same length through the centre turns the minus into a plus.
        if (linkPoint->Collapsed()) {
            canvas->MoveTo(x, y - 2);
            canvas->LineTo(x, y + 3);
        }
        return;
    }
    // The cross takes the pen of the object it belongs to; a point without an owner is drawn with
    // the pen already on the canvas.
    if (TDiagramControl* owner = linkPoint->Owner())
        pen->Assign(*owner->LinkPointPen());
    // Two diagonals make a cross of 5 by 5 pixels. Each end point goes one step further than the
    // last pixel wanted, which is why the second line ends at x - 3 and not at x - 2.
    canvas->MoveTo(x - 2, y - 2);
    canvas->LineTo(x + 3, y + 3);
    canvas->MoveTo(x + 2, y - 2);
    canvas->LineTo(x - 3, y + 3);
}
