/*
 * Breaks a cell's text into lines, places them in the cell's rectangle and, when asked, paints
 * them. RenderCellText sets the canvas font first, because LayoutCellText takes its widths and
 * line height from that canvas. The layout splits, wraps and aligns the lines and turns their
 * start points, and the drawing loop uses those points as they are. The view conversions fall back
 * to scale 1 and unchanged coordinates when there is no diagram.
 */
#include "diagram/TextLayout.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "diagram/BlockDrawer.h"
#include "diagram/Canvas.h"
#include "diagram/DiagramDocument.h"
#include "diagram/Graphics.h"
#include "diagram/Angles.h"
#include "diagram/Rounding.h"
#include "diagram/TypeInfo.h"

// ---- the view as text cells see it

double CellViewScale(const TDiagramDocument* diagram)
{
    return diagram ? diagram->DrawContext().SizeZoom : 1.0;
}

TRect CellRectToCanvas(const TDiagramDocument* diagram, const TRect& r)
{
    return diagram ? diagram->DrawContext().ToDevice(r) : r;
}

TPoint CellPointToCanvas(const TDiagramDocument* diagram, TPoint p)
{
    return diagram ? diagram->DrawContext().ToDevice(p) : p;
}

TRect CellRectToDiagram(const TDiagramDocument* diagram, const TRect& r)
{
    return diagram ? diagram->DrawContext().ToDiagram(r) : r;
}

const TEnumInfo& AlignmentInfo()
{
    // A name's position is its ordinal, so this list must keep the order of TAlignment:
    // taRightJustify is 1 and taCenter 2.
    static const TEnumInfo info{"TAlignment", {"taLeftJustify", "taRightJustify", "taCenter"}};
    return info;
}

const TEnumInfo& VertAlignInfo()
{
    static const TEnumInfo info{"TVertAlign", {"vaTop", "vaBottom", "vaCenter"}};
    return info;
}

QStringList SplitTextLines(const QString& text)
{
    QStringList lines;
    int start = 0;
    const int n = int(text.size());
    int i = 0;
    while (i < n) {
        QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            lines << text.mid(start, i - start);
            // CR LF is one break; without skipping the LF it would add an empty line.
            if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
                ++i;
            start = i + 1;
        }
        ++i;
    }
    if (start < n)
        lines << text.mid(start);
    return lines;
}

QString JoinTextLines(const QStringList& lines)
{
    // The last line gets its break too, so that SplitTextLines returns the same list: "a" and an
    // empty line would otherwise come back as "a" alone.
    QString text;
    for (const QString& line : lines)
        text += line + QLatin1String(TextLineBreak);
    return text;
}

namespace {

QString JoinWithSpace(const QString& front, const QString& back)
{
    if (back.isEmpty())
        return front;
    return front + u' ' + back;
}

} // namespace

// Words cut from the end of a piece collect in rest, which becomes the next piece. With a width of
// 5 and one unit per character, "aaa bbb cc" loses "cc", then "bbb", and gives "aaa", "bbb", "cc".
QStringList WrapTextLines(const QStringList& lines, int width, const TTextWidthFunc& textWidth)
{
    QStringList result;
    bool unlimited = false;
    for (const QString& line : lines) {
        if (unlimited || line.isEmpty()) {
            result << line;
            continue;
        }
        QString piece = line;
        for (;;) {
            QString rest;
            while (textWidth(piece) > width) {
                int space = int(piece.lastIndexOf(u' '));
                if (space >= 0) {
                    rest = JoinWithSpace(piece.mid(space + 1), rest);
                    piece.truncate(space);
                    continue;
                }
                int fit = 0;
                // The whole piece is already known to be too wide, so only shorter prefixes are
                // tried. A fit of at least 1 shortens the piece, which keeps the loop finite.
                for (int k = 1; k < int(piece.size()) && textWidth(piece.left(k)) <= width; ++k)
                    fit = k;
                if (fit == 0) {
                    // Not even one character fits: a cell this narrow shows its
                    // lines whole rather than one letter per line.
                    piece = JoinWithSpace(piece, rest);
                    rest.clear();
                    // Later lines then pass through whole, while pieces already added stay cut.
                    unlimited = true;
                    break;
                }
                rest = JoinWithSpace(piece.mid(fit), rest);
                piece.truncate(fit);
            }
            result << piece;
            if (rest.isEmpty())
                break;
            piece = rest;
        }
    }
    return result;
}

