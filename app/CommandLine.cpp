/*
 * Checks or converts diagram files without a window and reports the outcome as an exit status.
 * CheckOptions judges the arguments against the full set of options, Qt's included, and
 * IsCommandLineRun looks for those that ask for a run without the editor; both work on the raw
 * arguments and need no application object. RunCommandLine makes a QCoreApplication, parses again
 * with just the options it acts on, and passes control to Check or Export, which load files into
 * the diagram of a THost that is never deleted.
 */
#include "app/CommandLine.h"
#include "app/ProcessTuning.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>
#include <string>

#include "diagram/Component.h"
#include "control/Diagram.h"
#include "diagram/Errors.h"
#include "app/Libraries.h"
#include "diagram/Registry.h"
#include "app/HelpFileReader.h"
#include "output/export/DiagramExport.h"

#ifndef QUILLMAP_VERSION
#define QUILLMAP_VERSION ""
#endif

namespace {

// The diagram is owned by a component named "Form1", as in the editor, so
// that files written here carry the same references.
struct THost {
    THost()
    {
        Form.SetName("Form1");
        Diagram = new TatDiagram(&Form);
        Diagram->SetName("atDiagram1");
        Diagram->SetKeepsUndoHistory(false);
    }
    TComponent Form;
    TatDiagram* Diagram;
};

// The document outlives the run on purpose: the process ends right after,
// and taking tens of thousands of objects apart one by one cost more than
// saving them. What the run prints is flushed by then.
THost& LeakedHost()
{
    // Every call makes a new host that nobody frees, so a run should call this once; Check keeps
    // the one reference for all its files.
    return *new THost;
}

// EDiagramError carries its message as a QString, which is taken as it is. The text of other
// exceptions is read in the local 8-bit encoding, where characters outside it could be lost.
QString ErrorText(const std::exception& e)
{
    if (auto* d = dynamic_cast<const EDiagramError*>(&e))
        return d->Message();
    return QString::fromLocal8Bit(e.what());
}

// A file that fails is counted and the loop goes on, so one bad file does not hide the state of
// those after it. With three files of which one fails, three results are printed and the status is
// 1.
int Check(const QStringList& files)
{
    QTextStream out(stdout);
    THost& host = LeakedHost();
    int failures = 0;
    for (const QString& file : files) {
        try {
            host.Diagram->LoadFromFile(file);
            out << file << ": ok\n";
        } catch (const std::exception& e) {
            // Every loading error names the file (and the line) itself.
            ++failures;
            out << ErrorText(e) << "\n";
        }
    }
    return failures == 0 ? 0 : 1;
}

int Export(const QString& output, const QString& input)
{
    QTextStream err(stderr);
    if (QFileInfo(output).suffix().compare(QLatin1String("dgr"), Qt::CaseInsensitive) != 0) {
        err << "Cannot export to \"" << output << "\": the file type is not supported\n";
        return 1;
    }
    THost& host = LeakedHost();
    // When loading throws, SaveToFile is never reached, so a bad input leaves an existing output
    // file as it was.
    try {
        host.Diagram->LoadFromFile(input);
        host.Diagram->SaveToFile(output);
    } catch (const std::exception& e) {
        err << ErrorText(e) << "\n";
        return 1;
    }
    return 0;
}

// The largest of the files named on the command line (the value of --export
// aside, which is written, not read); 0 when none exists.
// Qt's own options, which the editor's application object takes and
// removes before the program looks at its arguments.
const char* const kQtValueOptions[] = {"platform", "platformpluginpath", "platformtheme", "plugin", "display",
                                       "geometry", "qwindowgeometry", "qwindowicon", "qwindowtitle", "title",
                                       "icon", "name", "style", "stylesheet", "session", "qmljsdebugger"};
// These take no value. A name in the wrong table shifts the arguments after it: with "style"
// listed here, "-style fusion" would leave "fusion" behind as a file name.
const char* const kQtFlagOptions[] = {"reverse", "nograb", "dograb", "sync", "widgetcount", "testability"};

} // namespace

