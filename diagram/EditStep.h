#pragma once
// One editing step: everything done while the guard lives is one change to
// the user. OnModified is held back and raised once when the step is
// committed, and the named undo step is recorded then, both only when
// something changed. A step left without Commit() (an exception on its way
// out) keeps what it changed, reports it and records it, so the user can
// take it back; its destructor never throws. Steps nest; only the outermost
// one reports.
#include <QString>

class TDiagramDocument;

class EditStep {
public:
    EditStep(TDiagramDocument& diagram, const QString& undoName);
    ~EditStep();
    EditStep(const EditStep&) = delete;
    EditStep& operator=(const EditStep&) = delete;

    // For a change that raised no modified notification of its own (a
    // gesture that compared the geometry before and after).
    void MarkChanged();
    // Ends the step: what changed stays, is reported and becomes undoable.
    void Commit();

private:
    TDiagramDocument& FDiagram;
    QString FUndoName;
    bool FEnded = false;
};
