#pragma once
// Writing a diagram to picture files: PNG (the exported bitmap), SVG (the
// same picture as vector drawing with real text) and PDF (the printed pages).
// A file is written beside its target and put in place only when complete,
// so a failed export never leaves a half-written file behind.
#include <QPageSize>
#include <QString>

#include "control/render/ExportExtent.h"

class TatDiagram;

struct TExportOptions {
    TExportExtent Extent = eeNetto;
    // Percent; 0 keeps the diagram's own zoom.
    int Zoom = 100;
    // The paper of PDF pages, portrait, at 600 dots per inch.
    QPageSize PageSize{QPageSize::A4};
    // PNG only: antialiased outlines. Off, the picture has the screen's
    // exact pixels, which the command line has always written.
    bool Smooth = false;
};

void ExportPng(TatDiagram& diagram, const QString& fileName, const TExportOptions& options = {});
void ExportSvg(TatDiagram& diagram, const QString& fileName, const TExportOptions& options = {});
void ExportPdf(TatDiagram& diagram, const QString& fileName, const TExportOptions& options = {});

// The picture formats by file name suffix (png, svg, pdf, in any case).
bool IsPictureExportFile(const QString& fileName);
// Chooses the writer by the file name's suffix.
void ExportDiagram(TatDiagram& diagram, const QString& fileName, const TExportOptions& options = {});

// A paper size by name ("A4", "letter", "A3", ...); false when unknown.
bool PageSizeByName(const QString& name, QPageSize& size);
