#include "diagram/EditStep.h"

#include "diagram/DiagramDocument.h"

EditStep::EditStep(TDiagramDocument& diagram, const QString& undoName)
    : FDiagram(diagram), FUndoName(undoName)
{
    FDiagram.BeginEditStep();
}

EditStep::~EditStep()
{
    if (FEnded || !FDiagram.EndEditStep())
        return;
    // Left without Commit: an exception is on its way out. What changed
    // before the failure stays changed, and stays undoable; the failure on
    // its way out is the one the user hears about.
    try {
        FDiagram.NotifyModified();
        FDiagram.PushUndoStack(FUndoName);
    } catch (...) {
    }
}

void EditStep::Commit()
{
    if (FEnded)
        return;
    FEnded = true;
    if (!FDiagram.EndEditStep())
        return;
    FDiagram.NotifyModified();
    FDiagram.PushUndoStack(FUndoName);
}

void EditStep::MarkChanged()
{
    // Inside the step this only notes the change.
    FDiagram.NotifyModified();
}
