#pragma once
// A paint device that writes what is painted on it as PDF pages: figures as
// path operators, pictures as compressed images and text as real text in the
// TrueType face it was laid out with (the glyphs used, with a map back to
// the characters, so that readers can select and search it). Text in a face
// that cannot be embedded (compact or Type 1 outlines, a licence forbidding
// it) and text the painter must shape are drawn as outlines with the
// characters invisibly over them. Each page's drawing is compressed on
// another core while the next page is drawn.
#include <QPaintDevice>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <memory>

#include "diagram/TextRunSink.h"

class QIODevice;
class TPdfPaintEngine;

class TPdfWriter : public QPaintDevice, public TTextRunSink {
public:
    // Pages of PIXELS at DPI dots per inch, on paper of PAPER points (1/72
    // inch). The writer does not own OUT.
    TPdfWriter(QIODevice* out, QSize pixels, int dpi, QSizeF paper, const QString& title);
    ~TPdfWriter() override;
    TPdfWriter(const TPdfWriter&) = delete;
    TPdfWriter& operator=(const TPdfWriter&) = delete;

    QPaintEngine* paintEngine() const override;
    // Ends the page being painted and starts the next, the painter staying active.
    void NewPage();
    bool DrawTextRun(QPainter& painter, const QPointF& at, const QString& text, double width) override;
    // False when writing to the output device failed; the painter cannot
    // report it, so the caller asks once painting has ended.
    bool Ok() const;
    QString ErrorString() const;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    std::unique_ptr<TPdfPaintEngine> FEngine;
    QSize FPixels;
    int FDpi;
};
