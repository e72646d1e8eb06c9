#pragma once
// The geometry helper every diagram object owns: it maps points laid out in a
// reference rectangle onto the object's current rectangle and turns them by
// the object's angle. Shapes, handles, link points and text cells are all
// placed through it, and it draws rectangles and polygons turned the same way.
#include "diagram/Colors.h"
#include "diagram/Types.h"

class TBitmap;
class TCanvas;

// Turn about the centre of CurrentRect, or about RotationCenter.
enum TRotationMode { rmRectCenter, rmCustomCenter };

class TBlockDrawer {
public:
    TRect CurrentRect{0, 0, 100, 100};
    TRect ReferenceRect{0, 0, 100, 100};
    TCanvas* Canvas = nullptr;
    TRotationMode RotationMode = rmRectCenter;
    TPoint RotationCenter{0, 0};

    double Angle() const { return FAngle; }
    void SetAngle(double angle);
    // The usual preparation: the rectangle and angle in question, turning
    // about the rectangle's centre, drawing on the given canvas (may be none).
    void Load(TCanvas* canvas, const TRect& rect, double angle);

    TPoint ReferenceToRect(double x, double y) const;
    TPoint RectToReference(double x, double y) const;
    TPointX RotatePoint(double x, double y) const;
    TPoint RotatePoint(TPoint p) const;
    TPointX UnrotatePoint(double x, double y) const;
    TPoint UnrotatePoint(TPoint p) const;
    // Every point turned and rounded.
    TPointArray RotatePoints(const TPointArray& points) const;

    // Right and bottom are inside: unturned, the canvas rectangle
    // (left, top, right + 1, bottom + 1); turned, a polygon through the corners.
    void DrawRect(int left, int top, int right, int bottom) const;
    void DrawRect(const TRect& r) const { DrawRect(r.Left, r.Top, r.Right, r.Bottom); }
    // Turned first when the angle is not 0; closed by the canvas.
    void DrawPolygon(const TPointArray& points) const;

private:
    TPointX Center() const;
    TPointX Turn(double x, double y, double s, double c) const;

    double FAngle = 0;
    double FSin = 0;
    double FCos = 1;
};

// The points of an ellipse arc in the box (x1, y1)-(x2, y2) from startAngle to
// endAngle (whole degrees, 0 to the right, growing clockwise on the screen),
// one point per unit of the larger half axis; the first point is repeated.
// Forward runs from start to end, otherwise from end to start.
TPointArray EllipsePoints(int x1, int y1, int x2, int y2, int startAngle, int endAngle, bool forward);
// The outline of a rounded rectangle with corner ellipses w x h, closed.
TPointArray RoundRectPoints(int x1, int y1, int x2, int y2, int w, int h);
TRect NormalizeRect(int x1, int y1, int x2, int y2);
inline TRect NormalizeRect(const TRect& r) { return NormalizeRect(r.Left, r.Top, r.Right, r.Bottom); }

// Turns a bitmap by angle degrees into dest, which grows to hold it. Pixels
// the source does not cover take the source's transparent colour when it is
// transparent, otherwise pure blue; that fill colour is returned.
TColor RotateBitmap(const TBitmap& source, TBitmap& dest, double angle);
// Draws a bitmap at (x, y) leaving out every pixel of the transparent colour.
void DrawTransparentBitmap(TCanvas* canvas, const TBitmap& bitmap, int x, int y, TColor transparentColor);
