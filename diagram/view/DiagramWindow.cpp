/*
 * Paints the viewport plain white and keeps an unowned pointer to the diagram.
 */
#include "diagram/view/DiagramWindow.h"

#include <QPainter>

#include "diagram/Diagram.h"

TDiagramWindow::TDiagramWindow(TatDiagram* diagram, QWidget* parent)
    : QAbstractScrollArea(parent), FDiagram(diagram)
{
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent fills the whole viewport, so Qt's own erase would be wasted.
    viewport()->setAutoFillBackground(false);
}

void TDiagramWindow::paintEvent(QPaintEvent*)
{
    // Paint events here are the viewport's, so painting on `this` would fail.
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), Qt::white);
}
