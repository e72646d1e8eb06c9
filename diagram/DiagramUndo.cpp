#include "diagram/Diagram.h"

// The undo history of the diagram. Until snapshots can be taken nothing is recorded.
void TatDiagram::PushUndoStack(const QString&)
{
}

void TatDiagram::ClearUndoStack()
{
}
