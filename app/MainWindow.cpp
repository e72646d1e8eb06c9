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
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QContextMenuEvent>
#include <QSignalBlocker>
#include <algorithm>
#include <cstdlib>

#include "app/Application.h"
#include "app/CommandImages.h"
#include "app/DiagramActionList.h"
#include "app/ExportDialog.h"
#include "app/Fabout.h"
#include "app/FileLock.h"
#include "app/Help.h"
#include "app/RecentFiles.h"
#include "app/Recovery.h"
#include "app/WindowActions.h"
#include "blocks/DiagramGradient.h"
#include "commands/DgrComboSelectors.h"
#include "commands/DiagramToolBar.h"
#include "commands/EditActions.h"
#include "commands/FormatActions.h"
#include "commands/ImageList.h"
#include "commands/MainSelectors.h"
#include "commands/ViewActions.h"
#include "control/Diagram.h"
#include "diagram/DiagramControl.h"
#include "diagram/ErrorSink.h"
#include "diagram/Errors.h"
#include "diagram/Graphics.h"
#include "diagram/Registry.h"
#include "control/render/CurrentPrinter.h"
#include "control/render/ExportExtent.h"
#include "control/view/PageLines.h"
#include "output/preview/DiagramPreview.h"
#include "control/view/DiagramBackground.h"
#include "control/view/DiagramRuler.h"
#include "control/view/DiagramScrollBar.h"
#include "control/view/DiagramWindow.h"
#include "control/view/SnapGrid.h"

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
    // Under the tool bars: the category tabs with the block toolbar, then the diagram.
    auto* centre = new QWidget(this);
    auto* column = new QVBoxLayout(centre);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    FDiagramWindow = new TDiagramWindow(FDiagram, centre);
    BuildTabs();
    column->addWidget(TabControl1->parentWidget());
    column->addWidget(FDiagramWindow, 1);
    setCentralWidget(centre);
    // Ctrl with the wheel zooms; a right click opens the context menu.
    FDiagramWindow->viewport()->installEventFilter(this);

    FStatusPanel = new QLabel(this);
    FStatusPanel->setMinimumWidth(50);
    statusBar()->addWidget(FStatusPanel);
    statusBar()->setFixedHeight(19);
    statusBar()->setSizeGripEnabled(true);

    CreateWindowActions();
    BuildToolBars();
    BuildMenu();
    BuildPopupMenu();
    ZoomShortcuts();
    BuildBlockToolBar();
    FormCreate();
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
    // An armed insertion's object belongs to the form, which destroys its
    // newest components first: the diagram must let go of it before then.
    FDiagram->CancelInsert();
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
    TDiagramGradient* gradient = back->Gradient();
    gradient->SetDirection(grLeftRight);
    gradient->SetStartColor(clWhite);
    gradient->SetEndColor(clTeal);
    gradient->SetVisible(false);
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

QAction* TForm1::AddOwnAction(const char* name, const char* caption, const char* shortcut, const char* hint,
                              int image, const std::function<void()>& execute)
{
    auto* a = new QAction(caption, this);
    a->setObjectName(name);
    if (shortcut)
        a->setShortcut(QKeySequence(shortcut));
    const QString text = hint;
    const int bar = text.indexOf('|');
    a->setToolTip(text.left(bar));
    a->setStatusTip(text.mid(bar + 1));
    a->setIcon(CommandImage(TCommandImage(image)));
    connect(a, &QAction::triggered, this, execute);
    return a;
}

