/*
 * Runs a diagram's lists of controls, blocks, lines and selected objects, and carries out
 * selection, insertion, moving, deleting and change reports on them. The lists hold plain
 * pointers, so a control has to leave them through RemoveDControl when it is deleted; several
 * loops here end only because of that. Nested counters for updates, moves, loading, edit steps and
 * selection changes hold work back until the outermost one closes. Most changes finish in Redraw,
 * which drops remembered positions and asks for a repaint, and changes to the list of controls
 * also reach NotifyModified. The first part describes the properties for the stream.
 */
#include "diagram/Diagram.h"

#include <QPolygon>
#include <QRegion>
#include <algorithm>
#include <utility>

#include "blocks/CustomDiagramBlock.h"
#include "blocks/DiagramBlock.h"
#include "diagram/Errors.h"
#include "diagram/Graphics.h"
#include "diagram/Registry.h"
#include "diagram/UndoStack.h"
#include "diagram/EditStep.h"
#include "diagram/input/DiagramInput.h"
#include "lines/CustomDiagramLine.h"
#include "lines/LinkPoint.h"
#include "diagram/output/PageLines.h"
#include "diagram/view/DiagramBackground.h"
#include "diagram/view/DiagramRuler.h"
#include "diagram/view/DiagramScrollBar.h"
#include "diagram/view/Margins.h"
#include "diagram/view/SnapGrid.h"

// The table is built on the first call, so other static tables can use it whatever the order in
// which source files are initialised.
const TEnumInfo& DiagramKeyActionInfo()
{
    static const TEnumInfo info{"TDiagramKeyAction", {"kaEscape", "kaMove", "kaPage", "kaResize", "kaSelect"}};
    return info;
}

// Each call returns the same static object. The class information keeps its address, so it has to
// live as long as the program.
const TPropInfo& TatDiagram::PropActiveLayers()
{
    static const TPropInfo p = props::Int<TatDiagram>("ActiveLayers", &TatDiagram::ActiveLayers, &TatDiagram::SetActiveLayers);
    return p;
}

const TPropInfo& TatDiagram::PropAutomaticNodes()
{
    static const TPropInfo p = props::Bool<TatDiagram>("AutomaticNodes", &TatDiagram::AutomaticNodes, &TatDiagram::SetAutomaticNodes);
    return p;
}

const TPropInfo& TatDiagram::PropShowLinkPoints()
{
    static const TPropInfo p = props::Bool<TatDiagram>("ShowLinkPoints", &TatDiagram::ShowLinkPoints, &TatDiagram::SetShowLinkPoints);
    return p;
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
    // Settings objects are registered with a getter alone: they are changed in place and never
    // replaced, so pointers to them stay valid.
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
    // Whether this is stored is asked of the diagram through IsColorStored, and for the font
    // through IsFontStored, instead of being compared with a fixed default here.
    static const TPropInfo color = props::StoredIf(props::Color<D>("Color", &D::Color, &D::SetColor), &D::IsColorStored);
    static const TPropInfo font = props::StoredIf(props::Object<D, TFont>("Font", &D::Font), &D::IsFontStored);
    static const TPropInfo parentColor = props::Bool<D>("ParentColor", &D::ParentColor, &D::SetParentColor, true);
    static const TPropInfo parentCtl3D = props::Bool<D>("ParentCtl3D", &D::ParentCtl3D, &D::SetParentCtl3D, false);
    static const TPropInfo parentFont = props::Bool<D>("ParentFont", &D::ParentFont, &D::SetParentFont, true);

    // The list takes addresses, so every property above must be static; a plain local would leave
    // dangling pointers after the first call. A new property has to be both defined above and
    // added here.
    static const TClassInfo info{"TatDiagram", &TComponent::StaticClassInfo(),
        [](TComponent* owner) -> TComponent* { return new TatDiagram(owner); },
        {&PropName(), &PropTag(), &alignWithMargins, &cursor, &hint, &helpType, &helpKeyword, &helpContext, &margins,
         &paintLinesFirst, &nettoExportOffset, &PropAutomaticNodes(), &autoScroll, &autoPage, &background, &snapGrid,
         &PropShowLinkPoints(), &leftRuler, &topRuler, &zoom, &borderColor, &vertScrollBar, &horzScrollBar,
         &mouseWheelMode, &PropActiveLayers(), &linkCursor, &panCursor, &zoomCursor, &ignoreScreenDPI,
         &showCrossIndicators, &pageLines, &PropKeyActions(), &bevelInner, &bevelOuter, &borderStyle, &color, &font,
         &parentColor, &parentCtl3D, &parentFont},
        {}};
    return info;
}

