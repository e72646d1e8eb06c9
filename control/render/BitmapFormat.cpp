#include "control/render/BitmapFormat.h"

#include <QGuiApplication>
#include <QScreen>

QImage::Format BitmapPixelFormat()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    switch (screen ? screen->depth() : 32) {
    case 15:
        return QImage::Format_RGB555;
    case 16:
        return QImage::Format_RGB16;
    case 32:
        return QImage::Format_RGB32;
    default:
        // Painting into palette images is not possible; deeper than 16 bits
        // and the palette depths get true colour.
        return QImage::Format_RGB888;
    }
}