void TForm1::CreateWindowActions()
{
    acNewDiagram = AddOwnAction("acNewDiagram", "&New diagram...", "Ctrl+N", "New diagram|Creates a new diagram",
                                ciNew, [this] { acNewDiagramExecute(); });
    acOpenDiagram = AddOwnAction("acOpenDiagram", "&Open diagram...", "Ctrl+F11",
                                 "Open diagram|Open an existing diagram", ciOpen, [this] { acOpenDiagramExecute(); });
    // Ctrl+O as well, the key users bring from other programs; the menu shows the first.
    acOpenDiagram->setShortcuts({QKeySequence("Ctrl+F11"), QKeySequence("Ctrl+O")});
    acSaveDiagram = AddOwnAction("acSaveDiagram", "&Save diagram...", "Ctrl+S", "Save diagram|Save current diagram",
                                 ciSave, [this] { acSaveDiagramExecute(); });
    acPrintDiagram = AddOwnAction("acPrintDiagram", "&Print...", nullptr, "Print diagram|Print current diagram",
                                  ciPrint, [this] { acPrintDiagramExecute(); });
    acPreviewDiagram = AddOwnAction("acPreviewDiagram", "Print Pre&view...", nullptr,
                                    "Print preview|Print preview of current diagram", ciPrintPreview,
                                    [this] { acPreviewDiagramExecute(); });

    acSaveAsDiagram = new QAction("Save &as...", this);
    acSaveAsDiagram->setObjectName("acSaveAsDiagram");
    acSaveAsDiagram->setShortcut(QKeySequence("Ctrl+Shift+S"));
    connect(acSaveAsDiagram, &QAction::triggered, this, [this] { acSaveAsDiagramExecute(); });
    acExportDiagram = new QAction("&Export...", this);
    acExportDiagram->setObjectName("acExportDiagram");
    acExportDiagram->setShortcut(QKeySequence("Ctrl+E"));
    acExportDiagram->setStatusTip("Writes the diagram as a PNG picture, an SVG drawing or PDF pages");
    connect(acExportDiagram, &QAction::triggered, this, [this] { acExportDiagramExecute(); });
    acExit = new QAction("E&xit", this);
    acExit->setObjectName("acExit");
    acExit->setShortcut(QKeySequence("Ctrl+Q"));
    // Through close(), so the question about unsaved changes is asked.
    connect(acExit, &QAction::triggered, this, [this] { close(); });
    Copyasimage1 = new QAction("Cop&y as image", this);
    Copyasimage1->setObjectName("Copyasimage1");
    connect(Copyasimage1, &QAction::triggered, this, [this] { Copyasimage1Click(); });
    // Flowcharts are read along their arrows: a new line points at its
    // target unless the user chose otherwise.
    QSettings settings("Quillmap", "Quillmap");
    acNewLineSourceArrow = new QAction("Arrowhead at the &start", this);
    acNewLineSourceArrow->setObjectName("acNewLineSourceArrow");
    acNewLineSourceArrow->setCheckable(true);
    acNewLineSourceArrow->setChecked(settings.value("NewLines/SourceArrow", false).toBool());
    acNewLineSourceArrow->setStatusTip("New lines start with a solid arrowhead");
    acNewLineTargetArrow = new QAction("Arrowhead at the &end", this);
    acNewLineTargetArrow->setObjectName("acNewLineTargetArrow");
    acNewLineTargetArrow->setCheckable(true);
    acNewLineTargetArrow->setChecked(settings.value("NewLines/TargetArrow", true).toBool());
    acNewLineTargetArrow->setStatusTip("New lines end with a solid arrowhead");
    for (QAction* a : {acNewLineSourceArrow, acNewLineTargetArrow})
        connect(a, &QAction::toggled, this, [this] { ApplyNewLineArrows(); });

    FDiagramActions = std::make_unique<TDiagramActionList>(this, FDiagram);
    acHasArrow = new THasArrowAction(this);
    acHasArrow->setObjectName("acHasArrow");
    acHasArrow->SetDiagram(FDiagram);
    acAutomaticNodes = new TAutomaticNodesAction(this);
    acAutomaticNodes->setObjectName("acAutomaticNodes");
    acAutomaticNodes->setText("&Automatic nodes");
    acAutomaticNodes->SetDiagram(FDiagram);
}