// The parts receive this while the diagram is still being built, so their constructors may keep
// the pointer but must not count on other parts being there yet.
TatDiagram::TatDiagram(TComponent* owner)
    : TComponent(owner)
    , FInput(std::make_unique<TDiagramInput>(*this))
    , FFont(std::make_unique<TFont>())
    , FLeftRuler(std::make_unique<TDiagramRuler>(this, rpLeft))
    , FTopRuler(std::make_unique<TDiagramRuler>(this, rpTop))
    , FSnapGrid(std::make_unique<TSnapGrid>(this))
    , FBackground(std::make_unique<TDiagramBackground>(this))
    , FHorzScrollBar(std::make_unique<TDiagramScrollBar>(this, sbHorizontal))
    , FVertScrollBar(std::make_unique<TDiagramScrollBar>(this, sbVertical))
    , FPageLines(std::make_unique<TPageLines>(this))
    , FMargins(std::make_unique<TMargins>(this))
{
    FFont->SetOwner(this);
    // The font is edited in place, so this callback is how the diagram learns of a change.
    // Capturing this is sound because the diagram owns the font.
    FFont->OnChange = [this](TObject*) { DiagramFontChanged(); };
    ClearUndoStack();
}

TatDiagram::~TatDiagram()
{
    // Comes first so that the removals below find IsDestroying true and raise no events and fit no
    // extent.
    Destroying();
    DestroyEditor();
    CancelInsert();
    // Ends only because each deleted control takes itself out of FDControls. The front is read
    // afresh each time, since a deletion may remove other controls too.
    while (!FDControls.empty())
        delete FDControls.front();
}

// ---- lists

int TatDiagram::SelectedBlockCount() const
{
    // Counted by walking the blocks on each call, so there is no stored number to keep in step,
    // but a loop should not call it repeatedly.
    return int(std::count_if(FBlocks.begin(), FBlocks.end(), [](auto* b) { return b->Selected(); }));
}

int TatDiagram::SelectedLineCount() const
{
    return int(std::count_if(FLines.begin(), FLines.end(), [](auto* l) { return l->Selected(); }));
}

int TatDiagram::IndexOfDControl(const TDiagramControl* control) const
{
    auto it = std::find(FDControls.begin(), FDControls.end(), control);
    return it == FDControls.end() ? -1 : int(it - FDControls.begin());
}

namespace {
// Whole documents go front first (Clear) or back first (their owner going
// away); both ends are tried before a search, so neither is quadratic.
template <class List, class T>
void RemoveFrom(List& list, T* item)
{
    // back() and front() on an empty list are undefined, so this test has to come first. An item
    // that is not in the list is ignored, and one call removes at most one entry.
    if (list.empty())
        return;
    if (list.back() == item) {
        list.pop_back();
        return;
    }
    if (list.front() == item) {
        list.pop_front();
        return;
    }
    auto it = std::find(list.begin(), list.end(), item);
    if (it != list.end())
        list.erase(it);
}
} // namespace

// The control is in the list before OnInsertDControl runs, so a handler can already find it. Grid
// alignment comes after the event and therefore has the last word on a block's position. The cast
// to a block works only once the object is constructed that far; inside a base constructor it
// would give null.
void TatDiagram::AddDControl(TDiagramControl* control)
{
    FDControls.push_back(control);
    if (control->Selected())
        FSelecteds.push_back(control);
    if (!IsLoading() && OnInsertDControl)
        OnInsertDControl(this, control);
    if (auto* block = dynamic_cast<TCustomDiagramBlock*>(control))
        ForceToGrid(block);
    // While a stream is read the extent is fitted once, when reading ends;
    // fitting after every object would make reading quadratic.
    if (!IsReading())
        UpdateExtent();
    Redraw();
    NotifyModified();
}

