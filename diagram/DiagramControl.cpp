/*
 * Implements the behaviour shared by every diagram object: its published properties, its tie to a
 * diagram, selection and visibility, font, text cells, handles and the lines anchored to it.
 * Setters store the value first and then report through MarkChanged, or through Changed when a
 * redraw is needed too. Those that can hide the object end with CheckShown, which drops the
 * selection. Text is drawn from DrawCells through DrawCell to DrawCellText, all using the one
 * scratch drawer, which must be loaded before each use. SetDiagram is the single way in and out of
 * a diagram, and destruction goes through it by way of ReleaseFromDiagram.
 */
#include "diagram/DiagramControl.h"

#include "diagram/BlockDrawer.h"
#include "diagram/TextCell.h"
#include "diagram/Canvas.h"
#include "diagram/DiagramDocument.h"
#include "diagram/Graphics.h"
#include "diagram/Rounding.h"
#include "diagram/LinkPoint.h"
#include "diagram/StretchHandle.h"

// The names stand in the order of the TControlRestriction enumerators, so a change to one list
// needs the same change in the other.
const TEnumInfo& ControlRestrictionInfo()
{
    static const TEnumInfo info{"TControlRestriction",
        {"crNoMove", "crNoResize", "crNoRotation", "crNoEdit", "crNoDelete", "crKeepRatio", "crNoClipboard", "crNoSelect"}};
    return info;
}

// ---- property descriptors of the common fields

const TPropInfo& TDiagramControl::PropCursor()
{
    // Being a local static, the descriptor is built on the first call, so class tables in other
    // source files can ask for it whatever the order of static initialisation. The descriptors
    // below do the same.
    static const TPropInfo p = props::Cursor<TDiagramControl>("Cursor", &TDiagramControl::Cursor, &TDiagramControl::SetCursor);
    return p;
}

const TPropInfo& TDiagramControl::PropTextCells()
{
    static const TPropInfo p = props::Collection<TDiagramControl, TTextCells>("TextCells", &TDiagramControl::TextCells);
    return p;
}

const TPropInfo& TDiagramControl::PropFont()
{
    // The font is stored only while DiagramFont is off. With it on, the font is taken from the
    // diagram again by Loaded or on joining.
    static const TPropInfo p = props::StoredIf(props::Object<TDiagramControl, TFont>("Font", &TDiagramControl::Font),
                                               &TDiagramControl::IsFontStored);
    return p;
}

const TPropInfo& TDiagramControl::PropDiagramFont()
{
    static const TPropInfo p = props::Bool<TDiagramControl>("DiagramFont", &TDiagramControl::DiagramFont, &TDiagramControl::SetDiagramFont);
    return p;
}

const TPropInfo& TDiagramControl::PropStringData()
{
    static const TPropInfo p = props::String<TDiagramControl>("StringData", &TDiagramControl::StringData, &TDiagramControl::SetStringData);
    return p;
}

const TPropInfo& TDiagramControl::PropVisible()
{
    static const TPropInfo p = props::Bool<TDiagramControl>("Visible", &TDiagramControl::Visible, &TDiagramControl::SetVisible);
    return p;
}

const TPropInfo& TDiagramControl::PropLayer()
{
    static const TPropInfo p = props::Int<TDiagramControl>("Layer", &TDiagramControl::Layer, &TDiagramControl::SetLayer);
    return p;
}

const TPropInfo& TDiagramControl::PropLinkPoints()
{
    static const TPropInfo p = props::Collection<TDiagramControl, TLinkPoints>("LinkPoints", &TDiagramControl::LinkPoints);
    return p;
}

const TPropInfo& TDiagramControl::PropRestrictions()
{
    static const TPropInfo p = props::Set<TDiagramControl, TControlRestriction>(
        "Restrictions", ControlRestrictionInfo(), &TDiagramControl::Restrictions, &TDiagramControl::SetRestrictions);
    return p;
}

