#pragma once
// The print preview window: the printed pages of a diagram one at a time,
// at a choice of zooms, with a button that prints them.
#include <QDialog>
#include <memory>
#include <vector>

class QLabel;
class QMenu;
class QPicture;
class QScrollArea;
class QToolButton;
class QAction;
class TatDiagram;
class TPagePreview;

class TfmDiagramPreview : public QDialog {
public:
    // Reads the printer's resolution: fails when there is no printer.
    explicit TfmDiagramPreview(QWidget* parent = nullptr);
    ~TfmDiagramPreview() override;

    // Renders every page of the diagram once and shows the first at 100 %.
    void SetupPreview(TatDiagram* diagram);
    void RefreshPreview();
    void LayoutPage();

    void btPreviousPageClick();
    void btNextPageClick();
    void btPrintClick();
    void btZoomClick();
    void N101Click(QAction* item);
    void SpeedButton2Click();
    // The scrolling keys; true when the key was one of them.
    bool FormKeyDown(int key, Qt::KeyboardModifiers modifiers);

    int CurrentPage() const { return FCurrentPage; }
    int PageTotal() const { return int(FPages.size()); }
    double PreviewZoom() const { return FPreviewZoom; }
    TatDiagram* Diagram() const { return FDiagram; }

    QWidget* pnToolbar = nullptr;
    QLabel* pnPage = nullptr;
    QToolButton* btPreviousPage = nullptr;
    QToolButton* btNextPage = nullptr;
    QToolButton* btPrint = nullptr;
    QToolButton* btZoom = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QScrollArea* ScrollBox1 = nullptr;
    QMenu* pmZoom = nullptr;
    TPagePreview* PagePreview() const { return FPagePreview; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The print dialog on the current printer; tests answer it.
    virtual bool ExecPrintDialog();

private:
    void FormCreate();
    // Runs a button's action; a failure is shown, never passed into Qt.
    void Guarded(void (TfmDiagramPreview::*action)());

    TatDiagram* FDiagram = nullptr;
    std::vector<std::unique_ptr<QPicture>> FPages;
    int FCurrentPage = 1;
    double FPreviewZoom = 1.0;
    int FPrinterDpiX = 0;
    int FPrinterDpiY = 0;
    // The page size in printer pixels of the rendered pages.
    int FPageWidth = 0;
    int FPageHeight = 0;
    QWidget* FContent = nullptr;
    TPagePreview* FPagePreview = nullptr;
};

// Opens the print preview window over all of the diagram's pages, modally.
void ShowPreview(TatDiagram* diagram);
