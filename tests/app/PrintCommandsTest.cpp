// The main window's File menu prints after the print dialog and reports a
// missing printer before any dialog opens.
#include <gtest/gtest.h>

#include <QAction>
#include <QFileInfo>
#include <QPrinter>
#include <QTemporaryDir>

#include "app/MainWindow.h"
#include "control/Diagram.h"
#include "diagram/ErrorSink.h"
#include "app/Libraries.h"
#include "diagram/Registry.h"
#include "control/render/CurrentPrinter.h"

namespace {

class PrintingForm : public TForm1 {
public:
    QStringList errors;
    // The sink writes into errors, which is declared before it and so is made earlier and
    // destroyed later.
    ScopedErrorSink recorder{[this](const QString& message) { errors << message; }};
    int dialogs = 0;
    bool answer = true;

protected:
    // Takes the place of the print dialog: it counts the call, and a false answer stands for
    // Cancel.
    bool ChoosePrinter() override
    {
        ++dialogs;
        return answer;
    }
};

struct PrintCommands : ::testing::Test {
    void SetUp() override
    {
        RegisterDiagramLibraries();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setResolution(600);
    }
    QTemporaryDir dir;
    QPrinter printer{QPrinter::HighResolution};
    // The scope holds the printer's address, so it must stay declared after it: members go in
    // reverse order, the form first, then the scope, then the printer.
    CurrentPrinterScope scope{&printer};
    PrintingForm form;
};

TEST_F(PrintCommands, PrintAsksForThePrinterThenPrints)
{
    const QString pdf = dir.filePath("printed.pdf");
    // A PDF printer with a file name counts as usable; the other test leaves the name empty.
    printer.setOutputFileName(pdf);
    form.answer = false;
    form.acPrintDiagram->trigger();
    EXPECT_EQ(form.dialogs, 1);
    EXPECT_FALSE(QFileInfo::exists(pdf));
    form.answer = true;
    form.acPrintDiagram->trigger();
    // QFileInfo gives a missing file size 0, so this covers both existence and content.
    EXPECT_GT(QFileInfo(pdf).size(), 0);
    EXPECT_TRUE(form.errors.isEmpty());
}

TEST_F(PrintCommands, NoPrinterIsReportedBeforeAnyDialog)
{
    // Qt's printer when no print queue exists: a PDF writer without a file.
    form.acPrintDiagram->trigger();
    form.acPreviewDiagram->trigger();
    EXPECT_EQ(form.dialogs, 0);
    EXPECT_EQ(form.errors, (QStringList{"There is no default printer currently selected",
                                        "There is no default printer currently selected"}));
}

} // namespace