// Every pointer to the control is dropped before OnRemoveDControl runs, so a handler cannot reach
// it through the hover state, the input or the lists. While the diagram itself is going away, only
// this bookkeeping is done.
void TatDiagram::RemoveDControl(TDiagramControl* control)
{
    if (FHovered == control)
        FHovered = nullptr;
    FInput->ControlRemoved(control);
    RemoveFrom(FDControls, control);
    RemoveFrom(FSelecteds, control);
    if (!IsDestroying() && OnRemoveDControl)
        OnRemoveDControl(this, control);
    if (!IsDestroying()) {
        UpdateExtent();
        Redraw();
    }
    NotifyModified();
}

void TatDiagram::AddBlock(TCustomDiagramBlock* block)
{
    FBlocks.push_back(block);
}

void TatDiagram::RemoveBlock(TCustomDiagramBlock* block)
{
    RemoveFrom(FBlocks, block);
}

void TatDiagram::AddLine(TCustomDiagramLine* line)
{
    FLines.push_back(line);
}

void TatDiagram::RemoveLine(TCustomDiagramLine* line)
{
    RemoveFrom(FLines, line);
}

// ---- selection

void TatDiagram::SelectDControl(TDiagramControl* control)
{
    // AddDControl may have listed the control already. A second entry would survive RemoveFrom,
    // which takes out only one, and would point to a deleted object later.
    if (std::find(FSelecteds.begin(), FSelecteds.end(), control) == FSelecteds.end())
        FSelecteds.push_back(control);
    SelectionChangeGuard bracket(*this);
    if (OnSelectDControl)
        OnSelectDControl(this, control);
}

void TatDiagram::UnselectDControl(TDiagramControl* control)
{
    RemoveFrom(FSelecteds, control);
    SelectionChangeGuard bracket(*this);
    if (OnUnselectDControl)
        OnUnselectDControl(this, control);
}

// Only the outermost bracket reports. With SelectAll holding depth 1, a SelectDControl inside it
// goes to 2 and back to 1, so the whole run gives one OnSelectionChanging and one
// OnSelectionChanged. The depth is raised before the handler is called, so a handler that changes
// the selection does not trigger the event again.
void TatDiagram::BeginSelectionChange()
{
    if (FSelectionDepth == 0 && OnSelectionChanging) {
        // The depth goes up even when the handler fails, so the guard's End balances it.
        ++FSelectionDepth;
        OnSelectionChanging(this);
        return;
    }
    ++FSelectionDepth;
}

// The event marks the end of the bracket and is raised even if the selection turned out the same.
void TatDiagram::EndSelectionChange()
{
    if (FSelectionDepth > 0)
        --FSelectionDepth;
    if (FSelectionDepth == 0 && OnSelectionChanged)
        OnSelectionChanged(this);
}

void TatDiagram::SelectAll()
{
    SelectionChangeGuard bracket(*this);
    // Selecting can run handlers that change the list; walk a copy.
    std::vector<TDiagramControl*> controls(FDControls.begin(), FDControls.end());
    for (TDiagramControl* c : controls)
        if (c->IsShown() && !c->Selected())
            c->SetSelected(true);
}

void TatDiagram::UnselectAll()
{
    SelectionChangeGuard bracket(*this);
    // Declared after the selection bracket, so it is released first: the extent and repaint are
    // settled before OnSelectionChanged runs.
    UpdateGuard update(*this);
    std::vector<TDiagramControl*> controls(FDControls.begin(), FDControls.end());
    for (TDiagramControl* c : controls)
        if (c->IsShown() && c->Selected())
            c->SetSelected(false);
}

