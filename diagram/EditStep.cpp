#include "diagram/EditStep.h"

#include <exception>

#include "diagram/DiagramDocument.h"

EditStep::EditStep(TDiagramDocument& diagram, const QString& undoName)
    : FDiagram(diagram), FUndoName(undoName), FUncaught(std::uncaught_exceptions())
{
    FDiagram.BeginEditStep();
}

EditStep::~EditStep() noexcept(false)
{
    const bool changed = FDiagram.EndEditStep();
    if (!changed)
        return;
    if (std::uncaught_exceptions() > FUncaught) {
        // What changed before the failure stays changed, and stays undoable;
        // the failure on its way out is the one the user hears about.
        try {
            FDiagram.NotifyModified();
            FDiagram.PushUndoStack(FUndoName);
        } catch (...) {
        }
        return;
    }
    FDiagram.NotifyModified();
    FDiagram.PushUndoStack(FUndoName);
}

void EditStep::MarkChanged()
{
    // Inside the step this only notes the change.
    FDiagram.NotifyModified();
}
