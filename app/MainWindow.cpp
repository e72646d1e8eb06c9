#include "app/MainWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileDialog>
#include <QKeySequence>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QShortcut>
#include <QStatusBar>

#include "app/Application.h"
#include "diagram/control/Diagram.h"
#include "diagram/DiagramControl.h"
#include "diagram/Graphics.h"
#include "diagram/Registry.h"
#include "diagram/view/DiagramBackground.h"
#include "diagram/view/DiagramRuler.h"
#include "diagram/view/DiagramWindow.h"
#include "diagram/view/SnapGrid.h"

namespace {
const char* const kDialogTitle = "Select diagram file";
const char* const kFilter = "Diagram files (*.dgr);;All files (*.*)";
} // namespace

TForm1::TForm1(QWidget* parent)
    : QMainWindow(parent)
    , FForm(std::make_unique<TComponent>())
{
    FForm->SetName("Form1");
    FDiagram = new TatDiagram(FForm.get());
    FDiagram->SetName("atDiagram1");
    ApplyStartSettings();
    FDiagram->OnModified = [this](TObject*) { atDiagram1Modified(); };

    setWindowTitle("Quillmap");
    FDiagramWindow = new TDiagramWindow(FDiagram, this);
    setCentralWidget(FDiagramWindow);
    // Zooming in and out by steps about the middle of the view.
    auto zoomStep = [this](bool in) {
        TPoint centre = FDiagram->ClientToDiagram(Point(FDiagram->ClientWidth() / 2, FDiagram->ClientHeight() / 2));
        FDiagram->ZoomStep(in, Rect(centre.X, centre.Y, centre.X, centre.Y));
    };
    connect(new QShortcut(QKeySequence::ZoomIn, this), &QShortcut::activated, this, [zoomStep] { zoomStep(true); });
    connect(new QShortcut(QKeySequence::ZoomOut, this), &QShortcut::activated, this, [zoomStep] { zoomStep(false); });

    FStatusPanel = new QLabel(this);
    FStatusPanel->setMinimumWidth(50);
    statusBar()->addWidget(FStatusPanel);
    statusBar()->setFixedHeight(19);
    statusBar()->setSizeGripEnabled(true);

    BuildMenu();
    resize(994, 485);
}

TForm1::~TForm1()
{
    // The diagram window refers to the diagram: it goes first.
    delete FDiagramWindow;
    FDiagramWindow = nullptr;
    FDiagram->OnModified = nullptr;
    FForm.reset();
}

void TForm1::ApplyStartSettings()
{
    TatDiagram* d = FDiagram;
    d->SetNettoExportOffset(3);
    d->SetAutomaticNodes(false);
    d->SetAutoScroll(true);
    TDiagramBackground* back = d->Background();
    back->SetScroll(true);
    back->SetStyle(biTile);
    back->SetVisible(true);
    back->SetPrintGradient(false);
    TSnapGrid* grid = d->SnapGrid();
    grid->SetActive(false);
    grid->SetVisible(false);
    grid->SetSizeX(7.55905511811024);  // 2 mm at 96 dots per inch
    grid->SetSizeY(7.55905511811024);
    grid->SetStyle(gsDots);
    grid->Pen()->SetColor(clGray);
    grid->Pen()->SetStyle(psDot);
    grid->SetSnapToRuler(false);
    d->SetShowLinkPoints(true);
    for (TDiagramRuler* r : {d->LeftRuler(), d->TopRuler()}) {
        r->SetVisible(true);
        r->SetDivisions(5);
        r->Font()->SetName("Arial");
        r->Font()->SetHeight(-9);
        r->SetUnits(unCenti);
        r->SetMinorTickLength(4);
        r->SetMajorTickLength(6);
        r->SetColor(clWhite);
        r->SetTickColor(clBlack);
        r->SetSize(16);
        r->SetAutoFactor(true);
    }
    d->SetZoom(100);
    d->SetBorderColor(clGray);
    d->SetMouseWheelMode(mwOff);
    d->SetActiveLayers(0);
    d->SetLinkCursor(crHandPoint);
    d->SetPanCursor(crHandPoint);
    d->SetZoomCursor(crDefault);
    d->SetBorderStyle(bsSingle);
    // The diagram's own font, not the window's.
    d->SetParentFont(false);
    d->Font()->SetName("Arial");
    d->Font()->SetHeight(-11);
}

