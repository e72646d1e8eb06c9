/*
 * Carries out the editing commands: each has a test that says whether it may run on the given
 * diagram and a body that hands the work to that diagram. The tests draw on the selection, the
 * mouse state, the clipboard or the undo history. The two reordering commands alone open an edit
 * step here, through a shared helper that compares the drawing order before and after.
 */
#include "commands/EditActions.h"

#include <vector>

#include "diagram/DiagramControl.h"
#include "diagram/EditStep.h"
#include "control/Diagram.h"

namespace {
bool Idle(const TatDiagram& d)
{
    return d.MouseState() == msIdle;
}

// Copies the control pointers into a list of its own, so the result still holds the old order
// after the diagram has moved its controls.
std::vector<TDiagramControl*> DrawingOrder(const TatDiagram& d)
{
    std::vector<TDiagramControl*> order;
    order.reserve(std::size_t(d.DControlCount()));
    for (int i = 0; i < d.DControlCount(); ++i)
        order.push_back(d.DControls(i));
    return order;
}

// Reordering only asks for a repaint; the step counts as a change when the
// drawing order actually moved.
template <typename Reorder>
void ReorderStep(TatDiagram& d, const QString& undoName, Reorder reorder)
{
    EditStep step(d, undoName);
    const auto before = DrawingOrder(d);
    reorder();
    // Compared place by place: A, B, C turned into B, C, A marks the step, while a move that
    // leaves A, B, C as it was does not.
    if (DrawingOrder(d) != before)
        step.MarkChanged();
    step.Commit();
}
} // namespace

TDiagramDelete::TDiagramDelete(QObject* parent) : TDiagramAction(parent)
{
    SetHint("Delete");
}

bool TDiagramDelete::IsEnabledFor(TatDiagram& d) const
{
    // An idle mouse does not rule out an open text edit, so that is asked separately.
    return d.SelectedCount() > 0 && Idle(d) && !d.IsEditingText();
}

void TDiagramDelete::ExecuteOn(TatDiagram& d)
{
    // The test above ignores restrictions, so this can run with nothing but crNoDelete controls
    // selected.
    d.DeleteSelection({crNoDelete});
}

bool TDiagramSelectAll::IsEnabledFor(TatDiagram& d) const
{
    return Idle(d);
}

void TDiagramSelectAll::ExecuteOn(TatDiagram& d)
{
    d.SelectAll();
}

TDiagramCut::TDiagramCut(QObject* parent) : TDiagramAction(parent)
{
    SetHint("Cut");
}

bool TDiagramCut::IsEnabledFor(TatDiagram& d) const
{
    return d.SelectedCount() > 0 && Idle(d);
}

void TDiagramCut::ExecuteOn(TatDiagram& d)
{
    d.CutToClipboard();
}

TDiagramCopy::TDiagramCopy(QObject* parent) : TDiagramAction(parent)
{
    SetHint("Copy");
}

bool TDiagramCopy::IsEnabledFor(TatDiagram& d) const
{
    return d.SelectedCount() > 0 && Idle(d);
}

void TDiagramCopy::ExecuteOn(TatDiagram& d)
{
    d.CopyToClipboard();
}

TDiagramPaste::TDiagramPaste(QObject* parent) : TDiagramAction(parent)
{
    SetHint("Paste");
}

bool TDiagramPaste::IsEnabledFor(TatDiagram& d) const
{
    // The selection plays no part, and CanPaste() is asked only when the mouse is idle.
    return Idle(d) && TatDiagram::CanPaste();
}

void TDiagramPaste::ExecuteOn(TatDiagram& d)
{
    d.PasteFromClipboard();
}

TDiagramEditText::TDiagramEditText(QObject* parent) : TDiagramAction(parent)
{
    SetHint("Edit text");
}

bool TDiagramEditText::IsEnabledFor(TatDiagram& d) const
{
    if (!Idle(d))
        return false;
    // One editable control is enough: with three selected and two of them crNoEdit the answer is
    // true. An empty selection falls through to false.
    for (int i = 0; i < d.SelectedCount(); ++i)
        if (!d.Selecteds(i)->Restrictions().Contains(crNoEdit))
            return true;
    return false;
}

void TDiagramEditText::ExecuteOn(TatDiagram& d)
{
    // The drawing order decides, not the order of selecting.
    for (int i = 0; i < d.DControlCount(); ++i) {
        TDiagramControl* c = d.DControls(i);
        if (c->Selected() && !c->Restrictions().Contains(crNoEdit)) {
            // With controls 2 and 5 selected and 2 marked crNoEdit, 5 is opened and the walk ends.
            d.EditControlText(c);
            return;
        }
    }
}

bool TDiagramBringToFront::IsEnabledFor(TatDiagram& d) const
{
    return d.SelectedCount() > 0;
}

void TDiagramBringToFront::ExecuteOn(TatDiagram& d)
{
    ReorderStep(d, "bring to front", [&] { d.BringSelectedToFront(); });
}

bool TDiagramSendToBack::IsEnabledFor(TatDiagram& d) const
{
    return d.SelectedCount() > 0;
}

void TDiagramSendToBack::ExecuteOn(TatDiagram& d)
{
    ReorderStep(d, "send to back", [&] { d.SendSelectedToBack(); });
}

bool TDiagramUndoAction::IsEnabledFor(TatDiagram& d) const
{
    // An empty name stands for nothing to undo.
    return !d.NextUndoAction().isEmpty();
}

void TDiagramUndoAction::ExecuteOn(TatDiagram& d)
{
    d.Undo();
    d.Redraw();
}

bool TDiagramRedoAction::IsEnabledFor(TatDiagram& d) const
{
    return !d.NextRedoAction().isEmpty();
}

void TDiagramRedoAction::ExecuteOn(TatDiagram& d)
{
    d.Redo();
    d.Redraw();
}
