/*
 * A combo box built on a line edit, with a button inside its right edge and a separate list window
 * that never takes the focus. Rows() joins the recent choices and the items, and its indices are
 * the common currency of the list, the highlight and RowChosen. Text in the edit is provisional
 * until RowChosen or ConfirmTyped passes it to ApplyText, which applies it and records it in
 * FLastApplied; Escape or losing the focus brings that text back. TDgrBaseComboBox ties the box to
 * a diagram and refreshes it during the update pass.
 */
#include "commands/DgrComboBox.h"

#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <algorithm>

#include "commands/ActionUpdater.h"
#include "commands/DgrSelectorPanel.h"
#include "diagram/DiagramControl.h"
#include "diagram/Canvas.h"
#include "diagram/ErrorSink.h"
#include "control/Diagram.h"

TDgrComboBtn::TDgrComboBtn(TDgrCustomComboBox* combo) : QWidget(combo), FCombo(combo)
{
    // Without a cursor of its own the button would inherit the text cursor of the line edit around
    // it.
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::NoFocus);
}

void TDgrComboBtn::SetButtonWidth(int value)
{
    FWidth = std::max(6, value);
    // The right text margin keeps typed text from running underneath the button.
    FCombo->setTextMargins(0, 0, FWidth, 0);
    updateGeometry();
}

void TDgrComboBtn::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // An open list takes precedence over the mouse being on the button; clNone leaves the
    // background unpainted.
    const TColor back = FCombo->IsDroppedDown() ? ColorDown : underMouse() ? ColorHot : Color;
    if (back != clNone)
        p.fillRect(rect(), ToQColor(back));
    if (!Glyph.isNull()) {
        // Centring needs the logical size: a pixmap 32 pixels wide with a ratio of 2 takes up only
        // 16.
        const QSize size = Glyph.deviceIndependentSize().toSize();
        p.drawPixmap(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), Glyph);
        return;
    }
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    const QPointF c(width() / 2.0, height() / 2.0);
    p.drawPolygon(QPolygonF{c + QPointF(-3.5, -1.5), c + QPointF(3.5, -1.5), c + QPointF(0, 2.5)});
}

void TDgrComboBtn::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The edit must have the focus before the list opens, as its key handling drives the list and
    // its focusOutEvent closes it.
    FCombo->setFocus(Qt::MouseFocusReason);
    RunReportingErrors([this] { FCombo->ToggleDropDown(); });
    update();
}

// The window and its scroll bar refuse the focus so that typing still reaches the edit while the
// list is open. If either took it, the edit's focusOutEvent would close the list and drop the
// text.
TDgrComboList::TDgrComboList(TDgrCustomComboBox* combo)
    : QWidget(combo, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      FCombo(combo), FScroll(new QScrollBar(Qt::Vertical, this))
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    FScroll->setFocusPolicy(Qt::NoFocus);
    // The scroll bar decides the first visible row: dragging, the wheel and EnsureVisible all end
    // here through setValue. Setting an unchanged value emits nothing.
    QObject::connect(FScroll, &QScrollBar::valueChanged, this, [this](int value) {
        FTop = value;
        update();
    });
}

int TDgrComboList::VisibleRows() const
{
    return std::min(FCombo->DropDownCount(), int(FCombo->Rows().size()));
}

void TDgrComboList::Relayout()
{
    const int count = int(FCombo->Rows().size());
    const int visible = VisibleRows();
    const bool scrolling = count > visible;
    int widest = 0;
    for (int row = 0; row < count; ++row)
        widest = std::max(widest, FCombo->RowTextWidth(row));
    const int scrollWidth = scrolling ? FScroll->sizeHint().width() : 0;
    const int w = std::max(FCombo->width() + 1, widest + 24 + scrollWidth);
    // The extra 2 are the one-pixel border above and below: 8 rows of 14 make a height of 114.
    const int h = visible * FCombo->RowHeight() + 2;
    resize(w, h);
    FScroll->setVisible(scrolling);
    FScroll->setGeometry(w - 1 - scrollWidth, 1, scrollWidth, h - 2);
    FScroll->setRange(0, std::max(0, count - visible));
    FScroll->setPageStep(std::max(1, visible));
    // The rows may have become fewer since the last layout. With 30 rows and 8 visible, the first
    // row can be at most 22. The range is set beforehand because the scroll bar limits its value
    // to it.
    FTop = std::clamp(FTop, 0, std::max(0, count - visible));
    FScroll->setValue(FTop);
}

