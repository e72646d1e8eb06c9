#include "diagram/Diagram.h"

// What the diagram does with the mouse and the keyboard. The interaction
// state machine fills these; until then the view only scrolls and zooms.
void TatDiagram::MouseDown(TMouseButton, TShiftState, int, int)
{
}

void TatDiagram::MouseMove(TShiftState, int, int)
{
}

void TatDiagram::MouseUp(TMouseButton, TShiftState, int, int)
{
}

void TatDiagram::DblClick()
{
}

void TatDiagram::MouseLeave()
{
}

void TatDiagram::KeyDown(int&, TShiftState)
{
}

void TatDiagram::KeyUp(int&, TShiftState)
{
}
