/*
 * Builds a drop-down list of gradient choices and copies the chosen one to the selected blocks.
 * The constructor creates the items, and each item's Value text ("no", a number or "start"/"end")
 * tells ApplyToDiagram what to do. A choice first changes the working gradient, which is then
 * assigned to the selected blocks that differ from it, within one edit step. The same working
 * gradient feeds the samples in the panel and on the face, so a change to its colours shows up in
 * both at the next repaint. Item order matters: a direction sits one place after its own number,
 * because "No Gradient" comes first.
 */
#include "commands/DgrGradientDirectionSelector.h"

#include "blocks/CustomDiagramBlock.h"
#include "blocks/DiagramGradient.h"
#include "diagram/Canvas.h"
#include "diagram/EditStep.h"
#include "diagram/Graphics.h"
#include "control/Diagram.h"

namespace {

// Directions run from 0 to 13. This count bounds both the items built in the constructor and the
// values ApplyToDiagram accepts before casting to the enum.
constexpr int DirectionCount = 14;

// These four properties alone decide whether a block is skipped as already matching, so a
// difference in anything else does not cause an assignment.
bool SameGradient(const TDiagramGradient& a, const TDiagramGradient& b)
{
    return a.Visible() == b.Visible() && a.Direction() == b.Direction() && a.StartColor() == b.StartColor()
           && a.EndColor() == b.EndColor();
}

TDgrSelectorItem FullWidthItem(const QString& caption, const QString& value, TAlignment alignment)
{
    TDgrSelectorItem item;
    item.Caption = caption;
    item.Value = value;
    item.CaptionAlignment = alignment;
    item.ItemType = itFullWidthButton;
    return item;
}

} // namespace

TDgrGradientDirectionSelector::TDgrGradientDirectionSelector(QWidget* parent)
    : TDgrCustomSelector(parent), FWorkingGradient(std::make_unique<TDiagramGradient>())
{
    // The starting state is a visible white to grey gradient from top to bottom, so the samples
    // have something to show before any colour is chosen.
    FWorkingGradient->SetStartColor(clWhite);
    FWorkingGradient->SetEndColor(TColor(0x808080));
    FWorkingGradient->SetDirection(grTopBottom);
    FWorkingGradient->SetVisible(true);
    SetItemsPerRow(2);
    SetMinCell({50, 40});
    FItems.push_back(FullWidthItem("No Gradient", "no", taCenter));
    // Value holds the direction number as text, and the item's index is that number plus one:
    // direction 3 has Value "3" and index 4.
    for (int i = 0; i < DirectionCount; ++i) {
        TDgrSelectorItem item;
        item.Value = QString::number(i);
        item.Hint = GradientDirectionText(TGradientDirection(i));
        FItems.push_back(item);
    }
    FItems.push_back(FullWidthItem("Choose Start Color", "start", taLeftJustify));
    FItems.push_back(FullWidthItem("Choose End Color", "end", taLeftJustify));
}

TDgrGradientDirectionSelector::~TDgrGradientDirectionSelector() = default;

TColor TDgrGradientDirectionSelector::StartColor() const
{
    return FWorkingGradient->StartColor();
}

void TDgrGradientDirectionSelector::SetStartColor(TColor value)
{
    // Changes the working gradient and repaints the face; blocks get the colour when
    // ApplyToDiagram next runs.
    FWorkingGradient->SetStartColor(value);
    update();
}

TColor TDgrGradientDirectionSelector::EndColor() const
{
    return FWorkingGradient->EndColor();
}

void TDgrGradientDirectionSelector::SetEndColor(TColor value)
{
    FWorkingGradient->SetEndColor(value);
    update();
}

void TDgrGradientDirectionSelector::SetShowSelectedGradient(bool value)
{
    FShowSelectedGradient = value;
    update();
}