// Blocks are set to the result of the test, so those outside the rectangle lose their selection;
// lines are only added, and a line outside keeps its state. An empty rectangle hits nothing and so
// unselects every shown block.
void TatDiagram::SelectInRect(const TRect& rect)
{
    SelectionChangeGuard bracket(*this);
    QRect area(rect.Left, rect.Top, rect.Width(), rect.Height());
    std::vector<TCustomDiagramBlock*> blocks(FBlocks.begin(), FBlocks.end());
    for (TCustomDiagramBlock* b : blocks) {
        if (!b->IsShown())
            continue;
        // Tests the block's real outline and not its bounding box, so a rectangle touching only an
        // empty corner beside a slanted shape does not select it.
        QPolygon outline;
        for (const TPoint& p : b->GetSurroundPts())
            outline << QPoint(p.X, p.Y);
        bool hit = !area.isEmpty() && QRegion(outline, Qt::OddEvenFill).intersects(area);
        b->SetSelected(hit);
    }
    std::vector<TCustomDiagramLine*> lines(FLines.begin(), FLines.end());
    for (TCustomDiagramLine* l : lines) {
        if (!l->IsShown())
            continue;
        for (const TPointX& p : l->Points()) {
            // Tests the line's points, not the stretches between them. Left and top belong to the
            // rectangle, right and bottom do not: with Left 10 and Right 20, X may be 10 up to
            // just below 20.
            if (p.X >= rect.Left && p.X < rect.Right && p.Y >= rect.Top && p.Y < rect.Bottom) {
                l->SetSelected(true);
                break;
            }
        }
    }
}

// ---- editing

void TatDiagram::DeleteSelection(TControlRestrictions mask)
{
    // Puts all the deletions into one edit step, so they count as a single change.
    EditStep step(*this, "delete");
    std::size_t i = 0;
    // A deleted control leaves FSelecteds, and the next one slides into position i, so i advances
    // only past controls that the mask protects. With A, B, C selected and B protected, i stays 0
    // for A, moves to 1 past B, and C is then deleted at 1.
    while (i < FSelecteds.size()) {
        TDiagramControl* c = FSelecteds[i];
        if (c->Restrictions().Intersects(mask))
            ++i;
        else
            delete c;
    }
}

// The end of FDControls is the front of the diagram. A control that is not in the list is not
// added, but a repaint is still requested.
void TatDiagram::BringToFront(TDiagramControl* control)
{
    auto it = std::find(FDControls.begin(), FDControls.end(), control);
    if (it != FDControls.end()) {
        FDControls.erase(it);
        FDControls.push_back(control);
    }
    Redraw();
}

void TatDiagram::SendToBack(TDiagramControl* control)
{
    auto it = std::find(FDControls.begin(), FDControls.end(), control);
    if (it != FDControls.end()) {
        FDControls.erase(it);
        FDControls.push_front(control);
    }
    Redraw();
}

// Walks in selection order, so the control selected last ends up frontmost. The copy keeps the
// loop independent of changes to FSelecteds.
void TatDiagram::BringSelectedToFront()
{
    std::vector<TDiagramControl*> selected(FSelecteds.begin(), FSelecteds.end());
    for (TDiagramControl* c : selected)
        BringToFront(c);
}

// Each control goes behind the one before it, so the control selected last ends up at the very
// back.
void TatDiagram::SendSelectedToBack()
{
    std::vector<TDiagramControl*> selected(FSelecteds.begin(), FSelecteds.end());
    for (TDiagramControl* c : selected)
        SendToBack(c);
}

void TatDiagram::MoveSelection(int dx, int dy)
{
    if (dx == 0 && dy == 0)
        return;
    std::vector<TDiagramControl*> selected(FSelecteds.begin(), FSelecteds.end());
    // Lines attached to the moved objects follow once, after the whole move,
    // also when the move stopped half-way.
    auto notifyLinks = [this] {
        // Reads the current list and not the earlier copy, so it reaches whatever is selected when
        // the move ends, including controls that crNoMove held in place.
        std::vector<TDiagramControl*> controls(FDControls.begin(), FDControls.end());
        for (TDiagramControl* c : controls)
            if (c->Selected())
                c->NotifyAnchoredLinks(false);
    };
    try {
        // Lives only inside the try block, so the move bracket is closed before the links are
        // told, on success and on failure alike.
        MovingGuard moving(*this);
        for (TDiagramControl* c : selected)
            if (!c->Restrictions().Contains(crNoMove))
                c->MoveBy(dx, dy);
    } catch (...) {
        notifyLinks();
        throw;
    }
    notifyLinks();
}