// Scrolls no further than needed: with 8 rows visible from row 0, asking for row 10 makes row 3
// the first.
void TDgrComboList::EnsureVisible(int row)
{
    const int visible = VisibleRows();
    if (row < 0 || visible <= 0)
        return;
    if (row < FTop)
        FTop = row;
    else if (row >= FTop + visible)
        FTop = row - visible + 1;
    FScroll->setValue(FTop);
    update();
}

// A row scrolled out of view gives an empty rectangle, which DrawRow ignores.
QRect TDgrComboList::RowRect(int row) const
{
    if (row < FTop || row >= FTop + VisibleRows())
        return {};
    const int h = FCombo->RowHeight();
    const int right = FScroll->isVisible() ? FScroll->x() : width() - 1;
    return QRect(1, 1 + (row - FTop) * h, right - 1, h);
}

int TDgrComboList::RowAt(int y) const
{
    // Integer division rounds towards zero, so without this test the top border and points
    // slightly above it would count as the first visible row.
    if (y < 1)
        return -1;
    const int row = FTop + (y - 1) / FCombo->RowHeight();
    return row < FTop + VisibleRows() ? row : -1;
}

void TDgrComboList::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Base));
    for (int row = FTop; row < FTop + VisibleRows(); ++row)
        FCombo->DrawRow(&p, RowRect(row), row, row == FCombo->HighlightedRow());
    p.setPen(QColor(0x80, 0x80, 0x80));
    p.setBrush(Qt::NoBrush);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TDgrComboList::mouseMoveEvent(QMouseEvent* event)
{
    const int row = RowAt(event->position().toPoint().y());
    // Off the rows, the last highlight stays.
    if (row >= 0)
        FCombo->SetHighlightedRow(row);
}

void TDgrComboList::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const int row = RowAt(event->position().toPoint().y());
    if (row < 0)
        return;
    TDgrCustomComboBox* combo = FCombo;
    RunReportingErrors([combo, row] { combo->RowChosen(row); });
}

void TDgrComboList::wheelEvent(QWheelEvent* event)
{
    // One wheel notch is 120 units and moves three rows; turning it away from the user is positive
    // and scrolls up.
    const int steps = event->angleDelta().y() / 120;
    FScroll->setValue(FScroll->value() - 3 * steps);
}

TDgrCustomComboBox::TDgrCustomComboBox(QWidget* parent)
    : QLineEdit(parent), FButton(new TDgrComboBtn(this)), FList(new TDgrComboList(this))
{
    setTextMargins(0, 0, FButton->ButtonWidth(), 0);
    // The border takes its hot colour under the mouse.
    setAttribute(Qt::WA_Hover);
    FList->hide();
}

TDgrCustomComboBox::~TDgrCustomComboBox() = default;

void TDgrCustomComboBox::SetItems(const QStringList& items)
{
    FItems = items;
    if (IsDroppedDown())
        FList->Relayout();
}

// FRecent runs from oldest to newest and is read backwards, so A, B, C appear as C, B, A ahead of
// the items. At most one row fewer than the drop-down count is recent, which leaves an ordinary
// item in view. A recent value is listed again among the items.
QStringList TDgrCustomComboBox::Rows() const
{
    QStringList rows;
    if (FDisplayRecentSelection) {
        const int shown = std::min(int(FRecent.size()), FDropDownCount - 1);
        for (int i = 0; i < shown; ++i)
            rows << FRecent[FRecent.size() - 1 - i];
    }
    rows << FItems;
    return rows;
}

// Must use the same limit as Rows(), since Complete and DrawRow use it to find where the items
// begin.
int TDgrCustomComboBox::RecentRowCount() const
{
    return FDisplayRecentSelection ? std::min(int(FRecent.size()), FDropDownCount - 1) : 0;
}

