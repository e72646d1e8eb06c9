/*
 * Keeps a diagram's objects in back-to-front order, with further lists for blocks, lines and the
 * selection, and holds those lists, the selected counts and the stamps in step. Objects join and
 * leave through the Add and Remove methods; the delete loops here rely on a deleted object taking
 * itself off the lists. Begin and End calls nest by depth and must be paired, since the depths
 * decide when repaints, selection events and modification reports go out. Changes end in Redraw
 * and NotifyModified, which bump the change stamp and then call RequestRepaint or OnModified
 * unless a bracket holds them back.
 */
#include "diagram/DiagramDocument.h"

#include <algorithm>

#include "diagram/EditStep.h"
#include "diagram/Errors.h"
#include "diagram/Graphics.h"
#include "diagram/UndoStack.h"

const TPropInfo& TDiagramDocument::PropActiveLayers()
{
    // Built on the first call and shared afterwards, so the returned reference stays valid for
    // callers that keep it, and the entry does not depend on the initialization order of statics
    // in other source files.
    static const TPropInfo p = props::Int<TDiagramDocument>("ActiveLayers", &TDiagramDocument::ActiveLayers, &TDiagramDocument::SetActiveLayers);
    return p;
}

const TPropInfo& TDiagramDocument::PropAutomaticNodes()
{
    static const TPropInfo p = props::Bool<TDiagramDocument>("AutomaticNodes", &TDiagramDocument::AutomaticNodes, &TDiagramDocument::SetAutomaticNodes);
    return p;
}

const TPropInfo& TDiagramDocument::PropShowLinkPoints()
{
    static const TPropInfo p = props::Bool<TDiagramDocument>("ShowLinkPoints", &TDiagramDocument::ShowLinkPoints, &TDiagramDocument::SetShowLinkPoints);
    return p;
}


TDiagramDocument::TDiagramDocument(TComponent* owner)
    : TComponent(owner), FFont(std::make_unique<TFont>())
{
    FFont->SetOwner(this);
    // The handler captures a raw this, which holds because the document owns the font.
    FFont->OnChange = [this](TObject*) { DiagramFontChanged(); };
    ClearUndoStack();
}

TDiagramDocument::~TDiagramDocument()
{
    // Must come before the deletes: RemoveDControl tests IsDestroying to skip OnRemoveDControl,
    // the extent update and the repaint, and NotifyModified tests it to stay silent.
    Destroying();
    // Dropped before the objects go, so holders of LifeToken already find it expired while the
    // lists are being emptied.
    FLifeToken.reset();
    // Reads the front again on each pass because deleting an object shortens the list; an iterator
    // would not survive that.
    while (!FDControls.empty())
        delete FDControls.front();
}

// ---- lists

int TDiagramDocument::IndexOfDControl(const TDiagramControl* control) const
{
    // The index is the z-position: 0 is the backmost object, and -1 means the object is not in
    // this document.
    auto it = std::find(FDControls.begin(), FDControls.end(), control);
    return it == FDControls.end() ? -1 : int(it - FDControls.begin());
}

namespace {
// Whole documents go front first (Clear) or back first (their owner going
// away); both ends are tried before a search, so neither is quadratic.
template <class List, class T>
void RemoveFrom(List& list, T* item)
{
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
    // Takes out at most one entry; an item that is not listed leaves the list as it was.
    auto it = std::find(list.begin(), list.end(), item);
    if (it != list.end())
        list.erase(it);
}
} // namespace

