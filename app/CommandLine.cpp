#include "app/CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>

#include "diagram/Component.h"
#include "diagram/control/Diagram.h"
#include "diagram/Errors.h"
#include "app/Libraries.h"
#include "diagram/Registry.h"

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
    return *new THost;
}

QString ErrorText(const std::exception& e)
{
    if (auto* d = dynamic_cast<const EDiagramError*>(&e))
        return d->Message();
    return QString::fromLocal8Bit(e.what());
}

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
    try {
        host.Diagram->LoadFromFile(input);
        host.Diagram->SaveToFile(output);
    } catch (const std::exception& e) {
        err << ErrorText(e) << "\n";
        return 1;
    }
    return 0;
}

} // namespace

// Loading a large diagram makes hundreds of thousands of small allocations
// on fresh memory; on 4 KB pages the page faults cost about as much as the
// work itself. The C library puts its heap on huge pages only when told so
// as the process starts, so a run not started that way starts itself once
// more with it. A setting the caller made is left as it is.
void RestartWithHugePages(char** argv)
{
    static const char tunable[] = "glibc.malloc.hugetlb=1";
    const char* current = std::getenv("GLIBC_TUNABLES");
    if (current && std::strstr(current, "glibc.malloc.hugetlb"))
        return;
    const std::string value = current && *current ? std::string(current) + ":" + tunable : std::string(tunable);
    if (::setenv("GLIBC_TUNABLES", value.c_str(), 1) != 0)
        return;
    ::execv("/proc/self/exe", argv);
    // Not restarted: the run goes on as it was started.
}

bool IsCommandLineRun(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (!std::strcmp(a, "--check") || !std::strcmp(a, "--export") || !std::strncmp(a, "--export=", 9)
            || !std::strcmp(a, "--version") || !std::strcmp(a, "-v") || !std::strcmp(a, "--help") || !std::strcmp(a, "--help-all") || !std::strcmp(a, "-h") || !std::strcmp(a, "-?"))
            return true;
    }
    return false;
}

int RunCommandLine(int argc, char** argv)
{
    RestartWithHugePages(argv);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("Quillmap");
    QCoreApplication::setApplicationVersion(QUILLMAP_VERSION);
    RegisterDiagramLibraries();

    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Quillmap, the flowchart editor. Without options it opens the editor (on FILE when given).\n"
        "\n"
        "  quillmap --check FILE...     load each diagram file and print \"ok\" or the error\n"
        "                               (exit status 1 when any file failed)\n"
        "  quillmap --export OUT IN     load the diagram file IN and write it to OUT (.dgr)");
    parser.addHelpOption();
    parser.addVersionOption();
    QCommandLineOption check("check", "Load each FILE and report \"ok\" or the error message.");
    QCommandLineOption exportTo("export", "Load IN and write it to OUT; OUT must end in .dgr.", "OUT");
    parser.addOption(check);
    parser.addOption(exportTo);
    parser.addPositionalArgument("files", "Diagram files (--check: the files to check; --export: IN).", "[FILE...]");
    parser.process(app);

    const QStringList files = parser.positionalArguments();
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
        if (files.size() != 1) {
            QTextStream(stderr) << "--export needs exactly one input file: quillmap --export OUT IN\n";
            return 2;
        }
        return Export(parser.value(exportTo), files.first());
    }
    parser.showHelp(0);
}
