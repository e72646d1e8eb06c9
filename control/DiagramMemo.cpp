/*
 * Implements the text editor that opens over a diagram cell. Open loads the cell's text, font and
 * alignment, then places and shows the widget; after that, text and caret changes make
 * UpdateEditorBounds fit it again to the cell and its line count. Keys that end the edit go back
 * through the diagram, which applies or drops the text. KeepPosition holds placement back while
 * Open is still loading, because loading itself fires the change signals.
 */
#include "control/DiagramMemo.h"

#include <QKeyEvent>
#include <QTextBlock>
#include <QTextDocument>
#include <exception>

#include "diagram/TextCell.h"
#include "diagram/Canvas.h"
#include "control/Diagram.h"
#include "diagram/ErrorSink.h"
#include "control/Diagram.h"
#include "diagram/Errors.h"
#include "diagram/Graphics.h"
#include "diagram/Rounding.h"

namespace {

// Pixels between the editor's edge and its text.
constexpr int TextMargin = 2;

// Rounds twice, first the scaled point size and then the pixels: size 10 at scale 1.5 gives 15
// points, which at 96 pixels per inch is 20 pixels. At least one pixel is kept, since Qt rejects a
// pixel size of zero.
QFont EditorFont(const TFont& font, double scale)
{
    QFont f(font.Name());
    int points = font.Size();
    if (scale != 1)
        points = qm::Round(points * scale);
    f.setPixelSize(std::max(1, qm::Round(points * double(TFont::PixelsPerInch) / 72.0)));
    TFontStyles s = font.Style();
    f.setBold(s.Contains(fsBold));
    f.setItalic(s.Contains(fsItalic));
    f.setUnderline(s.Contains(fsUnderline));
    f.setStrikeOut(s.Contains(fsStrikeOut));
    return f;
}

} // namespace

TTransMemo::TTransMemo(QWidget* parent)
    : QTextEdit(parent)
{
    setAcceptRichText(false);
    setFrameStyle(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Only the text is painted: what lies below shows through.
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::Window, Qt::transparent);
    setPalette(pal);
    setTabChangesFocus(false);
    document()->setDocumentMargin(TextMargin);
}

// Returning false makes Qt deliver Tab to keyPressEvent, which moves between cells.
bool TTransMemo::focusNextPrevChild(bool)
{
    // Tab belongs to the editor, never to focus moves.
    return false;
}

TDiagramMemo::TDiagramMemo(TatDiagram* diagram, QWidget* parent)
    : TTransMemo(parent), Diagram(diagram)
{
    hide();
    connect(this, &QTextEdit::textChanged, this, [this] { TextChanged(); });
    connect(this, &QTextEdit::cursorPositionChanged, this,
            [this] { RunReportingErrors([&] { UpdateEditorBounds(); }); });
}