void TDiagramDocument::AddDControl(TDiagramControl* control)
{
    ++FOrderStamp;
    // The end of the list is the front of the z-order, so a joining object lands on top.
    FDControls.push_back(control);
    // An object can arrive already selected; the FInSelecteds mark keeps it from being listed
    // twice.
    if (control->Selected() && !control->FInSelecteds) {
        FSelecteds.push_back(control);
        control->FInSelecteds = true;
    }
    if (!IsLoading() && OnInsertDControl)
        OnInsertDControl(this, control);
    // Snapping may move the object, so it comes before ControlChanged, which then sees the final
    // position. OnInsertDControl has already run and saw the position before the snap.
    control->SnapOnJoin();
    ControlChanged(control);
    // While a stream is read the extent is fitted once, when reading ends;
    // fitting after every object would make reading quadratic.
    if (!IsReading())
        UpdateExtent();
    Redraw();
    NotifyModified();
}

void TDiagramDocument::RemoveDControl(TDiagramControl* control)
{
    // Runs while the object is still on the lists, so an override can still find it there.
    ControlLeaving(control);
    ++FOrderStamp;
    RemoveFrom(FDControls, control);
    if (control->FInSelecteds) {
        RemoveFrom(FSelecteds, control);
        control->FInSelecteds = false;
    }
    if (FUndoStack)
        FUndoStack->Forget(control);
    // By now the object is off the z-order and selection lists, so a handler that reads them sees
    // the document without it. The block and line lists are not touched here; RemoveBlock and
    // RemoveLine do that.
    if (!IsDestroying() && OnRemoveDControl)
        OnRemoveDControl(this, control);
    if (!IsDestroying()) {
        UpdateExtent();
        Redraw();
    }
    NotifyModified();
}

void TDiagramDocument::AddBlock(TDiagramControl* block)
{
    FBlocks.push_back(block);
    // Takes the object out of the count of its former family while FFamilyList still names that
    // family; setting the new family first would lower the wrong counter.
    LeaveFamilyList(block);
    block->FFamilyList = TDiagramControl::TFamilyList::Blocks;
    RecountSelected(block);
}

void TDiagramDocument::RemoveBlock(TDiagramControl* block)
{
    RemoveFrom(FBlocks, block);
    LeaveFamilyList(block);
}

void TDiagramDocument::AddLine(TDiagramControl* line)
{
    FLines.push_back(line);
    LeaveFamilyList(line);
    line->FFamilyList = TDiagramControl::TFamilyList::Lines;
    RecountSelected(line);
}

void TDiagramDocument::RemoveLine(TDiagramControl* line)
{
    RemoveFrom(FLines, line);
    LeaveFamilyList(line);
}

void TDiagramDocument::LeaveFamilyList(TDiagramControl* control)
{
    // FCountedSelected says whether the object is part of a count at this moment, so calling this
    // twice lowers the counter once.
    if (control->FCountedSelected) {
        if (control->FFamilyList == TDiagramControl::TFamilyList::Blocks)
            --FSelectedBlockCount;
        else if (control->FFamilyList == TDiagramControl::TFamilyList::Lines)
            --FSelectedLineCount;
        control->FCountedSelected = false;
    }
    control->FFamilyList = TDiagramControl::TFamilyList::None;
}

void TDiagramDocument::RecountSelected(TDiagramControl* control)
{
    using List = TDiagramControl::TFamilyList;
    // Compares what should be counted with what is counted and moves the counter only on a
    // difference. A selected block not yet counted takes FSelectedBlockCount from 2 to 3; a second
    // call finds both flags true and leaves it at 3.
    const bool counted = control->FFamilyList != List::None && control->Selected();
    if (counted == control->FCountedSelected)
        return;
    control->FCountedSelected = counted;
    // The family cannot be None here: a counted object always has one, because LeaveFamilyList
    // clears the mark and the family together. Anything but Blocks is therefore Lines.
    int& count = control->FFamilyList == List::Blocks ? FSelectedBlockCount : FSelectedLineCount;
    count += counted ? 1 : -1;
}

// ---- selection

