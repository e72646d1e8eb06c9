// Printing through a real print spooler: CUPS with the cups-pdf printer,
// which the test command starts and makes the default printer. What the
// spooler writes is read back with pdfinfo and pdftoppm.
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QThread>

#include <pwd.h>
#include <unistd.h>

#include "diagram/Errors.h"
#include "output/preview/DiagramPreview.h"
#include "tests/control/render/OutputFixture.h"
#include "tests/output/ToolRun.h"

using namespace outputtest;

namespace {

// Where cups-pdf puts its files: "Out" of its configuration, ${HOME}/PDF by default.
// cups-pdf takes the home and name of the job's owner from the user database,
// not from this process's environment, where HOME may be unset or elsewhere.
QString CupsPdfFolder()
{
    const passwd* owner = ::getpwuid(::getuid());
    const QString home = owner ? QFile::decodeName(owner->pw_dir) : QDir::homePath();
    const QString user = owner ? QFile::decodeName(owner->pw_name) : qEnvironmentVariable("USER", "root");
    QString out = "${HOME}/PDF";
    QFile conf("/etc/cups/cups-pdf.conf");
    if (conf.open(QIODevice::ReadOnly)) {
        for (const QString& line : QString::fromLocal8Bit(conf.readAll()).split('\n'))
            if (line.startsWith("Out "))
                out = line.mid(4).trimmed();
    }
    out.replace("${HOME}", home);
    out.replace("${USER}", user);
    return out;
}

QPrinterInfo CupsPdfQueue()
{
    for (const QPrinterInfo& info : QPrinterInfo::availablePrinters())
        if (info.printerName() == "QuillmapPDF" || info.makeAndModel().contains("CUPS-PDF", Qt::CaseInsensitive))
            return info;
    return {};
}

QString WaitForPdf(const QString& folder, const QString& token, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        for (const QFileInfo& f : QDir(folder).entryInfoList({"*.pdf"}, QDir::Files))
            if (f.fileName().contains(token)) {
                // cups-pdf writes the file in steps; wait until it holds still.
                const qint64 size = f.size();
                QThread::msleep(500);
                if (QFileInfo(f.absoluteFilePath()).size() == size && size > 0)
                    return f.absoluteFilePath();
            }
        QThread::msleep(250);
    }
    return {};
}

TEST(PrintSpooler, TwoPageDiagramComesOutOfCupsPdf)
{
    const QPrinterInfo queue = CupsPdfQueue();
    if (queue.isNull())
        GTEST_SKIP() << "no cups-pdf print queue: cupsd is not running or could not start "
                        "(scripts/test.sh starts it and adds the QuillmapPDF queue)";
    if (!HaveTool("pdfinfo") || !HaveTool("pdftoppm"))
        GTEST_SKIP() << "pdfinfo and pdftoppm (poppler-utils) are not installed; the test command installs them";

    QPrinter printer(queue, QPrinter::HighResolution);
    const QString token = QString("quillmap-e2e-%1-%2").arg(QCoreApplication::applicationPid()).arg(QDateTime::currentMSecsSinceEpoch());
    printer.setDocName(token);
    CurrentPrinterScope scope(&printer);

    testsupport::FormAndDiagram fd;
    TComponent& form = *fd.form;
    TatDiagram* diagram = fd.diagram;
    const TPrinterPage page = CurrentPrinterPage();
    const double kx = page.DpiX / 96.0, ky = page.DpiY / 96.0;
    const int pageUnits = qRound((page.Width - 100) / kx);
    // A blue block on page 1 and a red one on page 2.
    auto add = [&](const TRect& r, TColor color) {
        auto* b = new TDiagramBlock(&form);
        b->SetBounds(r.Left, r.Top, r.Width(), r.Height());
        b->SetColor(color);
        b->SetDiagram(diagram);
    };
    add(Rect(100, 100, 300, 200), clBlue);
    add(Rect(pageUnits + 100, 100, pageUnits + 200, 200), clRed);
    ASSERT_EQ(diagram->PageCount(), 2);
    diagram->Print();

    const QString pdf = WaitForPdf(CupsPdfFolder(), token, 60000);
    ASSERT_FALSE(pdf.isEmpty()) << "cups-pdf wrote nothing named " << token.toStdString() << " into "
                                << CupsPdfFolder().toStdString();
    EXPECT_EQ(PdfPageCount(pdf), 2);

    // Page 1 at 72 dpi: the blue block's middle, measured from the corner of
    // the printable area the printer reports.
    const QString png = QDir::temp().filePath(token);
    ASSERT_EQ(RunTool("pdftoppm", {"-r", "72", "-f", "1", "-l", "2", "-png", pdf, png}).exitCode, 0);
    const QImage first(png + "-1.png");
    const QImage second(png + "-2.png");
    ASSERT_FALSE(first.isNull());
    ASSERT_FALSE(second.isNull());
    const QRectF printable = printer.pageLayout().paintRect(QPageLayout::Point);
    const auto at = [&](double units, double k, double dpi, double origin) { return qRound(origin + (units * k + 50) / dpi * 72); };
    const int x = at(200, kx, page.DpiX, printable.left()), y = at(150, ky, page.DpiY, printable.top());
    EXPECT_EQ(PixelAt(first, x, y), clBlue) << x << "," << y;
    EXPECT_EQ(PixelAt(first, at(350, kx, page.DpiX, printable.left()), y), clWhite);
    EXPECT_EQ(PixelAt(second, at(150, kx, page.DpiX, printable.left()), y), clRed);
    QFile::remove(png + "-1.png");
    QFile::remove(png + "-2.png");
    QFile::remove(pdf);
}

// The child half of the test below: runs only inside a process that was
// pointed at no print server.
TEST(ChildProcess, SeesNoPrinter)
{
    testsupport::FormAndDiagram fd;
    TatDiagram* diagram = fd.diagram;
    try {
        ShowPreview(diagram);
        FAIL() << "a preview opened without a printer";
    } catch (const EDiagramError& e) {
        EXPECT_EQ(e.Message(), "There is no default printer currently selected");
    }
    EXPECT_THROW(diagram->Print(), EDiagramError);
    EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty());
}

TEST(NoPrintServer, ProgramSeesNoPrinter)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("CUPS_SERVER", QDir::temp().filePath("quillmap-no-such-print-server.sock"));
    env.insert("QUILLMAP_TEST_CHILD", "1");
    const ToolResult r = RunTool(QCoreApplication::applicationFilePath(), {"--gtest_filter=ChildProcess.SeesNoPrinter"}, env);
    ASSERT_TRUE(r.started);
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("[  PASSED  ] 1 test")) << r.out.toStdString();
}

} // namespace
