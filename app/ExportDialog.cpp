/*
 * Asks for the file, format and settings of an export and shows the size of the result while the
 * user chooses; it writes no picture itself. A change of format, zoom, extent or paper ends in
 * UpdateSize, which shows the text from SizeText and enables or disables the Export button. To
 * measure, SizeText sets the zoom of the live diagram for a moment, and TViewKeeper puts the view
 * back. FileName and Options hand over the choices, and Remember stores them in the settings that
 * the constructor reads next time.
 */
#include "app/ExportDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPageLayout>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <algorithm>

#include "control/Diagram.h"
#include "control/render/ExportExtent.h"
#include "control/view/DiagramScrollBar.h"
#include "control/view/DiagramView.h"

namespace {

// Indexed by the position in the format box, which Format also casts to TExportFormat. This table,
// the box's items, the filters in Browse and that enum have to keep the same order.
const char* const kSuffixes[] = {"png", "svg", "pdf"};
const char* const kPageSizes[] = {"A4", "Letter", "A3", "A5", "Legal"};
// The extents in the order the box lists them, with the command line's names.
const TExportExtent kExtents[] = {eeNetto, eeFromOrigin, eeCanvas};

QSettings Settings()
{
    return QSettings("Quillmap", "Quillmap");
}

// The C locale leaves out group separators by default; resetting its number options brings them
// back, so 12345 reads "12,345" whatever the user's locale.
QString Thousands(qlonglong n)
{
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::DefaultNumberOptions);
    return c.toString(n);
}

} // namespace

// Holds a reference, so the diagram must outlive the keeper.
TViewKeeper::TViewKeeper(TatDiagram& diagram)
    : FDiagram(diagram)
    , FZoomFactor(diagram.View()->ZoomFactor())
    , FHorz(diagram.HorzScrollBar()->Position())
    , FVert(diagram.VertScrollBar()->Position())
{
}

// With the zoom unchanged nothing is restored, the scroll positions included, and no redraw takes
// place. Otherwise the zoom goes first, so that the positions are set in the view they were taken
// from.
TViewKeeper::~TViewKeeper()
{
    if (FDiagram.View()->ZoomFactor() == FZoomFactor)
        return;
    FDiagram.View()->SetZoomFactor(FZoomFactor);
    FDiagram.HorzScrollBar()->SetPosition(FHorz);
    FDiagram.VertScrollBar()->SetPosition(FVert);
    FDiagram.UpdateScrollBars();
    FDiagram.Redraw();
}

