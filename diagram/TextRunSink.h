#pragma once
// A paint engine that writes a run of text itself, from its characters, its
// font and the width the canvas measured for it, so that the painter does not
// shape every label again only to hand the engine the same characters.
class QFont;
class QPointF;
class QString;

class TTextRunSink {
public:
    // Draws TEXT with its baseline starting at AT and spanning WIDTH, in the
    // painter's pen colour; false when the run needs the painter's shaping
    // (scripts that join or run right to left, characters the face lacks,
    // underlines), and nothing was drawn.
    virtual bool DrawTextRun(const QPointF& at, const QString& text, const QFont& font, double width) = 0;

protected:
    ~TTextRunSink() = default;
};
