#pragma once
// The main window: the frame around one diagram, the status bar with the
// modified flag, and the document commands New, Open and Save.
#include <QMainWindow>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class TComponent;
class TatDiagram;
class TDiagramWindow;
class TDiagramActionList;

class TForm1 : public QMainWindow {
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // The component that owns the diagram and its objects; its name, "Form1",
    // is what object references in diagram files start with.
    TComponent* Form() const { return FForm.get(); }
    TatDiagram* Diagram() const { return FDiagram; }
    TDiagramWindow* DiagramWindow() const { return FDiagramWindow; }
    // The diagram commands of the menus, bound to the diagram.
    TDiagramActionList* DiagramActions() const { return FDiagramActions.get(); }

    bool Modified() const { return FModified; }
    void SetModified(bool value);
    QString StatusText() const;

    // The document commands; each reports its failure in a message box.
    void acNewDiagramExecute();
    void acOpenDiagramExecute();
    void acSaveDiagramExecute();
    // Printing, the print preview and a picture of the canvas on the clipboard.
    void acPrintDiagramExecute();
    void acPreviewDiagramExecute();
    void Copyasimage1Click();
    // Opens a file without asking (the file named on the command line).
    bool OpenFile(const QString& fileName);

    QAction* acNewDiagram = nullptr;
    QAction* acOpenDiagram = nullptr;
    QAction* acSaveDiagram = nullptr;
    QAction* acPrintDiagram = nullptr;
    QAction* acPreviewDiagram = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool FormCloseQuery();

    // The questions and dialogs of the commands; tests answer them.
    virtual bool AskOkCancel(const QString& question);
    virtual bool AskYesNo(const QString& question);
    virtual QString ChooseOpenFileName();
    virtual QString ChooseSaveFileName();
    // The print dialog on the current printer; false when cancelled.
    virtual bool ChoosePrinter();
    // Runs a command; a failure goes to the error sink and the answer is false.
    bool Run(const std::function<void()>& command);

private:
    void ApplyStartSettings();
    void BuildMenu();
    void atDiagram1Modified();

    std::unique_ptr<TComponent> FForm;
    TatDiagram* FDiagram = nullptr;
    TDiagramWindow* FDiagramWindow = nullptr;
    std::unique_ptr<TDiagramActionList> FDiagramActions;
    QLabel* FStatusPanel = nullptr;
    bool FModified = false;
};
