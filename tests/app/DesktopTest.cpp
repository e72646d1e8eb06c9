#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <utility>

#include "app/Libraries.h"
#include "output/ToolRun.h"
#include "tests/app/ScriptedForm.h"

using outputtest::RunTool;
using outputtest::ToolResult;

namespace {

TEST(Desktop, VersionIsPrinted)
{
    const ToolResult r = RunTool(QUILLMAP_PROGRAM, {"--version"});
    ASSERT_TRUE(r.started);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QString("Quillmap %1\n").arg(QUILLMAP_EXPECTED_VERSION));
}

// Installed into a prefix of its own, the program, its menu entry, its icon
// and its file type are where the desktop looks, and the desktop's own
// tools recognise a saved diagram by its name and by its first line.
TEST(Desktop, InstallPutsEverythingWhereTheDesktopLooks)
{
    QTemporaryDir prefix;
    ASSERT_TRUE(prefix.isValid());
    const ToolResult install = RunTool("cmake", {"--install", QUILLMAP_BUILD_DIR, "--prefix", prefix.path()});
    ASSERT_EQ(install.exitCode, 0) << install.out.toStdString() << install.err.toStdString();
    const QDir root(prefix.path());
    EXPECT_TRUE(QFileInfo(root.filePath("bin/quillmap")).isExecutable());

    QFile entry(root.filePath("share/applications/quillmap.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(entry.readAll());
    for (const char* line : {"Exec=quillmap %f", "Icon=quillmap", "MimeType=application/x-quillmap-diagram;", "Type=Application"})
        EXPECT_TRUE(text.split('\n').contains(line)) << line;

    EXPECT_TRUE(QFile::exists(root.filePath("share/icons/hicolor/scalable/apps/quillmap.svg")));
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QImage icon(root.filePath(QString("share/icons/hicolor/%1x%1/apps/quillmap.png").arg(size)));
        EXPECT_EQ(icon.size(), QSize(size, size)) << size;
    }

    // xdg-mime answers a GNOME desktop through gio; without gio it prints
    // nothing and still succeeds, so each tool is looked for beforehand.
    QStringList missing;
    for (const auto& [tool, package] : {std::pair{"update-mime-database", "shared-mime-info"},
                                        std::pair{"xdg-mime", "xdg-utils"}, std::pair{"gio", "libglib2.0-bin"}})
        if (QStandardPaths::findExecutable(tool).isEmpty())
            missing << QString("%1 (%2)").arg(tool, package);
    if (!missing.isEmpty())
        GTEST_SKIP() << "not installed: " << missing.join(", ").toStdString() << "; scripts/install-deps.sh test installs what is missing";
    const QString updateDatabase = QStandardPaths::findExecutable("update-mime-database");
    const QString query = QStandardPaths::findExecutable("xdg-mime");
    ASSERT_EQ(RunTool(updateDatabase, {root.filePath("share/mime")}).exitCode, 0);

    RegisterDiagramLibraries();
    ScriptedForm form;
    form.saveName = root.filePath("flow.dgr");
    ASSERT_TRUE(form.acSaveAsDiagramExecute());
    ASSERT_TRUE(QFile::copy(form.saveName, root.filePath("flow-without-extension")));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_DATA_DIRS", root.filePath("share") + ":/usr/share");
    env.insert("XDG_DATA_HOME", root.filePath("empty"));
    // The desktop's file type lookup (the generic one asks `file`, which
    // knows nothing of installed types).
    env.insert("XDG_CURRENT_DESKTOP", "GNOME");
    for (const char* name : {"flow.dgr", "flow-without-extension"}) {
        const ToolResult r = RunTool(query, {"query", "filetype", root.filePath(name)}, env);
        EXPECT_EQ(r.out.trimmed(), "application/x-quillmap-diagram") << name << r.err.toStdString();
    }
}

} // namespace
