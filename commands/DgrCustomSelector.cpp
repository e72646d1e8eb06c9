/*
 * A selector is a button that opens a panel of items and applies the chosen one to the bound
 * diagram. A mouse press or F2 leads to ToggleDropDown, which rebuilds the panel, places its
 * window beside the button and shows it. ItemChosen then hides the window, stores the index and
 * calls DoSelect, which runs ApplyToDiagram before the OnSelect handler. With a split face, a
 * press left of the arrow calls DoSelect directly and so repeats the current choice. Painting
 * derives its colours from the hot, pressed and dropped-down state, so changes to these ask for a
 * repaint. ApplyToSelectedPens lets a pen change run over the whole selection as one edit step.
 */
#include "commands/DgrCustomSelector.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include "blocks/CustomDiagramBlock.h"
#include "diagram/Canvas.h"
#include "diagram/EditStep.h"
#include "diagram/ErrorSink.h"
#include "diagram/Graphics.h"
#include "control/Diagram.h"
#include "lines/CustomDiagramLine.h"

namespace {
// The split face: a press on the arrow part opens the panel; a release left
// of the last few pixels counts as a click on the face.
constexpr int DropDownPartWidth = 12;
// This is narrower than the arrow part, so a click may slip a little to the right: at a width of
// 34 the press must be at x below 22, but the release may be at any x below 26.
constexpr int ClickLimitWidth = 8;
// Face pictures are scaled to this square, whatever their own size.
constexpr int GlyphSize = 16;
} // namespace

TDgrCustomSelector::TDgrCustomSelector(QWidget* parent) : QWidget(parent)
{
    resize(22, 23);
    // The selector can be reached with Tab, but a mouse click does not move the focus to it.
    setFocusPolicy(Qt::TabFocus);
    FDropDownWindow = std::make_unique<TSelectorDropDownWindow>(this);
    // A press on the selector while its panel is open only closes the panel.
    FDropDownWindow->setAttribute(Qt::WA_NoMouseReplay);
}

TDgrCustomSelector::~TDgrCustomSelector() = default;

TatDiagram* TDgrCustomSelector::Diagram() const
{
    // The life token is tested before FDiagram is dereferenced, because the raw pointer dangles
    // once the diagram is gone. IsDestroying also rules out a diagram that is just being torn
    // down.
    if (!FDiagram || FLife.expired() || FDiagram->IsDestroying())
        return nullptr;
    return FDiagram;
}

void TDgrCustomSelector::SetDiagram(TatDiagram* diagram)
{
    FDiagram = diagram;
    // The token must change together with the pointer; an old token would vouch for the wrong
    // diagram.
    FLife = diagram ? diagram->LifeToken() : std::weak_ptr<const void>();
}

void TDgrCustomSelector::SetCaption(const QString& value)
{
    FCaption = value;
    // sizeHint includes the caption's width, so the layout has to ask for it again.
    updateGeometry();
    update();
}

// Glyphs are drawn at a fixed size, so a new one needs a repaint but no new layout.
void TDgrCustomSelector::SetGlyph(const QPixmap& value)
{
    FGlyph = value;
    update();
}

void TDgrCustomSelector::SetGlyphHot(const QPixmap& value)
{
    FGlyphHot = value;
    update();
}

void TDgrCustomSelector::SetGlyphDown(const QPixmap& value)
{
    FGlyphDown = value;
    update();
}

void TDgrCustomSelector::SetStyle(TDgrSelectorstyle value)
{
    FStyle = value;
    updateGeometry();
    update();
}

void TDgrCustomSelector::SetDropDownButton(bool value)
{
    FDropDownButton = value;
    updateGeometry();
    update();
}

// Switching this on overwrites five of the colours; switching it off leaves them as they are and
// does not bring the earlier ones back. A second colour of clNone makes FillShadedArea fill
// plainly instead of with a gradient.
void TDgrCustomSelector::SetAutoThemeAdapt(bool value)
{
    FAutoThemeAdapt = value;
    if (value) {
        // Follow the desktop's own button colours.
        FColors.Color = clBtnFace;
        FColors.ColorTo = clNone;
        FColors.ColorHot = clHighlight;
        FColors.ColorHotTo = clNone;
        FColors.ColorDropDown = clWindow;
    }
    update();
}

