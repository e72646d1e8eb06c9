#include "app/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QKeySequence>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QShortcut>
#include <QStatusBar>

#include "app/Application.h"
#include "app/DiagramActionList.h"
#include "app/Fabout.h"
#include "app/Help.h"
#include "diagram/control/Diagram.h"
#include "diagram/control/Diagram.h"
#include "diagram/DiagramControl.h"
#include "diagram/ErrorSink.h"
#include "diagram/Graphics.h"
#include "diagram/Registry.h"
#include "diagram/output/CurrentPrinter.h"
#include "diagram/output/ExportExtent.h"
#include "diagram/output/PageLines.h"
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
    connect(new QShortcut(QKeySequence::ZoomIn, this), &QShortcut::activated, this,
            [this, zoomStep] { Run([&] { zoomStep(true); }); });
    connect(new QShortcut(QKeySequence::ZoomOut, this), &QShortcut::activated, this,
            [this, zoomStep] { Run([&] { zoomStep(false); }); });

    FStatusPanel = new QLabel(this);
    FStatusPanel->setMinimumWidth(50);
    statusBar()->addWidget(FStatusPanel);
    statusBar()->setFixedHeight(19);
    statusBar()->setSizeGripEnabled(true);

    BuildMenu();
    InitHelp("orvane");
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
    file->addSeparator();
    acPrintDiagram = file->addAction("&Print...");
    acPrintDiagram->setStatusTip("Print current diagram");
    connect(acPrintDiagram, &QAction::triggered, this, [this] { acPrintDiagramExecute(); });
    acPreviewDiagram = file->addAction("Print Pre&view...");
    acPreviewDiagram->setStatusTip("Print preview of current diagram");
    connect(acPreviewDiagram, &QAction::triggered, this, [this] { acPreviewDiagramExecute(); });

    FDiagramActions = std::make_unique<TDiagramActionList>(this, FDiagram);
    QMenu* edit = menuBar()->addMenu("&Edit");
    FDiagramActions->FillEditMenu(edit);
    edit->addSeparator();
    connect(edit->addAction("Cop&y as image"), &QAction::triggered, this, [this] { Copyasimage1Click(); });

    // Where printed pages begin and end, shown on screen.
    QMenu* view = menuBar()->addMenu("&View");
    QAction* pageLines = view->addAction("&Page lines");
    pageLines->setCheckable(true);
    connect(pageLines, &QAction::toggled, this, [this](bool on) { Run([this, on] { FDiagram->PageLines()->SetVisible(on); }); });
    connect(view, &QMenu::aboutToShow, this, [this, pageLines] { pageLines->setChecked(FDiagram->PageLines()->Visible()); });

    // Every insertable object by category, so that shapes can be drawn with
    // the mouse or the keyboard alone.
    FDiagramActions->FillInsertMenu(menuBar()->addMenu("&Insert"));
    FDiagramActions->FillFormatMenu(menuBar()->addMenu("F&ormat"));

    QMenu* help = menuBar()->addMenu("&Help");
    connect(help->addAction("Quillmap"), &QAction::triggered, this, [this] { Run([] { ShowHelpTopic(38000); }); });
    connect(help->addAction("About"), &QAction::triggered, this, [this] { Run([this] { ShowAbout("Quillmap", this); }); });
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

void TForm1::acPrintDiagramExecute()
{
    // A missing printer is reported before any dialog opens.
    Run([this] {
        CurrentPrinterPage();
        if (ChoosePrinter())
            FDiagram->Print();
    });
}

void TForm1::acPreviewDiagramExecute()
{
    Run([this] { FDiagram->ShowPreview(); });
}

void TForm1::Copyasimage1Click()
{
    Run([this] { FDiagram->CopyBitmapToClipboard(eeCanvas); });
}

bool TForm1::ChoosePrinter()
{
    QPrintDialog dialog(&CurrentPrinter(), this);
    return dialog.exec() == QDialog::Accepted;
}

bool TForm1::Run(const std::function<void()>& command)
{
    return RunReportingErrors(command);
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
