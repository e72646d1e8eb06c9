#include "app/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeySequence>
#include <QLocale>
#include <QPushButton>
#include <QSettings>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>

#include "app/Application.h"
#include "app/DiagramActionList.h"
#include "app/Fabout.h"
#include "app/Help.h"
#include "app/RecentFiles.h"
#include "app/Recovery.h"
#include "diagram/control/Diagram.h"
#include "diagram/control/Diagram.h"
#include "diagram/DiagramControl.h"
#include "diagram/ErrorSink.h"
#include "diagram/Graphics.h"
#include "diagram/Registry.h"
#include "diagram/output/CurrentPrinter.h"
#include "diagram/output/ExportExtent.h"
#include "diagram/output/PageLines.h"
#include "output/preview/DiagramPreview.h"
#include "diagram/view/DiagramBackground.h"
#include "diagram/view/DiagramRuler.h"
#include "diagram/view/DiagramWindow.h"
#include "diagram/view/SnapGrid.h"

namespace {
const char* const kDialogTitle = "Select diagram file";
const char* const kFilter = "Diagram files (*.dgr);;All files (*.*)";
// How often the window looks whether a recovery copy is due; the copy
// itself is written at most once a minute.
const int kAutosaveCheckMs = 5000;
} // namespace

TForm1::TForm1(QWidget* parent)
    : QMainWindow(parent)
    , FForm(std::make_unique<TComponent>())
    , FAutosave(std::make_unique<TAutosaveSchedule>())
    , FRecovery(std::make_unique<TRecoveryStore>())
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
    RestoreWindowState();
    // A diagram file dropped anywhere on the window opens it.
    setAcceptDrops(true);

    FAutosaveTimer = new QTimer(this);
    FAutosaveTimer->setInterval(kAutosaveCheckMs);
    connect(FAutosaveTimer, &QTimer::timeout, this, [this] { AutosaveTick(); });
    FAutosaveTimer->start();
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
    acSaveAsDiagram = file->addAction("Save &as...");
    acSaveAsDiagram->setShortcut(QKeySequence("Ctrl+Shift+S"));
    connect(acSaveAsDiagram, &QAction::triggered, this, [this] { acSaveAsDiagramExecute(); });
    RecentFilesMenu = file->addMenu("Recent files");
    // Built when shown, so files that went missing since show as such.
    connect(RecentFilesMenu, &QMenu::aboutToShow, this, [this] { FillRecentFilesMenu(); });
    file->addSeparator();
    acPrintDiagram = file->addAction("&Print...");
    acPrintDiagram->setStatusTip("Print current diagram");
    connect(acPrintDiagram, &QAction::triggered, this, [this] { acPrintDiagramExecute(); });
    acPreviewDiagram = file->addAction("Print Pre&view...");
    acPreviewDiagram->setStatusTip("Print preview of current diagram");
    connect(acPreviewDiagram, &QAction::triggered, this, [this] { acPreviewDiagramExecute(); });
    file->addSeparator();
    acExit = file->addAction("E&xit");
    acExit->setShortcut(QKeySequence("Ctrl+Q"));
    // Through close(), so the question about unsaved changes is asked.
    connect(acExit, &QAction::triggered, this, [this] { close(); });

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
    UpdateTitle();
}

QString TForm1::StatusText() const
{
    return FStatusPanel->text();
}

void TForm1::SetCurrentFile(const QString& fileName)
{
    FCurrentFile = fileName;
    UpdateTitle();
}

void TForm1::UpdateTitle()
{
    QString title = "Quillmap";
    if (!FCurrentFile.isEmpty())
        title = QFileInfo(FCurrentFile).fileName() + " - " + title;
    setWindowTitle(FModified ? "*" + title : title);
}

void TForm1::atDiagram1Modified()
{
    SetModified(true);
    FAutosave->Changed();
}

void TForm1::DocumentClean()
{
    FAutosave->Clean();
    Run([this] { FRecovery->Remove(); });
}