void TDgrCustomSelector::SetColors(const TSelectorColors& value)
{
    FColors = value;
    update();
}

int TDgrCustomSelector::SelectedIndex() const
{
    return FSelectedIndex;
}

void TDgrCustomSelector::SetSelectedIndex(int value)
{
    // Any negative value becomes -1, meaning no selection. There is no upper check: with 3 items
    // an index of 5 is stored, and SelectedItem then returns null.
    FSelectedIndex = value < 0 ? -1 : value;
    if (TDgrSelectorPanel* panel = Panel())
        panel->SetSelectedIndex(FSelectedIndex);
    update();
}

// The pointer leads into FItems, so it must not be kept across a change of the items.
const TDgrSelectorItem* TDgrCustomSelector::SelectedItem() const
{
    if (FSelectedIndex < 0 || FSelectedIndex >= int(FItems.size()))
        return nullptr;
    return &FItems[std::size_t(FSelectedIndex)];
}

void TDgrCustomSelector::SetItems(const TDgrSelectorItems& items)
{
    FItems = items;
    ItemsChanged();
}

// An open panel is rebuilt at once; a closed one needs nothing here, because ToggleDropDown
// rebuilds it before it is shown.
void TDgrCustomSelector::ItemsChanged()
{
    if (IsDroppedDown())
        PrepareDropDown();
    update();
}

// Callers must be ready for null.
TDgrSelectorPanel* TDgrCustomSelector::Panel() const
{
    return FDropDownWindow ? FDropDownWindow->Panel() : nullptr;
}

bool TDgrCustomSelector::IsDroppedDown() const
{
    return FDropDownWindow && FDropDownWindow->isVisible();
}

void TDgrCustomSelector::PrepareDropDown()
{
    TDgrSelectorPanel* panel = FDropDownWindow->EnsurePanel();
    FDropDownWindow->SetContent(nullptr);
    panel->Rebuild();
    // The window takes its size from the panel, so this has to follow Rebuild.
    FDropDownWindow->resize(panel->size());
}

void TDgrCustomSelector::ToggleDropDown()
{
    if (IsDroppedDown()) {
        FDropDownWindow->hide();
        return;
    }
    // The content comes first because the position below depends on the window's final size.
    PrepareDropDown();
    const QPoint topLeft = mapToGlobal(QPoint(0, 0));
    const TRect opener = Bounds(topLeft.x(), topLeft.y(), width(), height());
    QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    // Without any screen, a huge area stands in, so the position is practically unlimited.
    const QRect area = s ? s->availableGeometry() : QRect(0, 0, 1 << 20, 1 << 20);
    // QRect::right() and bottom() name the last pixel inside, while the TRect built here has
    // exclusive edges, hence the + 1: a screen 1920 wide from 0 has right() 1919 and gives 1920.
    const TPoint at = DropDownPosition(opener, {FDropDownWindow->width(), FDropDownWindow->height()},
                                       Rect(area.left(), area.top(), area.right() + 1, area.bottom() + 1));
    FDropDownWindow->move(at.X, at.Y);
    FDropDownWindow->show();
    // The face is painted as pressed while the window is visible.
    update();
    if (OnDropDown)
        OnDropDown(this);
}

// The diagram is changed before OnSelect runs, so a handler sees the result. OnSelect is called
// without a diagram too. The reported item comes from the panel's list; with no panel or an index
// out of range the handler gets -1 and null.
void TDgrCustomSelector::DoSelect()
{
    if (TatDiagram* d = Diagram())
        ApplyToDiagram(*d);
    if (!OnSelect)
        return;
    TDgrSelectorPanel* panel = Panel();
    const int index = panel ? panel->SelectedIndex() : -1;
    const TDgrSelectorItem* item = index >= 0 && index < int(panel->Items().size())
                                       ? &panel->Items()[std::size_t(index)] : nullptr;
    OnSelect(this, item ? index : -1, item);
}