void TDiagramDocument::SelectDControl(TDiagramControl* control)
{
    // The object's own mark says whether it is listed: selecting everything
    // of a large diagram must not search the list once per object.
    if (!control->FInSelecteds) {
        FSelecteds.push_back(control);
        control->FInSelecteds = true;
    }
    RecountSelected(control);
    // On its own, one selection raises OnSelectionChanging, OnSelectDControl and
    // OnSelectionChanged in that order. Inside SelectAll the outer bracket has raised the first
    // already, so this one adds only OnSelectDControl. The list and counts are up to date before
    // any of them.
    SelectionChangeGuard bracket(*this);
    if (OnSelectDControl)
        OnSelectDControl(this, control);
}

void TDiagramDocument::UnselectDControl(TDiagramControl* control)
{
    if (control->FInSelecteds) {
        RemoveFrom(FSelecteds, control);
        control->FInSelecteds = false;
    }
    RecountSelected(control);
    SelectionChangeGuard bracket(*this);
    if (OnUnselectDControl)
        OnUnselectDControl(this, control);
}

void TDiagramDocument::BeginSelectionChange()
{
    if (FSelectionDepth == 0 && OnSelectionChanging) {
        // The depth goes up even when the handler fails, so the guard's End balances it.
        ++FSelectionDepth;
        OnSelectionChanging(this);
        return;
    }
    ++FSelectionDepth;
}

void TDiagramDocument::EndSelectionChange()
{
    if (FSelectionDepth > 0)
        --FSelectionDepth;
    if (FSelectionDepth == 0 && OnSelectionChanged)
        OnSelectionChanged(this);
}

void TDiagramDocument::SelectAll()
{
    SelectionChangeGuard bracket(*this);
    // Selecting can run handlers that change the list; walk a copy.
    std::vector<TDiagramControl*> controls(FDControls.begin(), FDControls.end());
    for (TDiagramControl* c : controls)
        if (c->IsShown() && !c->Selected())
            c->SetSelected(true);
}

void TDiagramDocument::UnselectAll()
{
    // Opened before the update guard, so it closes after it: the extent and repaint are done when
    // OnSelectionChanged runs. Objects that are not shown keep their selection.
    SelectionChangeGuard bracket(*this);
    UpdateGuard update(*this);
    std::vector<TDiagramControl*> controls(FDControls.begin(), FDControls.end());
    for (TDiagramControl* c : controls)
        if (c->IsShown() && c->Selected())
            c->SetSelected(false);
}

void TDiagramDocument::SelectInRect(const TRect& rect)
{
    SelectionChangeGuard bracket(*this);
    // Blocks are selected exactly when the rectangle meets them; lines are
    // only ever added to the selection.
    std::vector<TDiagramControl*> blocks(FBlocks.begin(), FBlocks.end());
    for (TDiagramControl* b : blocks)
        if (b->IsShown())
            b->SetSelected(b->MeetsRubberBand(rect));
    std::vector<TDiagramControl*> lines(FLines.begin(), FLines.end());
    for (TDiagramControl* l : lines)
        if (l->IsShown() && l->MeetsRubberBand(rect))
            l->SetSelected(true);
}

// ---- editing

void TDiagramDocument::DeleteSelection(TControlRestrictions mask)
{
    EditStep step(*this, "delete");
    std::size_t i = 0;
    // The index moves only past objects held by the mask; a deleted one leaves FSelecteds, so the
    // next slides into its place. With A, B, C selected and B restricted, deleting A leaves B, C
    // at index 0, B is passed, C is deleted at index 1, and B remains.
    while (i < FSelecteds.size()) {
        TDiagramControl* c = FSelecteds[i];
        if (c->Restrictions().Intersects(mask))
            ++i;
        else
            delete c;
    }
    step.Commit();
}

void TDiagramDocument::BringToFront(TDiagramControl* control)
{
    auto it = std::find(FDControls.begin(), FDControls.end(), control);
    if (it != FDControls.end()) {
        FDControls.erase(it);
        FDControls.push_back(control);
        // Tells readers of OrderStamp that places changed, which a change mark on the object alone
        // does not say.
        ++FOrderStamp;
        control->MarkChanged();
    }
    Redraw();
}