void TDgrCustomComboBox::SetHighlightedRow(int row)
{
    if (row == FHighlight)
        return;
    FHighlight = row;
    FList->update();
}

int TDgrCustomComboBox::RowFontPointSize() const
{
    // A font sized in pixels reports a point size of -1, hence the fall-back.
    return font().pointSize() > 0 ? font().pointSize() : 8;
}

int TDgrCustomComboBox::RowHeight() const
{
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSize(RowFontPointSize());
    // "gh" covers a tall letter and one with a descender. The minimum of 14 also keeps RowAt from
    // dividing by zero.
    return std::max(14, QFontMetrics(f).boundingRect(QStringLiteral("gh")).height());
}

int TDgrCustomComboBox::RowTextWidth(int row) const
{
    const QStringList rows = Rows();
    return row >= 0 && row < rows.size() ? fontMetrics().horizontalAdvance(rows[row]) : 0;
}

bool TDgrCustomComboBox::IsDroppedDown() const
{
    return FList->isVisible();
}

void TDgrCustomComboBox::CloseUp()
{
    FList->hide();
    FButton->update();
}

void TDgrCustomComboBox::ToggleDropDown()
{
    if (IsDroppedDown()) {
        CloseUp();
        return;
    }
    // Runs before the rows are read, so a handler can still fill or change the items for this
    // opening.
    if (OnBeforeDropDown)
        OnBeforeDropDown(this);
    const QStringList rows = Rows();
    if (rows.isEmpty())
        return;
    FList->Relayout();
    // The first match wins, so a value that is also a recent choice is highlighted in the recent
    // part.
    const int match = rows.indexOf(text());
    FHighlight = match >= 0 ? match : 0;
    const QPoint topLeft = mapToGlobal(QPoint(0, 0));
    // One pixel taller each way, as the list meets the edit without overlapping it.
    const TRect opener = Rect(topLeft.x(), topLeft.y() - 1, topLeft.x() + width(), topLeft.y() + height() + 1);
    QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    const QRect area = s ? s->availableGeometry() : QRect(0, 0, 1 << 20, 1 << 20);
    // QRect's right and bottom are the last pixels inside, so 1 is added to get outer edges: a
    // screen 1920 wide from 0 has a right() of 1919.
    const TPoint at = DropDownPosition(opener, {FList->width(), FList->height()},
                                       Rect(area.left(), area.top(), area.right() + 1, area.bottom() + 1));
    FList->move(at.X, at.Y);
    FList->show();
    FList->EnsureVisible(FHighlight);
    selectAll();
    FButton->update();
}

void TDgrCustomComboBox::RowChosen(int row)
{
    const QStringList rows = Rows();
    if (row < 0 || row >= rows.size())
        return;
    // ApplyText works from the edit's text, so it has to be set first. The list closes before the
    // value is applied because applying can reorder the recent rows.
    setText(rows[row]);
    CloseUp();
    ApplyText();
    if (OnSelect)
        OnSelect(this);
}

void TDgrCustomComboBox::ApplyText()
{
    ApplyValue();
    // Recorded only after ApplyValue returns: if that throws, Escape still brings back the
    // previous value, and if it rewrites the text, the rewritten form is kept.
    FLastApplied = text();
    if (!FItems.contains(FLastApplied))
        return;
    // Removing the old entry first moves a repeated choice to the newest place instead of listing
    // it twice. With a drop-down count of 8 the list is cut to 6 and grows to 7, the number Rows()
    // can show.
    FRecent.removeAll(FLastApplied);
    while (!FRecent.isEmpty() && FRecent.size() > FDropDownCount - 2)
        FRecent.removeFirst();
    FRecent << FLastApplied;
}

// For showing a value that is already in force: nothing is applied and the recent choices stay as
// they are.
void TDgrCustomComboBox::SetAppliedText(const QString& value)
{
    setText(value);
    FLastApplied = value;
}

