// File > Export writes what the command line's --export writes, shows the
// size of the result before writing, keeps the view as it was and remembers
// where and how the user last exported; Copy as image copies the drawing,
// not the empty canvas around it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>

#include "app/ExportDialog.h"
#include "app/Libraries.h"
#include "blocks/DiagramBlock.h"
#include "control/Diagram.h"
#include "control/render/ExportExtent.h"
#include "control/view/DiagramScrollBar.h"
#include "tests/app/ScriptedForm.h"
#include "output/ToolRun.h"
#include "tests/support/TestSupport.h"

namespace {

using outputtest::RunTool;
using outputtest::ToolResult;

QByteArray Bytes(const QString& fileName)
{
    QFile f(fileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

int DistinctColours(const QImage& image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y));
    return int(colours.size());
}

class ExportWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterDiagramLibraries();
        ASSERT_TRUE(dir.isValid());
        // Each case starts from the choices a first export offers.
        QSettings("Quillmap", "Quillmap").remove("Export");
        example = testsupport::SourceDir() + "/examples/flowchart.dgr";
        form.resize(800, 600);
        form.show();
        ASSERT_TRUE(form.OpenFile(example));
    }

    // Exports through the window's dialog, set up by FILL.
    void Export(const std::function<void(TExportDialog&)>& fill)
    {
        form.exportChoice = [&](TExportDialog& dialog) {
            fill(dialog);
            return true;
        };
        form.acExportDiagram->trigger();
        form.exportChoice = nullptr;
    }

    QTemporaryDir dir;
    QString example;
    ScriptedForm form;
};

// The window's writers are the command line's: with hard edges the files
// are the same bytes as --export makes of the document the window saves
// (saved, as the window starts a document with its own font).
TEST_F(ExportWindow, WritesWhatTheCommandLineWrites)
{
    form.saveName = dir.filePath("saved.dgr");
    ASSERT_TRUE(form.acSaveAsDiagramExecute());
    struct Case {
        TExportFormat format;
        const char* suffix;
        int zoom;
        int extent;
        const char* page;
        QStringList args;
    } const cases[] = {
        {efPng, "png", 150, 0, "A4", {"--zoom", "150"}},
        {efPng, "png", 100, 1, "A4", {"--extent", "origin"}},
        {efSvg, "svg", 50, 0, "A4", {"--zoom", "50"}},
        {efPdf, "pdf", 100, 0, "Letter", {"--page-size", "Letter"}},
    };
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString() + " " + c.suffix);
        QDir(dir.path()).mkpath("window");
        QDir(dir.path()).mkpath("shell");
        const QString mine = dir.filePath(QString("window/out.") + c.suffix);
        const QString theirs = dir.filePath(QString("shell/out.") + c.suffix);
        Export([&](TExportDialog& d) {
            d.FormatBox->setCurrentIndex(c.format);
            d.FileEdit->setText(mine);
            d.ZoomBox->setValue(c.zoom);
            d.ExtentBox->setCurrentIndex(c.extent);
            d.PageSizeBox->setCurrentText(c.page);
            d.SmoothBox->setChecked(false);
        });
        EXPECT_TRUE(form.errors.isEmpty()) << form.errors.join("\n").toStdString();
        const ToolResult r = RunTool(QUILLMAP_PROGRAM, QStringList{"--export", theirs, form.saveName} << c.args, env, 60000);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QByteArray written = Bytes(mine);
        EXPECT_FALSE(written.isEmpty());
        EXPECT_TRUE(written == Bytes(theirs));
    }
}

// Smooth edges are on unless the user turned them off, and give the
// picture the in-between shades hard edges lack, at the same size.
TEST_F(ExportWindow, PicturesHaveSmoothEdgesByDefault)
{
    const QString smooth = dir.filePath("smooth.png"), hard = dir.filePath("hard.png");
    Export([&](TExportDialog& d) {
        d.FormatBox->setCurrentIndex(efPng);
        EXPECT_TRUE(d.SmoothBox->isChecked());
        EXPECT_TRUE(d.SmoothBox->isEnabled());
        d.FileEdit->setText(smooth);
    });
    Export([&](TExportDialog& d) {
        EXPECT_TRUE(d.SmoothBox->isChecked());
        d.SmoothBox->setChecked(false);
        d.FileEdit->setText(hard);
    });
    const QImage a(smooth), b(hard);
    ASSERT_FALSE(a.isNull());
    ASSERT_FALSE(b.isNull());
    EXPECT_EQ(a.size(), b.size());
    EXPECT_GT(DistinctColours(a), DistinctColours(b) + 10);
    // The choice to turn them off is remembered too.
    TExportDialog next(form.Diagram(), form.CurrentFile());
    EXPECT_FALSE(next.SmoothBox->isChecked());
}

