#pragma once
// TDgrCustomSelector: a small tool-bar button that opens a panel of choices
// (colours, pen styles, shadows, ...) and applies the chosen one at once to
// the selected objects of its diagram. Subclasses fill the items, draw their
// pictures and say what a choice does (ApplyToDiagram).
#include <QPixmap>
#include <QWidget>
#include <functional>
#include <memory>

#include "commands/DgrSelectorPanel.h"

class TatDiagram;
class TPen;
class TCanvas;
class TDiagramControl;
class TCustomDiagramBlock;
class TCustomDiagramLine;

enum TDgrSelectorstyle { ssButton, ssCombo };

// The face and panel colours; a "To" colour other than clNone shades the
// area from the first colour at the top to it at the bottom.
struct TSelectorColors {
    TColor BorderColor = clNone;
    TColor BorderDownColor = TColor(0x6F4B4B);
    TColor BorderHotColor = TColor(0x6F4B4B);
    TColor BorderDropDownColor = TColor(0x868686);
    TColor Color = clNone;
    TColor ColorTo = clNone;
    TColor ColorDown = TColor(0x4E91FE);
    TColor ColorDownTo = TColor(0x8ED3FF);
    TColor ColorHot = TColor(0xCCF4FF);
    TColor ColorHotTo = TColor(0x91D0FF);
    TColor ColorDropDown = TColor(0xFAFAFA);
    TColor ColorDropDownTo = clNone;
    TColor ColorSelected = TColor(0x8BD8FF);
    TColor ColorSelectedTo = clNone;
};

class TDgrCustomSelector : public QWidget {
public:
    using TSelectEvent = std::function<void(TDgrCustomSelector* Sender, int Index, const TDgrSelectorItem* Item)>;
    using TSelectorNotifyEvent = std::function<void(TDgrCustomSelector* Sender)>;
    using THotToolEvent = std::function<void(TDgrCustomSelector* Sender, int Index)>;
    // A handler that sets Drawn replaces the default drawing of the item.
    using TDrawToolEvent = std::function<void(TDgrCustomSelector* Sender, TCanvas* Canvas, int ItemIndex, const TRect& R, bool& Drawn)>;

    explicit TDgrCustomSelector(QWidget* parent = nullptr);
    ~TDgrCustomSelector() override;

    static QString Version() { return QStringLiteral("2.0.0.0"); }

    // Nil once the diagram is destroyed, whatever was set before.
    TatDiagram* Diagram() const;
    void SetDiagram(TatDiagram* diagram);

    const TDgrSelectorItems& Items() const { return FItems; }
    void SetItems(const TDgrSelectorItems& items);

    QString Caption() const { return FCaption; }
    void SetCaption(const QString& value);
    // Face pictures for the normal, hot and pressed states; with none the
    // selector draws its own.
    QPixmap Glyph() const { return FGlyph; }
    void SetGlyph(const QPixmap& value);
    QPixmap GlyphHot() const { return FGlyphHot; }
    void SetGlyphHot(const QPixmap& value);
    QPixmap GlyphDown() const { return FGlyphDown; }
    void SetGlyphDown(const QPixmap& value);

    TDgrSelectorstyle Style() const { return FStyle; }
    void SetStyle(TDgrSelectorstyle value);
    bool DropDownButton() const { return FDropDownButton; }
    void SetDropDownButton(bool value);
    bool AutoThemeAdapt() const { return FAutoThemeAdapt; }
    void SetAutoThemeAdapt(bool value);
    const TSelectorColors& Colors() const { return FColors; }
    void SetColors(const TSelectorColors& value);

    // -1 for none. An index beyond the items is kept and taken over once
    // items exist (see ItemsChanged).
    int SelectedIndex() const;
    virtual void SetSelectedIndex(int value);
    const TDgrSelectorItem* SelectedItem() const;

    // The panel's layout rules that differ between selectors.
    int ItemsPerRow() const { return FItemsPerRow; }
    TSize MinCell() const { return FMinCell; }
    // The size of the pictures ImageIndex refers to; none by default.
    TSize PictureSize() const { return FPictureSize; }

    TSelectorDropDownWindow* DropDownWindow() const { return FDropDownWindow.get(); }
    TDgrSelectorPanel* Panel() const;
    bool IsDroppedDown() const;

    void ToggleDropDown();
    void DoSelect();
    virtual void ApplyToDiagram(TatDiagram& diagram) = 0;

    // Draws one item into its rectangle (panel coordinates); the panel calls
    // this for every item after its background.
    virtual void DrawItem(TCanvas* canvas, int index, const TDgrSelectorItem& item, const TRect& r,
                          TSelectorItemState state);
    // Draws picture ImageIndex with its top-left corner at (x, y).
    virtual void DrawPicture(TCanvas* canvas, int imageIndex, int x, int y) {}
    // The item under the mouse in the panel changed.
    void HotToolChanged(int index);
    // The user released the mouse over an enabled item of the panel.
    virtual void ItemChosen(int index);

    // The item the panel marks when it opens.
    virtual int MarkedIndex() const { return SelectedIndex(); }
    // Fills an area with a colour (nothing for clNone) or, when the second
    // colour is given, shades it from the first at the top to the second.
    static void FillShadedArea(TCanvas* canvas, const TRect& r, TColor from, TColor to);

    QSize sizeHint() const override;

    TSelectEvent OnSelect;
    THotToolEvent OnHotTool;
    TDrawToolEvent OnDrawTool;
    TSelectorNotifyEvent OnDropDown;
    TSelectorNotifyEvent OnClick;

protected:
    // The selected objects in selection order, taken before anything
    // changes, so handlers reacting to a change cannot shift the walk.
    static std::vector<TDiagramControl*> SelectedObjects(TatDiagram& diagram);
    // One step named stepName over the pens of the selected objects: a
    // block's pen, a line's pen and its selected pen. `change` answers
    // whether it changed the pen, so a choice that changes nothing records
    // nothing.
    static void ApplyToSelectedPens(TatDiagram& diagram, const QString& stepName,
                                    const std::function<bool(TPen*)>& change);

    void SetItemsPerRow(int value) { FItemsPerRow = value; }
    void SetMinCell(TSize value) { FMinCell = value; }
    void SetPictureSize(TSize value) { FPictureSize = value; }
    // Call after changing the items: an index kept from before they existed
    // is taken over now.
    void ItemsChanged();
    // Prepares the drop-down window's content before it is sized and shown.
    virtual void PrepareDropDown();

    // The face. The glyph area is the face left of the drop-down arrow.
    TRect GlyphArea() const;
    virtual void PaintFace(TCanvas* canvas, const TRect& glyphArea);
    // The selector's own glyph, drawn in the 16 x 16 box at (x, y).
    virtual void DrawDefaultGlyph(TCanvas* canvas, int x, int y) {}

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

    TDgrSelectorItems FItems;

private:
    bool InDropDownPart(int x) const;

    TatDiagram* FDiagram = nullptr;
    std::weak_ptr<const void> FLife;
    QString FCaption;
    QPixmap FGlyph, FGlyphHot, FGlyphDown;
    TDgrSelectorstyle FStyle = ssButton;
    bool FDropDownButton = false;
    bool FAutoThemeAdapt = false;
    TSelectorColors FColors;
    int FSelectedIndex = -1;
    int FItemsPerRow = 1;
    TSize FMinCell{16, 16};
    TSize FPictureSize;
    bool FHot = false;
    bool FDown = false;
    std::unique_ptr<TSelectorDropDownWindow> FDropDownWindow;
};