const TPropInfo& TDiagramControl::PropShowHint()
{
    static const TPropInfo p = props::Bool<TDiagramControl>("ShowHint", &TDiagramControl::ShowHint, &TDiagramControl::SetShowHint);
    return p;
}

const TPropInfo& TDiagramControl::PropParentShowHint()
{
    static const TPropInfo p = props::Bool<TDiagramControl>("ParentShowHint", &TDiagramControl::ParentShowHint, &TDiagramControl::SetParentShowHint);
    return p;
}

const TPropInfo& TDiagramControl::PropHint()
{
    static const TPropInfo p = props::String<TDiagramControl>("Hint", &TDiagramControl::Hint, &TDiagramControl::SetHint);
    return p;
}

const TPropInfo& TDiagramControl::PropExtraDControlID()
{
    // Storing depends on the value differing from the class name, so an identifier set explicitly
    // to the class name is left out just like an empty one, and reads back the same.
    static const TPropInfo p = props::StoredIf(
        props::String<TDiagramControl>("DControlID", &TDiagramControl::DControlID, &TDiagramControl::SetDControlID),
        &TDiagramControl::IsDControlIDStored);
    return p;
}

const TPropInfo& TDiagramControl::PropExtraCollapsed()
{
    static const TPropInfo p = props::Bool<TDiagramControl>("Collapsed", &TDiagramControl::Collapsed, &TDiagramControl::SetCollapsed);
    return p;
}

const TClassInfo& TDiagramControl::StaticClassInfo()
{
    // Only Name, Tag and the two extra properties are listed here. The other common descriptors do
    // nothing until a derived class puts them in its own table.
    static const TClassInfo info{"TDiagramControl", &TComponent::StaticClassInfo(), {},
        {&TComponent::PropName(), &TComponent::PropTag()},
        {&PropExtraDControlID(), &PropExtraCollapsed()}};
    return info;
}

// ---- life

TDiagramControl::TDiagramControl(TComponent* owner)
    : TComponent(owner)
    , FTextCells(std::make_unique<TTextCells>(this))
    , FLinkPoints(std::make_unique<TLinkPoints>(this))
{
    FFont->SetOwner(this);
    FFont->OnChange = [this](TObject*) { FontSettingChanged(); };
    // Colours are set before the OnChange handlers are attached, so these defaults do not run
    // Changed during construction.
    FLinkPointPen->SetColor(clBlue);
    FLinkPointPen->SetOwner(this);
    FLinkPointPen->OnChange = [this](TObject*) { Changed(); };
    FLinkPointBrush->SetColor(clBlack);
    FLinkPointBrush->SetOwner(this);
    FLinkPointBrush->OnChange = [this](TObject*) { Changed(); };
}

TDiagramControl::~TDiagramControl()
{
    ReleaseFromDiagram();
    // Points that still name this object as their anchor (with an index that
    // addresses none of its points) must not keep pointing at it.
    while (!FAnchorReferrers.empty()) {
        // The loop ends only if SetAnchorObject(nullptr) takes the point off FAnchorReferrers, so
        // that call must keep doing so.
        TLinkPoint* p = FAnchorReferrers.back();
        p->SetAnchorObject(nullptr);
        p->FAnchorIndex = -1;
    }
    // Collections go before the settings they may refer to.
    FTextCells.reset();
    FHandles.reset();
    FLinkPoints.reset();
}

TStretchHandles* TDiagramControl::Handles() const
{
    if (!FHandles) {
        // FHandles is assigned before InitHandles runs, so a call to Handles() from inside it
        // returns the list being filled instead of starting a second one.
        FHandles = std::make_unique<TStretchHandles>(const_cast<TDiagramControl*>(this));
        // Laying out the handles reports nothing: the object did not change.
        auto report = std::move(FHandles->OnUpdate);
        // Moving from the handler does not promise to leave it empty, so it is cleared explicitly
        // to keep InitHandles silent.
        FHandles->OnUpdate = nullptr;
        const_cast<TDiagramControl*>(this)->InitHandles(*FHandles);
        FHandles->OnUpdate = std::move(report);
    }
    return FHandles.get();
}