// The index has to be stored before DoSelect, which reads it back from the panel.
void TDgrCustomSelector::ItemChosen(int index)
{
    FDropDownWindow->hide();
    SetSelectedIndex(index);
    DoSelect();
}

void TDgrCustomSelector::HotToolChanged(int index)
{
    if (OnHotTool)
        OnHotTool(this, index);
}

void TDgrCustomSelector::DrawItem(TCanvas* canvas, int index, const TDgrSelectorItem& item, const TRect& r,
                                  TSelectorItemState state)
{
    // textLeft moves right past each part drawn, so the swatch, the picture and the caption do not
    // overlap.
    int textLeft = r.Left + selectorpanel::ButtonMargin;
    if (item.BackGroundColor != clNone) {
        // A swatch cell shows its colour in a square; a row shows it beside the caption.
        const bool cell = item.ItemType == itAutoSizeButton;
        const int inset = cell ? 3 : 4;
        canvas->Pen()->SetColor(TColor(0x808080));
        canvas->Brush()->SetColor(item.BackGroundColor);
        canvas->Brush()->SetStyle(bsSolid);
        canvas->Rectangle(r.Left + inset, r.Top + inset, r.Left + inset + 12, r.Top + inset + 12);
        // In a row starting at 0 the swatch covers 4 to 16 and the next part starts at 20.
        textLeft = r.Left + inset + 12 + 4;
    }
    const TSize picture = PictureSize();
    if (item.ImageIndex >= 0 && picture.cx > 0) {
        // A picture without a caption is centred in the whole item; with one it sits at textLeft
        // and pushes the caption to the right.
        if (item.Caption.isEmpty()) {
            DrawPicture(canvas, item.ImageIndex, r.Left + (r.Width() - picture.cx) / 2,
                        r.Top + (r.Height() - picture.cy) / 2);
        } else {
            DrawPicture(canvas, item.ImageIndex, textLeft, r.Top + (r.Height() - picture.cy) / 2);
            textLeft += picture.cx;
        }
    }
    if (item.Caption.isEmpty())
        return;
    QPainter* p = canvas->Painter();
    // Font and pen are set on the painter itself, behind the canvas, so they are saved and
    // restored here.
    p->save();
    p->setFont(font());
    p->setPen(palette().color(item.Enabled ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    const QRect textRect(textLeft, r.Top, r.Right - selectorpanel::ButtonMargin - textLeft, r.Height());
    Qt::Alignment align = Qt::AlignVCenter;
    align |= item.CaptionAlignment == taCenter ? Qt::AlignHCenter
             : item.CaptionAlignment == taRightJustify ? Qt::AlignRight : Qt::AlignLeft;
    // A centred row is centred on the whole row, whatever sits at its left.
    p->drawText(item.CaptionAlignment == taCenter && item.BackGroundColor == clNone && item.ImageIndex < 0
                    ? QRect(r.Left, r.Top, r.Width(), r.Height()) : textRect,
                int(align), item.Caption);
    p->restore();
}

// A first colour of clNone paints nothing, and a second one of clNone gives a plain fill.
// Otherwise the colour runs from top to bottom. The gradient goes straight to the painter and
// leaves the canvas brush alone, so that branch needs no guard.
void TDgrCustomSelector::FillShadedArea(TCanvas* canvas, const TRect& r, TColor from, TColor to)
{
    if (from == clNone || r.IsEmpty())
        return;
    if (to == clNone) {
        PenBrushGuard guard(canvas);
        canvas->Brush()->SetStyle(bsSolid);
        canvas->Brush()->SetColor(from);
        canvas->FillRect(r);
        return;
    }
    QLinearGradient gradient(0, r.Top, 0, r.Bottom);
    gradient.setColorAt(0, ToQColor(from));
    gradient.setColorAt(1, ToQColor(to));
    canvas->Painter()->fillRect(QRect(r.Left, r.Top, r.Width(), r.Height()), gradient);
}

// A caption 30 pixels wide on a selector with an arrow gives 22 + 12 + 34 = 68.
QSize TDgrCustomSelector::sizeHint() const
{
    int w = 22;
    if (FStyle == ssCombo || FDropDownButton)
        w += DropDownPartWidth;
    if (!FCaption.isEmpty())
        w += fontMetrics().horizontalAdvance(FCaption) + 4;
    return {w, 23};
}

// The area ends where InDropDownPart begins: at a width of 34 with an arrow, both meet at 22.
TRect TDgrCustomSelector::GlyphArea() const
{
    const bool arrow = FStyle == ssCombo || FDropDownButton;
    return Rect(0, 0, width() - (arrow ? DropDownPartWidth : 0), height());
}

// This looks at the position alone; the caller must check that there is an arrow part.
bool TDgrCustomSelector::InDropDownPart(int x) const
{
    return x >= width() - DropDownPartWidth;
}

void TDgrCustomSelector::PaintFace(TCanvas* canvas, const TRect& glyphArea)
{
    // The pressed picture wins over the hot one, and a missing picture falls back to the normal
    // one. If that is missing too, DrawDefaultGlyph draws instead.
    const QPixmap& glyph = FDown && !FGlyphDown.isNull() ? FGlyphDown
                           : FHot && !FGlyphHot.isNull() ? FGlyphHot : FGlyph;
    const int captionWidth = FCaption.isEmpty() ? 0 : fontMetrics().horizontalAdvance(FCaption) + 4;
    // Glyph and caption are centred as one block. In an area 60 wide with a 30 pixel caption,
    // captionWidth is 34 with its gap, the glyph starts at 5 and the caption at 25.
    const int x = glyphArea.Left + (glyphArea.Width() - GlyphSize - captionWidth) / 2;
    const int y = glyphArea.Top + (glyphArea.Height() - GlyphSize) / 2;
    if (!glyph.isNull())
        canvas->Painter()->drawPixmap(QRect(x, y, GlyphSize, GlyphSize), glyph);
    else
        DrawDefaultGlyph(canvas, x, y);
    if (captionWidth > 0) {
        QPainter* p = canvas->Painter();
        p->setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
        p->drawText(QRect(x + GlyphSize + 4, glyphArea.Top, captionWidth, glyphArea.Height()),
                    int(Qt::AlignVCenter | Qt::AlignLeft), FCaption);
    }
}

void TDgrCustomSelector::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    TCanvas canvas(&painter);
    const TRect face = Rect(0, 0, width(), height());
    // FDown covers a press on the face, and the visible window covers an open panel; both look the
    // same.
    const bool down = FDown || IsDroppedDown();
    TColor border = FColors.BorderColor;
    {
        PenBrushGuard guard(&canvas);
        if (down) {
            FillShadedArea(&canvas, face, FColors.ColorDown, FColors.ColorDownTo);
            border = FColors.BorderDownColor;
        } else if (FHot && isEnabled()) {
            FillShadedArea(&canvas, face, FColors.ColorHot, FColors.ColorHotTo);
            border = FColors.BorderHotColor;
        } else {
            FillShadedArea(&canvas, face, FColors.Color, FColors.ColorTo);
        }
        // A combo gets a grey frame when its state has no border colour, while a button stays
        // without one.
        if (FStyle == ssCombo && border == clNone)
            border = TColor(0x808080);
        if (border != clNone) {
            canvas.Brush()->SetColor(border);
            canvas.FrameRect(face);
        }
    }
    const TRect glyphArea = GlyphArea();
    {
        PenBrushGuard guard(&canvas);
        PaintFace(&canvas, glyphArea);
    }
    // GlyphArea stops short of the right edge only when there is an arrow part to draw.
    if (glyphArea.Right < face.Right) {
        PenBrushGuard guard(&canvas);
        if (border != clNone && FStyle == ssButton) {
            canvas.Pen()->SetColor(border);
            canvas.MoveTo(glyphArea.Right, 1);
            canvas.LineTo(glyphArea.Right, face.Bottom - 1);
        }
        // The drop-down arrow: a small triangle pointing down.
        const int cx = glyphArea.Right + (face.Right - glyphArea.Right) / 2;
        // At 34 x 23 the centre is (28, 11), and the triangle runs from (25, 10) to (31, 10) with
        // its tip at (28, 13).
        const int cy = face.Bottom / 2;
        const TColor arrow = isEnabled() ? clBlack : TColor(0x808080);
        canvas.Pen()->SetColor(arrow);
        canvas.Brush()->SetColor(arrow);
        canvas.Polygon({Point(cx - 3, cy - 1), Point(cx + 3, cy - 1), Point(cx, cy + 2)});
    }
    if (hasFocus()) {
        PenBrushGuard guard(&canvas);
        canvas.Pen()->SetColor(TColor(0x808080));
        canvas.Pen()->SetStyle(psDot);
        // A clear brush keeps the face visible inside the dotted rectangle.
        canvas.Brush()->SetStyle(bsClear);
        canvas.Rectangle(2, 2, width() - 2, height() - 2);
    }
}

void TDgrCustomSelector::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    const int x = event->position().toPoint().x();
    RunReportingErrors([this, x] {
        // Only a split button treats its face separately. In a combo, or a button without the
        // arrow part, a press anywhere toggles the panel.
        if (FStyle == ssButton && FDropDownButton && !InDropDownPart(x)) {
            // This marks the press as one on the face, which the release needs before it calls
            // OnClick. The selection itself is applied on the press.
            FDown = true;
            update();
            DoSelect();
            update();
            return;
        }
        ToggleDropDown();
    });
}

