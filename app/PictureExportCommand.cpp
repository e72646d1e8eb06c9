/*
 * Turns one diagram file into a picture from the command line, without a window.
 * IsPictureExportRun looks at the raw arguments before any Qt application exists, and
 * RunPictureExport then parses them in full. The options are checked before anything is loaded, so
 * a wrong argument ends with 2 and writes nothing. After that a bare component and diagram stand
 * in for the editor's form, the input is loaded into them, and ExportDiagram writes the result.
 */
#include "app/PictureExportCommand.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QTextStream>
#include <cstring>

#include "diagram/Component.h"
#include "control/Diagram.h"
#include "diagram/Errors.h"
#include "app/CommandLine.h"
#include "app/Libraries.h"
#include "app/ProcessTuning.h"
#include "diagram/Registry.h"
#include "output/export/DiagramExport.h"

namespace {

// Takes both spellings, "--export OUT" and "--export=OUT"; the 9 is the length of "--export=". An
// "--export" with nothing after it gives an empty string, which IsPictureExportRun answers with
// false.
QString ExportTarget(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--export") && i + 1 < argc)
            return QString::fromLocal8Bit(argv[i + 1]);
        if (!std::strncmp(argv[i], "--export=", 9))
            return QString::fromLocal8Bit(argv[i] + 9);
    }
    return {};
}

// Case does not matter, so "Canvas" gives eeCanvas. An unknown word leaves EXTENT as it was.
bool ParseExtent(const QString& text, TExportExtent& extent)
{
    const QString t = text.toLower();
    if (t == QLatin1String("canvas"))
        extent = eeCanvas;
    else if (t == QLatin1String("origin"))
        extent = eeFromOrigin;
    else if (t == QLatin1String("netto"))
        extent = eeNetto;
    else
        return false;
    return true;
}

} // namespace

bool IsPictureExportRun(int argc, char** argv)
{
    const QString target = ExportTarget(argc, argv);
    return !target.isEmpty() && IsPictureExportFile(target);
}

int RunPictureExport(int& argc, char** argv)
{
    // Comes before the application and the document allocate, since it grows the heap for what
    // follows. It asks for sixteen times the input's size, so a 10 MB file wants about 160 MB, and
    // a file under 1 MB changes nothing.
    PrepareHeapFor(argc, argv);
    // Exports need fonts and painting but no screen.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM") && !qEnvironmentVariableIsSet("DISPLAY")
        && !qEnvironmentVariableIsSet("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Left standing, as the document is: the process ends right after.
    new QGuiApplication(argc, argv);
    QGuiApplication::setApplicationName("Quillmap");
    QTextStream err(stderr);

    QCommandLineParser parser;
    parser.setApplicationDescription("Writes the diagram file IN as a PNG, SVG or PDF picture OUT.");
    parser.addHelpOption();
    QCommandLineOption exportTo("export", "The picture to write (.png, .svg or .pdf).", "OUT");
    QCommandLineOption zoom("zoom", "Zoom in percent for PNG and SVG (default 100).", "N", "100");
    QCommandLineOption extent("extent", "What PNG and SVG cover: canvas, origin or netto (default netto).", "KIND", "netto");
    QCommandLineOption pageSize("page-size", "Paper of PDF pages, such as A4, Letter or A3 (default A4).", "NAME", "A4");
    parser.addOptions({exportTo, zoom, extent, pageSize});
    parser.addPositionalArgument("IN", "The diagram file to export.");
    // parse() only reports an error, where process() would end the program itself; this keeps the
    // exit code 2 ours.
    if (!parser.parse(QCoreApplication::arguments())) {
        err << parser.errorText() << "\n";
        return 2;
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() != 1) {
        err << "--export needs exactly one input file: quillmap --export OUT IN\n";
        return 2;
    }
    TExportOptions options;
    bool ok = false;
    // Text such as "150%" is no whole number, so it clears ok and is refused like 0 or 1001.
    options.Zoom = parser.value(zoom).toInt(&ok);
    if (!ok || options.Zoom < 1 || options.Zoom > 1000) {
        err << "--zoom takes a percentage from 1 to 1000, not \"" << parser.value(zoom) << "\"\n";
        return 2;
    }
    if (!ParseExtent(parser.value(extent), options.Extent)) {
        err << "--extent takes canvas, origin or netto, not \"" << parser.value(extent) << "\"\n";
        return 2;
    }
    if (!PageSizeByName(parser.value(pageSize), options.PageSize)) {
        err << "Unknown page size \"" << parser.value(pageSize) << "\"\n";
        return 2;
    }

    RegisterDiagramLibraries();
    // Owned by "Form1" as in the editor, so references read the same. The
    // document is left standing when the run ends: the process exits right
    // after, and taking every object apart would cost more than the export.
    auto* form = new TComponent;
    form->SetName("Form1");
    auto* diagram = new TatDiagram(form);
    diagram->SetName("atDiagram1");
    // Set before loading: one load and one export never undo anything.
    diagram->SetKeepsUndoHistory(false);
    try {
        diagram->LoadFromFile(files.first());
        ExportDiagram(*diagram, parser.value(exportTo), options);
    } catch (const EDiagramError& e) {
        err << e.Message() << "\n";
        return 1;
    } catch (const std::exception& e) {
        err << QString::fromLocal8Bit(e.what()) << "\n";
        return 1;
    }
    return 0;
}