void TDiagramControl::ReleaseFromDiagram()
{
    Destroying();
    if (FDiagram) {
        // The editor is closed while FDiagram is still set; after SetDiagram(nullptr) there would
        // be no diagram to ask.
        FDiagram->CloseEditorFor(this);
        SetDiagram(nullptr);
    }
    // Leaving the diagram let go of the attached lines; an object that was in
    // no diagram lets go of them here.
    NotifyAnchoredLinks(true);
}

// ---- virtual operations

void TDiagramControl::Loaded()
{
    TComponent::Loaded();
    // Does nothing while the object is in no diagram; DiagramChanging then takes the font when it
    // joins one.
    ApplyDiagramFont();
    AngleChanged();
}

void TDiagramControl::DrawCellText(TCanvas* canvas, TFont* font, TCellTextInfo& info)
{
    info.Extent = RenderCellText(this, canvas, font, info, true);
}

// Runs the same layout routine as DrawCellText with drawing switched off, so the two agree. It is
// not virtual: a family that overrides DrawCellText with another layout is still measured by this
// one.
TRect TDiagramControl::MeasureCellText(TCanvas* canvas, TFont* font, const TCellTextInfo& info) const
{
    return RenderCellText(this, canvas, font, info, false);
}

namespace {
// The diagram that reports a link between an object and a line: the object's,
// or the line's while the object is on its way out of its diagram (which
// releases the attached ends after it has left).
TDiagramDocument* LinkDiagram(TDiagramDocument* own, TLinkPoint* lineEnd)
{
    if (own)
        return own;
    TDiagramControl* line = lineEnd ? lineEnd->Owner() : nullptr;
    return line ? line->Diagram() : nullptr;
}
} // namespace

void TDiagramControl::LinkAdded(TCustomDiagramLine* link, TLinkPoint* linkPoint)
{
    TDiagramDocument* d = LinkDiagram(FDiagram, linkPoint);
    if (d && d->OnLinkAdded)
        d->OnLinkAdded(d, this, link, linkPoint);
}

void TDiagramControl::LinkRemoved(TCustomDiagramLine* link, TLinkPoint* linkPoint)
{
    // Unlike LinkAdded, this stays silent while the document is being destroyed, so handlers are
    // not called on a document that is going away.
    TDiagramDocument* d = LinkDiagram(FDiagram, linkPoint);
    if (d && !d->IsDestroying() && d->OnLinkRemoved)
        d->OnLinkRemoved(d, this, link, linkPoint);
}

void TDiagramControl::AngleChanged()
{
    for (int i = 0; i < FTextCells->Count(); ++i)
        FTextCells->Items(i)->SyncControlAngle();
}

void TDiagramControl::Changed()
{
    MarkChanged();
    if (FDiagram)
        FDiagram->Redraw();
}

void TDiagramControl::MarkChanged()
{
    // NoteChangeMark runs only on the step from unmarked to marked, ControlChanged on every call.
    // After ClearChangeMark, two changes in a row give one note and two ControlChanged calls. A
    // new object starts marked, so its first changes give no note.
    if (!FChangeMarked && FDiagram)
        FDiagram->NoteChangeMark(this);
    FChangeMarked = true;
    if (FDiagram)
        FDiagram->ControlChanged(this);
}

