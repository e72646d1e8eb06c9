#pragma once
// A paint device that keeps each label as its characters, its font and its
// start (a vector file), and so has no use for the glyphs the painter would
// shape for it: the canvas hands such a device its labels directly.
class QPainter;
class QPointF;
class QString;

class TLabelDevice {
public:
    // Draws TEXT with the start of its baseline at AT, in the painter's font,
    // pen colour, transform and clip, as QPainter::drawText(AT, TEXT) would.
    virtual void DrawLabel(QPainter& painter, const QPointF& at, const QString& text) = 0;

protected:
    ~TLabelDevice() = default;
};
