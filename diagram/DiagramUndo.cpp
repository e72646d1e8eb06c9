/*
 * Passes undo and redo to a stack made on the first push or clear; before that, both do nothing
 * and the action names are empty.
 */
#include "diagram/Diagram.h"
#include "diagram/UndoStack.h"

void TatDiagram::PushUndoStack(const QString& actionName)
{
    if (!FUndoStack)
        FUndoStack = std::make_unique<TDiagramUndoStack>(*this);
    FUndoStack->Push(actionName);
}

void TatDiagram::ClearUndoStack()
{
    // Clearing creates a missing stack too, so one exists afterwards even without a push.
    if (!FUndoStack)
        FUndoStack = std::make_unique<TDiagramUndoStack>(*this);
    FUndoStack->Clear();
}

void TatDiagram::Undo()
{
    if (FUndoStack)
        FUndoStack->Undo();
}

void TatDiagram::Redo()
{
    if (FUndoStack)
        FUndoStack->Redo();
}

QString TatDiagram::NextUndoAction() const
{
    return FUndoStack ? FUndoStack->NextUndoAction() : QString();
}

QString TatDiagram::NextRedoAction() const
{
    return FUndoStack ? FUndoStack->NextRedoAction() : QString();
}
