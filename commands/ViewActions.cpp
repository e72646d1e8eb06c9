/*
 * Actions that toggle the rulers, the grid and snapping, and that set the grid spacing and the
 * zoom. Each toggle reads the current value from the diagram and writes its opposite, so no action
 * keeps a copy that could go stale. The grid actions work inside an EditStep, while the rulers and
 * the zoom change the view first and then push an undo entry themselves.
 */
#include "commands/ViewActions.h"

#include <algorithm>
#include <cmath>

#include <algorithm>

#include "diagram/EditStep.h"
#include "control/Diagram.h"
#include "control/view/DiagramRuler.h"
#include "control/view/SnapGrid.h"

TDiagramViewTopRuler::TDiagramViewTopRuler(QObject* parent) : TDiagramAction(parent)
{
    setCheckable(true);
}

bool TDiagramViewTopRuler::IsEnabledFor(TatDiagram&) const
{
    return true;
}

bool TDiagramViewTopRuler::IsCheckedFor(TatDiagram& d) const
{
    return d.TopRuler()->Visible();
}

void TDiagramViewTopRuler::ExecuteOn(TatDiagram& d)
{
    // A view setting: undoable, but the document itself is not modified.
    d.TopRuler()->SetVisible(!d.TopRuler()->Visible());
    // Pushed after the change, so the entry is made with the ruler already in its new state.
    d.PushUndoStack("view top ruler");
}

TDiagramViewLeftRuler::TDiagramViewLeftRuler(QObject* parent) : TDiagramAction(parent)
{
    setCheckable(true);
}

bool TDiagramViewLeftRuler::IsEnabledFor(TatDiagram&) const
{
    return true;
}

bool TDiagramViewLeftRuler::IsCheckedFor(TatDiagram& d) const
{
    return d.LeftRuler()->Visible();
}

void TDiagramViewLeftRuler::ExecuteOn(TatDiagram& d)
{
    d.LeftRuler()->SetVisible(!d.LeftRuler()->Visible());
    d.PushUndoStack("view left ruler");
}

TDiagramGrid::TDiagramGrid(QObject* parent) : TDiagramAction(parent)
{
    setCheckable(true);
}

bool TDiagramGrid::IsEnabledFor(TatDiagram&) const
{
    return true;
}

bool TDiagramGrid::IsCheckedFor(TatDiagram& d) const
{
    return d.SnapGrid()->Visible();
}

void TDiagramGrid::ExecuteOn(TatDiagram& d)
{
    // The step is opened before the grid changes, and MarkChanged follows once it has.
    EditStep step(d, "view snap grid");
    d.SnapGrid()->SetVisible(!d.SnapGrid()->Visible());
    step.MarkChanged();
    step.Commit();
}

TDiagramSnapToGrid::TDiagramSnapToGrid(QObject* parent) : TDiagramAction(parent)
{
    setCheckable(true);
}

bool TDiagramSnapToGrid::IsEnabledFor(TatDiagram&) const
{
    return true;
}

bool TDiagramSnapToGrid::IsCheckedFor(TatDiagram& d) const
{
    return d.SnapGrid()->Active();
}

void TDiagramSnapToGrid::ExecuteOn(TatDiagram& d)
{
    // Saved with the diagram, so a change the document keeps.
    EditStep step(d, "snap to grid");
    d.SnapGrid()->SetActive(!d.SnapGrid()->Active());
    step.MarkChanged();
}

TDiagramSetGridSize::TDiagramSetGridSize(QObject* parent) : TDiagramAction(parent)
{
    setCheckable(true);
    // Goes through the setter so that the caption starts as "2 mm" along with the value.
    SetMillimetres(2);
}

void TDiagramSetGridSize::SetMillimetres(double value)
{
    // Values outside 0.5 to 100 are pulled to the nearer limit: 0 becomes 0.5. The caption shows
    // the clamped value.
    FMillimetres = std::clamp(value, 0.5, 100.0);
    setText(QString::number(FMillimetres) + " mm");
}

double TDiagramSetGridSize::Units() const
{
    // An inch is 25.4 mm and counts 96 units, so 2 mm gives 2 * 96 / 25.4, about 7.56 units.
    return FMillimetres * 96 / 25.4;
}

bool TDiagramSetGridSize::IsEnabledFor(TatDiagram&) const
{
    return true;
}

bool TDiagramSetGridSize::IsCheckedFor(TatDiagram& d) const
{
    const TSnapGrid* g = d.SnapGrid();
    // Both directions must match. The small tolerance absorbs floating-point rounding, which an
    // exact comparison would not.
    return std::abs(g->SizeX() - Units()) < 1e-6 && std::abs(g->SizeY() - Units()) < 1e-6;
}

void TDiagramSetGridSize::ExecuteOn(TatDiagram& d)
{
    TSnapGrid* g = d.SnapGrid();
    // With the spacing already in place it returns before a step is opened, so a repeated click
    // records nothing.
    if (IsCheckedFor(d))
        return;
    EditStep step(d, "grid size");
    g->SetSizeX(Units());
    g->SetSizeY(Units());
    step.MarkChanged();
}

TDiagramSetZoom::TDiagramSetZoom(QObject* parent) : TDiagramAction(parent)
{
    SetZoom(100);
}

void TDiagramSetZoom::SetZoom(int value)
{
    // The limits apply before the caption is made, so 5000 is stored as 1000 and shown as "1000%".
    FZoom = std::clamp(value, 1, 1000);
    setText(QString::number(FZoom) + "%");
}

bool TDiagramSetZoom::IsEnabledFor(TatDiagram&) const
{
    return true;
}

void TDiagramSetZoom::ExecuteOn(TatDiagram& d)
{
    d.SetZoom(FZoom);
    d.PushUndoStack("zoom");
}
