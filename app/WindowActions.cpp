/*
 * Both actions read their state from the diagram passed in and keep no copy of it.
 */
#include "app/WindowActions.h"

#include "control/Diagram.h"

THasArrowAction::THasArrowAction(QObject* parent) : TDiagramAction(parent) {}

bool THasArrowAction::IsEnabledFor(TatDiagram& d) const
{
    return d.SelectedLineCount() > 0;
}

// Triggering it changes nothing; only the enabled state matters.
void THasArrowAction::ExecuteOn(TatDiagram&) {}

TAutomaticNodesAction::TAutomaticNodesAction(QObject* parent) : TDiagramAction(parent)
{
    // Qt shows no check mark on an action that is not checkable, whatever IsCheckedFor answers.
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
    // The setting is saved with the diagram: switching it changes the document.
    d.SetAutomaticNodes(!d.AutomaticNodes());
    // Notified after the switch, so listeners find the new value.
    d.NotifyModified();
}