void TDgrGradientDirectionSelector::ApplyToDiagram(TatDiagram& diagram)
{
    TDiagramGradient& gradient = *FWorkingGradient;
    const TDgrSelectorItem* item = SelectedItem();
    // Without a selected item the text stays empty, no branch below matches, and the working
    // gradient is applied as it stands.
    const QString value = item ? item->Value : QString();
    const bool colorChoice = value == "start" || value == "end";
    if (value == "no") {
        gradient.SetVisible(false);
    } else if (colorChoice) {
        // The dialog starts from the current colour and edits this local copy, so the working
        // gradient changes only when ChooseColor returns true. Visibility and direction are left
        // alone.
        TColor color = value == "start" ? gradient.StartColor() : gradient.EndColor();
        if (ChooseColor && ChooseColor(window(), color)) {
            if (value == "start")
                gradient.SetStartColor(color);
            else
                gradient.SetEndColor(color);
        }
    } else if (item) {
        bool ok = false;
        // Text that is not a number, or a number outside 0 to 13, leaves the working gradient
        // unchanged. A valid direction also turns the gradient back on after "No Gradient".
        const int direction = value.toInt(&ok);
        if (ok && direction >= 0 && direction < DirectionCount) {
            gradient.SetVisible(true);
            gradient.SetDirection(TGradientDirection(direction));
        }
    }
    {
        EditStep step(diagram, "gradient");
        for (TDiagramControl* c : SelectedObjects(diagram)) {
            TCustomDiagramBlock* b = c->AsBlock();
            // Lines and other objects that are not blocks are passed over, as are blocks that
            // already match, so the step is marked changed only when a block really receives a new
            // gradient.
            if (!b || SameGradient(*b->Gradient(), gradient))
                continue;
            b->Gradient()->Assign(gradient);
            step.MarkChanged();
        }
        step.Commit();
    }
    // A colour row is an action, not a state: the mark goes back to what
    // the gradient now is.
    if (colorChoice)
        SetSelectedIndex(gradient.Visible() ? int(gradient.Direction()) + 1 : 0);
    update();
}

void TDgrGradientDirectionSelector::PaintSample(TCanvas* canvas, const TRect& frame, int direction, bool visible)
{
    // The guard covers the pen and brush changes made below for the frame and the sample.
    PenBrushGuard guard(canvas);
    canvas->Pen()->SetColor(clBlack);
    canvas->Pen()->SetStyle(psSolid);
    canvas->Pen()->SetWidth(1);
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(clWhite);
    canvas->Rectangle(frame);
    // The inner area leaves out the one-pixel border: a 42 x 32 frame has a 40 x 30 interior. An
    // invisible gradient stops here and shows as a plain white box.
    const TRect inner = Rect(frame.Left + 1, frame.Top + 1, frame.Right - 1, frame.Bottom - 1);
    if (!visible || inner.IsEmpty())
        return;
    // A separate copy takes the requested direction, so drawing the samples does not alter the
    // direction of the working gradient.
    TDiagramGradient sample;
    sample.Assign(*FWorkingGradient);
    sample.SetDirection(TGradientDirection(direction));
    // Clipping to the interior keeps the gradient from painting over the black frame.
    ClipGuard clip(canvas);
    canvas->SelectClipRect(inner);
    canvas->Pen()->SetStyle(psClear);
    sample.Paint(canvas, inner, 0);
}

void TDgrGradientDirectionSelector::DrawItem(TCanvas* canvas, int index, const TDgrSelectorItem& item,
                                             const TRect& r, TSelectorItemState state)
{
    bool ok = false;
    const int direction = item.Value.toInt(&ok);
    // Only grid items with a numeric Value get a sample; the full-width rows go to the base class,
    // which draws them as ordinary items.
    if (item.ItemType != itAutoSizeButton || !ok)
        return TDgrCustomSelector::DrawItem(canvas, index, item, r, state);
    PaintSample(canvas, Rect(r.Left + 4, r.Top + 4, r.Right - 4, r.Bottom - 4), direction, true);
}

void TDgrGradientDirectionSelector::PaintFace(TCanvas* canvas, const TRect& glyphArea)
{
    if (!FShowSelectedGradient)
        return TDgrCustomSelector::PaintFace(canvas, glyphArea);
    PaintSample(canvas, Rect(glyphArea.Left + 5, glyphArea.Top + 4, glyphArea.Right - 5, glyphArea.Bottom - 4),
                int(FWorkingGradient->Direction()), FWorkingGradient->Visible());
}

void TDgrGradientDirectionSelector::DrawDefaultGlyph(TCanvas* canvas, int x, int y)
{
    // The fixed direction keeps this glyph independent of the chosen one. Within the 16 x 16 box
    // the frame is 14 x 14, one pixel in from each side.
    PaintSample(canvas, Rect(x + 1, y + 1, x + 15, y + 15), int(grTopBottom), true);
}
