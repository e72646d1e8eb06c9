#include "app/Application.h"
#include "app/CommandLine.h"
#include "app/HelpFileReader.h"
#include "app/MainWindow.h"
#include "app/Libraries.h"
#include "app/PictureExportCommand.h"
#include "diagram/Registry.h"

#include <cstdio>
#include <unistd.h>

namespace {

// A run without a window ends as soon as its work is done: what it printed is
// flushed here and its files are closed by then, and taking the application,
// the font set-up and the registries apart cost more than the work on a small
// file.
[[noreturn]] void EndRun(int status)
{
    std::fflush(nullptr);
    ::_exit(status);
}

} // namespace

int main(int argc, char** argv)
{
    // Options are read before anything needs a display: a wrong one is a
    // message, not an abort inside the display's plugin.
    if (!CheckOptions(argc, argv))
        EndRun(2);
    // The help file is read here, apart from the editor, which survives
    // whatever the file does to the library that reads it.
    if (IsHelpReaderRun(argc, argv))
        EndRun(RunHelpReader(argc, argv));
    // Checking and converting files needs no window and no display.
    if (IsPictureExportRun(argc, argv))
        EndRun(RunPictureExport(argc, argv));
    if (IsCommandLineRun(argc, argv))
        EndRun(RunCommandLine(argc, argv));
    RegisterDiagramLibraries();
    TApplication app(argc, argv);
    TForm1 window;
    window.show();
    window.OfferRecovery();
    // Recovered work is not replaced without a word by the file named here.
    const QStringList args = QApplication::arguments();
    if (args.size() > 1 && !window.Modified())
        window.OpenFile(args.at(1));
    return app.exec();
}