// The size shows before writing and is the size written; a zoom too large
// for a picture says so and cannot be exported; neither the estimate nor
// the export moves the view.
TEST_F(ExportWindow, ShowsTheSizeFirstAndKeepsTheView)
{
    TatDiagram* d = form.Diagram();
    d->SetZoom(75);
    d->VertScrollBar()->SetPosition(20);
    const int vert = d->VertScrollBar()->Position();
    const QString out = dir.filePath("sized.png");
    QString shown;
    Export([&](TExportDialog& dialog) {
        dialog.FormatBox->setCurrentIndex(efPng);
        dialog.ZoomBox->setValue(200);
        EXPECT_TRUE(dialog.ExportButton->isEnabled());
        shown = dialog.SizeLabel->text();
        dialog.FileEdit->setText(out);
    });
    const QImage written(out);
    ASSERT_FALSE(written.isNull());
    EXPECT_EQ(shown, QString("%1 x %2 pixels").arg(written.width()).arg(written.height()));
    EXPECT_EQ(d->Zoom(), 75);
    EXPECT_EQ(d->VertScrollBar()->Position(), vert);
    EXPECT_FALSE(form.Modified());

    // An object far out makes a picture no zoom of 1000 % can hold.
    auto* far = static_cast<TDiagramBlock*>(d->CreateDControl(TDiagramBlock::StaticClassInfo(), {}));
    far->SetBounds(5000, 5000, 40, 40);
    far->SetDiagram(d);
    TExportDialog large(d, form.CurrentFile());
    large.FormatBox->setCurrentIndex(efPng);
    large.ZoomBox->setValue(1000);
    EXPECT_FALSE(large.ExportButton->isEnabled());
    EXPECT_TRUE(large.SizeLabel->text().contains("too large")) << large.SizeLabel->text().toStdString();
    large.FormatBox->setCurrentIndex(efSvg);
    EXPECT_TRUE(large.ExportButton->isEnabled());
}

// With no export made yet, the first is offered beside the document: a
// suggested file in a folder that does not exist cannot be written.
TEST_F(ExportWindow, TheFirstExportIsOfferedBesideTheDocument)
{
    QSettings().remove("Export/Folder");
    TExportDialog first(form.Diagram(), form.CurrentFile());
    EXPECT_EQ(QFileInfo(first.FileName()).absolutePath(), QFileInfo(form.CurrentFile()).absolutePath());
}

// The next export starts in the folder of the last one, with the format
// chosen then and the document's name; the suffix follows the format.
TEST_F(ExportWindow, RemembersTheFolderAndFollowsTheFormat)
{
    QDir(dir.path()).mkpath("pictures");
    Export([&](TExportDialog& d) {
        d.FormatBox->setCurrentIndex(efSvg);
        d.FileEdit->setText(dir.filePath("pictures/first"));
    });
    EXPECT_TRUE(QFile::exists(dir.filePath("pictures/first.svg")));
    TExportDialog next(form.Diagram(), form.CurrentFile());
    EXPECT_EQ(next.FileEdit->text(), dir.filePath("pictures/flowchart.svg"));
    EXPECT_FALSE(next.SmoothBox->isEnabled());
    next.FormatBox->setCurrentIndex(efPdf);
    EXPECT_EQ(next.FileName(), dir.filePath("pictures/flowchart.pdf"));
    EXPECT_FALSE(next.ZoomBox->isEnabled());
    EXPECT_TRUE(next.PageSizeBox->isEnabled());
    EXPECT_TRUE(next.SizeLabel->text().startsWith("Pages of A4 paper"));
}

// Replacing a file is asked first, as Save as asks; No leaves it alone.
TEST_F(ExportWindow, AsksBeforeReplacingAFile)
{
    const QString out = dir.filePath("there.svg");
    {
        QFile f(out);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    form.answer = false;
    Export([&](TExportDialog& d) {
        d.FormatBox->setCurrentIndex(efSvg);
        d.FileEdit->setText(out);
    });
    EXPECT_EQ(form.asked.size(), 1);
    EXPECT_EQ(Bytes(out), QByteArray("old"));
    form.answer = true;
    Export([&](TExportDialog& d) {
        d.FormatBox->setCurrentIndex(efSvg);
        d.FileEdit->setText(out);
    });
    EXPECT_TRUE(Bytes(out).startsWith("<?xml"));
}

// Copy as image copies the drawing with the export's margin, whatever the
// size of the window.
TEST_F(ExportWindow, CopyAsImageCopiesTheDrawingNotTheWindow)
{
    form.resize(1200, 900);
    QApplication::processEvents();
    form.Copyasimage1->trigger();
    const QImage copied = QApplication::clipboard()->image();
    const TExportArea area = form.Diagram()->GetExportExtent(eeNetto);
    EXPECT_EQ(copied.size(), QSize(int(area.Width), int(area.Height)));
    EXPECT_LT(copied.width(), form.Diagram()->ClientWidth());
    EXPECT_TRUE(form.errors.isEmpty()) << form.errors.join("\n").toStdString();
}

} // namespace
