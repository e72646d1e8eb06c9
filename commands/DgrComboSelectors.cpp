/*
 * These three combos carry a value between their text and the bound diagram: the zoom, or the font
 * size or font name of the selected objects. SyncFromDiagram brings the diagram's value in through
 * SetAppliedText, so it also becomes the text a dropped edit returns to. In the other direction
 * ApplyValue reads the text, refuses or limits a bad number, and writes to the diagram. The two
 * font combos wrap their changes to the selection in one EditStep. The font name combo also draws
 * its own rows, and RowTextWidth and DrawRowContent must agree on fonts and margins.
 */
#include "commands/DgrComboSelectors.h"

#include <QFontDatabase>
#include <QPainter>
#include <QRawFont>
#include <optional>
#include <algorithm>

#include "diagram/EditStep.h"
#include "diagram/Graphics.h"
#include "control/Diagram.h"

namespace {

// The second trim takes the blank left before a percent sign: "150 %" becomes "150 " and then 150.
// Empty text, "12.5" and numbers too large for an int give no value.
std::optional<int> ReadInteger(QString text, bool dropPercent)
{
    text = text.trimmed();
    if (dropPercent && text.endsWith('%'))
        text.chop(1);
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// Both limits are percentages. ApplyValue refuses what lies below the first and cuts down what
// lies above the second.
constexpr int MinZoom = 1;
constexpr int MaxZoom = 1000;

} // namespace

TDgrZoomSelector::TDgrZoomSelector(QWidget* parent) : TDgrBaseComboBox(parent)
{
    SetItems({"500%", "200%", "150%", "100%", "75%", "50%", "25%", "10%"});
    SetDisplayRecentSelection(false);
    SetLookUp(false);
    // This also fills LastAppliedText, which ApplyValue falls back to while no diagram is bound.
    SetAppliedText("100%");
}

void TDgrZoomSelector::SyncFromDiagram()
{
    TatDiagram* d = Diagram();
    if (!d)
        return;
    const QString shown = QString::asprintf("%d%%", d->Zoom());
    // Both texts are compared because they can differ: if the user has typed "150%" and the
    // diagram reaches 150 by another way, the text already matches, but Escape would still return
    // to the old value.
    if (shown != text() || shown != LastAppliedText())
        SetAppliedText(shown);
}

// The number is returned without a range check: "5000%" gives 5000 here, while ApplyValue limits
// it to 1000.
int TDgrZoomSelector::ParseValue() const
{
    if (const std::optional<int> value = ReadInteger(text(), true))
        return *value;
    const TatDiagram* d = Diagram();
    return d ? d->Zoom() : 100;
}

void TDgrZoomSelector::ApplyValue()
{
    // Text, zero and negative values are refused; larger values than the
    // view can show are taken as its largest zoom, and the text says so.
    const std::optional<int> typed = ReadInteger(text(), true);
    TatDiagram* d = Diagram();
    if (!typed || *typed < MinZoom) {
        // The diagram's present zoom is preferred to the last applied text, because the zoom may
        // have changed since by other means.
        setText(d ? QString::asprintf("%d%%", d->Zoom()) : LastAppliedText());
        return;
    }
    const int zoom = std::min(*typed, MaxZoom);
    if (d)
        d->SetZoom(zoom);
    // The zoom is read back from the diagram, so the box shows what the diagram took. A typed
    // "150" ends up as "150%", and an unbound "1500" as "1000%".
    const QString shown = QString::asprintf("%d%%", d ? d->Zoom() : zoom);
    if (shown != text())
        setText(shown);
}

// Unlike the inherited version, this accepts values that are not in the list, such as 130, and
// leaves the checking to ApplyValue. OnSelect fires even when the value was refused.
void TDgrZoomSelector::ConfirmTyped()
{
    CloseUp();
    ApplyText();
    if (OnSelect)
        OnSelect(this);
}

TDgrFontSizeSelector::TDgrFontSizeSelector(QWidget* parent) : TDgrBaseComboBox(parent)
{
    SetItems({"8", "9", "10", "11", "12", "14", "16", "18", "20", "22", "24", "26", "28", "36", "48", "72"});
    SetDisplayRecentSelection(false);
    SetLookUp(false);
    SetAppliedText("8");
}

void TDgrFontSizeSelector::SyncFromDiagram()
{
    if (const TFont* font = ShownFont())
        SetAppliedText(QString::asprintf("%d", font->Size()));
}

int TDgrFontSizeSelector::ParseValue() const
{
    if (const std::optional<int> value = ReadInteger(text(), false))
        return *value;
    const TatDiagram* d = Diagram();
    return d ? d->Font()->Size() : 8;
}

void TDgrFontSizeSelector::ApplyValue()
{
    // A size that is not a number, or not above zero, is refused: the text
    // goes back and no object changes.
    const std::optional<int> typed = ReadInteger(text(), false);
    if (!typed || *typed <= 0) {
        setText(LastAppliedText());
        return;
    }
    const int size = std::min(*typed, MaxFontSize);
    if (TatDiagram* d = Diagram()) {
        EditStep step(*d, "font size");
        // The selection is copied before any font changes, so the loop does not depend on the
        // selection staying the same meanwhile.
        std::vector<TDiagramControl*> selected;
        for (int i = 0; i < d->SelectedCount(); ++i)
            selected.push_back(d->Selecteds(i));
        for (TDiagramControl* c : selected) {
            // Objects that already have the size are skipped, so the step is marked as changed
            // only if at least one object really differs.
            if (c->Font()->Size() == size)
                continue;
            c->Font()->SetSize(size);
            step.MarkChanged();
        }
        step.Commit();
    }
    // The text is rewritten in plain form: "012" becomes "12", and "5000" becomes "1638".
    const QString shown = QString::asprintf("%d", size);
    if (shown != text())
        setText(shown);
}

// Any positive size may be typed, so 13 is applied although the list goes from 12 to 14.
void TDgrFontSizeSelector::ConfirmTyped()
{
    CloseUp();
    ApplyText();
    if (OnSelect)
        OnSelect(this);
}

TDgrFontSelector::TDgrFontSelector(QWidget* parent) : TDgrBaseComboBox(parent)
{
    SetItems(QFontDatabase::families());
}

void TDgrFontSelector::SetShowFontStyle(bool value)
{
    FShowFontStyle = value;
    List()->update();
}

void TDgrFontSelector::SetShowFontGlyph(bool value)
{
    FShowFontGlyph = value;
    List()->update();
}

void TDgrFontSelector::SetFontHeight(int value)
{
    // A point size must be above zero. An open list is laid out again because its rows take their
    // size from this value.
    FFontHeight = std::max(1, value);
    if (IsDroppedDown())
        List()->Relayout();
}

void TDgrFontSelector::SyncFromDiagram()
{
    const TFont* font = ShownFont();
    if (!font)
        return;
    // The match is exact, including case. A family that is not in the list leaves the box
    // unchanged unless it follows the diagram.
    const int row = Items().indexOf(font->Name());
    if (row >= 0)
        SetAppliedText(Items()[row]);
    else if (FollowsDiagram())
        // A font this machine lacks is still the object's font.
        SetAppliedText(font->Name());
}

void TDgrFontSelector::ApplyValue()
{
    TatDiagram* d = Diagram();
    if (!d)
        return;
    // The name is read once, so all selected objects get the same one even if the text changes
    // during the loop.
    const QString name = text();
    EditStep step(*d, "text font");
    std::vector<TDiagramControl*> selected;
    for (int i = 0; i < d->SelectedCount(); ++i)
        selected.push_back(d->Selecteds(i));
    for (TDiagramControl* c : selected) {
        if (c->Font()->Name() == name)
            continue;
        c->Font()->SetName(name);
        step.MarkChanged();
    }
    step.Commit();
}

// The result is kept per family, because finding it may mean loading the font, and drawing asks
// for it row by row. A scalable font that cannot be loaded raw counts as fkVector.
TFontKind TDgrFontSelector::FontKind(const QString& family) const
{
    const auto known = FKinds.constFind(family);
    if (known != FKinds.constEnd())
        return *known;
    TFontKind kind = fkBitmap;
    if (QFontDatabase::isSmoothlyScalable(family)) {
        // Outlines in PostScript form (an OpenType font with a CFF table)
        // count as vector and device fonts, as Type 1 fonts did.
        const QRawFont raw = QRawFont::fromFont(QFont(family));
        kind = raw.isValid() && !raw.fontTable("CFF ").isEmpty() ? fkVectorDevice : fkVector;
    }
    FKinds.insert(family, kind);
    return kind;
}

QFont TDgrFontSelector::RowFont(const QString& family) const
{
    // A font that cannot show its own name (symbols, other scripts) is
    // listed in the combo's own font.
    const QList<QFontDatabase::WritingSystem> systems = QFontDatabase::writingSystems(family);
    const bool latin = systems.contains(QFontDatabase::Latin) && !systems.contains(QFontDatabase::Symbol);
    QFont f = FShowFontStyle && latin ? QFont(family) : font();
    if (FShowFontStyle && latin) {
        // Only a font shown in itself takes FFontHeight; the fallback keeps the combo's own size.
        f.setPointSize(FFontHeight);
        f.setBold(false);
        f.setItalic(false);
    }
    return f;
}

int TDgrFontSelector::RowTextWidth(int row) const
{
    const QStringList rows = Rows();
    if (row < 0 || row >= rows.size())
        return 0;
    // The 20 pixels are a margin of 2, the 12 pixel glyph and a gap of 6. They must match textLeft
    // in DrawRowContent, or the measured width no longer fits the drawn row.
    return QFontMetrics(RowFont(rows[row])).horizontalAdvance(rows[row]) + (FShowFontGlyph ? 20 : 4);
}

void TDgrFontSelector::DrawKindGlyph(QPainter* p, TFontKind kind, const QRect& r) const
{
    const QPixmap& own = kind == fkVectorDevice ? FontGlyphPS
                         : kind == fkVector ? FontGlyphTT
                         : kind == fkDevice ? FontGlyphPRN : FontGlyphBMP;
    // A supplied picture is scaled into r; the shapes below are laid out for 12 x 12.
    if (!own.isNull()) {
        p->drawPixmap(r, own);
        return;
    }
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(9);
    f.setBold(true);
    p->setFont(f);
    switch (kind) {
    case fkVector:
        // Two overlapping T's.
        p->setPen(QColor(0x80, 0x80, 0x80));
        p->drawText(r.adjusted(0, -2, -3, 0), int(Qt::AlignLeft | Qt::AlignTop), "T");
        p->setPen(Qt::black);
        p->drawText(r.adjusted(3, 1, 0, 0), int(Qt::AlignLeft | Qt::AlignTop), "T");
        break;
    case fkVectorDevice:
        p->setPen(QColor(0xB0, 0x20, 0x20));
        p->drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
        p->drawText(r, int(Qt::AlignCenter), "a");
        break;
    case fkDevice:
        // A printer: paper over a box.
        p->setPen(Qt::black);
        p->setBrush(Qt::white);
        // The half-pixel offsets centre the one-pixel outline on whole pixels, which keeps it
        // sharp under antialiasing.
        p->drawRect(QRectF(r.left() + 3.5, r.top() + 0.5, 5, 5));
        p->setBrush(QColor(0x80, 0x80, 0x80));
        p->drawRect(QRectF(r.left() + 0.5, r.top() + 5.5, 11, 5));
        break;
    case fkBitmap:
        // Without antialiasing each cell fills exactly 2 x 2 pixels. The 5 x 5 grid covers 10
        // pixels and leaves a border of 1 on each side.
        p->setRenderHint(QPainter::Antialiasing, false);
        p->setPen(Qt::NoPen);
        p->setBrush(Qt::black);
        // A blocky A, square by square.
        for (QPoint cell : {QPoint(2, 0), QPoint(1, 1), QPoint(3, 1), QPoint(0, 2), QPoint(4, 2), QPoint(0, 3),
                            QPoint(1, 3), QPoint(2, 3), QPoint(3, 3), QPoint(4, 3), QPoint(0, 4), QPoint(4, 4)})
            p->drawRect(r.left() + 1 + 2 * cell.x(), r.top() + 1 + 2 * cell.y(), 2, 2);
        break;
    }
    p->restore();
}

// The text takes the pen the painter arrives with, which DrawKindGlyph restores after drawing.
void TDgrFontSelector::DrawRowContent(QPainter* p, const QRect& r, const QString& family, bool)
{
    if (FShowFontGlyph)
        DrawKindGlyph(p, FontKind(family), QRect(r.left() + 2, r.top() + 2, 12, 12));
    const int textLeft = r.left() + (FShowFontGlyph ? 20 : 4);
    p->setFont(RowFont(family));
    p->drawText(QRect(textLeft, r.top(), r.right() - textLeft, r.height()), int(Qt::AlignVCenter | Qt::AlignLeft),
                family);
}