namespace {

// Puts the canvas brush style back when the scope ends, also on failure.
class BrushStyleGuard {
public:
    explicit BrushStyleGuard(TCanvas* canvas) : FCanvas(canvas), FStyle(canvas->Brush()->Style()) {}
    ~BrushStyleGuard() { FCanvas->Brush()->SetStyle(FStyle); }
    // A copy would restore the style a second time, at the end of its own scope.
    BrushStyleGuard(const BrushStyleGuard&) = delete;
    BrushStyleGuard& operator=(const BrushStyleGuard&) = delete;

private:
    TCanvas* FCanvas;
    TBrushStyle FStyle;
};

// The drawer turning about the rotation centre of the object's cells.
void LoadCellDrawer(TBlockDrawer* drawer, TCanvas* canvas, const TRect& rect, TPoint center, double angle)
{
    // Custom centre mode is needed because a cell turns about the middle of the whole object, not
    // about its own middle.
    drawer->Canvas = canvas;
    drawer->CurrentRect = rect;
    drawer->RotationMode = rmCustomCenter;
    drawer->RotationCenter = center;
    drawer->SetAngle(angle);
}

} // namespace

void TDiagramControl::DrawCells(TCanvas* canvas)
{
    if (!FDiagram)
        return;
    // Text and frames go over what lies below.
    BrushStyleGuard brushStyle(canvas);
    canvas->Brush()->SetStyle(bsClear);
    const TTextCell* editing = FDiagram->DrawContext(canvas).EditingCell;
    for (int i = 0; i < FTextCells->Count(); ++i) {
        TTextCell* cell = FTextCells->Items(i);
        // The cell being edited, as named by the draw context, is left out so its text is not
        // painted along with the editor's.
        if (!cell->Visible() || cell == editing)
            continue;
        DrawCell(canvas, cell);
    }
}

void TDiagramControl::DrawCell(TCanvas* canvas, TTextCell* cell)
{
    if (!FDiagram)
        return;
    const TRect cr = CellRectToCanvas(FDiagram, cell->CellDiagramRect());
    const TRect bounds = GetBoundsRect();
    // The centre comes from the object's bounds and is converted to canvas units like the cell
    // rectangle, since both enter the same rotation.
    const TPoint center = CellPointToCanvas(FDiagram, {qm::Mid(bounds.Left, bounds.Right), qm::Mid(bounds.Top, bounds.Bottom)});
    const double angle = cell->Angle();

    TCellTextInfo info;
    info.Text = cell->Text();
    info.Alignment = cell->Alignment();
    info.VertAlign = cell->VertAlign();
    info.WordWrap = cell->WordWrap();
    info.Center = center;
    if (cell->RotateFont()) {
        info.Angle = angle;
        info.Rect = cr;
    } else {
        // Upright text whose place still follows the turn.
        info.Angle = 0;
        // Only the middle of the cell is turned, and the rectangle is shifted by the same amount,
        // keeping its size and upright sides. For a cell {0, 0, 20, 10} and a centre of (30, 5), a
        // half turn takes the middle (10, 5) to (50, 5), so dx is 40 and the rectangle becomes
        // {40, 0, 60, 10}.
        TPoint mid{qm::Mid(cr.Left, cr.Right), qm::Mid(cr.Top, cr.Bottom)};
        TPoint turned = TurnPoint(mid, center, angle);
        int dx = turned.X - mid.X, dy = turned.Y - mid.Y;
        info.Rect = {cr.Left + dx, cr.Top + dy, cr.Right + dx, cr.Bottom + dy};
    }

    TBlockDrawer* drawer = Drawer();
    LoadCellDrawer(drawer, canvas, cr, center, angle);
    TTextCellFrame* frame = cell->CellFrame();
    if (frame->Visible()) {
        TRect fr = info.Rect;
        if (frame->AutoFrame()) {
            int m = frame->AutoFrameMargin();
            // An automatic frame follows the measured text instead of the cell. Text covering {10,
            // 10, 50, 20} with a margin of 3 gives {7, 7, 53, 23}.
            fr = MeasureCellText(canvas, cell->Font(), info);
            fr = {fr.Left - m, fr.Top - m, fr.Right + m, fr.Bottom + m};
        }
        PenBrushGuard penBrush(canvas);
        // An opaque frame is painted twice: first filled solid with its Color, then again with its
        // own brush and pen, so a patterned brush has that colour behind it. A transparent frame
        // gets the second pass only.
        if (!frame->Transparent()) {
            canvas->Brush()->SetStyle(bsSolid);
            canvas->Brush()->SetColor(frame->Color());
            canvas->Pen()->Assign(*frame->Pen());
            drawer->DrawRect(fr);
        }
        canvas->Brush()->Assign(*frame->Brush());
        canvas->Pen()->Assign(*frame->Pen());
        drawer->DrawRect(fr);
    }

    // The text is drawn inside each branch because the clip lasts only as long as the guard's
    // scope.
    if (cell->Clip()) {
        // Replaces any clip in force, the block outline's too.
        ClipGuard clip(canvas);
        if (info.Angle != 0) {
            const TRect& t = info.Rect;
            // Loaded again because the frame was drawn through the same scratch drawer. The clip
            // has to be a turned polygon here; upright text, even when its place was shifted,
            // needs only a rectangle.
            LoadCellDrawer(drawer, canvas, t, center, info.Angle);
            canvas->SelectClipPolygon(drawer->RotatePoints(
                {{t.Left, t.Top}, {t.Right, t.Top}, {t.Right, t.Bottom}, {t.Left, t.Bottom}, {t.Left, t.Top}}));
        } else
            canvas->SelectClipRect(info.Rect);
        DrawCellText(canvas, cell->Font(), info);
    } else {
        DrawCellText(canvas, cell->Font(), info);
    }
}

