#include <QApplication>

#include "app/MainWindow.h"
#include "diagram/Registry.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Quillmap");
    RegisterDiagramLibraries();
    TForm1 window;
    window.show();
    return app.exec();
}
