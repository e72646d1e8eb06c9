#pragma once
// The pixel format of exported bitmaps: the screen's colour depth.
#include <QImage>

QImage::Format BitmapPixelFormat();