void TDiagramDocument::SendToBack(TDiagramControl* control)
{
    auto it = std::find(FDControls.begin(), FDControls.end(), control);
    if (it != FDControls.end()) {
        FDControls.erase(it);
        FDControls.push_front(control);
        ++FOrderStamp;
        control->MarkChanged();
    }
    Redraw();
}

void TDiagramDocument::BringSelectedToFront()
{
    std::vector<TDiagramControl*> selected(FSelecteds.begin(), FSelecteds.end());
    // Objects are raised in selection order, so the last selected ends on top: order A, B, C with
    // A then B selected becomes C, A, B.
    for (TDiagramControl* c : selected)
        BringToFront(c);
}

void TDiagramDocument::SendSelectedToBack()
{
    std::vector<TDiagramControl*> selected(FSelecteds.begin(), FSelecteds.end());
    // The last selected ends lowest: order C, A, B with A then B selected becomes A, C, B and then
    // B, A, C.
    for (TDiagramControl* c : selected)
        SendToBack(c);
}

void TDiagramDocument::MoveSelection(int dx, int dy)
{
    if (dx == 0 && dy == 0)
        return;
    std::vector<TDiagramControl*> selected(FSelecteds.begin(), FSelecteds.end());
    // Lines attached to the moved objects follow once, after the whole move,
    // also when the move stopped half-way.
    auto notifyLinks = [this] {
        // Works from the present list and selection, not from the copy taken before the move, so
        // selected objects that crNoMove held in place are notified too.
        std::vector<TDiagramControl*> controls(FDControls.begin(), FDControls.end());
        for (TDiagramControl* c : controls)
            if (c->Selected())
                c->NotifyAnchoredLinks(false);
    };
    try {
        // The guard ends with the try block, so the move bracket is closed before the links are
        // notified on either path.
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

TDiagramControl* TDiagramDocument::CreateDControl(const TClassInfo& cls, const QString& identifier)
{
    // Checked before creation because the result is cast without a further test; a class outside
    // the TDiagramControl family must not get that far.
    if (!cls.Create || !cls.InheritsFrom(TDiagramControl::StaticClassInfo()))
        throw EComponentError(QString("Class %1 not found").arg(cls.Name));
    auto* control = static_cast<TDiagramControl*>(cls.Create(Owner()));
    try {
        // The name is sought among the components of the document's own owner, which also owns the
        // new object. If naming fails the object is deleted before the error goes on.
        control->SetName(MakeUniqueName(control));
    } catch (...) {
        delete control;
        throw;
    }
    control->SetDControlID(identifier);
    return control;
}

QString TDiagramDocument::MakeUniqueName(const TDiagramControl* control) const
{
    TComponent* owner = control->Owner();
    if (!owner)
        return {};
    // Only one leading T is dropped: a class named TTextBlock gives the base TextBlock. Without an
    // owner there is nothing to be unique among, and the name stays empty.
    QString base = control->ClassName();
    if (base.startsWith('T'))
        base.remove(0, 1);
    return owner->FirstFreeName(base, control);
}

void TDiagramDocument::Clear()
{
    {
        // One extent update and one repaint for the whole document, not one per object.
        UpdateGuard update(*this);
        while (!FDControls.empty())
            delete FDControls.front();
    }
    ResetSettings();
    // Comes last, so an override finds the list empty and the settings already reset.
    Cleared();
}

// ---- brackets and notification

void TDiagramDocument::EndUpdate()
{
    // An End without a Begin does nothing. After two Begins the first End goes from 2 to 1 and
    // stays quiet, the second reaches 0 and updates, whether or not anything changed.
    if (FUpdateDepth > 0 && --FUpdateDepth == 0) {
        UpdateExtent();
        Redraw();
    }
}

void TDiagramDocument::EndMoving()
{
    if (FMoveDepth > 0 && --FMoveDepth == 0) {
        UpdateExtent();
        Redraw();
    }
}

void TDiagramDocument::EndLoading()
{
    if (FLoadDepth > 0)
        --FLoadDepth;
}

void TDiagramDocument::Redraw()
{
    // Bumped even while an update bracket holds the repaint back, so data built from the objects
    // in the middle of a batch is still seen as stale.
    ++FChangeStamp;
    if (FUpdateDepth > 0)
        return;
    ++FRedrawRequests;
    RequestRepaint();
}

void TDiagramDocument::NotifyModified()
{
    ++FChangeStamp;
    // Tested before the loading and destroying checks, so inside an editing step a change is
    // remembered even where OnModified would be suppressed.
    if (FEditDepth > 0) {
        FEditModified = true;
        return;
    }
    if (FLoadDepth > 0 || IsLoading() || IsDestroying() || !OnModified)
        return;
    OnModified(this);
}

bool TDiagramDocument::EndEditStep()
{
    // An inner step returns false and leaves FEditModified set, so its change is reported by the
    // outermost step, which also clears the flag for the next one.
    if (FEditDepth == 0 || --FEditDepth > 0)
        return false;
    const bool changed = FEditModified;
    FEditModified = false;
    return changed;
}

bool TDiagramDocument::IsLayerActive(int layer) const
{
    if (layer == 0)
        return true;
    // Layer n is bit n: with FActiveLayers at 6, layers 1 and 2 are active and 3 is not. Layer 0
    // never gets here. The mask keeps the shift below 32, since a longer one is undefined, and the
    // unsigned cast keeps the sign bit out of the shift.
    return (static_cast<unsigned>(FActiveLayers) >> (static_cast<unsigned>(layer) & 31u)) & 1u;
}

// ---- settings

void TDiagramDocument::SetActiveLayers(int value)
{
    // Setting the same value leaves the change stamp alone, so data built from the objects is not
    // rebuilt for nothing.
    if (value == FActiveLayers)
        return;
    FActiveLayers = value;
    Redraw();
}

void TDiagramDocument::SetAutomaticNodes(bool value)
{
    if (value == FAutomaticNodes)
        return;
    FAutomaticNodes = value;
    Redraw();
}

void TDiagramDocument::SetShowLinkPoints(bool value)
{
    if (value == FShowLinkPoints)
        return;
    FShowLinkPoints = value;
    Redraw();
}

void TDiagramDocument::SetShowHint(bool value)
{
    FShowHint = value;
    // Objects that do not follow the diagram's setting are left as they are.
    for (TDiagramControl* c : FDControls)
        if (c->ParentShowHint())
            c->SetParentShowHint(true);
}

void TDiagramDocument::DiagramFontChanged()
{
    if (!FApplyingParentFont)
        FParentFont = false;
    // Objects may each ask for a repaint as they take the font; the guard turns that into one at
    // the end.
    UpdateGuard update(*this);
    for (TDiagramControl* c : FDControls)
        c->ApplyDiagramFont();
}

void TDiagramDocument::ResetSettings()
{
    UpdateGuard update(*this);
    SetShowLinkPoints(true);
    // Files and undo steps leave the setting out when it is off, so it must
    // start off before one is read; otherwise it would carry over from the
    // document that was there before.
    SetAutomaticNodes(false);
}

TDrawContext TDiagramDocument::DrawContext(TCanvas* canvas) const
{
    TDrawContext context;
    context.Canvas = canvas;
    context.ShowLinkPoints = FShowLinkPoints;
    return context;
}

bool TDiagramDocument::DoAfterDrawBlock(TCustomDiagramBlock* block, TCanvas* canvas, const TRect& rect)
{
    // True is also the answer when no handler is set; a handler gets it by reference and can
    // change it.
    bool painted = true;
    if (OnAfterDrawBlock)
        OnAfterDrawBlock(this, block, canvas, rect, painted);
    return painted;
}
