/*
 * Turns a TCommandImage index into a QIcon whose picture is painted on demand. CommandImage wraps
 * the index in a TCommandImageEngine; when Qt asks for a picture, the engine scales a painter from
 * 16 units to the wanted pixels, calls the function that kFigures holds for the index and, for a
 * disabled command, greys the result with Dim. The figure functions share a set of colours and
 * small helpers that leave their pen and brush set on the painter, so the order of calls decides
 * both how a shape looks and what it covers.
 */
#include "app/CommandImages.h"

#include <QIconEngine>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>

namespace {

// Every figure is drawn on a grid of 16 by 16 units, scaled to the size asked for.
const QColor kInk(64, 64, 64);
const QColor kPaper(255, 255, 255);
const QColor kBlue(42, 110, 187);
const QColor kLightBlue(170, 205, 240);
const QColor kYellow(240, 200, 70);
const QColor kRed(205, 50, 40);
const QColor kGreen(70, 150, 60);
const QColor kGray(150, 150, 150);

// Pen and brush stay in force after the call, so shapes keep this outline and fill until the next
// helper or setPen. The width is in grid units: 1.0 comes out two pixels wide in a 32 pixel image.
void Outlined(QPainter& p, const QColor& fill, qreal width = 1.0)
{
    p.setPen(QPen(kInk, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(fill);
}

void Stroke(QPainter& p, const QColor& colour, qreal width)
{
    p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
}

void TextLines(QPainter& p, qreal left, qreal right, qreal top, int count)
{
    Stroke(p, kGray, 1.0);
    for (int i = 0; i < count; ++i)
        p.drawLine(QPointF(left, top + 2 * i), QPointF(right, top + 2 * i));
}

// The text is inset by 2 units at either side and starts 2.5 below the top edge. A page of 8 by 10
// at (1.5, 1.5) with 3 lines gets them at y 4, 6 and 8. The count is not checked against the
// height.
void Page(QPainter& p, const QRectF& r, int lines)
{
    Outlined(p, kPaper);
    p.drawRect(r);
    TextLines(p, r.left() + 2, r.right() - 2, r.top() + 2.5, lines);
}

void DrawCut(QPainter& p)
{
    Stroke(p, kInk, 1.4);
    p.drawLine(QPointF(6.3, 10.2), QPointF(11.5, 1.5));
    p.drawLine(QPointF(9.7, 10.2), QPointF(4.5, 1.5));
    Outlined(p, kRed, 1.2);
    p.drawEllipse(QPointF(5, 12.3), 2.2, 2.2);
    p.drawEllipse(QPointF(11, 12.3), 2.2, 2.2);
}

void DrawCopy(QPainter& p)
{
    Page(p, QRectF(1.5, 1.5, 8, 10), 3);
    Page(p, QRectF(6.5, 4.5, 8, 10), 3);
}

void DrawPaste(QPainter& p)
{
    Outlined(p, QColor(190, 140, 80));
    p.drawRoundedRect(QRectF(1.5, 2.5, 10, 12.5), 1, 1);
    Outlined(p, kGray);
    p.drawRect(QRectF(4, 1, 5, 3));
    Page(p, QRectF(6.5, 6.5, 8, 8.5), 3);
}

void DrawDelete(QPainter& p)
{
    Stroke(p, kRed, 2.6);
    p.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
    p.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
}

void DrawNew(QPainter& p)
{
    Outlined(p, kPaper);
    p.drawPolygon(QPolygonF({{2.5, 1.5}, {9.5, 1.5}, {13.5, 5.5}, {13.5, 14.5}, {2.5, 14.5}}));
    // The page's outline already cuts the corner off; this triangle lies on the page's side of
    // that cut, as the corner folded over.
    Outlined(p, QColor(225, 225, 225));
    p.drawPolygon(QPolygonF({{9.5, 1.5}, {9.5, 5.5}, {13.5, 5.5}}));
}

void DrawOpen(QPainter& p)
{
    Outlined(p, QColor(220, 175, 60));
    p.drawPolygon(QPolygonF({{1, 3}, {6, 3}, {7.5, 4.5}, {13.5, 4.5}, {13.5, 13.5}, {1, 13.5}}));
    Outlined(p, kYellow);
    p.drawPolygon(QPolygonF({{1, 13.5}, {3.5, 7.5}, {15.5, 7.5}, {13.5, 13.5}}));
}

void DrawSave(QPainter& p)
{
    Outlined(p, kBlue);
    p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 1, 1);
    Outlined(p, kPaper);
    p.drawRect(QRectF(4, 1.5, 8, 5.5));
    Outlined(p, QColor(210, 210, 210));
    p.drawRect(QRectF(4.5, 10, 7, 4.5));
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    p.drawRect(QRectF(9, 11, 1.5, 2.5));
}

void DrawPrint(QPainter& p)
{
    Outlined(p, kPaper);
    p.drawRect(QRectF(4, 1.5, 8, 5));
    Outlined(p, QColor(190, 190, 190));
    p.drawRoundedRect(QRectF(1.5, 6, 13, 6), 1, 1);
    Page(p, QRectF(4, 9.5, 8, 5), 1);
    p.setPen(Qt::NoPen);
    p.setBrush(kGreen);
    p.drawEllipse(QPointF(12.5, 7.8), 0.9, 0.9);
}

void DrawPrintPreview(QPainter& p)
{
    Page(p, QRectF(1.5, 1.5, 9, 12), 4);
    // The handle goes before the lens: it starts at (12, 12), just inside the lens's radius of
    // 3.2, and the lens then covers that end. The fill's alpha of 220 lets the page show faintly
    // through.
    Stroke(p, kInk, 2.2);
    p.drawLine(QPointF(12, 12), QPointF(14.8, 14.8));
    Outlined(p, QColor(220, 235, 250, 220), 1.3);
    p.drawEllipse(QPointF(9.8, 9.8), 3.2, 3.2);
}

void ColourBar(QPainter& p, const QColor& colour)
{
    Outlined(p, colour, 0.8);
    p.drawRect(QRectF(1, 13, 14, 2.5));
}

void DrawShapeColor(QPainter& p)
{
    // A tipped paint pot pouring over the colour bar.
    Outlined(p, kPaper);
    p.drawPolygon(QPolygonF({{2.5, 6.5}, {7.5, 1.5}, {12.5, 6.5}, {7.5, 11.5}}));
    Stroke(p, kInk, 1.0);
    p.drawLine(QPointF(5, 4), QPointF(10, 9));
    p.setPen(Qt::NoPen);
    p.setBrush(kRed);
    p.drawEllipse(QPointF(13.5, 9.5), 1.3, 1.8);
    ColourBar(p, kRed);
}

void DrawLineColor(QPainter& p)
{
    Outlined(p, kYellow);
    p.drawPolygon(QPolygonF({{4, 9}, {10.5, 2.5}, {13, 5}, {6.5, 11.5}}));
    Outlined(p, QColor(240, 215, 170));
    p.drawPolygon(QPolygonF({{4, 9}, {6.5, 11.5}, {2.2, 12.8}}));
    ColourBar(p, kBlue);
}

void DrawPicture(QPainter& p)
{
    Outlined(p, kLightBlue);
    p.drawRect(QRectF(1.5, 2.5, 13, 11));
    p.setPen(Qt::NoPen);
    p.setBrush(kYellow);
    p.drawEllipse(QPointF(5.5, 6), 1.6, 1.6);
    Outlined(p, kGreen, 0.8);
    p.drawPolygon(QPolygonF({{1.5, 13.5}, {6.5, 7.5}, {9.5, 10.5}, {11.5, 8.5}, {14.5, 13.5}}));
}

void TwoSquares(QPainter& p, const QColor& back, const QColor& front)
{
    Outlined(p, back);
    p.drawRect(QRectF(1.5, 1.5, 8, 8));
    Outlined(p, front);
    p.drawRect(QRectF(6.5, 6.5, 8, 8));
}

void DrawBringToFront(QPainter& p)
{
    TwoSquares(p, kPaper, kBlue);
}

void DrawSendToBack(QPainter& p)
{
    TwoSquares(p, kBlue, kPaper);
}

void DrawFont(QPainter& p)
{
    Stroke(p, kInk, 2.0);
    p.drawPolyline(QPolygonF({{2.5, 14}, {8, 2}, {13.5, 14}}));
    Stroke(p, kRed, 1.6);
    p.drawLine(QPointF(5, 10), QPointF(11, 10));
}

void DrawGradient(QPainter& p)
{
    QLinearGradient gradient(QPointF(1.5, 0), QPointF(14.5, 0));
    gradient.setColorAt(0, kPaper);
    gradient.setColorAt(1, kBlue);
    p.setPen(QPen(kInk, 1.0));
    p.setBrush(gradient);
    p.drawRect(QRectF(1.5, 2.5, 13, 11));
}

void DrawShadow(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kGray);
    p.drawRect(QRectF(4.5, 4.5, 10, 10));
    Outlined(p, kPaper);
    p.drawRect(QRectF(1.5, 1.5, 10, 10));
}

// A curved arrow turning back to the left; redo is its mirror image.
void DrawTurnArrow(QPainter& p)
{
    QPainterPath curve(QPointF(13.5, 13.5));
    curve.cubicTo(QPointF(13.5, 7.5), QPointF(10.5, 5.5), QPointF(5.5, 5.5));
    Stroke(p, kBlue, 2.0);
    p.drawPath(curve);
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawPolygon(QPolygonF({{1, 5.5}, {6, 1.5}, {6, 9.5}}));
}

void DrawUndo(QPainter& p)
{
    DrawTurnArrow(p);
}

void DrawRedo(QPainter& p)
{
    // Together these map x to 16 - x, so the arrow's tip at 1 lands on 15. The flip alone would
    // put the figure at negative x, outside the image.
    p.translate(16, 0);
    p.scale(-1, 1);
    DrawTurnArrow(p);
}

using TDrawFigure = void (*)(QPainter&);

// Indexed by TCommandImage, so the entries must keep the order of that enum: ciCut is 0 and
// DrawCut comes first, ciRedo is 18 and DrawRedo comes last. An enum value added without a
// function here would leave a null pointer at the end, which pixmap would then call.
const TDrawFigure kFigures[CommandImageCount] = {
    DrawCut, DrawCopy, DrawPaste, DrawDelete, DrawNew, DrawOpen, DrawSave,
    DrawPrint, DrawPrintPreview, DrawShapeColor, DrawLineColor, DrawPicture,
    DrawBringToFront, DrawSendToBack, DrawFont, DrawGradient, DrawShadow,
    DrawUndo, DrawRedo,
};

// A disabled command shows its image in grey, half transparent.
void Dim(QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = line[x];
            // An opaque pixel of grey 64 becomes grey 32 with alpha 127. Halving both keeps the
            // colour from exceeding the alpha, which the premultiplied format requires.
            const int alpha = qAlpha(c) / 2;
            // Premultiplied: the grey is scaled with the alpha it keeps.
            const int grey = qGray(c) / 2;
            line[x] = qRgba(grey, grey, grey, alpha);
        }
    }
}