// Uses parse and not process, because process would print and end the program by itself. The
// program's name stays in the list as its first entry, which the parser skips.
bool CheckOptions(int argc, char** argv)
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    // Qt's options are written with one dash.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // Declared just so that they are not refused as unknown; the help and version texts come from
    // the parser in RunCommandLine.
    const QCommandLineOption help(QStringList{"?", "h", "help", "help-all"});
    const QCommandLineOption version(QStringList{"v", "version"});
    const QCommandLineOption check("check");
    const QCommandLineOption exportTo("export", {}, "OUT");
    const QCommandLineOption pictureOptions[] = {{"zoom", {}, "N"}, {"extent", {}, "KIND"}, {"page-size", {}, "NAME"}};
    // The parser wants option names without their leading dashes, hence the step over the first
    // two characters.
    QCommandLineOption readHelp(QString::fromLatin1(kReadHelpOption + 2), {}, "FILE");
    parser.addOptions({help, version, check, exportTo, readHelp});
    for (const QCommandLineOption& o : pictureOptions)
        parser.addOption(o);
    std::vector<QCommandLineOption> qtOptions;
    for (const char* name : kQtValueOptions)
        qtOptions.emplace_back(QString::fromLatin1(name), QString(), QStringLiteral("VALUE"));
    for (const char* name : kQtFlagOptions)
        qtOptions.emplace_back(QString::fromLatin1(name));
    for (const QCommandLineOption& o : qtOptions)
        parser.addOption(o);

    QTextStream err(stderr);
    if (!parser.parse(args)) {
        err << parser.errorText() << "\nquillmap --help explains the options.\n";
        return false;
    }
    // Asking for all the values is what reveals a repeated option: "--export a.dgr --export b.dgr"
    // gives two. The value call in RunCommandLine would quietly take the last.
    const QStringList outputs = parser.values(exportTo);
    if (outputs.size() > 1) {
        err << "--export takes one output file, not " << outputs.size() << ": " << outputs.join(", ") << "\n";
        return false;
    }
    for (const QCommandLineOption& o : pictureOptions) {
        // The test for an empty list has to stay first, since calling first on an empty list is
        // not allowed.
        if (parser.isSet(o) && (outputs.isEmpty() || !IsPictureExportFile(outputs.first()))) {
            err << "--" << o.names().first() << " goes only with --export to a PNG, SVG or PDF file.\n";
            return false;
        }
    }
    // Without the editor's window nothing takes Qt's options.
    if (parser.isSet(check) || parser.isSet(exportTo)) {
        for (const QCommandLineOption& o : qtOptions) {
            if (parser.isSet(o)) {
                err << "-" << o.names().first() << " goes only with the editor, not with --check or --export.\n";
                return false;
            }
        }
    }
    return true;
}

bool IsCommandLineRun(int argc, char** argv)
{
    // Starts at 1 to pass over the program's name. The comparison of 9 characters covers the
    // joined form, such as "--export=out.dgr".
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (!std::strcmp(a, "--check") || !std::strcmp(a, "--export") || !std::strncmp(a, "--export=", 9)
            || !std::strcmp(a, "--version") || !std::strcmp(a, "-v") || !std::strcmp(a, "--help") || !std::strcmp(a, "--help-all") || !std::strcmp(a, "-h") || !std::strcmp(a, "-?"))
            return true;
    }
    return false;
}

int RunCommandLine(int& argc, char** argv)
{
    // Runs before the application object is made, while argc and argv are still as given:
    // QCoreApplication may take arguments of its own out of them.
    PrepareHeapFor(argc, argv);
    // Left standing, as the document is: the process ends right after.
    auto& app = *new QCoreApplication(argc, argv);
    QCoreApplication::setApplicationName("Quillmap");
    QCoreApplication::setApplicationVersion(QUILLMAP_VERSION);
    RegisterDiagramLibraries();

    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Quillmap, the flowchart editor. Without options it opens the editor (on FILE when given).\n"
        "\n"
        "  quillmap --check FILE...     load each diagram file and print \"ok\" or the error\n"
        "                               (exit status 1 when any file failed)\n"
        "  quillmap --export OUT IN     load the diagram file IN and write it to OUT: a diagram\n"
        "                               file (.dgr), a picture (.png, .svg) or the printed\n"
        "                               pages (.pdf)\n"
        "\n"
        "Pictures and printed pages take these options as well:\n"
        "  --zoom N                     zoom in percent of a PNG or SVG picture, 1 to 1000\n"
        "                               (default 100)\n"
        "  --extent canvas|origin|netto what a PNG or SVG picture covers: the whole canvas,\n"
        "                               from the origin over every object, or the objects\n"
        "                               with a small margin (default netto)\n"
        "  --page-size NAME             paper of the PDF pages, such as A4, Letter or A3\n"
        "                               (default A4)");
    parser.addHelpOption();
    parser.addVersionOption();
    QCommandLineOption check("check", "Load each FILE and report \"ok\" or the error message.");
    QCommandLineOption exportTo("export", "Load IN and write it to OUT, a .dgr, .png, .svg or .pdf file.", "OUT");
    parser.addOption(check);
    parser.addOption(exportTo);
    parser.addPositionalArgument("files", "Diagram files (--check: the files to check; --export: IN).", "[FILE...]");
    // Ends the process itself for --help, --version and arguments it cannot parse, so the code
    // below sees parsed options only.
    parser.process(app);

    const QStringList files = parser.positionalArguments();
    // Status 2 stands for a wrong call, as opposed to 1 for a file that failed.
    if (parser.isSet(check) && parser.isSet(exportTo)) {
        QTextStream(stderr) << "Use either --check or --export, not both.\n";
        return 2;
    }
    if (parser.isSet(check)) {
        if (files.isEmpty()) {
            QTextStream(stderr) << "--check needs at least one FILE.\n";
            return 2;
        }
        return Check(files);
    }
    if (parser.isSet(exportTo)) {
        // OUT is the value of the option and does not count here: "--export out.dgr in.dgr" leaves
        // one file, in.dgr.
        if (files.size() != 1) {
            QTextStream(stderr) << "--export needs exactly one input file: quillmap --export OUT IN\n";
            return 2;
        }
        return Export(parser.value(exportTo), files.first());
    }
    // Reached when neither option is set. showHelp ends the process and never returns, so no
    // return statement follows.
    parser.showHelp(0);
}