TExportDialog::TExportDialog(TatDiagram* diagram, const QString& documentName, QWidget* parent)
    : QDialog(parent)
    , FDiagram(diagram)
{
    setWindowTitle("Export");
    setObjectName("ExportDialog");
    const QSettings settings = Settings();

    FileEdit = new QLineEdit(this);
    FileEdit->setObjectName("ExportFile");
    FileEdit->setMinimumWidth(320);
    BrowseButton = new QPushButton("&Browse...", this);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(FileEdit, 1);
    fileRow->addWidget(BrowseButton);

    FormatBox = new QComboBox(this);
    FormatBox->setObjectName("ExportFormat");
    FormatBox->addItems({"PNG picture", "SVG drawing", "PDF pages, as printed"});
    // The stored number may be out of range, and an index outside the box would select nothing,
    // which Format and kSuffixes cannot take. A stored 7 becomes 2; text that is no number counts
    // as 0.
    FormatBox->setCurrentIndex(std::clamp(settings.value("Export/Format", 0).toInt(), 0, 2));

    ZoomBox = new QSpinBox(this);
    ZoomBox->setObjectName("ExportZoom");
    ZoomBox->setRange(1, 1000);
    ZoomBox->setSuffix(" %");
    ZoomBox->setValue(std::clamp(settings.value("Export/Zoom", 100).toInt(), 1, 1000));

    ExtentBox = new QComboBox(this);
    ExtentBox->setObjectName("ExportExtent");
    ExtentBox->addItems({"The drawing with a small margin", "From the origin to the last object", "The whole canvas"});
    ExtentBox->setCurrentIndex(std::clamp(settings.value("Export/Extent", 0).toInt(), 0, 2));

    PageSizeBox = new QComboBox(this);
    PageSizeBox->setObjectName("ExportPageSize");
    for (const char* name : kPageSizes)
        PageSizeBox->addItem(name);
    // The box is not editable, so a stored name it does not list changes nothing and the first
    // entry, A4, stays selected.
    PageSizeBox->setCurrentText(settings.value("Export/PageSize", "A4").toString());

    SmoothBox = new QCheckBox("&Smooth edges (antialiasing)", this);
    SmoothBox->setObjectName("ExportSmooth");
    SmoothBox->setChecked(settings.value("Export/Smooth", true).toBool());

    SizeLabel = new QLabel(this);
    SizeLabel->setObjectName("ExportSize");

    auto* form = new QFormLayout;
    // A row of two widgets takes no buddy by itself: the label names the edit.
    auto* fileLabel = new QLabel("&File:", this);
    fileLabel->setBuddy(FileEdit);
    form->addRow(fileLabel, fileRow);
    form->addRow("F&ormat:", FormatBox);
    form->addRow("&Zoom:", ZoomBox);
    form->addRow("&Extent:", ExtentBox);
    form->addRow("&Paper:", PageSizeBox);
    form->addRow(QString(), SmoothBox);
    form->addRow("Result:", SizeLabel);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    ExportButton = buttons->addButton("E&xport", QDialogButtonBox::AcceptRole);
    ExportButton->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* column = new QVBoxLayout(this);
    column->addLayout(form);
    column->addWidget(buttons);

    // The last export's folder, else the document's own, else the documents
    // folder or home: the first that exists, so the suggested file can be
    // written as it stands.
    QStringList folders{settings.value("Export/Folder").toString()};
    if (!documentName.isEmpty())
        folders << QFileInfo(documentName).absolutePath();
    folders << QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) << QDir::homePath();
    QString folder = QDir::homePath();
    for (const QString& candidate : folders)
        if (!candidate.isEmpty() && QFileInfo(candidate).isDir()) {
            folder = candidate;
            break;
        }
    // Cuts off just the last suffix: "plan.v2.dgr" gives "plan.v2".
    const QString base = documentName.isEmpty() ? QStringLiteral("diagram") : QFileInfo(documentName).completeBaseName();
    FileEdit->setText(QDir(folder).filePath(base + "." + kSuffixes[FormatBox->currentIndex()]));

    // Connected after the stored values are in place, so that filling the boxes does not run the
    // handlers half way through. The call of FormatChanged at the end then brings the enabled
    // states and the size up to date once.
    connect(BrowseButton, &QPushButton::clicked, this, [this] { Browse(); });
    connect(FormatBox, &QComboBox::currentIndexChanged, this, [this] { FormatChanged(); });
    connect(ZoomBox, &QSpinBox::valueChanged, this, [this] { UpdateSize(); });
    connect(ExtentBox, &QComboBox::currentIndexChanged, this, [this] { UpdateSize(); });
    connect(PageSizeBox, &QComboBox::currentIndexChanged, this, [this] { UpdateSize(); });
    FormatChanged();
}

TExportFormat TExportDialog::Format() const
{
    return TExportFormat(FormatBox->currentIndex());
}

// Adds the format's suffix unless the name has it in any letter case. For PNG, "plan" becomes
// "plan.png", "plan.dgr" becomes "plan.dgr.png" and "plan.PNG" stays. An empty name stays empty,
// so the caller can tell that none was given.
QString TExportDialog::FileName() const
{
    QString name = FileEdit->text().trimmed();
    if (name.isEmpty())
        return name;
    const QString suffix = kSuffixes[Format()];
    if (QFileInfo(name).suffix().compare(suffix, Qt::CaseInsensitive) != 0)
        name += "." + suffix;
    return name;
}

