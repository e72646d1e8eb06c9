#pragma once
// The panel of choices a drop-down selector opens, the borderless window that
// carries it, and the arithmetic that lays the panel out and places the
// window. The arithmetic is apart from the widgets so it can be checked with
// made-up text sizes.
#include <QWidget>
#include <functional>
#include <vector>

#include "diagram/Colors.h"
#include "diagram/TextLayout.h"
#include "diagram/Types.h"

class TDgrCustomSelector;
class TCanvas;

enum TSelectorItemType { itAutoSizeButton, itFullWidthButton };

// One choice of a selector.
struct TDgrSelectorItem {
    TColor BackGroundColor = clNone;
    QString Caption;
    TAlignment CaptionAlignment = taLeftJustify;
    int ImageIndex = -1;
    QString Value;
    TSelectorItemType ItemType = itAutoSizeButton;
    QString Hint;
    bool Enabled = true;
};
using TDgrSelectorItems = std::vector<TDgrSelectorItem>;

// What the layout needs to know of one item: its type and the size of its
// caption and picture (zero when it has none).
struct TSelectorItemMetrics {
    TSelectorItemType Type = itAutoSizeButton;
    TSize Caption;
    TSize Picture;
};

struct TSelectorPanelLayout {
    TSize Panel;
    TSize Cell;
    std::vector<TRect> Items;
};

namespace selectorpanel {
inline constexpr int TopMargin = 4;
inline constexpr int SideMargin = 4;
inline constexpr int ButtonMargin = 3;
inline constexpr int FullWidthHeight = 20;
inline constexpr int FullWidthGap = 2;
inline constexpr int GripSize = 10;
} // namespace selectorpanel

TSelectorPanelLayout LayoutSelectorPanel(const std::vector<TSelectorItemMetrics>& items, int itemsPerRow,
                                         TSize minCell);

// The top-left corner of a drop-down window of the given size for an
// opener (all in screen coordinates): below it, overlapping its bottom edge
// by one pixel, when that fits above the bottom of the work area; otherwise
// above it, overlapping its top edge by one pixel.
TPoint DropDownPosition(const TRect& opener, TSize window, const TRect& workArea);

enum TSelectorItemState { isNormal, isHot, isDown, isSelected };

class TDgrSelectorPanel : public QWidget {
public:
    explicit TDgrSelectorPanel(TDgrCustomSelector* selector, QWidget* parent);

    // Takes the selector's items, settings and marked item, and lays out.
    void Rebuild();

    const TDgrSelectorItems& Items() const { return FItems; }
    const TSelectorPanelLayout& Layout() const { return FLayout; }
    TRect ItemRect(int index) const;
    int ItemAt(TPoint p) const;
    int SelectedIndex() const { return FSelected; }
    void SetSelectedIndex(int index);
    int HotIndex() const { return FHot; }
    int DownIndex() const { return FDown; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void SetHot(int index);
    TSelectorItemState StateOf(int index) const;

    TDgrCustomSelector* FSelector;
    TDgrSelectorItems FItems;
    TSelectorPanelLayout FLayout;
    int FSelected = -1;
    int FHot = -1;
    int FDown = -1;
    // The sizing grip in the bottom-right corner.
    bool FSizing = false;
    QPoint FSizingStart;
    QSize FSizingStartSize;
};

// A borderless window that stays on top of the program and goes away as soon
// as the user clicks anywhere else.
class TSelectorDropDownWindow : public QWidget {
public:
    explicit TSelectorDropDownWindow(TDgrCustomSelector* selector);
    TDgrSelectorPanel* Panel() const { return FPanel; }
    // Creates the panel at the first opening.
    TDgrSelectorPanel* EnsurePanel();
    // Any other panel (a colour cube or spectrum) shown instead of the items.
    void SetContent(QWidget* content);
    QWidget* Content() const { return FContent; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    TDgrCustomSelector* FSelector;
    TDgrSelectorPanel* FPanel = nullptr;
    QWidget* FContent = nullptr;
};
