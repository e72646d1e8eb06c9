#include "diagram/Diagram.h"

#include <QPolygon>
#include <QRegion>
#include <algorithm>

#include "blocks/CustomDiagramBlock.h"
#include "blocks/DiagramBlock.h"
#include "diagram/Errors.h"
#include "diagram/Graphics.h"
#include "diagram/Registry.h"
#include "lines/CustomDiagramLine.h"
#include "lines/LinkPoint.h"

const TEnumInfo& DiagramKeyActionInfo()
{
    static const TEnumInfo info{"TDiagramKeyAction", {"kaEscape", "kaMove", "kaPage", "kaResize", "kaSelect"}};
    return info;
}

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

const TClassInfo& TatDiagram::StaticClassInfo()
{
    // The complete stream order grows with the view, grid and output settings.
    static const TClassInfo info{"TatDiagram", &TComponent::StaticClassInfo(),
        [](TComponent* owner) -> TComponent* { return new TatDiagram(owner); },
        {&PropName(), &PropTag(), &PropAutomaticNodes(), &PropShowLinkPoints(), &PropActiveLayers(), &PropKeyActions()},
        {}};
    return info;
}

TatDiagram::TatDiagram(TComponent* owner)
    : TComponent(owner)
    , FFont(std::make_unique<TFont>())
{
    FFont->SetOwner(this);
    FFont->OnChange = [this](TObject*) { DiagramFontChanged(); };
    ClearUndoStack();
}

TatDiagram::~TatDiagram()
{
    Destroying();
    DestroyEditor();
    CancelInsert();
    while (!FDControls.empty())
        delete FDControls.front();
}

// ---- lists

int TatDiagram::SelectedBlockCount() const
{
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
template <class List, class T>
void RemoveFrom(List& list, T* item)
{
    auto it = std::find(list.begin(), list.end(), item);
    if (it != list.end())
        list.erase(it);
}
} // namespace

void TatDiagram::AddDControl(TDiagramControl* control)
{
    FDControls.push_back(control);
    if (control->Selected())
        FSelecteds.push_back(control);
    if (!IsLoading() && OnInsertDControl)
        OnInsertDControl(this, control);
    if (auto* block = dynamic_cast<TCustomDiagramBlock*>(control))
        ForceToGrid(block);
    UpdateExtent();
    Redraw();
    NotifyModified();
}

void TatDiagram::RemoveDControl(TDiagramControl* control)
{
    if (FHovered == control)
        FHovered = nullptr;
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
    UpdateGuard update(*this);
    std::vector<TDiagramControl*> controls(FDControls.begin(), FDControls.end());
    for (TDiagramControl* c : controls)
        if (c->IsShown() && c->Selected())
            c->SetSelected(false);
}

void TatDiagram::SelectInRect(const TRect& rect)
{
    SelectionChangeGuard bracket(*this);
    QRect area(rect.Left, rect.Top, rect.Width(), rect.Height());
    std::vector<TCustomDiagramBlock*> blocks(FBlocks.begin(), FBlocks.end());
    for (TCustomDiagramBlock* b : blocks) {
        if (!b->IsShown())
            continue;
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
    std::size_t i = 0;
    while (i < FSelecteds.size()) {
        TDiagramControl* c = FSelecteds[i];
        if (c->Restrictions().Intersects(mask))
            ++i;
        else
            delete c;
    }
    PushUndoStack("delete");
}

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

void TatDiagram::BringSelectedToFront()
{
    std::vector<TDiagramControl*> selected(FSelecteds.begin(), FSelecteds.end());
    for (TDiagramControl* c : selected)
        BringToFront(c);
}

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
        std::vector<TDiagramControl*> controls(FDControls.begin(), FDControls.end());
        for (TDiagramControl* c : controls)
            if (c->Selected())
                c->NotifyAnchoredLinks(false);
    };
    try {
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

TDiagramControl* TatDiagram::CreateDControl(const TClassInfo& cls, const QString& identifier)
{
    if (!cls.Create || !cls.InheritsFrom(TDiagramControl::StaticClassInfo()))
        throw EComponentError(QString("Class %1 not found").arg(cls.Name));
    auto* control = static_cast<TDiagramControl*>(cls.Create(Owner()));
    try {
        control->SetName(MakeUniqueName(control));
    } catch (...) {
        delete control;
        throw;
    }
    control->SetDControlID(identifier);
    return control;
}

QString TatDiagram::MakeUniqueName(const TDiagramControl* control) const
{
    TComponent* owner = control->Owner();
    if (!owner)
        return {};
    QString base = control->ClassName();
    if (base.startsWith('T'))
        base.remove(0, 1);
    for (int n = 1;; ++n) {
        QString candidate = base + QString::number(n);
        TComponent* existing = owner->FindComponent(candidate);
        if (!existing || existing == control)
            return candidate;
    }
}

TDiagramMouseState TatDiagram::StartInsert(const QString& identifier, bool keepInserting)
{
    FKeepInserting = keepInserting;
    const TClassInfo* cls = &TDiagramBlock::StaticClassInfo();
    if (const TRegDControl* entry = FindDControlEntry(identifier))
        if (entry->DControlClass && entry->DControlClass->InheritsFrom(TDiagramControl::StaticClassInfo())
            && entry->DControlClass->Create)
            cls = entry->DControlClass;
    if (FInsertingControl) {
        TDiagramControl* old = FInsertingControl;
        FInsertingControl = nullptr;
        delete old;
    }
    FInsertingControl = CreateDControl(*cls, identifier);
    UnselectAll();
    FMouseState = FInsertingControl->InsertsPointByPoint() ? msPointWait : msInsertWait;
    return FMouseState;
}

void TatDiagram::CancelInsert()
{
    TDiagramControl* pending = FInsertingControl;
    FInsertingControl = nullptr;
    delete pending;
    FMouseState = msIdle;
}

void TatDiagram::Clear()
{
    while (!FDControls.empty())
        delete FDControls.front();
    ResetSettings();
    CancelInsert();
}

void TatDiagram::ResetSettings()
{
    SetShowLinkPoints(true);
    // The view, page and background settings are reset by their own parts of the diagram.
}

// ---- brackets and notification

void TatDiagram::EndUpdate()
{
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
    if (FLoadDepth > 0)
        --FLoadDepth;
}

void TatDiagram::Redraw()
{
    if (FUpdateDepth > 0 || FPainting)
        return;
    ++FRedrawRequests;
    RequestRepaint();
}

void TatDiagram::NotifyModified()
{
    if (FLoadDepth > 0 || IsLoading() || IsDestroying() || !OnModified)
        return;
    OnModified(this);
}

bool TatDiagram::IsLayerActive(int layer) const
{
    if (layer == 0)
        return true;
    return (static_cast<unsigned>(FActiveLayers) >> (static_cast<unsigned>(layer) & 31u)) & 1u;
}

// ---- settings

void TatDiagram::SetActiveLayers(int value)
{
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
    for (TDiagramControl* c : FDControls)
        if (c->ParentShowHint())
            c->SetParentShowHint(true);
}

void TatDiagram::DiagramFontChanged()
{
    UpdateGuard update(*this);
    for (TDiagramControl* c : FDControls)
        c->ApplyDiagramFont();
}

// ---- virtual operations

const TClassInfo& TatDiagram::StreamDiagramClass() const
{
    return StaticClassInfo();
}

bool TatDiagram::DoAfterDrawBlock(TCustomDiagramBlock* block, TCanvas* canvas, const TRect& rect)
{
    // Block painting adds the OnAfterDrawBlock event here.
    return false;
}