bool TForm1::MayDiscardChanges(const QString& question, bool okCancel)
{
    if (!FModified)
        return true;
    switch (AskSaveOrDiscard(question, okCancel)) {
    case TDiscardAnswer::Save:
        return acSaveDiagramExecute();
    case TDiscardAnswer::Discard:
        return true;
    case TDiscardAnswer::Cancel:
        break;
    }
    return false;
}

void TForm1::acNewDiagramExecute()
{
    if (!MayDiscardChanges("Create new diagram and discard changes?", false))
        return;
    if (Run([this] { FDiagram->Clear(); })) {
        SetCurrentFile({});
        SetModified(false);
        DocumentClean();
    }
}

void TForm1::FillRecentFilesMenu()
{
    RecentFilesMenu->clear();
    for (const QString& fileName : TRecentFiles::List()) {
        QAction* action = RecentFilesMenu->addAction(fileName);
        action->setEnabled(QFileInfo::exists(fileName));
        connect(action, &QAction::triggered, this, [this, fileName] { OpenAfterAsking(fileName); });
    }
}

void TForm1::OpenAfterAsking(const QString& fileName)
{
    if (!MayDiscardChanges("Open new diagram and discard current changes?", false))
        return;
    OpenFile(fileName);
}

void TForm1::RestoreWindowState()
{
    QSettings settings("Quillmap", "Quillmap");
    restoreGeometry(settings.value("Window/Geometry").toByteArray());
    restoreState(settings.value("Window/State").toByteArray());
}

void TForm1::SaveWindowState()
{
    QSettings settings("Quillmap", "Quillmap");
    settings.setValue("Window/Geometry", saveGeometry());
    settings.setValue("Window/State", saveState());
}

QString TForm1::DroppedDiagramFile(const QMimeData* data)
{
    if (!data || !data->hasUrls())
        return {};
    for (const QUrl& url : data->urls())
        if (url.isLocalFile() && url.toLocalFile().endsWith(".dgr", Qt::CaseInsensitive))
            return url.toLocalFile();
    return {};
}