void TForm1::BuildMenu()
{
    QMenu* file = menuBar()->addMenu("&File");
    acNewDiagram = file->addAction("&New diagram...");
    acNewDiagram->setShortcut(QKeySequence("Ctrl+N"));
    connect(acNewDiagram, &QAction::triggered, this, [this] { acNewDiagramExecute(); });
    acOpenDiagram = file->addAction("&Open diagram...");
    acOpenDiagram->setShortcut(QKeySequence("Ctrl+F11"));
    connect(acOpenDiagram, &QAction::triggered, this, [this] { acOpenDiagramExecute(); });
    acSaveDiagram = file->addAction("&Save diagram...");
    acSaveDiagram->setShortcut(QKeySequence("Ctrl+S"));
    connect(acSaveDiagram, &QAction::triggered, this, [this] { acSaveDiagramExecute(); });

    QMenu* edit = menuBar()->addMenu("&Edit");
    QAction* undo = edit->addAction("Undo");
    undo->setShortcut(QKeySequence("Ctrl+Z"));
    connect(undo, &QAction::triggered, this, [this] { Run([this] { FDiagram->Undo(); }); });
    QAction* redo = edit->addAction("Redo");
    redo->setShortcut(QKeySequence("Shift+Ctrl+Z"));
    connect(redo, &QAction::triggered, this, [this] { Run([this] { FDiagram->Redo(); }); });
    QAction* editText = edit->addAction("Edit &text");
    editText->setShortcut(QKeySequence("F2"));
    connect(editText, &QAction::triggered, this, [this] {
        Run([this] {
            // The first selected object, in the diagram's order, that may be edited.
            if (FDiagram->MouseState() != msIdle)
                return;
            for (int i = 0; i < FDiagram->DControlCount(); ++i) {
                TDiagramControl* c = FDiagram->DControls(i);
                if (c->Selected() && !c->Restrictions().Contains(crNoEdit)) {
                    c->EditText();
                    return;
                }
            }
        });
    });

    // Every insertable object by category, so that shapes can be drawn with
    // the mouse or the keyboard alone; the block tool bars take over from it.
    QMenu* insert = menuBar()->addMenu("&Insert");
    const TRegDControls& registry = RegisteredDControls();
    for (const QString& category : registry.Categories()) {
        QMenu* sub = insert->addMenu(category);
        for (int i = 0; i < registry.Count(); ++i) {
            const TRegDControl& entry = registry.Items(i);
            if (entry.Category != category)
                continue;
            const QString id = entry.DControlID;
            connect(sub->addAction(entry.Caption), &QAction::triggered, this,
                    [this, id] { Run([this, id] { FDiagram->StartInsert(id, false); }); });
        }
    }
}

void TForm1::SetModified(bool value)
{
    FModified = value;
    FStatusPanel->setText(value ? "Modified" : QString());
}

QString TForm1::StatusText() const
{
    return FStatusPanel->text();
}

void TForm1::atDiagram1Modified()
{
    SetModified(true);
}

void TForm1::acNewDiagramExecute()
{
    if (FModified && !AskYesNo("Create new diagram and discard changes?"))
        return;
    if (Run([this] { FDiagram->Clear(); }))
        SetModified(false);
}

void TForm1::acOpenDiagramExecute()
{
    QString fileName = ChooseOpenFileName();
    if (fileName.isEmpty())
        return;
    if (FModified && !AskYesNo("Open new diagram and discard current changes?"))
        return;
    OpenFile(fileName);
}

bool TForm1::OpenFile(const QString& fileName)
{
    if (!Run([&] { FDiagram->LoadFromFile(fileName); }))
        return false;
    SetModified(false);
    return true;
}

void TForm1::acSaveDiagramExecute()
{
    QString fileName = ChooseSaveFileName();
    if (fileName.isEmpty())
        return;
    if (Run([&] { FDiagram->SaveToFile(fileName); }))
        SetModified(false);
}

bool TForm1::FormCloseQuery()
{
    return !FModified || AskOkCancel("Close program and discard changes?");
}

void TForm1::closeEvent(QCloseEvent* event)
{
    if (FormCloseQuery())
        event->accept();
    else
        event->ignore();
}

bool TForm1::Run(const std::function<void()>& command)
{
    return RunCommand(this, command, [this](const QString& message) { ShowError(message); });
}

void TForm1::ShowError(const QString& message)
{
    ShowErrorMessage(this, message);
}

bool TForm1::AskOkCancel(const QString& question)
{
    return QMessageBox::information(this, QApplication::applicationName(), question,
                                    QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}

bool TForm1::AskYesNo(const QString& question)
{
    return QMessageBox::information(this, QApplication::applicationName(), question,
                                    QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

QString TForm1::ChooseOpenFileName()
{
    QFileDialog dialog(this, kDialogTitle, QString(), kFilter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix("dgr");
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().front();
}

QString TForm1::ChooseSaveFileName()
{
    QFileDialog dialog(this, kDialogTitle, QString(), kFilter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix("dgr");
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().front();
}