// The new control belongs to the diagram's own owner, not to the diagram, so names are unique
// among everything on that owner. The class check makes the static_cast below valid.
TDiagramControl* TatDiagram::CreateDControl(const TClassInfo& cls, const QString& identifier)
{
    if (!cls.Create || !cls.InheritsFrom(TDiagramControl::StaticClassInfo()))
        throw EComponentError(QString("Class %1 not found").arg(cls.Name));
    auto* control = static_cast<TDiagramControl*>(cls.Create(Owner()));
    try {
        control->SetName(MakeUniqueName(control));
    } catch (...) {
        // No one else knows of the control yet, so a failed naming has to delete it here before
        // passing the error on.
        delete control;
        throw;
    }
    control->SetDControlID(identifier);
    return control;
}

// Drops a leading T from the class name and adds the first free number: for a class TFoo whose
// owner already has Foo1 and Foo2, the result is Foo3. A name the control itself holds counts as
// free. Without an owner there is nothing to clash with, and the name stays empty.
QString TatDiagram::MakeUniqueName(const TDiagramControl* control) const
{
    TComponent* owner = control->Owner();
    if (!owner)
        return {};
    QString base = control->ClassName();
    if (base.startsWith('T'))
        base.remove(0, 1);
    return owner->FirstFreeName(base, control);
}

// Falls back to TDiagramBlock when the identifier is not registered, or when its class is no
// diagram control or cannot be created.
TDiagramMouseState TatDiagram::StartInsert(const QString& identifier, bool keepInserting)
{
    FKeepInserting = keepInserting;
    const TClassInfo* cls = &TDiagramBlock::StaticClassInfo();
    if (const TRegDControl* entry = FindDControlEntry(identifier))
        if (entry->DControlClass && entry->DControlClass->InheritsFrom(TDiagramControl::StaticClassInfo())
            && entry->DControlClass->Create)
            cls = entry->DControlClass;
    if (FInsertingControl) {
        // The member is cleared before the delete, so code that runs during the deletion cannot
        // find a half-destroyed control. It also stays null if creating the next one fails.
        TDiagramControl* old = FInsertingControl;
        FInsertingControl = nullptr;
        delete old;
    }
    FInsertingControl = CreateDControl(*cls, identifier);
    UnselectAll();
    SetMouseState(FInsertingControl->InsertsPointByPoint() ? msPointWait : msInsertWait);
    return MouseState();
}

// Hands the pending control to the caller and forgets it, so a later CancelInsert does not delete
// it.
TDiagramControl* TatDiagram::TakeInsertingControl()
{
    return std::exchange(FInsertingControl, nullptr);
}

// Harmless when nothing is pending: deleting null does nothing, and the mouse state still returns
// to idle.
void TatDiagram::CancelInsert()
{
    TDiagramControl* pending = FInsertingControl;
    FInsertingControl = nullptr;
    delete pending;
    SetMouseState(msIdle);
}

void TatDiagram::Clear()
{
    {
        // One extent update and one repaint for the whole document, not one per object.
        UpdateGuard update(*this);
        while (!FDControls.empty())
            delete FDControls.front();
    }
    // Runs after the inner block, so the extent of the emptied diagram is settled before zoom and
    // margins are reset.
    ResetSettings();
    CancelInsert();
}

// Resets only what is listed here; active layers and key actions, for instance, keep their values.
void TatDiagram::ResetSettings()
{
    UpdateGuard update(*this);
    SetMouseState(msIdle);
    SetShowLinkPoints(true);
    SetPrintZoomFactor(1.0);
    SetZoomFactor(1.0);
    FPageMargins = Rect(50, 50, 50, 50);
    FBackground->Reset();
    FSnapGrid->SetVisible(false);
    FSnapGrid->SetActive(false);
    FPageLines->SetVisible(false);
}

// ---- brackets and notification

void TatDiagram::EndUpdate()
{
    // An End without a matching Begin is ignored, so the depth cannot go negative. It must already
    // be 0 when Redraw is called, because Redraw asks for no repaint inside an update.
    if (FUpdateDepth > 0 && --FUpdateDepth == 0) {
        UpdateExtent();
        Redraw();
    }
}

