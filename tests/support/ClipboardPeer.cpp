// The other program of the clipboard test between two processes.
//   clipboard_peer copy FILE   loads FILE, copies everything, prints "ready"
//                              and keeps running so the clipboard stays full;
//   clipboard_peer paste FILE  pastes into an empty diagram and saves FILE.
#include <QApplication>
#include <cstdio>
#include <exception>

#include "control/Diagram.h"
#include "diagram/Errors.h"
#include "app/Libraries.h"
#include "diagram/Registry.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 3)
        return 2;
    const QString mode = QString::fromLocal8Bit(argv[1]);
    const QString file = QString::fromLocal8Bit(argv[2]);
    RegisterDiagramLibraries();
    TComponent form;
    form.SetName("Form1");
    auto* diagram = new TatDiagram(&form);
    diagram->SetName("atDiagram1");
    try {
        if (mode == "copy") {
            diagram->LoadFromFile(file);
            diagram->SelectAll();
            diagram->CopyToClipboard();
            std::puts("ready");
            std::fflush(stdout);
            return app.exec();
        }
        if (mode == "paste") {
            diagram->PasteFromClipboard();
            diagram->SaveToFile(file);
            return 0;
        }
    } catch (const EDiagramError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.Message()));
        return 1;
    }
    return 2;
}
