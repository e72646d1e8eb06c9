/*
 * Turns commands into calls on the diagram that arm an insertion, cancel it or choose the default
 * line class. The actions hold only their settings; whether one shows as checked is read back from
 * the diagram, so they need no link to each other. Arming replaces the pending object, and
 * cancelling leaves none.
 */
#include "commands/InsertActions.h"

#include <QGuiApplication>

#include "diagram/DiagramControl.h"
#include "diagram/Registry.h"
#include "control/Diagram.h"
#include "lines/CustomDiagramLine.h"
#include "lines/LineArrow.h"

TDiagramInsertBlock::TDiagramInsertBlock(QObject* parent) : TDiagramAction(parent)
{
    setCheckable(true);
}

// Evaluated when the action executes, so Shift counts as it is held at that moment, not when the
// object is placed later.
bool TDiagramInsertBlock::KeepFlag() const
{
    switch (FKeepInsertingMode) {
    case kmNever:
        return false;
    case kmAlways:
        return true;
    case kmOnShiftPressed:
        return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
    case kmLinesOnly: {
        // An identifier the registry does not know, or an entry without a class, counts as not a
        // line.
        const TRegDControl* entry = FindDControlEntry(FDControlID);
        return entry && entry->DControlClass &&
               entry->DControlClass->InheritsFrom(TCustomDiagramLine::StaticClassInfo());
    }
    }
    return false;
}

bool TDiagramInsertBlock::IsEnabledFor(TatDiagram&) const
{
    return true;
}

bool TDiagramInsertBlock::IsCheckedFor(TatDiagram& d) const
{
    TDiagramControl* pending = d.InsertingControl();
    return pending && pending->DControlID() == FDControlID;
}

void TDiagramInsertBlock::SetNewLineArrows(TArrowShape source, TArrowShape target)
{
    FNewLineSourceArrow = source;
    FNewLineTargetArrow = target;
}

void TDiagramInsertBlock::ExecuteOn(TatDiagram& d)
{
    d.StartInsert(FDControlID, KeepFlag());
    // Only what the host asked for is set, so a line keeps its own
    // defaults otherwise.
    if (FNewLineSourceArrow == asNone && FNewLineTargetArrow == asNone)
        return;
    // StartInsert has just created the pending object. For anything but a line the cast gives null
    // and the arrow settings are ignored.
    if (auto* line = dynamic_cast<TCustomDiagramLine*>(d.InsertingControl())) {
        // Both ends are written once either is chosen: a target arrow alone also sets the source
        // end to asNone.
        line->SourceArrow()->SetShape(FNewLineSourceArrow);
        line->TargetArrow()->SetShape(FNewLineTargetArrow);
    }
}

TDiagramCancelInsert::TDiagramCancelInsert(QObject* parent) : TDiagramAction(parent)
{
    setCheckable(true);
    SetHint("Cancel inserting");
}

bool TDiagramCancelInsert::IsEnabledFor(TatDiagram&) const
{
    return true;
}

bool TDiagramCancelInsert::IsCheckedFor(TatDiagram& d) const
{
    return d.InsertingControl() == nullptr;
}

void TDiagramCancelInsert::ExecuteOn(TatDiagram& d)
{
    d.CancelInsert();
}

TDiagramConnectionId::TDiagramConnectionId(QObject* parent) : TDiagramAction(parent)
{
    setCheckable(true);
}

bool TDiagramConnectionId::IsEnabledFor(TatDiagram&) const
{
    return true;
}

bool TDiagramConnectionId::IsCheckedFor(TatDiagram& d) const
{
    return d.DefaultLineClass() == FConnectionLineID;
}

void TDiagramConnectionId::ExecuteOn(TatDiagram& d)
{
    // Executing it again while its class is the default clears the default to an empty string.
    d.SetDefaultLineClass(d.DefaultLineClass() == FConnectionLineID ? QString() : FConnectionLineID);
}
