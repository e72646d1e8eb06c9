#pragma once
// The main window: the frame around one diagram with its menus, tool bars and
// category tabs, the status bar with the modified flag, the current file and
// the document commands New, Open, Save and Save as, with a recovery copy of
// unsaved work.
#include <QMainWindow>
#include <functional>
#include <memory>

#include "app/FileStamp.h"

class QAction;
class QLabel;
class QMenu;
class QMimeData;
class QTabBar;
class QTimer;
class QToolBar;
class THasArrowAction;
class TAutomaticNodesAction;
class TAutosaveSchedule;
class TRecoveryStore;
class TComponent;
class TatDiagram;
class TDiagramWindow;
class TDiagramActionList;
class TDiagramToolBar;
class TExportDialog;
class TFileLock;
class TImageList;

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
    // The file the document was opened from or last saved to; empty when new.
    QString CurrentFile() const { return FCurrentFile; }

    // What the questions before discarding changes may answer.
    enum class TDiscardAnswer { Save, Discard, Cancel };
    // What the offer of a recovery copy may answer.
    enum class TRecoverAnswer { Recover, Discard, Later };
    // What the question before writing over a file another program changed may answer.
    enum class TChangedAnswer { Overwrite, SaveAs, Cancel };

    // The document commands; each reports its failure in a message box.
    void acNewDiagramExecute();
    void acOpenDiagramExecute();
    // Save writes to the current file when there is one; Save as always asks.
    // Both are true when the document was written.
    bool acSaveDiagramExecute();
    bool acSaveAsDiagramExecute();
    // Printing, the print preview and a picture of the canvas on the clipboard.
    void acPrintDiagramExecute();
    void acPreviewDiagramExecute();
    // Writes the diagram as a PNG, SVG or PDF file chosen in the export dialog.
    void acExportDiagramExecute();
    // A picture of the drawing, as far as its objects reach, on the clipboard.
    void Copyasimage1Click();
    // Opens a file without asking about unsaved changes (the file named on
    // the command line); asks only when another running copy has it open.
    bool OpenFile(const QString& fileName);

    // Writes the recovery copy when one is due and the user is not in the
    // middle of a gesture; the window's timer calls it every few seconds.
    void AutosaveTick();
    TAutosaveSchedule& Autosave() const { return *FAutosave; }
    TRecoveryStore& Recovery() const { return *FRecovery; }
    // Offers the copies that programs which are gone left behind.
    void OfferRecovery();
    // Fills the recent files menu as it is about to show.
    void FillRecentFilesMenu();

    // The category tabs: built from the registry, the picked tab's category
    // goes to the block toolbar ("All objects" shows every category).
    void FormCreate();
    void TabControl1Change();
    // The category the block toolbar shows; empty for all of them.
    void SetToolbarCategory(const QString& category);
    void BuildBlockToolBar();
    QString ToolbarCategory() const { return FToolbarCategory; }
    // One zoom step in or out that keeps the diagram point under a client
    // point where it is (Ctrl with the mouse wheel).
    void ZoomAbout(bool in, QPoint client);

    QAction* acNewDiagram = nullptr;
    QAction* acOpenDiagram = nullptr;
    QAction* acSaveDiagram = nullptr;
    QAction* acSaveAsDiagram = nullptr;
    QAction* acExportDiagram = nullptr;
    QAction* acExit = nullptr;
    QMenu* RecentFilesMenu = nullptr;
    QAction* acPrintDiagram = nullptr;
    QAction* acPreviewDiagram = nullptr;
    THasArrowAction* acHasArrow = nullptr;
    TAutomaticNodesAction* acAutomaticNodes = nullptr;
    QAction* Copyasimage1 = nullptr;
    // Which ends of a line drawn from the buttons get a solid arrowhead;
    // remembered between runs.
    QAction* acNewLineSourceArrow = nullptr;
    QAction* acNewLineTargetArrow = nullptr;
    QToolBar* ToolBar1 = nullptr;
    // Filled with the formatting selectors and font combos.
    QToolBar* ToolBar2 = nullptr;
    QTabBar* TabControl1 = nullptr;
    // Where the block toolbar sits, under the tabs; its layout takes it.
    QWidget* DiagramToolBarSlot = nullptr;
    TDiagramToolBar* DiagramToolBar1 = nullptr;
    // The diagram's context menu.
    QMenu* PopupMenu1 = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool FormCloseQuery();
    // Asks before changes are lost; true when the command may go on (the
    // changes were saved or may be discarded).
    bool MayDiscardChanges(const QString& question);

    // The questions and dialogs of the commands; tests answer them.
    virtual TDiscardAnswer AskSaveOrDiscard(const QString& question);
    virtual bool AskYesNo(const QString& question);
    virtual TRecoverAnswer AskRecover(const QString& question);
    virtual TChangedAnswer AskChangedOnDisk(const QString& question);
    virtual QString ChooseOpenFileName();
    virtual QString ChooseSaveFileName();
    // Shows the export dialog; false when cancelled.
    virtual bool ChooseExport(TExportDialog& dialog);
    // The print dialog on the current printer; false when cancelled.
    virtual bool ChoosePrinter();
    // Runs a command; a failure goes to the error sink and the answer is false.
    bool Run(const std::function<void()>& command);

private:
    void ApplyStartSettings();
    // A command of the window's own, with the hint split as the diagram
    // commands split theirs.
    QAction* AddOwnAction(const char* name, const char* caption, const char* shortcut, const char* hint, int image,
                          const std::function<void()>& execute);
    void CreateWindowActions();
    void BuildToolBars();
    void BuildTabs();
    void BuildMenu();
    void BuildPopupMenu();
    // A submenu of arrow shapes, available only while acHasArrow is.
    QMenu* AddArrowMenu(QMenu* parent, const QString& caption, int first);
    void ZoomShortcuts();
    void atDiagram1Modified();
    void SetCurrentFile(const QString& fileName);
    void UpdateTitle();
    // The document is saved, opened or new: no copy of it needs keeping.
    void DocumentClean();
    bool SaveTo(const QString& fileName);
    void BecomeCurrentFile(const QString& fileName);
    // The file on disk is no longer what was opened or last saved.
    bool CurrentFileChangedOnDisk() const;
    // Locks the current file unless this window holds its lock already;
    // no file lets go of any lock.
    void LockCurrentFile();
    // Opens a file after the question about unsaved changes.
    void OpenAfterAsking(const QString& fileName);
    static QString DroppedDiagramFile(const QMimeData* data);
    // Size, position and tool bars as the user left them.
    void RestoreWindowState();
    void SaveWindowState();
    // The arrowhead choices go to the block toolbar and the settings.
    void ApplyNewLineArrows();

    std::unique_ptr<TComponent> FForm;
    TatDiagram* FDiagram = nullptr;
    TDiagramWindow* FDiagramWindow = nullptr;
    std::unique_ptr<TDiagramActionList> FDiagramActions;
    QLabel* FStatusPanel = nullptr;
    bool FModified = false;
    QString FCurrentFile;
    // What the current file held when it was opened or last saved.
    TFileStamp FCurrentStamp;
    std::unique_ptr<TFileLock> FFileLock;
    std::unique_ptr<TAutosaveSchedule> FAutosave;
    std::unique_ptr<TRecoveryStore> FRecovery;
    QTimer* FAutosaveTimer = nullptr;
    bool FAutosaveFailing = false;
    QString FToolbarCategory;
    TImageList* FImages = nullptr;
    // Wheel turns not yet made into a zoom step (fine-grained wheels and touchpads).
    int FWheelZoomDelta = 0;
};
