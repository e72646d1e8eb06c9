#include "commands/ViewActions.h"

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
    EditStep step(d, "view snap grid");
    d.SnapGrid()->SetVisible(!d.SnapGrid()->Visible());
    step.MarkChanged();
    step.Commit();
}

TDiagramSetZoom::TDiagramSetZoom(QObject* parent) : TDiagramAction(parent)
{
    SetZoom(100);
}

void TDiagramSetZoom::SetZoom(int value)
{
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