void TForm1::BuildToolBars()
{
    const TDiagramActionList& da = *FDiagramActions;
    ToolBar1 = addToolBar("ToolBar1");
    ToolBar1->setObjectName("ToolBar1");
    ToolBar1->setIconSize(QSize(16, 16));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    for (QAction* a : {acNewDiagram, acOpenDiagram, acSaveDiagram, acPrintDiagram, acPreviewDiagram})
        ToolBar1->addAction(a);
    ToolBar1->addSeparator();
    for (QAction* a : std::initializer_list<QAction*>{da.DiagramCut1, da.DiagramCopy1, da.DiagramPaste1})
        ToolBar1->addAction(a);
    ToolBar1->addSeparator();
    for (QAction* a : std::initializer_list<QAction*>{da.DiagramBlockPicture1, da.DiagramBringToFront1,
                                                      da.DiagramSendToBack1, da.DiagramControlFont1})
        ToolBar1->addAction(a);
    ToolBar1->addSeparator();
    // The boxes show the truth after every change, wherever it came from.
    AddZoomSelector(ToolBar1, FDiagram)->SetFollowsDiagram(true);

    addToolBarBreak();
    ToolBar2 = addToolBar("ToolBar2");
    ToolBar2->setObjectName("ToolBar2");
    ToolBar2->setIconSize(QSize(16, 16));
    const TFormatSelectors selectors = AddFormatSelectors(ToolBar2, FDiagram);
    selectors.FontName->SetFollowsDiagram(true);
    selectors.FontSize->SetFollowsDiagram(true);
}

void TForm1::BuildTabs()
{
    auto* area = new QWidget(FDiagramWindow->parentWidget());
    area->setObjectName("TabControl1Area");
    area->setFixedHeight(57);
    auto* column = new QVBoxLayout(area);
    column->setContentsMargins(0, 2, 0, 0);
    column->setSpacing(0);
    TabControl1 = new QTabBar(area);
    TabControl1->setObjectName("TabControl1");
    TabControl1->setExpanding(false);
    TabControl1->setDrawBase(true);
    column->addWidget(TabControl1);
    DiagramToolBarSlot = new QWidget(area);
    DiagramToolBarSlot->setObjectName("DiagramToolBarSlot");
    DiagramToolBarSlot->setFixedHeight(29);
    auto* row = new QHBoxLayout(DiagramToolBarSlot);
    row->setContentsMargins(4, 0, 4, 0);
    row->setSpacing(0);
    column->addWidget(DiagramToolBarSlot);
    column->addStretch();
    connect(TabControl1, &QTabBar::currentChanged, this, [this] { TabControl1Change(); });
}

void TForm1::FormCreate()
{
    QStringList tabs{"All objects"};
    const TRegDControls& registry = RegisteredDControls();
    for (int i = 0; i < registry.Count(); ++i) {
        const QString& category = registry.Items(i).Category;
        if (!category.isEmpty() && !tabs.contains(category, Qt::CaseInsensitive))
            tabs << category;
    }
    {
        const QSignalBlocker quiet(TabControl1);
        while (TabControl1->count() > 0)
            TabControl1->removeTab(0);
        for (const QString& tab : tabs)
            TabControl1->addTab(tab);
        // The flowchart shapes are what the program is for.
        TabControl1->setCurrentIndex(std::min(4, TabControl1->count() - 1));
    }
    SetToolbarCategory(TabControl1->tabText(TabControl1->currentIndex()));
    InitHelp("orvane");
}

void TForm1::TabControl1Change()
{
    const int index = TabControl1->currentIndex();
    SetToolbarCategory(index != 0 && TabControl1->count() > 0 ? TabControl1->tabText(index) : QString());
}

void TForm1::SetToolbarCategory(const QString& category)
{
    FToolbarCategory = category;
    if (DiagramToolBar1)
        DiagramToolBar1->SetCategory(category);
}

void TForm1::BuildBlockToolBar()
{
    // The window's image list: the command images at their list size, for
    // the block toolbar's host-chosen images.
    FImages = new TImageList(16, 16, this);
    for (int i = 0; i < CommandImageCount; ++i)
        FImages->Add(CommandImage(TCommandImage(i)).pixmap(16, 16).toImage());
    DiagramToolBar1 = new TDiagramToolBar(DiagramToolBarSlot);
    DiagramToolBar1->setObjectName("DiagramToolBar1");
    DiagramToolBar1->SetImages(FImages);
    DiagramToolBar1->SetKeepInsertingMode(kmNever);
    // The plain shapes (rectangle, text, polygon) have no category of their
    // own; the Misc tab shows them rather than one lone widget frame.
    DiagramToolBar1->SetUncategorizedCategory("Misc");
    DiagramToolBar1->SetDiagram(FDiagram);
    DiagramToolBarSlot->layout()->addWidget(DiagramToolBar1);
    ApplyNewLineArrows();
}

