/*
 * Provides three selectors that change the pens or brushes of the selected objects. Each
 * constructor fills the inherited item list, a getter turns the current item back into a style or
 * width, and ApplyToDiagram writes that value to the diagram. Pen style and brush style rely on an
 * item's index being its row in the table of choices; pen width reads the number stored in the
 * item's Value. The drawing overrides paint samples of the choices.
 */
#include "commands/DgrStyleSelectors.h"

#include <QFontMetrics>
#include <array>

#include "blocks/CustomDiagramBlock.h"
#include "diagram/Canvas.h"
#include "diagram/EditStep.h"
#include "control/Diagram.h"
#include "lines/CustomDiagramLine.h"

namespace {

// One offered pen style. Picture is an index into the arrays in DrawPicture, not the row number:
// "Dot" in row 1 shows picture 3.
struct PenStyleChoice {
    const char* Hint;
    int Picture;
    TPenStyle Style;
};
constexpr std::array<PenStyleChoice, 5> PenStyleChoices{{
    {"Solid", 0, psSolid},
    {"Dot", 3, psDot},
    {"Dash", 5, psDash},
    {"Dash Dot", 6, psDashDot},
    {"Dash Dot Dot", 7, psDashDotDot},
}};

// One offered brush style. The items get no picture index: DrawItem paints the sample straight
// from the row with the item's index.
struct BrushStyleChoice {
    const char* Hint;
    TBrushStyle Style;
};
// The backward diagonal is not offered.
constexpr std::array<BrushStyleChoice, 7> BrushStyleChoices{{
    {"Solid", bsSolid},
    {"Clear", bsClear},
    {"Horizontal", bsHorizontal},
    {"Vertical", bsVertical},
    {"Diagonal", bsFDiagonal},
    {"Cross", bsCross},
    {"Diagonal Cross", bsDiagCross},
}};

constexpr int PenWidthCount = 9;

void HorizontalLine(TCanvas* canvas, int x1, int x2, int y)
{
    canvas->MoveTo(x1, y);
    canvas->LineTo(x2, y);
}

} // namespace

TDgrPenStyleSelector::TDgrPenStyleSelector(QWidget* parent) : TDgrCustomSelector(parent)
{
    SetPictureSize({99, 9});
    // Items must go in table order, since SelectedPenStyle uses the selected index as the row.
    for (const PenStyleChoice& c : PenStyleChoices) {
        TDgrSelectorItem item;
        item.Hint = QString::fromLatin1(c.Hint);
        item.ImageIndex = c.Picture;
        FItems.push_back(item);
    }
}

TPenStyle TDgrPenStyleSelector::SelectedPenStyle() const
{
    const int i = SelectedIndex();
    return i >= 0 && i < int(PenStyleChoices.size()) ? PenStyleChoices[std::size_t(i)].Style : psSolid;
}

void TDgrPenStyleSelector::ApplyToDiagram(TatDiagram& diagram)
{
    // Without a choice this is psSolid, which is then applied like a chosen style.
    const TPenStyle style = SelectedPenStyle();
    // The callback answers whether it changed the pen, so a pen that already has the style is
    // reported as unchanged.
    ApplyToSelectedPens(diagram, "pen style", [style](TPen* pen) {
        if (pen->Style() == style)
            return false;
        pen->SetStyle(style);
        return true;
    });
}

void TDgrPenStyleSelector::DrawPicture(TCanvas* canvas, int imageIndex, int x, int y)
{
    // The eight pictures: solid in three widths, then the broken styles.
    static constexpr std::array<TPenStyle, 8> styles{psSolid, psSolid, psSolid, psDot, psDot, psDash, psDashDot,
                                                     psDashDotDot};
    static constexpr std::array<int, 8> widths{1, 2, 3, 1, 2, 1, 1, 1};
    if (imageIndex < 0 || imageIndex >= int(styles.size()))
        return;
    PenBrushGuard guard(canvas);
    canvas->Pen()->SetColor(clBlack);
    canvas->Pen()->SetStyle(styles[std::size_t(imageIndex)]);
    canvas->Pen()->SetWidth(widths[std::size_t(imageIndex)]);
    canvas->Brush()->SetStyle(bsClear);
    // Row 4 is the middle of the 9-pixel-high picture, and 99 is its full width.
    HorizontalLine(canvas, x, x + 99, y + 4);
}

void TDgrPenStyleSelector::DrawDefaultGlyph(TCanvas* canvas, int x, int y)
{
    canvas->Pen()->SetColor(clBlack);
    canvas->Brush()->SetStyle(bsClear);
    const TPenStyle styles[] = {psSolid, psDash, psDot};
    for (int i = 0; i < 3; ++i) {
        canvas->Pen()->SetStyle(styles[i]);
        HorizontalLine(canvas, x + 1, x + 15, y + 3 + 5 * i);
    }
}

TDgrPenWidthSelector::TDgrPenWidthSelector(QWidget* parent) : TDgrCustomSelector(parent)
{
    // The minimum width leaves room for the line that DrawItem puts to the right of the caption.
    SetMinCell({130, 20});
    for (int w = 1; w <= PenWidthCount; ++w) {
        TDgrSelectorItem item;
        item.Caption = QString::asprintf("%d pt", w);
        item.Value = QString::number(w);
        FItems.push_back(item);
    }
}