void TatDiagram::EndMoving()
{
    if (FMoveDepth > 0 && --FMoveDepth == 0) {
        UpdateExtent();
        Redraw();
    }
}

void TatDiagram::EndLoading()
{
    // Only lowers the counter that NotifyModified checks; unlike the ends of an update or a move,
    // it fits no extent and requests no repaint.
    if (FLoadDepth > 0)
        --FLoadDepth;
}

void TatDiagram::Redraw()
{
    // Something changed: where objects are may have changed too.
    FInput->InvalidateHits();
    // Whatever asks for a repaint may have moved objects: the next frame
    // measures them again.
    FCullValid = false;
    ++FChangeStamp;
    // The steps above run even when no repaint is requested, so remembered positions are dropped
    // at once during an update. Asking again while painting would start an endless round of
    // repaints.
    if (FUpdateDepth > 0 || FPainting)
        return;
    ++FRedrawRequests;
    RequestRepaint();
}

void TatDiagram::NotifyModified()
{
    FCullValid = false;
    ++FChangeStamp;
    // Inside an edit step the change is only remembered, even during loading, because this test
    // comes before the loading one. EndEditStep hands the result to whoever closes the step.
    if (FEditDepth > 0) {
        FEditModified = true;
        return;
    }
    if (FLoadDepth > 0 || IsLoading() || IsDestroying() || !OnModified)
        return;
    OnModified(this);
}

// True only when the outermost step closes and something changed within it. An inner step returns
// false and leaves the flag for the outer one. OnModified is not raised here; that is left to the
// caller.
bool TatDiagram::EndEditStep()
{
    if (FEditDepth == 0 || --FEditDepth > 0)
        return false;
    const bool changed = FEditModified;
    FEditModified = false;
    return changed;
}

// Layer 0 is always active; any other layer has its own bit. With FActiveLayers 6 (binary 110),
// layers 1 and 2 are active and 3 is not. The mask keeps the shift within 0 to 31, so layer 33
// shares bit 1, and the unsigned cast keeps a negative value from shifting in ones.
bool TatDiagram::IsLayerActive(int layer) const
{
    if (layer == 0)
        return true;
    return (static_cast<unsigned>(FActiveLayers) >> (static_cast<unsigned>(layer) & 31u)) & 1u;
}

// ---- settings

void TatDiagram::SetActiveLayers(int value)
{
    // An unchanged value returns early, which spares a repaint and keeps the change stamp where it
    // is. The next two setters follow the same pattern.
    if (value == FActiveLayers)
        return;
    FActiveLayers = value;
    Redraw();
}

void TatDiagram::SetAutomaticNodes(bool value)
{
    if (value == FAutomaticNodes)
        return;
    FAutomaticNodes = value;
    Redraw();
}

void TatDiagram::SetShowLinkPoints(bool value)
{
    if (value == FShowLinkPoints)
        return;
    FShowLinkPoints = value;
    Redraw();
}

void TatDiagram::SetShowHint(bool value)
{
    FShowHint = value;
    // Only controls that follow the diagram are touched. Setting the flag to true again runs their
    // setter after FShowHint has its new value.
    for (TDiagramControl* c : FDControls)
        if (c->ParentShowHint())
            c->SetParentShowHint(true);
}

void TatDiagram::DiagramFontChanged()
{
    // A direct change to the font ends following the parent's font; one made while the parent's
    // font is being applied must not, or following would stop after the first time.
    if (!FApplyingParentFont)
        FParentFont = false;
    // Passing the font on can make each control ask for a repaint; the guard turns these into one.
    UpdateGuard update(*this);
    for (TDiagramControl* c : FDControls)
        c->ApplyDiagramFont();
}

// ---- virtual operations

const TClassInfo& TatDiagram::StreamDiagramClass() const
{
    // Names TatDiagram itself, whatever the object's actual class.
    return StaticClassInfo();
}

bool TatDiagram::DoAfterDrawBlock(TCustomDiagramBlock* block, TCanvas* canvas, const TRect& rect)
{
    // Stays true when no handler is set.
    bool painted = true;
    if (OnAfterDrawBlock)
        OnAfterDrawBlock(this, block, canvas, rect, painted);
    return painted;
}
