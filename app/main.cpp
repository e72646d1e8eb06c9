#include "app/Application.h"
#include "app/CommandLine.h"
#include "app/MainWindow.h"
#include "app/Libraries.h"
#include "app/PictureExportCommand.h"
#include "diagram/Registry.h"

int main(int argc, char** argv)
{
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
