/*
 * Builds a fixed-size dialog with its widgets at pixel coordinates and runs it modally from
 * ShowAbout. The constructor paints the picture off screen, lays the text labels over it and puts
 * the button on a panel of its own. Sibling widgets made later lie on top, so the picture has to
 * be made before the labels.
 */
#include "app/Fabout.h"

#include <QFont>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>

#include "app/Help.h"
#include "diagram/Canvas.h"
#include "diagram/Graphics.h"

namespace {

QFont PixelFont(const QString& family, int pixels, bool bold)
{
    // Sized in pixels, not points, so that the text keeps its proportion to the fixed geometry
    // whatever the logical DPI is.
    QFont f(family);
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

// The product picture: a small flowchart in pale colours on the right, where
// the name and version written over it on the left stay readable.
QPixmap ProductPicture()
{
    QImage image(400, 290, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory; without this, stray pixels would show where nothing
    // is drawn.
    image.fill(Qt::transparent);
    TCanvas canvas(&image);
    canvas.Pen()->SetColor(TColor(0xC8B4A0));
    canvas.Pen()->SetWidth(2);
    canvas.Brush()->SetStyle(bsSolid);
    canvas.Brush()->SetColor(TColor(0xFAF0E6));
    canvas.RoundRect(250, 20, 370, 60, 40, 40);
    canvas.Polygon({{310, 90}, {370, 130}, {310, 170}, {250, 130}});
    canvas.Rectangle(250, 200, 370, 240);
    // The connectors run at x = 310, midway between 250 and 370, and fill the gaps between the
    // shapes: 60 to 90 and 170 to 200.
    canvas.MoveTo(310, 60);
    canvas.LineTo(310, 90);
    canvas.MoveTo(310, 170);
    canvas.LineTo(310, 200);
    return QPixmap::fromImage(image);
}

QLabel* TransparentLabel(QWidget* parent, int left, int top, const QFont& font)
{
    auto* label = new QLabel(parent);
    label->setFont(font);
    label->setAttribute(Qt::WA_TranslucentBackground);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    label->setPalette(p);
    label->move(left, top);
    return label;
}

} // namespace

TFabout::TFabout(const QString& programName, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setWindowTitle("About");
    setFixedSize(433, 403);
    setFont(PixelFont("System", 13, false));
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    Image1 = new QLabel(this);
    Image1->setAttribute(Qt::WA_TranslucentBackground);
    Image1->setPixmap(ProductPicture());
    Image1->setGeometry(16, 16, 400, 290);

    const QFont small = PixelFont("Arial", 13, true);
    Label2 = TransparentLabel(this, 26, 30, PixelFont("Arial", 21, true));
    Label3r = TransparentLabel(this, 26, 120, small);
    Label3 = TransparentLabel(this, 24, 141, small);
    Label2->setText(programName);
    Label3->setText(QString());
    Label3r->setText(QStringLiteral("Version ") + VersionText());
    // No layout sizes these labels, so each is fitted once its text is set; otherwise a long name
    // would be cut off.
    for (QLabel* l : {Label2, Label3r, Label3})
        l->adjustSize();

    Panel = new QWidget(this);
    Panel->setGeometry(0, 322, 441, 81);
    Panel->setAutoFillBackground(true);
    QPalette grey = Panel->palette();
    grey.setColor(QPalette::Window, QColor(233, 233, 233));
    Panel->setPalette(grey);

    // A child of the panel, so its position counts from there: y = 32 is 354 in the dialog.
    BitBtn1 = new QPushButton("OK", Panel);
    BitBtn1->setGeometry(319, 32, 87, 25);
    BitBtn1->setDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);

    if (QScreen* screen = this->screen())
        move(screen->geometry().center() - rect().center());
}

void ShowAbout(const QString& programName, QWidget* parent)
{
    TFabout box(programName, parent);
    box.exec();
}