int TDgrPenWidthSelector::SelectedPenWidth() const
{
    const TDgrSelectorItem* item = SelectedItem();
    bool ok = false;
    const int w = item ? item->Value.toInt(&ok) : 1;
    // ok stays false without an item or when Value is not a number, so both end in 1, as do zero
    // and negative widths.
    return ok && w > 0 ? w : 1;
}

void TDgrPenWidthSelector::ApplyToDiagram(TatDiagram& diagram)
{
    const int width = SelectedPenWidth();
    ApplyToSelectedPens(diagram, "pen width", [width](TPen* pen) {
        if (pen->Width() == width)
            return false;
        pen->SetWidth(width);
        return true;
    });
}

void TDgrPenWidthSelector::DrawItem(TCanvas* canvas, int index, const TDgrSelectorItem& item, const TRect& r,
                                    TSelectorItemState state)
{
    TDgrCustomSelector::DrawItem(canvas, index, item, r, state);
    const QFontMetrics fm(font());
    // Measuring all captions, not just this one, makes the lines of all items start equally far
    // from the left edge of their cells. With r.Left at 4 and a widest caption of 30 pixels, left
    // is 4 + 3 + 30 + 8 = 45.
    int widest = 0;
    for (const TDgrSelectorItem& i : Items())
        widest = std::max(widest, fm.horizontalAdvance(i.Caption));
    bool ok = false;
    const int width = item.Value.toInt(&ok);
    if (!ok || width <= 0)
        return;
    canvas->Pen()->SetColor(clBlack);
    canvas->Pen()->SetStyle(psSolid);
    canvas->Pen()->SetWidth(width);
    const int left = r.Left + selectorpanel::ButtonMargin + widest + 8;
    HorizontalLine(canvas, left, r.Right - 4, r.Top + r.Height() / 2);
}

void TDgrPenWidthSelector::DrawDefaultGlyph(TCanvas* canvas, int x, int y)
{
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(clBlack);
    // Three bars of growing thickness.
    canvas->FillRect(Rect(x + 1, y + 2, x + 15, y + 3));
    canvas->FillRect(Rect(x + 1, y + 6, x + 15, y + 8));
    canvas->FillRect(Rect(x + 1, y + 11, x + 15, y + 14));
}

TDgrBrushStyleSelector::TDgrBrushStyleSelector(QWidget* parent) : TDgrCustomSelector(parent)
{
    // The items have neither caption nor picture, so this minimum is what gives each sample its
    // room.
    SetMinCell({100, 20});
    for (const BrushStyleChoice& c : BrushStyleChoices) {
        TDgrSelectorItem item;
        item.Hint = QString::fromLatin1(c.Hint);
        FItems.push_back(item);
    }
}

TBrushStyle TDgrBrushStyleSelector::SelectedBrushStyle() const
{
    const int i = SelectedIndex();
    return i >= 0 && i < int(BrushStyleChoices.size()) ? BrushStyleChoices[std::size_t(i)].Style : bsClear;
}

void TDgrBrushStyleSelector::ApplyToDiagram(TatDiagram& diagram)
{
    const TBrushStyle style = SelectedBrushStyle();
    EditStep step(diagram, "brush style");
    for (TDiagramControl* c : SelectedObjects(diagram)) {
        TCustomDiagramBlock* b = c->AsBlock();
        if (!b)
            continue;
        // Both brushes of the block are set alike. Colour and style are compared separately, so
        // the step is marked even when only the colour has to follow the pen.
        for (TBrush* brush : {b->Brush(), b->SelBrush()}) {
            if (FBrushAutoColor && brush->Color() != b->Pen()->Color()) {
                brush->SetColor(b->Pen()->Color());
                step.MarkChanged();
            }
            if (brush->Style() != style) {
                brush->SetStyle(style);
                step.MarkChanged();
            }
        }
    }
    step.Commit();
}

void TDgrBrushStyleSelector::DrawItem(TCanvas* canvas, int index, const TDgrSelectorItem& item, const TRect& r,
                                      TSelectorItemState state)
{
    // An item beyond the table has no style to sample and is drawn by the base class.
    if (index < 0 || index >= int(BrushStyleChoices.size()))
        return TDgrCustomSelector::DrawItem(canvas, index, item, r, state);
    canvas->Brush()->SetColor(clBlack);
    canvas->Brush()->SetStyle(BrushStyleChoices[std::size_t(index)].Style);
    canvas->FillRect(Rect(r.Left + 4, r.Top + 4, r.Right - 4, r.Bottom - 4));
}

void TDgrBrushStyleSelector::DrawDefaultGlyph(TCanvas* canvas, int x, int y)
{
    canvas->Pen()->SetColor(clBlack);
    canvas->Brush()->SetColor(clBlack);
    canvas->Brush()->SetStyle(bsDiagCross);
    canvas->Rectangle(x + 1, y + 1, x + 15, y + 15);
}
