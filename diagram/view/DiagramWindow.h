#pragma once
// The Qt window that shows a diagram: scroll bars around a viewport on which
// the diagram paints its frames and which feeds it mouse and keyboard input.
#include <QAbstractScrollArea>

class TatDiagram;

class TDiagramWindow : public QAbstractScrollArea {
public:
    explicit TDiagramWindow(TatDiagram* diagram, QWidget* parent = nullptr);
    TatDiagram* Diagram() const { return FDiagram; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TatDiagram* FDiagram;
};
