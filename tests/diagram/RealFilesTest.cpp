#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "StreamTestSupport.h"
#include "diagram/Errors.h"
#include "diagram/StreamParser.h"
#include "support/TestSupport.h"

namespace {

// Component stream texts written by other programs: they name classes this
// program does not know, so loading them fails, but never with a syntax error.
QStringList StreamFiles()
{
    QStringList folders{testsupport::SourceDir() + "/tests/data/dfm"};
    const QString extra = qEnvironmentVariable("QUILLMAP_DFM_DIR");
    if (!extra.isEmpty())
        folders << extra;
    QStringList files;
    for (const QString& folder : folders)
        for (const QFileInfo& info : QDir(folder).entryInfoList({"*.dfm", "*.lfm"}, QDir::Files, QDir::Name))
            files << info.absoluteFilePath();
    return files;
}

using RealFiles = StreamFixture;

TEST_F(RealFiles, EveryFileParsesAndFailsOnlyOnUnknownClasses)
{
    const QStringList files = StreamFiles();
    ASSERT_FALSE(files.isEmpty());
    for (const QString& path : files) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const QByteArray text = file.readAll();
        EXPECT_NO_THROW(ParseStreamText(text)) << path.toStdString();
        QString error = LoadError(text);
        EXPECT_FALSE(error.contains(" on line ")) << path.toStdString() << ": " << error.toStdString();
    }
}

} // namespace
