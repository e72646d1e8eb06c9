/*
 * Lays out, paints and handles the mouse for the panel of choices that a selector drops down, and
 * hosts it in a popup window. Rebuild copies the selector's items and computes their rectangles;
 * painting and hit testing then rely on that copy and layout sharing the same indexes, so Rebuild
 * has to run again after the items change. Mouse events update the hot, pressed and selected
 * indexes, from which StateOf picks the look of an item, and releasing over an enabled item hands
 * its index to the selector. The window can show other content in place of the panel and stretches
 * whichever it holds to its own size.
 */
#include "commands/DgrSelectorPanel.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "commands/DgrCustomSelector.h"
#include "diagram/Canvas.h"
#include "diagram/ErrorSink.h"
#include "diagram/Graphics.h"

using namespace selectorpanel;

// Works in two passes: the first finds one cell size common to all grid items and the panel width,
// the second places the items in order. The rectangles come out in the same order as the input,
// one for each item. An empty list gives a panel of margins only.
TSelectorPanelLayout LayoutSelectorPanel(const std::vector<TSelectorItemMetrics>& items, int itemsPerRow,
                                         TSize minCell)
{
    // At least one column is needed, or the wrap test below would not work for zero or negative
    // values.
    itemsPerRow = std::max(1, itemsPerRow);
    TSelectorPanelLayout out;
    int cellWidth = minCell.cx;
    int cellHeight = minCell.cy;
    int gridCount = 0;
    for (const TSelectorItemMetrics& m : items) {
        if (m.Type != itAutoSizeButton)
            continue;
        ++gridCount;
        // The widest caption plus picture sets the width for the whole grid, while the height
        // takes the taller of the two, since they stand side by side. The minimum cell is the
        // lower limit for both.
        cellWidth = std::max(cellWidth, m.Caption.cx + m.Picture.cx + 2 * ButtonMargin);
        cellHeight = std::max(cellHeight, std::max(m.Picture.cy, m.Caption.cy) + ButtonMargin);
    }
    // A grid with fewer items than a full row shrinks to fit: 3 items at 8 per row make it three
    // cells wide. Full-width rows can widen the panel but do not widen the cells.
    int width = std::min(itemsPerRow, gridCount) * cellWidth + 2 * SideMargin;
    for (const TSelectorItemMetrics& m : items)
        if (m.Type == itFullWidthButton)
            width = std::max(width, m.Caption.cx + m.Picture.cx + 2 * ButtonMargin + 2 * SideMargin);

    int y = TopMargin;
    int column = 0;
    bool rowOpen = false;
    bool afterGrid = false;
    int bottom = TopMargin;
    for (const TSelectorItemMetrics& m : items) {
        if (m.Type == itAutoSizeButton) {
            // The wrap waits for the next grid item, so a row that is exactly full leaves no blank
            // row behind it. At 2 per row, the third item finds column 2, moves down one cell and
            // starts at column 0.
            if (rowOpen && column == itemsPerRow) {
                y += cellHeight;
                column = 0;
            }
            rowOpen = true;
            out.Items.push_back(Bounds(SideMargin + column * cellWidth, y, cellWidth, cellHeight));
            ++column;
            bottom = y + cellHeight;
            afterGrid = true;
        } else {
            // A full-width row closes an open grid row, even a partly filled one, by moving below
            // it; a later grid item then starts a fresh row at column 0.
            if (rowOpen) {
                y += cellHeight;
                rowOpen = false;
                column = 0;
            }
            // The gap separates a grid from the full-width row after it. Consecutive full-width
            // rows, and one at the very top, get none.
            if (afterGrid)
                y += FullWidthGap;
            out.Items.push_back(Rect(SideMargin, y, width - SideMargin, y + FullWidthHeight));
            y += FullWidthHeight;
            bottom = y;
            afterGrid = false;
        }
    }
    out.Cell = {cellWidth, cellHeight};
    out.Panel = {width, bottom + TopMargin};
    return out;
}

TPoint DropDownPosition(const TRect& opener, TSize window, const TRect& workArea)
{
    // The window overlaps the opener's edge by one pixel so that their borders join. With an
    // opener from 500 to 524 and a window 200 high, it opens at 523 if the work area reaches 723;
    // otherwise it goes above, at 501 - 200 = 301.
    const int below = opener.Bottom - 1;
    if (below + window.cy <= workArea.Bottom)
        return {opener.Left, below};
    return {opener.Left, opener.Top + 1 - window.cy};
}

