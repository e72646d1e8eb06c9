/*
 * Forwards undo and redo to a history stack made on the first push or clear, unless history is
 * switched off, when both return without effect.
 */
#include "diagram/DiagramDocument.h"
#include "diagram/UndoStack.h"

void TDiagramDocument::PushUndoStack(const QString& actionName)
{
    if (!FKeepsUndoHistory)
        return;
    if (!FUndoStack)
        FUndoStack = std::make_unique<TDiagramUndoStack>(*this);
    FUndoStack->Push(actionName);
}

void TDiagramDocument::ClearUndoStack()
{
    if (!FKeepsUndoHistory)
        return;
    if (!FUndoStack)
        FUndoStack = std::make_unique<TDiagramUndoStack>(*this);
    FUndoStack->Clear();
}

void TDiagramDocument::SetKeepsUndoHistory(bool keep)
{
    // Set before ClearUndoStack runs below: with the flag still false it would return early and
    // create no stack.
    FKeepsUndoHistory = keep;
    // Switching off discards every recorded step; switching on again starts afresh.
    if (!keep)
        FUndoStack.reset();
    else if (!FUndoStack)
        ClearUndoStack();
}

void TDiagramDocument::Undo()
{
    if (FUndoStack)
        FUndoStack->Undo();
}

void TDiagramDocument::Redo()
{
    if (FUndoStack)
        FUndoStack->Redo();
}

QString TDiagramDocument::NextUndoAction() const
{
    return FUndoStack ? FUndoStack->NextUndoAction() : QString();
}

QString TDiagramDocument::NextRedoAction() const
{
    return FUndoStack ? FUndoStack->NextRedoAction() : QString();
}
