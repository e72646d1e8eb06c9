#pragma once
// How the text of a cell is broken into lines and placed in its rectangle.
// The layout needs only a way to measure a line, so it runs the same on any
// canvas and in tests without painting.
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "diagram/Types.h"

class TCanvas;
class TFont;
class TDiagramControl;
struct TEnumInfo;

enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TVertAlign { vaTop, vaBottom, vaCenter };
const TEnumInfo& AlignmentInfo();
const TEnumInfo& VertAlignInfo();

// The arguments of an object's DrawCellText / MeasureCellText, in canvas
// coordinates. Extent receives the unrotated rectangle the text covers.
struct TCellTextInfo {
    TRect Rect;
    QString Text;
    TAlignment Alignment = taCenter;
    TVertAlign VertAlign = vaTop;
    bool WordWrap = true;
    double Angle = 0;
    TPoint Center;
    TRect Extent;
};

using TTextWidthFunc = std::function<int(const QString&)>;

struct TCellTextLine {
    QString Text;
    int Width = 0;
    // Where the line is drawn: its unrotated top-left corner, turned about the
    // centre when the text is rotated.
    TPoint At;
};

struct TCellTextLayout {
    std::vector<TCellTextLine> Lines;
    int LineHeight = 0;
    TRect Extent;  // unrotated
};

// Lines as a string list reads them: CR, LF and CR LF end a line, and a
// break at the very end adds no empty line.
QStringList SplitTextLines(const QString& text);
// The text of a list of lines: every line followed by a line break.
QString JoinTextLines(const QStringList& lines);
inline constexpr const char* TextLineBreak = "\r\n";

// Wraps the lines to the given width. A piece wider than the width is cut
// at its last space, or inside a word when it has none; when not even one
// character fits, the line stays whole and wrapping stops for good.
QStringList WrapTextLines(const QStringList& lines, int width, const TTextWidthFunc& textWidth);

// Places the (wrapped) lines in info.Rect by the alignments. The positions
// are turned about info.Center when rotate is set.
TCellTextLayout LayoutCellText(const TCellTextInfo& info, const TTextWidthFunc& textWidth, int lineHeight, bool rotate);

// Lays out the text with the given font on the canvas (scaled for the
// object's view) and draws it unless measuring; returns the extent.
// The canvas font is restored afterwards.
TRect RenderCellText(const TDiagramControl* owner, TCanvas* canvas, const TFont* font, const TCellTextInfo& info, bool draw);

class TDiagramDocument;
// The diagram's view as text cells need it: the scale of fonts and the
// conversions between diagram and canvas coordinates of the current output.
double CellViewScale(const TDiagramDocument* diagram);
TRect CellRectToCanvas(const TDiagramDocument* diagram, const TRect& r);
TPoint CellPointToCanvas(const TDiagramDocument* diagram, TPoint p);
TRect CellRectToDiagram(const TDiagramDocument* diagram, const TRect& r);

// Turns a point about a centre by an angle in degrees (clockwise on screen), rounded.
TPoint TurnPoint(TPoint p, TPoint center, double angle);
