#pragma once
// The in-place text editor: a borderless multi-line edit with a transparent
// background, so the diagram stays visible under the text being typed.
#include <QStringList>
#include <QTextEdit>

class TatDiagram;
class TDiagramControl;
class TTextCell;

// A multi-line edit that paints only its text and takes the Tab key.
class TTransMemo : public QTextEdit {
public:
    explicit TTransMemo(QWidget* parent = nullptr);

protected:
    bool focusNextPrevChild(bool next) override;
};

class TDiagramMemo : public TTransMemo {
public:
    TDiagramMemo(TatDiagram* diagram, QWidget* parent);

    TatDiagram* Diagram;
    TTextCell* EditingCell = nullptr;
    TDiagramControl* EditingControl = nullptr;
    // Suspends UpdateEditorBounds while the editor is being set up.
    bool KeepPosition = false;

    // Takes the cell's text, wrap, alignment and font, then shows itself over it.
    void Open(TTextCell* cell);
    // Places the editor over the cell (in window pixels) for the current text.
    void UpdateEditorBounds();
    // The text as lines; a line break at the very end adds no empty line.
    QStringList Lines() const;
    // Gives the keyboard back to the diagram's window when it is shown.
    void ReturnFocus();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void TextChanged();
};
