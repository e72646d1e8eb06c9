#include "diagram/Diagram.h"

// The in-place text editor of the diagram. Until it exists there is nothing to open or close.
void TatDiagram::CloseEditorFor(TDiagramControl*)
{
}

void TatDiagram::EditControlText(TDiagramControl*)
{
}
