#include "app/MainWindow.h"

#include <QKeySequence>
#include <QShortcut>

#include "diagram/Diagram.h"
#include "diagram/Graphics.h"
#include "diagram/view/DiagramRuler.h"
#include "diagram/view/DiagramWindow.h"
#include "diagram/view/SnapGrid.h"

namespace {

// The view settings the diagram starts with in this window.
void ApplyViewSettings(TatDiagram* d)
{
    for (TDiagramRuler* r : {d->LeftRuler(), d->TopRuler()}) {
        r->SetVisible(true);
        r->SetUnits(unCenti);
        r->SetDivisions(5);
        r->Font()->SetName("Arial");
        r->Font()->SetHeight(-9);
        r->SetSize(16);
    }
    TSnapGrid* g = d->SnapGrid();
    g->SetSizeX(7.55905511811024);
    g->SetSizeY(7.55905511811024);
    g->Pen()->SetColor(clGray);
    g->Pen()->SetStyle(psDot);
    g->SetVisible(true);
    d->SetColor(clWhite);
}

} // namespace

TForm1::TForm1(QWidget* parent)
    : QMainWindow(parent)
    , FForm(std::make_unique<TComponent>())
{
    FForm->SetName("Form1");
    FDiagram = new TatDiagram(FForm.get());
    FDiagram->SetName("atDiagram1");
    setWindowTitle("Quillmap");
    FDiagramWindow = new TDiagramWindow(FDiagram, this);
    setCentralWidget(FDiagramWindow);
    ApplyViewSettings(FDiagram);
    // Zooming in and out by steps about the middle of the view.
    auto zoomStep = [this](bool in) {
        TPoint centre = FDiagram->ClientToDiagram(Point(FDiagram->ClientWidth() / 2, FDiagram->ClientHeight() / 2));
        FDiagram->ZoomStep(in, Rect(centre.X, centre.Y, centre.X, centre.Y));
    };
    connect(new QShortcut(QKeySequence::ZoomIn, this), &QShortcut::activated, this, [zoomStep] { zoomStep(true); });
    connect(new QShortcut(QKeySequence::ZoomOut, this), &QShortcut::activated, this, [zoomStep] { zoomStep(false); });
    resize(994, 485);
}

TForm1::~TForm1()
{
    // The diagram window refers to the diagram: let it go first.
    delete FDiagramWindow;
    FForm.reset();
}
