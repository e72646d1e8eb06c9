#pragma once
// The real diagram window on the offscreen platform, driven with Qt's test
// mouse and keys: what a person does with the mouse.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <memory>

#include "InputTestSupport.h"
#include "diagram/ErrorSink.h"
#include "control/view/DiagramWindow.h"
#include "control/view/SnapGrid.h"
#include "diagram/LinkPoint.h"

namespace inputtest {

class WindowFixture : public DiagramFixture {
public:
    // An error inside the window's events fails the test unless the test
    // installs a sink of its own.
    ScopedErrorSink unexpectedErrors{[](const QString& message) { ADD_FAILURE() << message.toStdString(); }};
    std::unique_ptr<TDiagramWindow> window;

    WindowFixture()
    {
        window = std::make_unique<TDiagramWindow>(diagram);
        window->resize(500, 400);
        window->show();
        QApplication::processEvents();
    }
    ~WindowFixture() { window.reset(); }

    QWidget* View() const { return window->viewport(); }
    void MousePress(QPoint p, Qt::KeyboardModifiers mods = {}) { QTest::mousePress(View(), Qt::LeftButton, mods, p); }
    void MouseMove(QPoint p) { QTest::mouseMove(View(), p); }
    // A move with no button held, delivered straight to the window (the test
    // mouse would only place the screen cursor, which sends nothing when it
    // is already there).
    void Hover(QPoint p)
    {
        QMouseEvent e(QEvent::MouseMove, p, View()->mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(View(), &e);
    }
    // What the window gets from a double click: a click, then a press that
    // is followed by the double-click event, and a release.
    void DoubleClick(QPoint p)
    {
        QTest::mouseClick(View(), Qt::LeftButton, {}, p);
        QTest::mousePress(View(), Qt::LeftButton, {}, p);
        QTest::mouseDClick(View(), Qt::LeftButton, {}, p);
        QTest::mouseRelease(View(), Qt::LeftButton, {}, p);
    }
    void MouseRelease(QPoint p, Qt::KeyboardModifiers mods = {}) { QTest::mouseRelease(View(), Qt::LeftButton, mods, p); }
    void DragBy(QPoint from, QPoint by, Qt::KeyboardModifiers mods = {})
    {
        MousePress(from, mods);
        MouseMove(from + by / 2);
        MouseMove(from + by);
        MouseRelease(from + by, mods);
    }
    void DragTo(QPoint from, QPoint to) { DragBy(from, to - from); }
    void ActiveGrid(double size)
    {
        diagram->SnapGrid()->SetSizeX(size);
        diagram->SnapGrid()->SetSizeY(size);
        diagram->SnapGrid()->SetActive(true);
    }
    // A block with link points 0..3 at the middles of its top, right, bottom and left sides.
    TDiagramBlock* AddLinkedBlock(int left, int top, int width = 100, int height = 50)
    {
        TDiagramBlock* b = AddBlock(left, top, width, height);
        b->LinkPoints()->AddLinkPoint(50, 0, aoUp);
        b->LinkPoints()->AddLinkPoint(100, 50, aoRight);
        b->LinkPoints()->AddLinkPoint(50, 100, aoDown);
        b->LinkPoints()->AddLinkPoint(0, 50, aoLeft);
        return b;
    }
    static QPoint At(TPoint p) { return {p.X, p.Y}; }
    QPoint ClientOf(TPoint diagramPoint) const { return At(diagram->DiagramToClient(diagramPoint)); }
};

} // namespace inputtest

inline void PrintTo(const TPoint& p, std::ostream* os) { *os << "(" << p.X << ", " << p.Y << ")"; }
