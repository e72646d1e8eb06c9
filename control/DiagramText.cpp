#include "control/Diagram.h"
#include "diagram/EditStep.h"
#include "control/Diagram.h"

#include "control/DiagramMemo.h"
#include "diagram/TextCell.h"
#include "control/view/ViewHost.h"

// The in-place text editor of the diagram: one borderless editor, a child of
// the diagram's window, shown over the cell being edited.

QWidget* TatDiagram::EditorParent() const
{
    return FHost ? FHost->ViewportWidget() : nullptr;
}

bool TatDiagram::IsEditingText() const
{
    return FEditor && FEditor->isVisible();
}

TTextCell* TatDiagram::EditingCell() const
{
    return FEditor ? FEditor->EditingCell : nullptr;
}

void TatDiagram::UpdateEditor()
{
    if (!IsEditingText())
        return;
    FEditor->UpdateEditorBounds();
    FEditor->viewport()->update();
}

void TatDiagram::CloseEditorFor(TDiagramControl* control)
{
    if (IsEditingText() && FEditor->EditingControl == control)
        CloseEditor(false);
}

void TatDiagram::EditControlText(TDiagramControl* control)
{
    if (!control || control->Restrictions().Contains(crNoEdit) || !control->HasTextCells())
        return;
    EditCell(control->FirstTextCell());
}

void TatDiagram::EditCell(TTextCell* cell)
{
    if (!cell)
        return;
    TDiagramControl* owner = cell->DControl();
    if (!owner || owner->Restrictions().Contains(crNoEdit) || !cell->Visible())
        return;
    OpenEditor(cell);
}

void TatDiagram::OpenEditor(TTextCell* cell)
{
    if (!FEditor) {
        QWidget* parent = EditorParent();
        if (!parent)
            return;
        FEditor = new TDiagramMemo(this, parent);
        // The window owns the editor; forget it when the window goes first.
        QObject::connect(FEditor, &QObject::destroyed, [this] { FEditor = nullptr; });
    }
    FEditor->Open(cell);
    Redraw();
}

void TatDiagram::CloseEditor(bool update)
{
    if (!FEditor)
        return;
    TTextCell* cell = FEditor->EditingCell;
    if (cell && update) {
        EditStep step(*this, "text edit");
        const QString before = cell->Text();
        cell->SetText(JoinTextLines(FEditor->Lines()));
        if (cell->Text() != before)
            step.MarkChanged();
    }
    if (!IsDestroying()) {
        FEditor->hide();
        Redraw();
        FEditor->ReturnFocus();
    }
    if (OnCloseEditor)
        OnCloseEditor(this, cell, update);
    // The cell may go away while the editor is hidden.
    FEditor->EditingCell = nullptr;
    FEditor->EditingControl = nullptr;
}

void TatDiagram::DestroyEditor()
{
    delete FEditor;
    FEditor = nullptr;
}