TDgrSelectorPanel::TDgrSelectorPanel(TDgrCustomSelector* selector, QWidget* parent)
    : QWidget(parent), FSelector(selector)
{
    // Without tracking, Qt sends move events only while a button is held, and hovering would not
    // highlight items.
    setMouseTracking(true);
    // Qt does not erase the background for this attribute, so paintEvent has to cover the whole
    // panel itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TDgrSelectorPanel::Rebuild()
{
    FItems = FSelector->Items();
    // The font must be set before measuring, because the caption sizes below determine the cells.
    setFont(FSelector->font());
    const QFontMetrics fm(font());
    const TSize picture = FSelector->PictureSize();
    std::vector<TSelectorItemMetrics> metrics;
    for (const TDgrSelectorItem& item : FItems) {
        TSelectorItemMetrics m;
        m.Type = item.ItemType;
        // An empty caption or a missing picture keeps a zero size and so adds nothing to the cell.
        if (!item.Caption.isEmpty())
            m.Caption = {fm.horizontalAdvance(item.Caption), fm.height()};
        if (item.ImageIndex >= 0)
            m.Picture = picture;
        metrics.push_back(m);
    }
    FLayout = LayoutSelectorPanel(metrics, FSelector->ItemsPerRow(), FSelector->MinCell());
    // Old hot and pressed indexes could refer to items that no longer exist, so both are cleared.
    // The marked index is kept only if it lies within the new items.
    FHot = -1;
    FDown = -1;
    const int marked = FSelector->MarkedIndex();
    FSelected = marked >= 0 && marked < int(FItems.size()) ? marked : -1;
    resize(FLayout.Panel.cx, FLayout.Panel.cy);
    update();
}

TRect TDgrSelectorPanel::ItemRect(int index) const
{
    if (index < 0 || index >= int(FLayout.Items.size()))
        return {};
    return FLayout.Items[std::size_t(index)];
}

int TDgrSelectorPanel::ItemAt(TPoint p) const
{
    // Margins and gaps belong to no item and give -1, which the callers treat as no item.
    for (int i = 0; i < int(FLayout.Items.size()); ++i)
        if (FLayout.Items[std::size_t(i)].Contains(p))
            return i;
    return -1;
}

void TDgrSelectorPanel::SetSelectedIndex(int index)
{
    index = index >= 0 && index < int(FItems.size()) ? index : -1;
    if (index == FSelected)
        return;
    FSelected = index;
    update();
}

TSelectorItemState TDgrSelectorPanel::StateOf(int index) const
{
    // The pressed look needs the mouse to be over the pressed item: dragging off it removes the
    // look and dragging back restores it. Hot comes before selected, so the marked item also
    // lights up under the mouse.
    if (index == FDown && index == FHot)
        return isDown;
    if (index == FHot)
        return isHot;
    if (index == FSelected)
        return isSelected;
    return isNormal;
}

void TDgrSelectorPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    TCanvas canvas(&painter);
    const TSelectorColors& colors = FSelector->Colors();
    const TRect all = Rect(0, 0, width(), height());
    TDgrCustomSelector::FillShadedArea(&canvas, all, colors.ColorDropDown, colors.ColorDropDownTo);
    canvas.Brush()->SetColor(colors.BorderDropDownColor);
    canvas.FrameRect(all);

    for (int i = 0; i < int(FItems.size()); ++i) {
        const TRect r = ItemRect(i);
        const TSelectorItemState state = StateOf(i);
        {
            // The state background goes down first, so that both OnDrawTool and DrawItem paint on
            // top of it. The guard limits its brush changes to this block.
            PenBrushGuard guard(&canvas);
            switch (state) {
            case isHot:
                TDgrCustomSelector::FillShadedArea(&canvas, r, colors.ColorHot, colors.ColorHotTo);
                canvas.Brush()->SetColor(colors.BorderHotColor);
                canvas.FrameRect(r);
                break;
            case isDown:
                TDgrCustomSelector::FillShadedArea(&canvas, r, colors.ColorDown, colors.ColorDownTo);
                canvas.Brush()->SetColor(colors.BorderDownColor);
                canvas.FrameRect(r);
                break;
            case isSelected:
                TDgrCustomSelector::FillShadedArea(&canvas, r, colors.ColorSelected, colors.ColorSelectedTo);
                canvas.Brush()->SetColor(colors.BorderDownColor);
                canvas.FrameRect(r);
                break;
            case isNormal:
                break;
            }
        }
        bool drawn = false;
        // The handler runs for every item, and the default drawing follows unless it sets drawn.
        if (FSelector->OnDrawTool)
            FSelector->OnDrawTool(FSelector, &canvas, i, r, drawn);
        if (!drawn) {
            PenBrushGuard guard(&canvas);
            FSelector->DrawItem(&canvas, i, FItems[std::size_t(i)], r, state);
        }
    }
    // The sizing grip: three short diagonals in the corner.
    PenBrushGuard guard(&canvas);
    canvas.Pen()->SetColor(clGray);
    // The lines grow from the corner with d = 3, 6 and 9. In a panel 100 x 80, the first runs from
    // (97, 78) towards (99, 76).
    for (int d = 3; d <= 9; d += 3) {
        canvas.MoveTo(width() - d, height() - 2);
        canvas.LineTo(width() - 1, height() - d - 1);
    }
}