void TDiagramControl::DrawHandle(TCanvas* canvas, TStretchHandle* handle)
{
    if (!canvas || !handle || !handle->Visible())
        return;
    // A rotation handle disappears when rotation is forbidden, while a size handle stays and turns
    // grey under crNoResize.
    if (handle->Style() == hsRotate && FRestrictions.Contains(crNoRotation))
        return;
    TPoint p = GetHandlePosition(handle);
    // NoPoint is how an override of GetHandlePosition says the handle has no place to be drawn.
    if (p == NoPoint)
        return;
    if (FDiagram)
        p = FDiagram->DrawContext().ToDevice(p);
    // The offsets below are added after the conversion to device units, so handles keep their size
    // at any zoom. With x = 10, a size handle spans 8 to 13.
    const int x = p.X, y = p.Y;
    PenBrushGuard saved(canvas);
    TPen* pen = canvas->Pen();
    TBrush* brush = canvas->Brush();
    switch (handle->Style()) {
    case hsSize:
        brush->SetStyle(bsSolid);
        brush->SetColor(FRestrictions.Contains(crNoResize) ? clGray : clBlack);
        canvas->FillRect({x - 2, y - 2, x + 3, y + 3});
        break;
    case hsRotate:
        brush->SetStyle(bsClear);
        pen->SetMode(pmCopy);
        pen->SetStyle(psSolid);
        pen->SetWidth(1);
        pen->SetColor(clBlack);
        canvas->Ellipse(x - 2, y - 2, x + 3, y + 3);
        break;
    case hsCustom:
        brush->SetStyle(bsSolid);
        brush->SetColor(clYellow);
        pen->SetMode(pmCopy);
        pen->SetStyle(psSolid);
        pen->SetWidth(1);
        pen->SetColor(clBlack);
        canvas->Polygon({{x, y - 3}, {x + 3, y}, {x, y + 3}, {x - 3, y}});
        break;
    }
}

TPoint TDiagramControl::GetHandlePosition(const TStretchHandle* handle) const
{
    return {qm::Round(handle->OrX()), qm::Round(handle->OrY())};
}

TPoint TDiagramControl::GetLinkPointPosition(const TLinkPoint* linkPoint) const
{
    return {qm::Round(linkPoint->OrX()), qm::Round(linkPoint->OrY())};
}

void TDiagramControl::DiagramChanging(TDiagramDocument* oldDiagram, TDiagramDocument* newDiagram)
{
    // SetDiagram has already stored the new diagram in FDiagram, so ApplyDiagramFont reads the new
    // font. On leaving, the object keeps the font it had.
    if (newDiagram)
        ApplyDiagramFont();
}

