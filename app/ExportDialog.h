#pragma once
// File > Export: where and how the diagram is written as a PNG, SVG or PDF
// file, by the writers the command line's --export uses. The size of the
// result shows before anything is written; the folder and the choices are
// remembered for the next export.
#include <QDialog>

#include "output/export/DiagramExport.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TatDiagram;

enum TExportFormat { efPng, efSvg, efPdf };

class TExportDialog : public QDialog {
public:
    // DOCUMENTNAME names the suggested file (its folder is the last export's).
    TExportDialog(TatDiagram* diagram, const QString& documentName, QWidget* parent = nullptr);

    // The file to write, with the suffix of the chosen format.
    QString FileName() const;
    TExportOptions Options() const;
    TExportFormat Format() const;
    // What the export will make: "1,598 x 821 pixels", the PDF's paper, or
    // why the picture cannot be written at this zoom.
    QString SizeText() const;
    // Keeps the folder and the choices for the next export.
    void Remember() const;

    QLineEdit* FileEdit = nullptr;
    QPushButton* BrowseButton = nullptr;
    QComboBox* FormatBox = nullptr;
    QSpinBox* ZoomBox = nullptr;
    QComboBox* ExtentBox = nullptr;
    QComboBox* PageSizeBox = nullptr;
    QCheckBox* SmoothBox = nullptr;
    QLabel* SizeLabel = nullptr;
    QPushButton* ExportButton = nullptr;

private:
    void FormatChanged();
    void UpdateSize();
    void Browse();

    TatDiagram* FDiagram;
};

// Keeps the view's zoom and scroll position while an export or its size
// estimate sets the zoom the picture is drawn at.
class TViewKeeper {
public:
    explicit TViewKeeper(TatDiagram& diagram);
    ~TViewKeeper();
    TViewKeeper(const TViewKeeper&) = delete;
    TViewKeeper& operator=(const TViewKeeper&) = delete;

private:
    TatDiagram& FDiagram;
    double FZoomFactor;
    int FHorz;
    int FVert;
};