void TDgrCustomSelector::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    // The flag is copied and cleared before OnClick runs, so the selector no longer counts as
    // pressed inside the handler.
    const bool wasDown = FDown;
    FDown = false;
    update();
    const int x = event->position().toPoint().x();
    if (wasDown && FStyle == ssButton && FDropDownButton && x < width() - ClickLimitWidth && OnClick)
        RunReportingErrors([this] { OnClick(this); });
}

void TDgrCustomSelector::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F2) {
        RunReportingErrors([this] { ToggleDropDown(); });
        return;
    }
    QWidget::keyPressEvent(event);
}

void TDgrCustomSelector::enterEvent(QEnterEvent*)
{
    FHot = true;
    update();
}

void TDgrCustomSelector::leaveEvent(QEvent*)
{
    FHot = false;
    update();
}

// The list is a copy, so callers can change the objects without walking the live selection. The
// pointers are not owned.
std::vector<TDiagramControl*> TDgrCustomSelector::SelectedObjects(TatDiagram& diagram)
{
    std::vector<TDiagramControl*> objects;
    for (int i = 0; i < diagram.SelectedCount(); ++i)
        objects.push_back(diagram.Selecteds(i));
    return objects;
}

// The callback changes one pen and returns whether it really did; one true result is enough to
// mark the step. A line passes both its normal and its selection pen, so the callback runs twice
// for it. Objects that are neither block nor line are skipped.
void TDgrCustomSelector::ApplyToSelectedPens(TatDiagram& diagram, const QString& stepName,
                                             const std::function<bool(TPen*)>& change)
{
    EditStep step(diagram, stepName);
    const auto apply = [&step, &change](TPen* pen) {
        if (change(pen))
            step.MarkChanged();
    };
    for (TDiagramControl* c : SelectedObjects(diagram)) {
        if (TCustomDiagramBlock* b = c->AsBlock()) {
            apply(b->Pen());
        } else if (TCustomDiagramLine* l = c->AsLine()) {
            apply(l->Pen());
            apply(l->SelPen());
        }
    }
    // Committing after the loop puts the whole selection into a single step.
    step.Commit();
}