void TDgrSelectorPanel::SetHot(int index)
{
    // Moves within one item stop here, so the tool tip and the selector's notification change only
    // when the item does.
    if (index == FHot)
        return;
    FHot = index;
    setToolTip(index >= 0 ? FItems[std::size_t(index)].Hint : QString());
    FSelector->HotToolChanged(index);
    update();
}

void TDgrSelectorPanel::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (FSizing) {
        // The distance is measured from the press in screen coordinates and added to the size at
        // that moment, so small moves do not accumulate errors. The window has a minimum size of
        // twice the grip in both directions.
        const QPoint delta = event->globalPosition().toPoint() - FSizingStart;
        window()->resize(std::max(GripSize * 2, FSizingStartSize.width() + delta.x()),
                         std::max(GripSize * 2, FSizingStartSize.height() + delta.y()));
        return;
    }
    SetHot(ItemAt({pos.x(), pos.y()}));
}

void TDgrSelectorPanel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint pos = event->position().toPoint();
    // The grip is tested before the items, so a press in the corner starts sizing even where an
    // item lies beneath it.
    if (pos.x() >= width() - GripSize && pos.y() >= height() - GripSize) {
        FSizing = true;
        FSizingStart = event->globalPosition().toPoint();
        FSizingStartSize = window()->size();
        return;
    }
    FDown = ItemAt({pos.x(), pos.y()});
    // The pressed look requires the hot index to equal the pressed one. SetHot returns early if
    // the item was already hot, hence the separate update.
    SetHot(FDown);
    update();
}

void TDgrSelectorPanel::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Ending a sizing drag must not choose the item that happens to be under the mouse.
    if (FSizing) {
        FSizing = false;
        return;
    }
    const QPoint pos = event->position().toPoint();
    const int index = ItemAt({pos.x(), pos.y()});
    FDown = -1;
    update();
    // The item under the release counts, not the one that was pressed. Releasing outside the items
    // or over a disabled one chooses nothing and keeps the current mark.
    if (index < 0 || !FItems[std::size_t(index)].Enabled)
        return;
    FSelected = index;
    // The selector closes this window and applies the choice; nothing it
    // throws may pass back into Qt.
    TDgrCustomSelector* selector = FSelector;
    RunReportingErrors([selector, index] { selector->ItemChosen(index); });
}

void TDgrSelectorPanel::leaveEvent(QEvent*)
{
    SetHot(-1);
}

TSelectorDropDownWindow::TSelectorDropDownWindow(TDgrCustomSelector* selector)
    : QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint), FSelector(selector)
{
}

// The panel is created on first use and reused afterwards; as a child of this window it is
// destroyed with it.
TDgrSelectorPanel* TSelectorDropDownWindow::EnsurePanel()
{
    if (!FPanel)
        FPanel = new TDgrSelectorPanel(FSelector, this);
    return FPanel;
}

// A widget given here replaces the panel, and null brings the panel back. The widget becomes a
// child of this window, which then owns it under Qt's parent rules.
void TSelectorDropDownWindow::SetContent(QWidget* content)
{
    if (content && content->parentWidget() != this)
        content->setParent(this);
    FContent = content;
    if (FPanel)
        FPanel->setVisible(!content);
    // Content set earlier remains a child, so it is hidden here rather than deleted. Reparenting
    // hides a widget in Qt, which is why the new content is explicitly shown.
    for (QObject* child : children())
        if (auto* w = qobject_cast<QWidget*>(child); w && w != FPanel)
            w->setVisible(w == content);
}

void TSelectorDropDownWindow::resizeEvent(QResizeEvent*)
{
    // No Qt layout manages the children, so they are resized by hand. The panel's items keep the
    // positions computed by Rebuild; a larger window only adds empty space around them.
    if (FPanel)
        FPanel->resize(size());
    if (FContent)
        FContent->resize(size());
}
