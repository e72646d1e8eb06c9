#include "control/render/CurrentPrinter.h"

#include <QPrinter>
#include <memory>

#include "diagram/Errors.h"

namespace {

QPrinter* gOverride = nullptr;

QPrinter& OwnPrinter()
{
    static std::unique_ptr<QPrinter> printer;
    if (!printer)
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *printer;
}

} // namespace

QPrinter& CurrentPrinter()
{
    return gOverride ? *gOverride : OwnPrinter();
}

void SetCurrentPrinter(QPrinter* printer)
{
    gOverride = printer;
}

TPrinterPage CurrentPrinterPage()
{
    QPrinter& printer = CurrentPrinter();
    // With no print queue, Qt quietly turns its printer into a PDF writer
    // without a file to write; that is no printer to the user.
    if (printer.outputFileName().isEmpty()
        && (printer.outputFormat() != QPrinter::NativeFormat || printer.printerName().isEmpty()))
        throw EDiagramError(QStringLiteral("There is no default printer currently selected"));
    return {printer.width(), printer.height(), printer.logicalDpiX(), printer.logicalDpiY()};
}

CurrentPrinterScope::CurrentPrinterScope(QPrinter* printer)
    : FPrevious(gOverride)
{
    gOverride = printer;
}

CurrentPrinterScope::~CurrentPrinterScope()
{
    gOverride = FPrevious;
}
