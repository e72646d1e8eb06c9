#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdlib>
#include <string>
#include <gtest/gtest.h>

// Tests run without a display; test discovery runs this program too, so the
// platform has to be chosen here before any QApplication exists.
int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")) {
        QString dir = QDir::tempPath() + "/quillmap-runtime";
        QDir().mkpath(dir);
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", dir.toLocal8Bit());
    }
    // No test reads or writes the settings and state of the user running
    // it; children started by a test share their parent's folders.
    QTemporaryDir home;
    if (!qEnvironmentVariableIsSet("QUILLMAP_TEST_CHILD")) {
        qputenv("XDG_CONFIG_HOME", QDir(home.path()).filePath("config").toLocal8Bit());
        qputenv("XDG_DATA_HOME", QDir(home.path()).filePath("data").toLocal8Bit());
    }
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // Suites named ChildProcess run only inside a child that a test started
    // with its own environment; everywhere else (and in the list CTest reads)
    // they do not exist.
    if (!qEnvironmentVariableIsSet("QUILLMAP_TEST_CHILD")) {
        std::string& filter = ::testing::GTEST_FLAG(filter);
        filter += filter.find('-') == std::string::npos ? "-ChildProcess.*" : ":ChildProcess.*";
    }
    return RUN_ALL_TESTS();
}