void TForm1::dragEnterEvent(QDragEnterEvent* event)
{
    if (!DroppedDiagramFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event)
{
    const QString fileName = DroppedDiagramFile(event->mimeData());
    if (fileName.isEmpty())
        return;
    event->acceptProposedAction();
    // The question must not open in the middle of the drop: the source
    // program waits for the drop to end.
    QTimer::singleShot(0, this, [this, fileName] { OpenAfterAsking(fileName); });
}

void TForm1::acOpenDiagramExecute()
{
    QString fileName = ChooseOpenFileName();
    if (fileName.isEmpty())
        return;
    if (!MayDiscardChanges("Open new diagram and discard current changes?", false))
        return;
    OpenFile(fileName);
}

bool TForm1::OpenFile(const QString& fileName)
{
    if (!Run([&] { FDiagram->LoadFromFile(fileName); }))
        return false;
    BecomeCurrentFile(fileName);
    return true;
}

bool TForm1::acSaveDiagramExecute()
{
    if (FCurrentFile.isEmpty())
        return acSaveAsDiagramExecute();
    return SaveTo(FCurrentFile);
}

bool TForm1::acSaveAsDiagramExecute()
{
    QString fileName = ChooseSaveFileName();
    if (fileName.isEmpty())
        return false;
    // The file dialog is told not to ask, so that this question is the
    // window's own and the same on every desktop.
    if (QFileInfo::exists(fileName)
        && !AskYesNo(QString("%1 already exists.\nDo you want to replace it?").arg(QFileInfo(fileName).fileName())))
        return false;
    return SaveTo(fileName);
}

bool TForm1::SaveTo(const QString& fileName)
{
    if (!Run([&] { FDiagram->SaveToFile(fileName); }))
        return false;
    BecomeCurrentFile(fileName);
    return true;
}

// After a successful open or save the window shows the file, the document is
// clean and the file heads the recent list.
void TForm1::BecomeCurrentFile(const QString& fileName)
{
    SetCurrentFile(QFileInfo(fileName).absoluteFilePath());
    SetModified(false);
    DocumentClean();
    TRecentFiles::Add(fileName);
}

bool TForm1::FormCloseQuery()
{
    return MayDiscardChanges("Close program and discard changes?", true);
}

void TForm1::closeEvent(QCloseEvent* event)
{
    if (FormCloseQuery()) {
        event->accept();
        DocumentClean();
        SaveWindowState();
    } else {
        event->ignore();
    }
}

void TForm1::AutosaveTick()
{
    if (!FModified || !FAutosave->Due())
        return;
    // A gesture or an open text editor holds changes the document does not
    // have yet; the copy waits for the next look.
    if (FDiagram->MouseState() != msIdle || FDiagram->IsEditingText())
        return;
    // A copy that cannot be written is tried again a minute later; the user
    // hears of it once, not every minute, until a copy succeeds again.
    FAutosave->Clean();
    bool written = false;
    QString failure;
    try {
        FRecovery->Write(*FDiagram, FCurrentFile);
        written = true;
    } catch (...) {
        failure = CurrentErrorMessage();
    }
    if (!written && !FAutosaveFailing)
        Run([&] { ReportError("Unsaved changes cannot be kept for recovery. " + failure); });
    FAutosaveFailing = !written;
    if (!written)
        FAutosave->Changed();
}

void TForm1::OfferRecovery()
{
    std::vector<TLeftRecovery> copies;
    if (!Run([&] { copies = FRecovery->ClaimLeftBehind(); }))
        return;
    for (TLeftRecovery& copy : copies) {
        const QString when = QLocale().toString(copy.Time, QLocale::ShortFormat);
        const TRecoverAnswer answer = AskRecover(QString("Recover unsaved changes from %1?").arg(when));
        if (answer == TRecoverAnswer::Later)
            continue;
        if (answer == TRecoverAnswer::Discard) {
            TRecoveryStore::Discard(copy);
            continue;
        }
        // A copy that does not load stays where it is, to be discarded or
        // tried again at the next start.
        if (!Run([&] { FDiagram->LoadFromFile(copy.DataFile()); }))
            continue;
        SetCurrentFile(copy.SourceFile);
        SetModified(true);
        // Our own copy is written before the old one goes, so the work is
        // on disk at every moment.
        FAutosave->Clean();
        if (Run([this] { FRecovery->Write(*FDiagram, FCurrentFile); }))
            TRecoveryStore::Discard(copy);
        else
            FAutosave->Changed();
        // One document per window: the other copies wait for a later start.
        break;
    }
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
    Run([this] { ShowPreview(FDiagram); });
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

TForm1::TDiscardAnswer TForm1::AskSaveOrDiscard(const QString& question, bool okCancel)
{
    const QMessageBox::StandardButton discard = okCancel ? QMessageBox::Ok : QMessageBox::Yes;
    const QMessageBox::StandardButton cancel = okCancel ? QMessageBox::Cancel : QMessageBox::No;
    const QMessageBox::StandardButton answer = QMessageBox::information(
        this, QApplication::applicationName(), question, QMessageBox::Save | discard | cancel, cancel);
    if (answer == QMessageBox::Save)
        return TDiscardAnswer::Save;
    return answer == discard ? TDiscardAnswer::Discard : TDiscardAnswer::Cancel;
}

TForm1::TRecoverAnswer TForm1::AskRecover(const QString& question)
{
    QMessageBox box(QMessageBox::Question, QApplication::applicationName(), question, QMessageBox::NoButton, this);
    QAbstractButton* recover = box.addButton("Recover", QMessageBox::AcceptRole);
    QAbstractButton* discard = box.addButton("Discard", QMessageBox::DestructiveRole);
    QAbstractButton* later = box.addButton("Later", QMessageBox::RejectRole);
    box.setDefaultButton(static_cast<QPushButton*>(recover));
    box.setEscapeButton(later);
    box.exec();
    if (box.clickedButton() == recover)
        return TRecoverAnswer::Recover;
    return box.clickedButton() == discard ? TRecoverAnswer::Discard : TRecoverAnswer::Later;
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
    // Save as starts beside the current file, under its name.
    if (!FCurrentFile.isEmpty())
        dialog.selectFile(FCurrentFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().front();
}
