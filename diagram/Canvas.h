#pragma once
// The drawing surface every painting routine of the program goes through.
// It keeps the window system's drawing rules that the shapes were designed
// for (a rectangle from (L, T, R, B) covers L..R-1 and T..B-1, a figure drawn
// without a pen is one pixel smaller on the right and bottom, polygons fill
// by the alternate rule, dotted and inverting pens for previews) and turns
// TColor, TPen, TBrush and TFont into Qt's tools. The same canvas draws on a
// QImage, a QPixmap, a QPrinter, a QPicture or a widget's painter.
#include <QString>
#include <memory>

#include "diagram/Colors.h"
#include "diagram/Types.h"

class QColor;
class QImage;
class QPaintDevice;
class QPainter;
class QRectF;
class QRegion;
class TPen;
class TBrush;
class TFont;

// A world transform in the window system's layout:
// x' = x * eM11 + y * eM21 + eDx, y' = x * eM12 + y * eM22 + eDy.
struct TXForm {
    double eM11 = 1, eM12 = 0, eM21 = 0, eM22 = 1, eDx = 0, eDy = 0;
    friend bool operator==(const TXForm&, const TXForm&) = default;
};

// The one place where a TColor becomes a QColor: system colours take the
// desktop palette, clNone and clDefault keep only their colour bytes.
QColor ToQColor(TColor color);
TColor FromQColor(const QColor& color);

class TCanvas {
public:
    // Draws on a device with a painter of its own, ended with the canvas.
    explicit TCanvas(QPaintDevice* device);
    // Draws through a painter that is already active (a widget's paint event,
    // a printer job). The painter's state is restored when the canvas goes.
    explicit TCanvas(QPainter* painter);
    ~TCanvas();
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    // For graphics that draw themselves (pictures, metafiles); the canvas's
    // world transform and clip region are in force, its pen and brush are not.
    QPainter* Painter() const;
    QPaintDevice* Device() const;

    TPen* Pen() const { return FPen.get(); }
    TBrush* Brush() const { return FBrush.get(); }
    TFont* Font() const { return FFont.get(); }
    // Resolution at which font heights are taken. A font keeps its point size
    // on a canvas of another resolution (a printer page), as a font copied to
    // a printer canvas does. 96 unless the device is a printer.
    int FontPixelsPerInch() const { return FFontPixelsPerInch; }
    void SetFontPixelsPerInch(int value);
    // The font's character height in device pixels (without internal leading).
    int FontPixelHeight() const;
    // Device pixels per unit of pen width and dash length: 1 on the screen
    // and on bitmaps; on a printer or preview page the page's own scale, so
    // that a line is as wide and as dashed on paper as on the screen.
    double PenScale() const { return FPenScale; }
    void SetPenScale(double value);

