#pragma once
// A paint device that writes what is painted on it as SVG: the painter's
// figures as SVG elements, text as <text> elements that readers can select
// and search, clip regions as clip paths and pictures as embedded PNG. The
// file is written straight from the drawing calls in UTF-8, with pen, font
// and clip written once on a group for the run of elements that share them.
#include <QPaintDevice>
#include <QSize>
#include <QString>
#include <memory>

#include "diagram/TextRunSink.h"

class QIODevice;
class TSvgPaintEngine;

class TSvgWriter : public QPaintDevice, public TTextRunSink {
public:
    // The picture is SIZE pixels at 96 dots per inch, its view box the same
    // size from (0, 0). The writer does not own OUT.
    TSvgWriter(QIODevice* out, QSize size, const QString& title);
    ~TSvgWriter() override;
    TSvgWriter(const TSvgWriter&) = delete;
    TSvgWriter& operator=(const TSvgWriter&) = delete;

    QPaintEngine* paintEngine() const override;
    bool DrawTextRun(QPainter& painter, const QPointF& at, const QString& text, double width) override;
    // False when writing to the output device failed; the painter cannot
    // report it, so the caller asks once painting has ended.
    bool Ok() const;
    QString ErrorString() const;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    std::unique_ptr<TSvgPaintEngine> FEngine;
    QSize FSize;
};
