#include "app/MainWindow.h"

#include "diagram/Diagram.h"
#include "diagram/view/DiagramWindow.h"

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
    resize(994, 485);
}

TForm1::~TForm1()
{
    // The diagram window refers to the diagram: let it go first.
    delete FDiagramWindow;
    FForm.reset();
}
