#include "app/Application.h"
#include "app/CommandLine.h"
#include "app/HelpFileReader.h"
#include "app/MainWindow.h"
#include "app/Libraries.h"
#include "app/PictureExportCommand.h"
#include "diagram/Registry.h"

int main(int argc, char** argv)
{
    // Options are read before anything needs a display: a wrong one is a
    // message, not an abort inside the display's plugin.
    if (!CheckOptions(argc, argv))
        return 2;
    // The help file is read here, apart from the editor, which survives
    // whatever the file does to the library that reads it.
    if (IsHelpReaderRun(argc, argv))
        return RunHelpReader(argc, argv);
    // Checking and converting files needs no window and no display.
    if (IsPictureExportRun(argc, argv))
        return RunPictureExport(argc, argv);
    if (IsCommandLineRun(argc, argv))
        return RunCommandLine(argc, argv);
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