class TCommandImageEngine : public QIconEngine {
public:
    explicit TCommandImageEngine(TCommandImage index) : FIndex(index) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        // The picture is made in device pixels and drawn into the logical rect: 16 by 16 at a
        // ratio of 2 gets a 32 by 32 image, so nothing is scaled up.
        painter->drawPixmap(rect, pixmap(rect.size() * painter->device()->devicePixelRatio(), mode, state));
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override
    {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            // The block ends the painter before Dim writes to the same pixels. Width and height
            // are scaled separately, so a size that is not square stretches the figure.
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            p.scale(size.width() / 16.0, size.height() / 16.0);
            kFigures[FIndex](p);
        }
        if (mode == QIcon::Disabled)
            Dim(image);
        return QPixmap::fromImage(image);
    }

    // The index is the whole state, so an engine with the same index is a full copy; the caller
    // owns it.
    QIconEngine* clone() const override { return new TCommandImageEngine(FIndex); }
    QString key() const override { return QStringLiteral("quillmap-command-image"); }

private:
    TCommandImage FIndex;
};

} // namespace

// An index outside the list, CommandImageCount included, gives a null icon instead of a read past
// kFigures. The QIcon takes ownership of the engine.
QIcon CommandImage(TCommandImage index)
{
    if (index < 0 || index >= CommandImageCount)
        return {};
    return QIcon(new TCommandImageEngine(index));
}