void TForm1::ApplyNewLineArrows()
{
    const bool source = acNewLineSourceArrow->isChecked();
    const bool target = acNewLineTargetArrow->isChecked();
    if (DiagramToolBar1)
        DiagramToolBar1->SetNewLineArrows(source ? asSolidArrow : asNone, target ? asSolidArrow : asNone);
    QSettings settings("Quillmap", "Quillmap");
    settings.setValue("NewLines/SourceArrow", source);
    settings.setValue("NewLines/TargetArrow", target);
}

QMenu* TForm1::AddArrowMenu(QMenu* parent, const QString& caption, int first)
{
    QMenu* menu = parent->addMenu(caption);
    for (int i = first; i < first + 6; ++i)
        menu->addAction(FDiagramActions->DiagramArrowShape[i]);
    // Bound to acHasArrow: available exactly while a line is selected.
    QAction* item = menu->menuAction();
    item->setEnabled(acHasArrow->isEnabled());
    connect(acHasArrow, &QAction::changed, item, [this, item] { item->setEnabled(acHasArrow->isEnabled()); });
    return menu;
}

void TForm1::BuildMenu()
{
    const TDiagramActionList& da = *FDiagramActions;
    QMenu* file = menuBar()->addMenu("&File");
    file->addAction(acNewDiagram);
    file->addAction(acOpenDiagram);
    file->addAction(acSaveDiagram);
    file->addAction(acSaveAsDiagram);
    file->addAction(acExportDiagram);
    RecentFilesMenu = file->addMenu("Recent files");
    // Built when shown, so files that went missing since show as such.
    connect(RecentFilesMenu, &QMenu::aboutToShow, this, [this] { FillRecentFilesMenu(); });
    file->addSeparator();
    file->addAction(acPrintDiagram);
    file->addAction(acPreviewDiagram);
    file->addSeparator();
    file->addAction(acExit);

    QMenu* edit = menuBar()->addMenu("&Edit");
    edit->addAction(da.DiagramUndoAction1);
    edit->addAction(da.DiagramRedoAction1);
    edit->addSeparator();
    edit->addAction(da.DiagramCut1);
    edit->addAction(da.DiagramCopy1);
    edit->addAction(da.DiagramPaste1);
    edit->addSeparator();
    edit->addAction(da.DiagramDelete1);
    edit->addAction(da.DiagramSelectAll1);
    edit->addSeparator();
    edit->addAction(Copyasimage1);

    QMenu* view = menuBar()->addMenu("&View");
    view->addAction(da.DiagramViewLeftRuler1);
    view->addAction(da.DiagramViewTopRuler1);
    view->addAction(da.DiagramGrid1);
    view->addAction(da.DiagramSnapToGrid1);
    QMenu* gridSize = view->addMenu("Grid si&ze");
    for (TDiagramAction* a : da.DiagramSetGridSize)
        gridSize->addAction(a);
    // Where printed pages begin and end, shown on screen.
    QAction* pageLines = view->addAction("&Page lines");
    pageLines->setObjectName("PageLines1");
    pageLines->setCheckable(true);
    connect(pageLines, &QAction::toggled, this, [this](bool on) { Run([this, on] { FDiagram->PageLines()->SetVisible(on); }); });
    connect(view, &QMenu::aboutToShow, this, [this, pageLines] { pageLines->setChecked(FDiagram->PageLines()->Visible()); });
    view->addSeparator();
    QMenu* zoom = view->addMenu("&Zoom");
    zoom->addAction(da.DiagramSetZoom[2]);
    zoom->addSeparator();
    for (int i : {0, 1, 3, 4, 5, 6})
        zoom->addAction(da.DiagramSetZoom[i]);
    view->addSeparator();
    view->addAction(acAutomaticNodes);

    QMenu* object = menuBar()->addMenu("&Object");
    object->addAction(da.DiagramShapeColor1);
    object->addAction(da.DiagramLineColor1);
    object->addAction(da.DiagramGradientSetting1);
    object->addAction(da.DiagramBlockPicture1);
    AddArrowMenu(object, "Source arro&w", 0);
    AddArrowMenu(object, "&Target arrow", 6);
    QMenu* newLines = object->addMenu("&New lines");
    newLines->addAction(acNewLineSourceArrow);
    newLines->addAction(acNewLineTargetArrow);
    object->addSeparator();
    object->addAction(da.DiagramControlFont1);
    object->addAction(da.DiagramEditText1);

    QMenu* help = menuBar()->addMenu("Help");
    connect(help->addAction("Quillmap"), &QAction::triggered, this, [this] { Run([] { ShowHelpTopic(38000); }); });
    connect(help->addAction("About"), &QAction::triggered, this, [this] { Run([this] { ShowAbout("Quillmap", this); }); });
}

