#pragma once
// A diagram on a fixed printer page, for the page, print and export tests.
#include <gtest/gtest.h>

#include <QImage>
#include <QPageSize>
#include <QPrinter>
#include <QTemporaryDir>
#include <memory>

#include "blocks/DiagramBlock.h"
#include "diagram/Canvas.h"
#include "control/Diagram.h"
#include "control/view/DiagramView.h"
#include "control/render/CurrentPrinter.h"
#include "control/view/ViewHost.h"
#include "support/TestSupport.h"

namespace outputtest {

// A PDF printer with a page of the given size in printer pixels and no
// margins of its own: what a real printer reports as its page.
inline std::unique_ptr<QPrinter> MakePrinter(const QString& pdfFile, int dpi = 600, int width = 5100, int height = 6600)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setResolution(dpi);
    printer->setPageSize(QPageSize(QSizeF(double(width) / dpi, double(height) / dpi), QPageSize::Inch, "page",
                                   QPageSize::ExactMatch));
    printer->setPageOrientation(QPageLayout::Portrait);
    printer->setPageMargins(QMarginsF(0, 0, 0, 0));
    printer->setOutputFileName(pdfFile);
    return printer;
}

// A window that reports a screen resolution, for the screen-to-printer ratios.
class FakeHost : public TDiagramViewHost {
public:
    explicit FakeHost(int dpi) : FDpi(dpi) {}
    void InvalidateView() override {}
    void RepaintView() override {}
    void ShowScrollBar(TScrollBarKind, bool, int, int, int) override {}
    int ScrollBarExtent() const override { return 0; }
    int LogicalDpi() const override { return FDpi; }
    int TextHeight(const TFont&) const override { return 12; }
    void TakeFocus() override {}
    void BorderChanged() override {}
    QWidget* ViewportWidget() const override { return nullptr; }

private:
    int FDpi;
};

struct OutputFixture : ::testing::Test {
    QTemporaryDir dir;
    std::unique_ptr<QPrinter> printer = MakePrinter(dir.filePath("page.pdf"));
    CurrentPrinterScope printerScope{printer.get()};
    std::unique_ptr<TComponent> form = std::make_unique<TComponent>();
    TatDiagram* diagram = new TatDiagram(form.get());

    OutputFixture()
    {
        form->SetName("Form1");
        diagram->View()->SetClientArea(400, 300, 0);
    }

    TDiagramBlock* AddBlock(const TRect& r, TColor color = clBlue)
    {
        auto* b = new TDiagramBlock(form.get());
        b->SetBounds(r.Left, r.Top, r.Width(), r.Height());
        b->SetColor(color);
        b->SetDiagram(diagram);
        return b;
    }

    // The printer for another page size, kept in place for the test.
    void UsePrinter(int dpi, int width, int height)
    {
        printer = MakePrinter(dir.filePath("page.pdf"), dpi, width, height);
        SetCurrentPrinter(printer.get());
    }
};

using testsupport::PixelAt;

} // namespace outputtest
