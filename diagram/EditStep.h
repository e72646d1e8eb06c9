#pragma once
// One editing step: everything done while the guard lives is one change to
// the user. OnModified is held back and raised once when the step ends, and
// the named undo step is recorded then, both only when something changed.
// Steps nest; only the outermost one reports.
#include <QString>

class TDiagramDocument;

class EditStep {
public:
    EditStep(TDiagramDocument& diagram, const QString& undoName);
    ~EditStep() noexcept(false);
    EditStep(const EditStep&) = delete;
    EditStep& operator=(const EditStep&) = delete;

    // For a change that raised no modified notification of its own (a
    // gesture that compared the geometry before and after).
    void MarkChanged();

private:
    TDiagramDocument& FDiagram;
    QString FUndoName;
    int FUncaught;
};
