#pragma once
// A paint device that writes a label itself, from its characters, its font
// and the width the canvas measured for it (a vector file), and so has no use
// for the glyphs the painter would shape for it: shaping every label took as
// long as the rest of such an export.
class QPainter;
class QPointF;
class QString;

class TTextRunSink {
public:
    // Draws TEXT with the start of its baseline at AT, spanning WIDTH, in the
    // painter's font, pen colour, transform and clip, as
    // QPainter::drawText(AT, TEXT) would. False when the run needs the
    // painter's shaping (scripts that join or run right to left, characters
    // the face lacks, underlines) and nothing was drawn.
    virtual bool DrawTextRun(QPainter& painter, const QPointF& at, const QString& text, double width) = 0;

protected:
    ~TTextRunSink() = default;
};
