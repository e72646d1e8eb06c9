#pragma once
// The main window: the frame around one diagram.
#include <QMainWindow>
#include <memory>

class TComponent;
class TatDiagram;
class TDiagramWindow;

class TForm1 : public QMainWindow {
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // The component that owns the diagram and its objects; its name, "Form1",
    // is what object references in diagram files start with.
    TComponent* Form() const { return FForm.get(); }
    TatDiagram* Diagram() const { return FDiagram; }

private:
    std::unique_ptr<TComponent> FForm;
    TatDiagram* FDiagram;
    TDiagramWindow* FDiagramWindow;
};
