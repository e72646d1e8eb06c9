#pragma once
// Running the program and the independent readers (pdfinfo, pdftotext,
// pdftoppm) that check what it wrote.
#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QStringList>

namespace outputtest {

struct ToolResult {
    bool started = false;
    int exitCode = -1;
    QString out;
    QString err;
};

inline ToolResult RunTool(const QString& program, const QStringList& args,
                          const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(), int timeoutMs = 120000)
{
    ToolResult r;
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForStarted(10000))
        return r;
    r.started = true;
    p.closeWriteChannel();
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

// True when the tool is installed (the test command installs poppler-utils).
inline bool HaveTool(const QString& name)
{
    return !QStandardPaths::findExecutable(name).isEmpty();
}

// The editor program, built beside the test programs.
inline QString ProgramPath()
{
    return QFileInfo(QCoreApplication::applicationDirPath() + "/../quillmap").absoluteFilePath();
}

// "Pages: 2" of pdfinfo; -1 when unreadable.
inline int PdfPageCount(const QString& pdf)
{
    const ToolResult r = RunTool("pdfinfo", {pdf});
    for (const QString& line : r.out.split('\n'))
        if (line.startsWith("Pages:"))
            return line.mid(6).trimmed().toInt();
    return -1;
}

inline QString PdfLine(const QString& pdf, const QString& key)
{
    const ToolResult r = RunTool("pdfinfo", {pdf});
    for (const QString& line : r.out.split('\n'))
        if (line.startsWith(key + ":"))
            return line.mid(key.size() + 1).trimmed();
    return {};
}

} // namespace outputtest