void TForm1::BuildPopupMenu()
{
    const TDiagramActionList& da = *FDiagramActions;
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName("PopupMenu1");
    PopupMenu1->addAction(da.DiagramShapeColor1);
    PopupMenu1->addAction(da.DiagramLineColor1);
    PopupMenu1->addAction(da.DiagramBlockPicture1);
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(da.DiagramControlFont1);
    PopupMenu1->addAction(da.DiagramEditText1);
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(da.DiagramBringToFront1);
    PopupMenu1->addAction(da.DiagramSendToBack1);
    PopupMenu1->addSeparator();
    AddArrowMenu(PopupMenu1, "Source arrow", 0);
    AddArrowMenu(PopupMenu1, "Target arrow", 6);
}

void TForm1::ZoomShortcuts()
{
    // Zoom in and out by steps about the middle of the view; Ctrl+0 is the
    // 100% command's own key.
    auto zoomStep = [this](bool in) {
        if (QApplication::mouseButtons() != Qt::NoButton)
            return;
        ZoomAbout(in, QPoint(FDiagram->ClientWidth() / 2, FDiagram->ClientHeight() / 2));
    };
    for (const QKeySequence& key : {QKeySequence(QKeySequence::ZoomIn), QKeySequence("Ctrl+=")})
        connect(new QShortcut(key, this), &QShortcut::activated, this, [this, zoomStep] { Run([&] { zoomStep(true); }); });
    connect(new QShortcut(QKeySequence::ZoomOut, this), &QShortcut::activated, this,
            [this, zoomStep] { Run([&] { zoomStep(false); }); });
}

