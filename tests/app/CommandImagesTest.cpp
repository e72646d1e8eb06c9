// The command images: drawn afresh at the size a screen needs, told apart
// from one another, and greyed when their command is disabled.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <set>

#include "app/CommandImages.h"
#include "tests/support/TestSupport.h"

namespace {

QImage Drawn(TCommandImage index, qreal ratio, QIcon::Mode mode = QIcon::Normal)
{
    return CommandImage(index).pixmap(QSize(16, 16), ratio, mode).toImage().convertToFormat(QImage::Format_ARGB32);
}

bool HasColour(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            if (qAlpha(c) > 0 && (qRed(c) != qGreen(c) || qGreen(c) != qBlue(c)))
                return true;
        }
    return false;
}

TEST(CommandImages, AreSharpAtTwiceThePixelsAndGreyWhenDisabled)
{
    // A sheet of every image at both ratios, normal and disabled, for people to look at.
    QImage sheet(CommandImageCount * 40, 3 * 40, QImage::Format_ARGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    std::set<QByteArray> distinct;
    for (int i = 0; i < CommandImageCount; ++i) {
        const auto index = TCommandImage(i);
        const QImage normal = Drawn(index, 1.0);
        const QImage sharp = Drawn(index, 2.0);
        const QImage disabled = Drawn(index, 1.0, QIcon::Disabled);
        EXPECT_EQ(normal.size(), QSize(16, 16)) << i;
        // Drawn at 32 device pixels, not a 16-pixel picture stretched.
        EXPECT_EQ(sharp.size(), QSize(32, 32)) << i;
        EXPECT_FALSE(HasColour(disabled)) << i;
        EXPECT_NE(disabled, normal) << i;
        distinct.insert(QByteArray(reinterpret_cast<const char*>(sharp.constBits()), sharp.sizeInBytes()));
        painter.drawImage(i * 40 + 4, 4, normal);
        QImage large = sharp;
        large.setDevicePixelRatio(1.0);
        painter.drawImage(i * 40 + 4, 44, large);
        painter.drawImage(i * 40 + 4, 84, disabled);
    }
    EXPECT_EQ(int(distinct.size()), int(CommandImageCount)) << "two commands share one picture";
    painter.end();
    sheet.save(testsupport::OutputDir() + "/command-images.png");
}

} // namespace
