#include <QApplication>

#include "app/CommandLine.h"
#include "app/MainWindow.h"
#include "diagram/Registry.h"

int main(int argc, char** argv)
{
    if (IsCommandLineRun(argc, argv))
        return RunCommandLine(argc, argv);
    QApplication app(argc, argv);
    QApplication::setApplicationName("Quillmap");
    RegisterDiagramLibraries();
    TForm1 window;
    window.show();
    return app.exec();
}