TPoint TurnPoint(TPoint p, TPoint center, double angle)
{
    TBlockDrawer drawer;
    drawer.RotationMode = rmCustomCenter;
    drawer.RotationCenter = center;
    drawer.SetAngle(angle);
    return drawer.RotatePoint(p);
}

TCellTextLayout LayoutCellText(const TCellTextInfo& info, const TTextWidthFunc& textWidth, int lineHeight, bool rotate)
{
    const TRect r{std::min(info.Rect.Left, info.Rect.Right), std::min(info.Rect.Top, info.Rect.Bottom),
                  std::max(info.Rect.Left, info.Rect.Right), std::max(info.Rect.Top, info.Rect.Bottom)};
    TCellTextLayout layout;
    layout.LineHeight = lineHeight;
    // Starts inside out so that the first line's edges replace these values; any left over show
    // that there were no lines, and the extent becomes the cell rectangle.
    TRect e{INT_MAX, INT_MAX, -INT_MAX, -INT_MAX};

    QStringList lines = SplitTextLines(info.Text);
    if (info.WordWrap)
        lines = WrapTextLines(lines, r.Right - r.Left, textWidth);

    const int total = int(lines.size()) * lineHeight;
    int y = r.Top;
    if (info.VertAlign == vaBottom)
        y = r.Bottom - total;
    else if (info.VertAlign == vaCenter)
        y = r.Top + qm::Div(r.Bottom - r.Top - total, 2);
    e.Top = y;

    for (const QString& text : lines) {
        const int w = textWidth(text);
        int x = r.Left;
        // With Right at 100 and a width of 30 the line starts at 71, so the extent ends at 101.
        if (info.Alignment == taRightJustify)
            x = r.Right - w + 1;
        else if (info.Alignment == taCenter)
            x = r.Left + qm::Div(r.Right - r.Left - w, 2);
        e.Left = std::min(e.Left, x);
        e.Right = std::max(e.Right, x + w);
        TPoint at{x, y};
        // Only the start point turns here; the extent above uses the unturned x, and the slant of
        // the letters comes from the font orientation set in RenderCellText.
        if (rotate)
            at = TurnPoint(at, info.Center, info.Angle);
        layout.Lines.push_back({text, w, at});
        y += lineHeight;
        e.Bottom = y;
    }
    if (e.Left == INT_MAX || e.Top == INT_MAX || e.Right == -INT_MAX || e.Bottom == -INT_MAX)
        e = r;
    layout.Extent = e;
    return layout;
}

TRect RenderCellText(const TDiagramControl* owner, TCanvas* canvas, const TFont* font, const TCellTextInfo& info, bool draw)
{
    FontGuard fontGuard(canvas);
    TFont* canvasFont = canvas->Font();
    canvasFont->Assign(*font);
    if (owner && owner->Diagram()) {
        double scale = CellViewScale(owner->Diagram());
        // Scales from the size of the font passed in: size 10 at scale 1.5 becomes 15.
        if (scale != 1)
            canvasFont->SetSize(qm::Round(font->Size() * scale));
    }
    // Every font the canvas draws with is an outline font, so turned text is
    // always drawn turned.
    const bool rotate = info.Angle != 0;
    TCellTextLayout layout = LayoutCellText(
        info, [canvas](const QString& s) { return canvas->TextWidth(s); }, canvas->TextHeight(), rotate);
    if (draw) {
        if (rotate) {
            // The orientation is in tenths of a degree and runs opposite to the cell's angle: an
            // angle of -45 gives 450.
            const double b = qm::NormalizeDegrees(-info.Angle);
            canvasFont->SetOrientation(qm::Round(b * 10));
        }
        for (const TCellTextLine& line : layout.Lines)
            canvas->TextOut(line.At.X, line.At.Y, line.Text);
    }
    return layout.Extent;
}