TExportOptions TExportDialog::Options() const
{
    TExportOptions options;
    options.Zoom = ZoomBox->value();
    options.Extent = kExtents[ExtentBox->currentIndex()];
    PageSizeByName(PageSizeBox->currentText(), options.PageSize);
    // The box keeps its tick while another format disables it, so the format is tested as well.
    options.Smooth = Format() == efPng && SmoothBox->isChecked();
    return options;
}

QString TExportDialog::SizeText() const
{
    const TExportOptions options = Options();
    if (Format() == efPdf) {
        const QSizeF mm = options.PageSize.size(QPageSize::Millimeter);
        return QStringLiteral("Pages of %1 paper (%2 x %3 mm), as printed")
            .arg(PageSizeBox->currentText())
            .arg(qRound(mm.width()))
            .arg(qRound(mm.height()));
    }
    TExportArea area;
    {
        // The extent is measured at the chosen zoom, which means changing the diagram that is on
        // screen. The keeper's destructor restores it at the end of this block, also when
        // measuring throws.
        TViewKeeper keep(*FDiagram);
        FDiagram->SetZoom(options.Zoom);
        area = FDiagram->GetExportExtent(options.Extent);
    }
    // An empty area is shown as 1 x 1 pixels.
    const QString size = QStringLiteral("%1 x %2 pixels")
                             .arg(Thousands(std::max<qlonglong>(1, area.Width)), Thousands(std::max<qlonglong>(1, area.Height)));
    if (Format() == efPng && !PictureWithinLimits(area.Width, area.Height))
        return size + QStringLiteral(": too large for a picture, choose a smaller zoom");
    return size;
}

void TExportDialog::UpdateSize()
{
    const QString text = SizeText();
    SizeLabel->setText(text);
    // Depends on the wording in SizeText: if "too large" is changed there, the button stays
    // enabled for a PNG beyond the limits.
    ExportButton->setEnabled(!text.contains("too large"));
}

void TExportDialog::FormatChanged()
{
    const TExportFormat format = Format();
    // PDF pages are the printed pages: the paper decides, not zoom or extent.
    ZoomBox->setEnabled(format != efPdf);
    ExtentBox->setEnabled(format != efPdf);
    PageSizeBox->setEnabled(format == efPdf);
    SmoothBox->setEnabled(format == efPng);
    const QString name = FileEdit->text().trimmed();
    if (!name.isEmpty()) {
        const QFileInfo info(name);
        // Replaces the last suffix, where FileName would append one: going from PNG to SVG turns
        // "plan.png" into "plan.svg".
        FileEdit->setText(QDir(info.path()).filePath(info.completeBaseName() + "." + kSuffixes[format]));
    }
    UpdateSize();
}

void TExportDialog::Browse()
{
    const char* const filters[] = {"PNG pictures (*.png)", "SVG drawings (*.svg)", "PDF documents (*.pdf)"};
    // Starts from the completed name. Cancelling leaves the edit as it was, and picking a file
    // does not change the format.
    QFileDialog dialog(this, "Export to", FileName(), filters[Format()]);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(kSuffixes[Format()]);
    // The window asks before replacing a file, as Save as does.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        FileEdit->setText(dialog.selectedFiles().front());
}

void TExportDialog::Remember() const
{
    QSettings settings = Settings();
    settings.setValue("Export/Folder", QFileInfo(FileName()).absolutePath());
    settings.setValue("Export/Format", FormatBox->currentIndex());
    settings.setValue("Export/Zoom", ZoomBox->value());
    settings.setValue("Export/Extent", ExtentBox->currentIndex());
    settings.setValue("Export/PageSize", PageSizeBox->currentText());
    // Stores the tick itself and not Options().Smooth, which is false for SVG and PDF; that way an
    // SVG export does not switch smoothing off for the next PNG.
    settings.setValue("Export/Smooth", SmoothBox->isChecked());
}