void TForm1::ZoomAbout(bool in, QPoint client)
{
    TatDiagram* d = FDiagram;
    const TPoint fixed = d->ClientToDiagram(Point(client.x(), client.y()));
    d->ZoomStep(in, Rect(fixed.X, fixed.Y, fixed.X, fixed.Y));
    // The step centres the point; scroll it back to where it was.
    const TPoint now = d->DiagramToClient(fixed);
    TDiagramScrollBar* horz = d->HorzScrollBar();
    TDiagramScrollBar* vert = d->VertScrollBar();
    horz->SetPosition(horz->Position() + now.X - client.x());
    vert->SetPosition(vert->Position() + now.Y - client.y());
    d->UpdateScrollBars();
    d->Redraw();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    if (!FDiagramWindow || watched != FDiagramWindow->viewport())
        return QMainWindow::eventFilter(watched, event);
    if (event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        if (!(wheel->modifiers() & Qt::ControlModifier))
            return false;
        // A drag in progress keeps the zoom it started with.
        if (wheel->buttons() != Qt::NoButton)
            return true;
        // A notch is 120; finer wheels and touchpads add up to one.
        FWheelZoomDelta += wheel->angleDelta().y();
        const QPoint at = wheel->position().toPoint();
        while (std::abs(FWheelZoomDelta) >= 120) {
            const bool in = FWheelZoomDelta > 0;
            FWheelZoomDelta += in ? -120 : 120;
            Run([&] { ZoomAbout(in, at); });
        }
        return true;
    }
    if (event->type() == QEvent::ContextMenu) {
        // Not in the middle of a gesture, which the menu would cut short.
        if (FDiagram->MouseState() == msIdle)
            PopupMenu1->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }
    return false;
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

bool TForm1::MayDiscardChanges(const QString& question)
{
    if (!FModified)
        return true;
    switch (AskSaveOrDiscard(question)) {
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
    if (!MayDiscardChanges("Create new diagram and discard changes?"))
        return;
    if (Run([this] { FDiagram->Clear(); })) {
        SetCurrentFile({});
        FCurrentStamp = {};
        LockCurrentFile();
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
    if (!MayDiscardChanges("Open new diagram and discard current changes?"))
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
    if (!MayDiscardChanges("Open new diagram and discard current changes?"))
        return;
    OpenFile(fileName);
}

bool TForm1::OpenFile(const QString& fileName)
{
    // The lock is taken before the file is read, so that a second copy of
    // the program is noticed before it replaces the document; this window's
    // own file keeps the lock it has.
    const QString path = QFileInfo(fileName).absoluteFilePath();
    std::unique_ptr<TFileLock> lock;
    if (!FFileLock || FFileLock->FileName() != path || !FFileLock->Held()) {
        lock = std::make_unique<TFileLock>(path);
        if (lock->HeldElsewhere()
            && !AskYesNo(QString("%1 is open in another running copy of Quillmap.\nOpen it anyway?")
                             .arg(QFileInfo(path).fileName())))
            return false;
    }
    if (!Run([&] { FDiagram->LoadFromFile(fileName); }))
        return false;
    if (lock)
        FFileLock = std::move(lock);
    BecomeCurrentFile(fileName);
    return true;
}

bool TForm1::acSaveDiagramExecute()
{
    if (FCurrentFile.isEmpty())
        return acSaveAsDiagramExecute();
    // Another program, or another copy of this one, wrote the file after it
    // was opened or saved here: writing over it unasked would lose that work.
    if (CurrentFileChangedOnDisk()) {
        const QString question = QString("%1 has been changed by another program since it was opened.\nOverwrite it?")
                                     .arg(QFileInfo(FCurrentFile).fileName());
        switch (AskChangedOnDisk(question)) {
        case TChangedAnswer::Overwrite:
            break;
        case TChangedAnswer::SaveAs:
            return acSaveAsDiagramExecute();
        case TChangedAnswer::Cancel:
            return false;
        }
    }
    return SaveTo(FCurrentFile);
}

bool TForm1::CurrentFileChangedOnDisk() const
{
    // A file that is gone loses nothing when it is written again.
    return QFileInfo::exists(FCurrentFile) && !FCurrentStamp.Matches(FCurrentFile);
}

void TForm1::LockCurrentFile()
{
    if (FFileLock && FFileLock->FileName() == FCurrentFile && FFileLock->Held())
        return;
    // The old file's lock goes first: it may be the same file, held by
    // another copy when it was opened and free now.
    FFileLock.reset();
    if (!FCurrentFile.isEmpty())
        FFileLock = std::make_unique<TFileLock>(FCurrentFile);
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
    FCurrentStamp = TFileStamp::Of(fileName);
    LockCurrentFile();
    SetModified(false);
    DocumentClean();
    TRecentFiles::Add(fileName);
}

bool TForm1::FormCloseQuery()
{
    return MayDiscardChanges("Close program and discard changes?");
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
        FRecovery->Write(*FDiagram, FCurrentFile, FCurrentStamp.ToText());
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
        // Offered, a damaged copy would fail at every start; set aside, it
        // is mentioned once and kept where the user can open it.
        if (!copy.Damage.isEmpty()) {
            Run([&] {
                const QString kept = TRecoveryStore::SetAside(copy);
                ReportError(QString("The recovery copy from %1 is damaged and was set aside as \"%2\": %3.").arg(when, kept, copy.Damage));
            });
            continue;
        }
        const TRecoverAnswer answer = AskRecover(QString("Recover unsaved changes from %1?").arg(when));
        if (answer == TRecoverAnswer::Later)
            continue;
        if (answer == TRecoverAnswer::Discard) {
            TRecoveryStore::Discard(copy);
            continue;
        }
        // A copy that does not load would fail again at every start: it is
        // set aside once, with the reading error, where the user can open it.
        const bool loaded = Run([&] {
            try {
                FDiagram->LoadFromFile(copy.DataFile());
            } catch (const EDiagramError& error) {
                const QString kept = TRecoveryStore::SetAside(copy);
                throw EFileError(QString("The recovery copy from %1 cannot be read and was set aside as \"%2\": %3")
                                     .arg(when, kept, error.Message()));
            }
        });
        if (!loaded)
            continue;
        SetCurrentFile(copy.SourceFile);
        // Saving the work later asks first when its file changed since the
        // program that is gone read or wrote it.
        FCurrentStamp = TFileStamp::FromText(copy.SourceStamp);
        LockCurrentFile();
        SetModified(true);
        // Our own copy is written before the old one goes, so the work is
        // on disk at every moment.
        FAutosave->Clean();
        if (Run([this] { FRecovery->Write(*FDiagram, FCurrentFile, FCurrentStamp.ToText()); }))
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

void TForm1::acExportDiagramExecute()
{
    TExportDialog dialog(FDiagram, FCurrentFile, this);
    if (!ChooseExport(dialog))
        return;
    const QString fileName = dialog.FileName();
    if (fileName.isEmpty())
        return;
    if (QFileInfo::exists(fileName)
        && !AskYesNo(QString("%1 already exists.\nDo you want to replace it?").arg(QFileInfo(fileName).fileName())))
        return;
    dialog.Remember();
    // The writers of --export, at the dialog's zoom; the view keeps its own.
    Run([&] {
        TViewKeeper keep(*FDiagram);
        ExportDiagram(*FDiagram, fileName, dialog.Options());
    });
}

bool TForm1::ChooseExport(TExportDialog& dialog)
{
    return dialog.exec() == QDialog::Accepted;
}

void TForm1::Copyasimage1Click()
{
    // The objects with the export's small margin: the visible canvas is
    // mostly empty space around them.
    Run([this] { FDiagram->CopyBitmapToClipboard(eeNetto); });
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

TForm1::TDiscardAnswer TForm1::AskSaveOrDiscard(const QString& question)
{
    // The same three answers to every such question, each saying what it
    // does: a "Yes" that throws work away is too easy to give by habit.
    QMessageBox box(QMessageBox::Warning, QApplication::applicationName(), question, QMessageBox::NoButton, this);
    box.setObjectName("DiscardQuestion");
    QAbstractButton* save = box.addButton("&Save", QMessageBox::AcceptRole);
    QAbstractButton* discard = box.addButton("Do&n't Save", QMessageBox::DestructiveRole);
    QAbstractButton* cancel = box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(static_cast<QPushButton*>(save));
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == save)
        return TDiscardAnswer::Save;
    return box.clickedButton() == discard ? TDiscardAnswer::Discard : TDiscardAnswer::Cancel;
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

TForm1::TChangedAnswer TForm1::AskChangedOnDisk(const QString& question)
{
    QMessageBox box(QMessageBox::Warning, QApplication::applicationName(), question, QMessageBox::NoButton, this);
    QAbstractButton* overwrite = box.addButton("Overwrite", QMessageBox::DestructiveRole);
    QAbstractButton* saveAs = box.addButton("Save as...", QMessageBox::AcceptRole);
    QAbstractButton* cancel = box.addButton(QMessageBox::Cancel);
    // Nothing is written over by a key pressed out of habit.
    box.setDefaultButton(static_cast<QPushButton*>(saveAs));
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == overwrite)
        return TChangedAnswer::Overwrite;
    return box.clickedButton() == saveAs ? TChangedAnswer::SaveAs : TChangedAnswer::Cancel;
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
