/*
 * Provides a clickable colour swatch, an arrow-button stepper and a wrapper round Qt's colour
 * dialog. Both widgets report to their owner through std::function members, which may be left
 * empty and are tested before each call. Only user actions trigger those callbacks; setting a
 * colour or position from code does not.
 */
#include "blocks/ColorPanel.h"

#include <QBoxLayout>
#include <QColorDialog>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

#include "diagram/Canvas.h"

TColorPanel::TColorPanel(QWidget* parent) : QWidget(parent)
{
    setCursor(Qt::PointingHandCursor);
}

void TColorPanel::SetColor(TColor color)
{
    FColor = color;
    update();
}

void TColorPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), ToQColor(FColor));
    p.setPen(Qt::gray);
    // drawRect with a one-pixel pen covers one pixel more than the given width and height, so the
    // rectangle shrinks by one to keep the right and bottom lines inside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TColorPanel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && OnClick)
        OnClick();
}

TUpDown::TUpDown(Qt::Orientation orientation, QWidget* parent)
    : QWidget(parent), FFirst(new QToolButton(this)), FSecond(new QToolButton(this))
{
    // Right-to-left order puts the first button, the right arrow that adds the increment, on the
    // right-hand side.
    QBoxLayout* layout = new QBoxLayout(orientation == Qt::Vertical ? QBoxLayout::TopToBottom : QBoxLayout::RightToLeft, this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    FFirst->setArrowType(orientation == Qt::Vertical ? Qt::UpArrow : Qt::RightArrow);
    FSecond->setArrowType(orientation == Qt::Vertical ? Qt::DownArrow : Qt::LeftArrow);
    FFirst->setAutoRepeat(true);
    FSecond->setAutoRepeat(true);
    layout->addWidget(FFirst);
    layout->addWidget(FSecond);
    // The increment is read at the click, so a later SetIncrement takes effect.
    QObject::connect(FFirst, &QToolButton::clicked, this, [this] { Step(FIncrement); });
    QObject::connect(FSecond, &QToolButton::clicked, this, [this] { Step(-FIncrement); });
}

void TUpDown::SetRange(int min, int max)
{
    FMin = min;
    FMax = max;
    FPosition = std::clamp(FPosition, FMin, FMax);
}

void TUpDown::SetPosition(int value)
{
    FPosition = std::clamp(value, FMin, FMax);
}

void TUpDown::Step(int delta)
{
    // With position 98, increment 5 and maximum 100, this reports 100; the next click changes
    // nothing and stays silent.
    int next = std::clamp(FPosition + delta, FMin, FMax);
    if (next == FPosition)
        return;
    FPosition = next;
    if (OnChange)
        OnChange(FPosition);
}

bool ChooseColorWithDialog(QWidget* parent, TColor& color)
{
    QColor chosen = QColorDialog::getColor(ToQColor(color), parent);
    // Qt returns an invalid colour when the dialog is cancelled; the caller's colour then stays
    // untouched.
    if (!chosen.isValid())
        return false;
    color = FromQColor(chosen);
    return true;
}
