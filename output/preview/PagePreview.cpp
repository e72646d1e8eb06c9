/*
 * Shows a borrowed picture as a framed page. SetPage stores the pointer and schedules a repaint;
 * paintEvent replays the picture later, so it must stay alive until another one is set. Painting
 * goes from the outside in: frame, shadow and corners first, then the interior under a clip.
 */
#include "output/preview/PagePreview.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPicture>

#include "diagram/Canvas.h"
#include "diagram/Graphics.h"

TPagePreview::TPagePreview(QWidget* parent)
    : QWidget(parent)
{
    // Every pixel is painted each time: no erasing, no flicker.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPagePreview::SetPage(QPicture* page)
{
    FPage = page;
    update();
}

void TPagePreview::paintEvent(QPaintEvent*)
{
    const int w = width(), h = height();
    QPainter painter(this);
    {
        TCanvas canvas(&painter);
        canvas.Pen()->SetMode(pmCopy);
        canvas.Pen()->SetWidth(1);
        canvas.Pen()->SetStyle(psInsideFrame);
        canvas.Pen()->SetColor(clBlue);
        canvas.Brush()->SetStyle(bsClear);
        canvas.Rectangle(0, 0, w - 3, h - 3);
        canvas.Brush()->SetStyle(bsSolid);
        canvas.Brush()->SetColor(clBlack);
        canvas.FillRect(Rect(w - 3, 3, w, h));
        canvas.FillRect(Rect(3, h - 3, w, h));
        // The corners beside the shadow take the colour around the page.
        canvas.Brush()->SetColor(FromQColor(palette().color(backgroundRole())));
        canvas.FillRect(Rect(w - 3, 0, w, 3));
        canvas.FillRect(Rect(0, h - 3, 3, h));
    }
    // At a width of 100 the shadow fills columns 97 to 99 and the page columns 1 to 95, which
    // leaves the frame line uncovered.
    const QRect page(1, 1, w - 5, h - 5);
    painter.save();
    painter.setClipRect(page);
    if (FPage) {
        const QRect source = FPage->boundingRect();
        // An empty picture would make the scale factors below divide by zero.
        if (source.width() > 0 && source.height() > 0) {
            painter.translate(page.topLeft());
            painter.scale(double(page.width()) / source.width(), double(page.height()) / source.height());
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawPicture(0, 0, *FPage);
        }
    } else {
        painter.fillRect(page, Qt::white);
    }
    painter.restore();
}