void TDiagramMemo::Open(TTextCell* cell)
{
    // Cleared on both ways out; left set after a failure, it would stop every later placement.
    KeepPosition = true;
    try {
        EditingCell = cell;
        EditingControl = cell->DControl();
        const bool wrap = cell->WordWrap();
        setLineWrapMode(wrap ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
        // Alignment needs a line width to work against, so unwrapped text is set to the left.
        TAlignment alignment = wrap ? cell->Alignment() : taLeftJustify;
        QTextOption option = document()->defaultTextOption();
        option.setAlignment(alignment == taRightJustify ? Qt::AlignRight : alignment == taCenter ? Qt::AlignHCenter : Qt::AlignLeft);
        document()->setDefaultTextOption(option);
        // The editor keeps lines apart with plain line feeds.
        QString text = cell->Text();
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        text.replace(u'\r', u'\n');
        setPlainText(text);
        setFont(EditorFont(*cell->Font(), CellViewScale(Diagram)));
        QPalette pal = palette();
        pal.setColor(QPalette::Text, ToQColor(cell->Font()->Color()));
        setPalette(pal);
    } catch (...) {
        KeepPosition = false;
        throw;
    }
    KeepPosition = false;
    // Placed only now, because the height depends on the text and font just set.
    UpdateEditorBounds();
    show();
    raise();
    setFocus();
    QTextCursor cursor = textCursor();
    cursor.movePosition(QTextCursor::Start);
    setTextCursor(cursor);
}

QStringList TDiagramMemo::Lines() const
{
    return SplitTextLines(toPlainText());
}

// Focus goes to the parent of the widget the editor lives on, or to that widget itself if it has
// no parent, and only while the target is visible.
void TDiagramMemo::ReturnFocus()
{
    if (QWidget* owner = parentWidget()) {
        QWidget* window = owner->parentWidget() ? owner->parentWidget() : owner;
        if (window->isVisible())
            window->setFocus();
    }
}

void TDiagramMemo::UpdateEditorBounds()
{
    if (KeepPosition || !EditingCell || !EditingControl || !Diagram)
        return;
    const TRect c = EditingCell->CellDiagramRect();
    const int m = TextMargin;

    int n = int(Lines().size());
    // A caret on a new empty last line counts as one more line.
    if (document()->blockCount() != n && textCursor().blockNumber() == n)
        ++n;
    const int H = n * QFontMetrics(font()).height();
    const double scale = CellViewScale(Diagram);
    // The font is already scaled, so its height is divided back into diagram units before
    // CellRectToCanvas maps the whole rectangle: three lines of 20 pixels at scale 2 give H = 60
    // and h = 30.
    const int h = scale == 1 ? H : qm::Round(H / scale);

    TRect r;
    // The width is the cell's plus a margin on both sides: a cell from 10 to 109 gives 104,
    // normally starting at 8. Wrapped right-aligned text starts at 12 instead.
    const int w = c.Right - c.Left + 1 + 2 * m;
    r.Left = EditingCell->Alignment() == taRightJustify && lineWrapMode() != QTextEdit::NoWrap ? c.Left + m : c.Left - m;
    r.Right = r.Left + w;
    switch (EditingCell->VertAlign()) {
    case vaTop:
        r.Top = c.Top;
        break;
    case vaBottom:
        r.Top = c.Bottom - h - 2;
        break;
    case vaCenter:
        // For a cell from 100 to 200 and h = 30, the top is 150 - 15 - 1 = 134 and the bottom 166.
        r.Top = qm::Div(c.Top + c.Bottom, 2) - qm::Div(h, 2) - 1;
        break;
    }
    r.Bottom = r.Top + h + 2;
    const TRect cr = CellRectToCanvas(Diagram, r);
    setGeometry(cr.Left, cr.Top, cr.Width(), cr.Height());
}

void TDiagramMemo::TextChanged()
{
    RunReportingErrors([&] { UpdateEditorBounds(); });
    // The diagram under the old text shows again.
    if (QWidget* owner = parentWidget())
        owner->update(geometry());
}

void TDiagramMemo::keyPressEvent(QKeyEvent* event)
{
    // The order of the tests matters: Ctrl+Enter must be caught before the plain Enter branch.
    // Actions run inside RunReportingErrors because Qt does not support exceptions passing through
    // its event handling.
    const int key = event->key();
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        event->accept();
        RunReportingErrors([&] {
            const bool forward = key == Qt::Key_Tab && !event->modifiers().testFlag(Qt::ShiftModifier);
            // The next cell is looked up before the editor closes. With no other cell to go to,
            // Tab is swallowed and the edit stays open.
            TTextCell* next = EditingControl ? EditingControl->NextTextCell(EditingCell, forward) : nullptr;
            if (next && next != EditingCell) {
                Diagram->CloseEditor(true);
                Diagram->EditCell(next);
            }
        });
        return;
    }
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && event->modifiers().testFlag(Qt::ControlModifier)) {
        event->accept();
        RunReportingErrors([&] { Diagram->CloseEditor(true); });
        return;
    }
    if (key == Qt::Key_Escape) {
        event->accept();
        RunReportingErrors([&] { Diagram->CloseEditor(false); });
        return;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // A plain line break, never a soft one.
        event->accept();
        // Inserting a line feed starts a new text block, which the line count in
        // UpdateEditorBounds relies on.
        RunReportingErrors([&] { textCursor().insertText(QStringLiteral("\n")); });
        return;
    }
    RunReportingErrors([&] { TTransMemo::keyPressEvent(event); });
}
