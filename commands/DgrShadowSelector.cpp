/*
 * Offers a list of shadow choices and writes the chosen one to the selected blocks. The
 * constructor fills the inherited item list, and its order is a contract: ApplyToDiagram switches
 * on the item's index, and PlacementIndex maps a shadow back to the same numbers. A choice first
 * changes the working shadow, which is then copied to the blocks that differ from it, inside one
 * edit step.
 */
#include "commands/DgrShadowSelector.h"

#include <QApplication>
#include <cstdlib>

#include "blocks/BlockShadow.h"
#include "blocks/CustomDiagramBlock.h"
#include "blocks/ShadowEditor.h"
#include "diagram/Canvas.h"
#include "diagram/EditStep.h"
#include "diagram/Graphics.h"
#include "control/Diagram.h"

namespace {

// Index of the dialog item: it follows "No Shadow" at 0 and the four placements at 1 to 4, so it
// must stay last.
constexpr int SettingsIndex = 5;

bool SameShadow(const TBlockShadow& a, const TBlockShadow& b)
{
    return a.Visible() == b.Visible() && a.Color() == b.Color() && a.HOffset() == b.HOffset()
           && a.VOffset() == b.VOffset();
}

TDgrSelectorItem FullWidthItem(const QString& caption)
{
    TDgrSelectorItem item;
    item.Caption = caption;
    item.CaptionAlignment = taCenter;
    item.ItemType = itFullWidthButton;
    return item;
}

} // namespace

TDgrShadowSelector::TDgrShadowSelector(QWidget* parent)
    : TDgrCustomSelector(parent), FWorkingShadow(std::make_unique<TBlockShadow>())
{
    // The leading :: picks the free function; the plain name would find this member and call
    // itself. window() is looked up at each call, so the dialog gets the window the selector is in
    // by then.
    EditShadow = [this](TBlockShadow* s) { return ::EditShadow(s, window()); };
    FWorkingShadow->SetColor(TColor(0x808080));
    FWorkingShadow->SetHOffset(2);
    FWorkingShadow->SetVOffset(2);
    FWorkingShadow->SetVisible(false);
    SetItemsPerRow(4);
    SetPictureSize({20, 20});
    FItems.push_back(FullWidthItem("No Shadow"));
    const char* const hints[] = {"Shadow Style 1", "Shadow Style 2", "Shadow Style 5", "Shadow Style 6"};
    for (int i = 0; i < 4; ++i) {
        TDgrSelectorItem item;
        item.Hint = QString::fromLatin1(hints[i]);
        item.ImageIndex = i;
        FItems.push_back(item);
    }
    FItems.push_back(FullWidthItem("Shadow Settings"));
}

// Defined here because the header only forward-declares TBlockShadow, and unique_ptr needs the
// full type to delete it.
TDgrShadowSelector::~TDgrShadowSelector() = default;

void TDgrShadowSelector::SetShowSettingsOption(bool value)
{
    if (value == FShowSettingsOption)
        return;
    FShowSettingsOption = value;
    if (value)
        FItems.push_back(FullWidthItem("Shadow Settings"));
    else if (int(FItems.size()) > SettingsIndex)
        FItems.erase(FItems.begin() + SettingsIndex);
    ItemsChanged();
}

// Zero offsets fall in with a neighbour: (0, 0) gives 1, (2, 0) gives 2 and (0, 2) gives 3.
int TDgrShadowSelector::PlacementIndex(bool visible, int h, int v)
{
    if (!visible)
        return 0;
    if (h <= 0 && v <= 0)
        return 1;
    if (h < 0 || v > 0)
        return (h > 0 || v < 0) ? 4 : 3;
    return 2;
}

void TDgrShadowSelector::ApplyToDiagram(TatDiagram& diagram)
{
    TBlockShadow& shadow = *FWorkingShadow;
    // Only the distances are kept here; place puts the signs back, so a shadow at (2, 2) moves to
    // (2, -2) for item 2.
    const int h = std::abs(shadow.HOffset());
    const int v = std::abs(shadow.VOffset());
    const auto place = [&shadow](int dx, int dy) {
        shadow.SetVisible(true);
        shadow.SetHOffset(dx);
        shadow.SetVOffset(dy);
    };
    switch (SelectedItem() ? SelectedIndex() : -1) {
    case 0: shadow.SetVisible(false); break;
    case 1: place(-h, -v); break;
    case 2: place(h, -v); break;
    case 3: place(-h, v); break;
    case 4: place(h, v); break;
    case SettingsIndex: {
        // The dialog works on a copy, so cancelling leaves the working shadow as it was.
        TBlockShadow edited;
        edited.Assign(shadow);
        if (!EditShadow || !EditShadow(&edited)) {
            // Nothing is applied; the face goes back to what the shadow is.
            SetSelectedIndex(PlacementIndex(shadow.Visible(), shadow.HOffset(), shadow.VOffset()));
            return;
        }
        // Settings confirmed in the dialog are meant to show: without this
        // a first visit to the dialog would take the shadows off the blocks.
        edited.SetVisible(true);
        shadow.Assign(edited);
        SetSelectedIndex(PlacementIndex(shadow.Visible(), shadow.HOffset(), shadow.VOffset()));
        break;
    }
    default: break;
    }
    EditStep step(diagram, "shadow");
    for (TDiagramControl* c : SelectedObjects(diagram)) {
        TCustomDiagramBlock* b = c->AsBlock();
        if (!b || SameShadow(*b->Shadow(), shadow))
            continue;
        b->Shadow()->Assign(shadow);
        step.MarkChanged();
    }
    step.Commit();
}

void TDgrShadowSelector::DrawPicture(TCanvas* canvas, int imageIndex, int x, int y)
{
    // A square with its shadow to the upper left, upper right, lower left, lower right.
    static constexpr int dx[] = {-3, 3, -3, 3};
    static constexpr int dy[] = {-3, -3, 3, 3};
    if (imageIndex < 0 || imageIndex > 3)
        return;
    PenBrushGuard guard(canvas);
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(TColor(0x808080));
    // The shadow is as big as the square, 12 by 12, and shifted by 3: picture 0 starts at x + 1
    // and picture 3 ends at x + 19, inside the 20-pixel picture.
    canvas->FillRect(Bounds(x + 4 + dx[imageIndex], y + 4 + dy[imageIndex], 12, 12));
    canvas->Pen()->SetColor(clBlack);
    canvas->Brush()->SetColor(clWhite);
    canvas->Rectangle(x + 4, y + 4, x + 16, y + 16);
}

void TDgrShadowSelector::DrawDefaultGlyph(TCanvas* canvas, int x, int y)
{
    DrawPicture(canvas, 3, x - 2, y - 2);
}
