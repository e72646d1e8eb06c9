// The options are read before anything needs a display: a wrong one is a
// message and exit status 2, with or without a screen, and nothing is
// written.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "output/ToolRun.h"
#include "support/TestSupport.h"

using outputtest::RunTool;
using outputtest::ToolResult;

namespace {

// Starts the built program as a child process once per faulty command line and judges it from
// outside, by exit code, error text and the contents of one temporary folder. The cases share that
// folder, so a file left behind by one also fails those that follow it.
TEST(CommandLineOptions, WrongOptionsAreRefusedWithAMessageWithoutADisplay)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With these unset, Qt on Linux normally finds no display, so a program that set up its
    // windows before reading its options would fail there and not with its own message.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(name);
    QTemporaryDir folder;
    const QString in = testsupport::SourceDir() + "/examples/flowchart.dgr";
    const QString png = folder.filePath("a.png");
    const QString dgr = folder.filePath("b.dgr");
    struct Case {
        const char* name;
        QStringList args;
        QString says;
    };
    const Case cases[] = {
        {"unknown option", {"--frobnicate"}, "frobnicate"},
        {"unknown option beside a file", {in, "-x"}, "'x'"},
        {"unknown option with --check", {"--check", "--frobnicate", in}, "frobnicate"},
        {"two pictures", {"--export", png, "--export", folder.filePath("c.png"), in}, "--export"},
        {"a picture and a diagram", {"--export=" + dgr, "--export", png, in}, "--export"},
        {"an option without its value", {in, "--export"}, "export"},
        {"a picture option without --export", {"--zoom", "50", in}, "--zoom"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ToolResult r = RunTool(QUILLMAP_PROGRAM, c.args, env, 30000);
        ASSERT_TRUE(r.started);
        EXPECT_EQ(r.exitCode, 2) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.says)) << r.err.toStdString();
        // Qt's own complaint about a missing display speaks of the platform plugin; finding it
        // here would mean the options were read too late.
        EXPECT_FALSE(r.err.contains("platform plugin")) << r.err.toStdString();
        EXPECT_TRUE(QDir(folder.path()).isEmpty()) << "nothing is written";
    }
}

} // namespace