// Typed text counts only if it equals an item apart from letter case, and the item's own spelling
// replaces it. Otherwise nothing happens and the text stays unconfirmed.
void TDgrCustomComboBox::ConfirmTyped()
{
    for (const QString& item : FItems) {
        if (item.compare(text(), Qt::CaseInsensitive) != 0)
            continue;
        setText(item);
        CloseUp();
        ApplyText();
        if (OnSelect)
            OnSelect(this);
        return;
    }
}

void TDgrCustomComboBox::MoveHighlight(int delta)
{
    const QStringList rows = Rows();
    if (rows.isEmpty())
        return;
    int base = FHighlight >= 0 && FHighlight < rows.size() ? FHighlight : rows.indexOf(text());
    // With no starting row, moving down begins at the first row and moving up at the last.
    // Otherwise the move stops at the ends: from row 5 of 10, a page of 7 lands on row 9.
    const int row = base < 0 ? (delta > 0 ? 0 : int(rows.size()) - 1)
                             : std::clamp(base + delta, 0, int(rows.size()) - 1);
    FHighlight = row;
    // Only the text changes here; the value is not applied until it is confirmed.
    setText(rows[row]);
    FList->EnsureVisible(row);
    FList->update();
}

void TDgrCustomComboBox::Complete()
{
    const QString typed = text();
    if (typed.isEmpty())
        return;
    for (int i = 0; i < FItems.size(); ++i) {
        const QString& item = FItems[i];
        if (!item.startsWith(typed, Qt::CaseInsensitive))
            continue;
        setText(item);
        // The added part is selected so that the next key typed replaces it: "co" becomes "Courier
        // New" with the last nine characters selected.
        setSelection(int(typed.size()), int(item.size() - typed.size()));
        if (IsDroppedDown()) {
            // i counts items only, while the highlight counts rows, so the recent rows are added.
            FHighlight = RecentRowCount() + i;
            FList->EnsureVisible(FHighlight);
        }
        return;
    }
}

void TDgrCustomComboBox::keyPressEvent(QKeyEvent* event)
{
    // Kept for keyReleaseEvent, which completes only if the key changed the text.
    FTextAtKeyPress = text();
    const int page = std::max(1, FDropDownCount - 1);
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        RunReportingErrors([this] { ConfirmTyped(); });
        return;
    case Qt::Key_Escape:
        setText(FLastApplied);
        CloseUp();
        return;
    case Qt::Key_Down: MoveHighlight(1); return;
    case Qt::Key_Up: MoveHighlight(-1); return;
    case Qt::Key_PageDown: MoveHighlight(page); return;
    case Qt::Key_PageUp: MoveHighlight(-page); return;
    case Qt::Key_F4: ToggleDropDown(); return;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        // Completion would put back at once what the user has just deleted, so it waits for the
        // next ordinary key.
        FLookUpSuspended = true;
        break;
    default:
        FLookUpSuspended = false;
        break;
    }
    QLineEdit::keyPressEvent(event);
}

void TDgrCustomComboBox::keyReleaseEvent(QKeyEvent* event)
{
    QLineEdit::keyReleaseEvent(event);
    const int key = event->key();
    // Comparing the texts stops keys such as Left or Shift from triggering a completion.
    if (FLookUp && !FLookUpSuspended && key != Qt::Key_Backspace && key != Qt::Key_Delete
        && text() != FTextAtKeyPress)
        Complete();
}

void TDgrCustomComboBox::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // The edit's own context menu takes the focus for this reason, and the typed text has to
    // survive it.
    if (event->reason() == Qt::PopupFocusReason)
        return;
    // An edit that was not confirmed is dropped.
    CloseUp();
    setText(FLastApplied);
}

void TDgrCustomComboBox::enterEvent(QEnterEvent* event)
{
    QLineEdit::enterEvent(event);
    if (FAutoFocus && !hasFocus())
        setFocus(Qt::MouseFocusReason);
}

void TDgrCustomComboBox::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    FButton->setGeometry(width() - FButton->ButtonWidth() - 1, 1, FButton->ButtonWidth(), height() - 2);
}