    // ---- figures, in the current pen, brush and pen mode
    void Rectangle(int left, int top, int right, int bottom);
    void Rectangle(const TRect& r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
    void Ellipse(int left, int top, int right, int bottom);
    void Ellipse(const TRect& r) { Ellipse(r.Left, r.Top, r.Right, r.Bottom); }
    // W and H are the width and height of the corner ellipse.
    void RoundRect(int left, int top, int right, int bottom, int w, int h);
    // Closed automatically; filled by the alternate rule.
    void Polygon(const TPointArray& points);
    void Polyline(const TPointArray& points);
    void MoveTo(int x, int y);
    // A line from the pen position up to, not including, (x, y).
    void LineTo(int x, int y);
    TPoint PenPos() const { return FPenPos; }
    // The part of the ellipse in the box (x1, y1, x2, y2) from the ray through
    // (x3, y3) counter-clockwise to the ray through (x4, y4).
    void Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    // Fills with the brush, whole rectangle, no pen, always in copy mode.
    void FillRect(const TRect& r);
    // A one-pixel frame in the brush colour.
    void FrameRect(const TRect& r);
    void SetPixel(int x, int y, TColor color);
    // One pixel of the colour at each point, whatever the pen: a dotted grid
    // is thousands of these, so they go to the device in one call.
    void SetPixels(const TPointArray& points, TColor color);
    // Reads a pixel of an image or pixmap canvas; clNone elsewhere.
    TColor Pixel(int x, int y) const;

    // ---- text with the canvas font; the reference point is the top-left
    // corner of the text, and a font Orientation (tenths of a degree,
    // counter-clockwise) turns the text about it. A solid brush fills the
    // text background, a clear one leaves it.
    void TextOut(int x, int y, const QString& text);
    TSize TextExtent(const QString& text) const;
    int TextWidth(const QString& text) const { return TextExtent(text).cx; }
    // Ascent plus descent of the canvas font, whatever the text.
    int TextHeight() const;

    // ---- clipping, in canvas coordinates whatever the world transform.
    // Each call replaces the clip region in force (within the base clip).
    void SelectClipRect(const TRect& r);
    void SelectClipEllipse(const TRect& r);
    void SelectClipRoundRect(const TRect& r, int w, int h);
    void SelectClipPolygon(const TPointArray& points);
    void SelectClipRegion(const QRegion& region);
    void RemoveClip();
    bool HasClip() const { return FHasClip; }
    // The smallest rectangle around the area drawing can reach.
    TRect ClipRect() const;
    // A limit that every clip region stays inside and that RemoveClip returns
    // to (the paint area of a window, the printable part of a page).
    void SetBaseClip(const TRect& r);
    void ClearBaseClip();

    // ---- world transform on top of the canvas coordinates
    TXForm WorldTransform() const { return FWorld; }
    void SetWorldTransform(const TXForm& xf);
    void ResetWorldTransform() { SetWorldTransform(TXForm{}); }

    // ---- bitmaps
    void Draw(int x, int y, const QImage& image);
    void StretchDraw(const TRect& r, const QImage& image);
    // Draws the image leaving out every pixel of the given colour.
    void DrawTransparent(int x, int y, const QImage& image, TColor transparentColor);

    // Region helpers for hit tests and clip regions, alike everywhere.
    static QRegion PolygonRegion(const TPointArray& points);
    static QRegion EllipseRegion(const TRect& r);
    static QRegion RoundRectRegion(const TRect& r, int w, int h);

private:
    struct State;
    // Prepares the painter for a figure; false when nothing is to be drawn.
    bool PreparePen(bool forText = false);
    void PrepareBrush();
    bool PrepareFigure();
    // The rectangle a figure of (L, T, R, B) is drawn in with the current pen:
    // an inside-frame pen keeps its width within it, and a curved figure
    // without a pen is widened to fill the pixels the outline would reach.
    QRectF PenFigureRect(int left, int top, int right, int bottom, bool curved) const;
    void PrepareFont();
    // The width of a text in the prepared font.
    int PreparedTextWidth(const QString& text) const;
    void ApplyClip();
    void ApplyTransform();

    std::unique_ptr<State> FState;
    std::unique_ptr<TPen> FPen;
    std::unique_ptr<TBrush> FBrush;
    std::unique_ptr<TFont> FFont;
    int FFontPixelsPerInch = 96;
    double FPenScale = 1.0;
    TPoint FPenPos;
    TXForm FWorld;
    bool FHasClip = false;
};

// Saves the canvas pen and brush and puts them back when the scope ends,
// also when drawing fails.
class PenBrushGuard {
public:
    explicit PenBrushGuard(TCanvas* canvas);
    ~PenBrushGuard();
    PenBrushGuard(const PenBrushGuard&) = delete;
    PenBrushGuard& operator=(const PenBrushGuard&) = delete;

private:
    TCanvas* FCanvas;
    std::unique_ptr<TPen> FPen;
    std::unique_ptr<TBrush> FBrush;
};

// The pen of every gesture and outline preview: one pixel, dotted, inverting
// what is beneath, with no fill. Drawing the same preview twice erases it, so
// a gesture can take its last preview away without repainting the view. The
// canvas pen and brush come back when the scope ends.
class PreviewPenGuard {
public:
    explicit PreviewPenGuard(TCanvas* canvas);
    PreviewPenGuard(const PreviewPenGuard&) = delete;
    PreviewPenGuard& operator=(const PreviewPenGuard&) = delete;

private:
    PenBrushGuard FSaved;
};

// Saves the canvas font and puts it back when the scope ends.
class FontGuard {
public:
    explicit FontGuard(TCanvas* canvas);
    ~FontGuard();
    FontGuard(const FontGuard&) = delete;
    FontGuard& operator=(const FontGuard&) = delete;

private:
    TCanvas* FCanvas;
    std::unique_ptr<TFont> FFont;
};

// Removes the canvas clip region when the scope ends.
class ClipGuard {
public:
    explicit ClipGuard(TCanvas* canvas) : FCanvas(canvas) {}
    ~ClipGuard();
    ClipGuard(const ClipGuard&) = delete;
    ClipGuard& operator=(const ClipGuard&) = delete;

private:
    TCanvas* FCanvas;
};

// Restores the world transform in force when the scope began.
class WorldTransformGuard {
public:
    explicit WorldTransformGuard(TCanvas* canvas);
    ~WorldTransformGuard();
    WorldTransformGuard(const WorldTransformGuard&) = delete;
    WorldTransformGuard& operator=(const WorldTransformGuard&) = delete;

private:
    TCanvas* FCanvas;
    TXForm FSaved;
};
