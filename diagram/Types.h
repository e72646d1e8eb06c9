#pragma once
// Plain geometry types shared by the document, the shapes and the view.
#include <vector>

struct TPoint {
    int X = 0;
    int Y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

struct TPointX {
    double X = 0;
    double Y = 0;
    friend bool operator==(const TPointX&, const TPointX&) = default;
};

// Rectangles keep the window system's convention: Right and Bottom lie just
// outside the area (a 10 x 10 rectangle at the origin is (0, 0, 10, 10)).
struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    // Left and top edges inside, right and bottom edges outside.
    bool Contains(TPoint p) const { return p.X >= Left && p.X < Right && p.Y >= Top && p.Y < Bottom; }
    friend bool operator==(const TRect&, const TRect&) = default;
};

struct TSize {
    int cx = 0;
    int cy = 0;
    friend bool operator==(const TSize&, const TSize&) = default;
};

inline TRect Rect(int left, int top, int right, int bottom) { return {left, top, right, bottom}; }
inline TRect Bounds(int left, int top, int width, int height) { return {left, top, left + width, top + height}; }
inline TPoint Point(int x, int y) { return {x, y}; }

using TPointArray = std::vector<TPoint>;
using TPointXArray = std::vector<TPointX>;

// Marks a missing position.
inline constexpr TPoint NoPoint{100000, 100000};
