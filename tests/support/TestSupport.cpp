#include "support/TestSupport.h"

#include <QDir>

namespace testsupport {

QString OutputDir()
{
    QString dir = qEnvironmentVariable("QUILLMAP_TEST_OUTPUT");
    if (dir.isEmpty())
        dir = QDir::currentPath() + "/test-output";
    QDir().mkpath(dir);
    return dir;
}

QString SourceDir()
{
    QString dir = qEnvironmentVariable("QUILLMAP_SOURCE_DIR");
    return dir.isEmpty() ? QStringLiteral(QUILLMAP_SOURCE_DIR_DEFAULT) : dir;
}

} // namespace testsupport
