#include "app/WindowActions.h"

#include "diagram/EditStep.h"
#include "diagram/control/Diagram.h"

THasArrowAction::THasArrowAction(QObject* parent) : TDiagramAction(parent) {}

bool THasArrowAction::IsEnabledFor(TatDiagram& d) const
{
    return d.SelectedLineCount() > 0;
}

void THasArrowAction::ExecuteOn(TatDiagram&) {}

TAutomaticNodesAction::TAutomaticNodesAction(QObject* parent) : TDiagramAction(parent)
{
    setCheckable(true);
}

bool TAutomaticNodesAction::IsEnabledFor(TatDiagram&) const
{
    return true;
}

bool TAutomaticNodesAction::IsCheckedFor(TatDiagram& d) const
{
    return d.AutomaticNodes();
}

void TAutomaticNodesAction::ExecuteOn(TatDiagram& d)
{
    // The setting is saved with the diagram: switching it is a change of
    // the document, and an undo step keeps a later Undo from switching it
    // back unasked.
    EditStep step(d, "automatic nodes");
    d.SetAutomaticNodes(!d.AutomaticNodes());
    step.MarkChanged();
}