void TDgrCustomComboBox::paintEvent(QPaintEvent* event)
{
    QLineEdit::paintEvent(event);
    const TColor border = underMouse() || hasFocus() ? BorderHotColor : BorderColor;
    if (border == clNone)
        return;
    QPainter p(this);
    p.setPen(ToQColor(border));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TDgrCustomComboBox::DrawRow(QPainter* p, const QRect& r, int row, bool highlighted)
{
    const QStringList rows = Rows();
    if (row < 0 || row >= rows.size() || r.isEmpty())
        return;
    p->save();
    if (highlighted) {
        QLinearGradient g(r.topLeft(), SelectionGradient == sgHorizontal || SelectionGradient == sgHorizontalInOut
                                           ? QPointF(r.right(), r.top()) : QPointF(r.left(), r.bottom()));
        const QColor from = ToQColor(SelectionColor);
        // Without a second colour the gradient runs between equal colours and looks solid. The
        // in-out kinds reach the second colour halfway and return to the first.
        const QColor to = SelectionColorTo == clNone ? from : ToQColor(SelectionColorTo);
        g.setColorAt(0, from);
        if (SelectionGradient == sgVerticalInOut || SelectionGradient == sgHorizontalInOut) {
            g.setColorAt(0.5, to);
            g.setColorAt(1, from);
        } else {
            g.setColorAt(1, to);
        }
        p->fillRect(r, g);
    }
    p->setPen(highlighted ? ToQColor(SelectionTextColor) : palette().color(QPalette::Text));
    DrawRowContent(p, r, rows[row], highlighted);
    // With no recent rows this compares with -1 and matches no row.
    if (row == RecentRowCount() - 1) {
        // The recent selections end with a double gray line.
        p->setPen(QColor(0x80, 0x80, 0x80));
        p->drawLine(r.left(), r.bottom() - 2, r.right(), r.bottom() - 2);
        p->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    }
    p->restore();
}

TDgrBaseComboBox::TDgrBaseComboBox(QWidget* parent) : TDgrCustomComboBox(parent) {}

TatDiagram* TDgrBaseComboBox::Diagram() const
{
    // The life token is tested before the pointer is followed, as the pointer may outlive the
    // diagram. The other methods reach the diagram through here, so a dead one simply counts as
    // none.
    if (!FDiagram || FLife.expired() || FDiagram->IsDestroying())
        return nullptr;
    return FDiagram;
}

void TDgrBaseComboBox::SetDiagram(TatDiagram* diagram)
{
    // Comparing with Diagram() rather than the raw pointer means a new diagram that happens to
    // reuse a dead one's address is still taken up.
    if (diagram == Diagram())
        return;
    FDiagram = diagram;
    FLife = diagram ? diagram->LifeToken() : std::weak_ptr<const void>();
    if (Diagram())
        SyncFromDiagram();
}

void TDgrBaseComboBox::SetFollowsDiagram(bool value)
{
    FFollowsDiagram = value;
    // The watch lasts as long as the box, so it is set up once; switching off only clears the
    // flag, which Follow checks.
    if (value && !FWatching) {
        FWatching = true;
        ActionUpdater::Watch(this, [this] { Follow(); });
    }
    if (value && Diagram())
        SyncFromDiagram();
}

void TDgrBaseComboBox::Follow()
{
    // A value being typed or picked is the user's until applied or dropped.
    if (!FFollowsDiagram || !Diagram() || IsDroppedDown() || (hasFocus() && text() != LastAppliedText()))
        return;
    SyncFromDiagram();
}

// When following, the first selected object speaks for the whole selection; otherwise the
// diagram's own font is shown. Null means there is no live diagram.
const TFont* TDgrBaseComboBox::ShownFont() const
{
    TatDiagram* d = Diagram();
    if (!d)
        return nullptr;
    if (FFollowsDiagram && d->SelectedCount() > 0)
        return d->Selecteds(0)->Font();
    return d->Font();
}

void TDgrCustomComboBox::DrawRowContent(QPainter* p, const QRect& r, const QString& text, bool)
{
    p->setFont(font());
    p->drawText(r.adjusted(4, 0, -2, 0), int(Qt::AlignVCenter | Qt::AlignLeft), text);
}