const TClassInfo& TDiagramControl::LinkPointClass() const
{
    return TLinkPoint::StaticClassInfo();
}

// ---- joining and leaving

void TDiagramControl::SetName(const QString& name)
{
    TComponent::SetName(name);
    MarkChanged();
}

void TDiagramControl::SetDiagram(TDiagramDocument* diagram)
{
    if (diagram == FDiagram)
        return;
    TDiagramDocument* old = FDiagram;
    // Set before either document is told, so a nested SetDiagram with the same target returns at
    // the check above. It also means FDiagram no longer names the old diagram while RemoveDControl
    // runs, which is why LinkDiagram falls back on the line's diagram.
    FDiagram = diagram;
    DiagramChanging(old, diagram);
    if (old)
        old->RemoveDControl(this);
    if (diagram)
        diagram->AddDControl(this);
}

// ---- fields

bool TDiagramControl::Selected() const
{
    // The restriction masks the stored flag, because SetRestrictions does not itself clear
    // FSelected.
    return !FRestrictions.Contains(crNoSelect) && FSelected;
}

void TDiagramControl::SetSelected(bool value)
{
    if (FRestrictions.Contains(crNoSelect))
        value = false;
    // Selecting an object that is not shown is refused, but unselecting one must pass: CheckShown
    // calls this just after the object was hidden.
    if (value == FSelected || (value && !IsShown()))
        return;
    // Stored before the document is told, so a nested call with the same value returns early.
    // SelectedChanged comes last, when the document has handled the change.
    FSelected = value;
    if (FDiagram) {
        if (value)
            FDiagram->SelectDControl(this);
        else
            FDiagram->UnselectDControl(this);
    }
    SelectedChanged();
}

void TDiagramControl::SetRestrictions(TControlRestrictions value)
{
    FRestrictions = value;
    // crNoSelect changes what Selected reads, and with it the counts.
    if (FDiagram)
        FDiagram->RecountSelected(this);
    MarkChanged();
}

void TDiagramControl::SetVisible(bool value)
{
    if (value == FVisible)
        return;
    FVisible = value;
    Changed();
    // Hiding drops the selection; showing the object again does not bring it back.
    CheckShown();
}

void TDiagramControl::SetLayer(int value)
{
    if (value == FLayer)
        return;
    FLayer = value;
    Changed();
    CheckShown();
}

void TDiagramControl::SetCollapsed(bool value)
{
    FCollapsed = value;
    MarkChanged();
    CheckShown();
}

void TDiagramControl::SetShowHint(bool value)
{
    FShowHint = value;
    MarkChanged();
}

void TDiagramControl::SetParentShowHint(bool value)
{
    FParentShowHint = value;
    // Copies the diagram's setting at this moment. Outside a diagram, ShowHint keeps its value.
    if (value && FDiagram)
        FShowHint = FDiagram->ShowHint();
    MarkChanged();
}

void TDiagramControl::SetDiagramFont(bool value)
{
    if (value == FDiagramFont)
        return;
    // Must be set before ApplyDiagramFont, which returns at once while the flag is off. Switching
    // it off leaves the current font as it is, now stored with the object.
    FDiagramFont = value;
    MarkChanged();
    if (value)
        ApplyDiagramFont();
}

QString TDiagramControl::DControlID() const
{
    return FDControlID.isEmpty() ? ClassName() : FDControlID;
}

void TDiagramControl::SetAngle(double value)
{
    // Angles are compared as they stand, without normalising, so 0 and 360 count as different
    // values.
    if (value == FAngle)
        return;
    FAngle = value;
    AngleChanged();
    Changed();
}

// ---- other operations

bool TDiagramControl::IsShown() const
{
    // An object in no diagram is never shown, and so cannot be selected either.
    return FVisible && FDiagram && FDiagram->IsLayerActive(FLayer) && !FCollapsed;
}

void TDiagramControl::CheckShown()
{
    if (!IsShown())
        SetSelected(false);
}

namespace {
// Clears a busy flag when the scope ends, also on failure.
class BusyFlag {
public:
    explicit BusyFlag(bool& flag) : FFlag(flag) { FFlag = true; }
    // Resets to false rather than to the earlier value, so it may only be used where the flag was
    // just found clear.
    ~BusyFlag() { FFlag = false; }
private:
    bool& FFlag;
};
} // namespace

void TDiagramControl::NotifyAnchoredLinks(bool detach)
{
    // Moving or releasing a line can lead back to this object; the flag stops such a chain from
    // going round.
    if (FNotifyingLinks)
        return;
    BusyFlag busy(FNotifyingLinks);
    // Collected first: detaching changes the lists being walked.
    std::vector<TLinkPoint*> anchored;
    for (int i = 0; i < FLinkPoints->Count(); ++i) {
        const auto& links = FLinkPoints->Items(i)->AnchoredLinks();
        anchored.insert(anchored.end(), links.begin(), links.end());
    }
    // The copied pointers are used across these calls, so nothing reached from AnchorTargetChanged
    // may delete a link point in the list.
    for (TLinkPoint* lp : anchored) {
        lp->AnchorTargetChanged(detach);
        // The line follows (or lets go): its stored form and its place change.
        if (TDiagramControl* line = lp->Owner())
            line->MarkChanged();
    }
}

void TDiagramControl::FontSettingChanged()
{
    FontChanged();
}

void TDiagramControl::FontChanged()
{
    // A change made directly to the font detaches the object from the diagram font.
    // ApplyDiagramFont raises its flag so that its own Assign, which arrives here through
    // OnChange, does not count as one.
    if (!FApplyingDiagramFont)
        FDiagramFont = false;
    for (int i = 0; i < FTextCells->Count(); ++i)
        FTextCells->Items(i)->SyncControlFont();
    Changed();
}

void TDiagramControl::ApplyDiagramFont()
{
    if (!FDiagram || !FDiagramFont)
        return;
    FApplyingDiagramFont = true;
    try {
        FFont->Assign(*FDiagram->Font());
    } catch (...) {
        // Were the flag left up after a failure, later direct font changes would no longer switch
        // DiagramFont off.
        FApplyingDiagramFont = false;
        throw;
    }
    FApplyingDiagramFont = false;
    FDiagramFont = true;
}

TTextCell* TDiagramControl::FirstTextCell()
{
    // Asking for the first cell adds one when there is none. Use HasTextCells to find out without
    // altering the object.
    if (FTextCells->Count() == 0)
        FTextCells->AddItem();
    return FTextCells->Items(0);
}

bool TDiagramControl::HasTextCells() const
{
    return FTextCells->Count() > 0;
}

TTextCell* TDiagramControl::NextTextCell(TTextCell* cell, bool forward) const
{
    int count = FTextCells->Count();
    if (count == 0)
        return nullptr;
    // With no current cell, or one that is not in this list, the walk starts at the first cell in
    // either direction.
    if (!cell)
        return FTextCells->Items(0);
    int i = FTextCells->IndexOf(cell);
    if (i < 0)
        return FTextCells->Items(0);
    // Wraps at both ends. With three cells, forward from 2 gives 3 % 3 = 0, and back from 0 gives
    // (0 - 1 + 3) % 3 = 2; adding count avoids the negative remainder C++ would give for -1. A
    // single cell is its own neighbour.
    i = forward ? (i + 1) % count : (i - 1 + count) % count;
    return FTextCells->Items(i);
}

void TDiagramControl::EditText()
{
    // Does nothing outside a diagram. crNoEdit is not tested here, so the call is passed on
    // whatever the restrictions are.
    if (FDiagram)
        FDiagram->EditControlText(this);
}
