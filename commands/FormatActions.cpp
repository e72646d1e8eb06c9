#include "commands/FormatActions.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <memory>

#include "blocks/BlockShadow.h"
#include "commands/ActionUpdater.h"
#include "blocks/ColorPanel.h"
#include "blocks/CustomDiagramBlock.h"
#include "blocks/DiagramGradient.h"
#include "blocks/GradientEditor.h"
#include "blocks/ShadowEditor.h"
#include "diagram/EditStep.h"
#include "diagram/Errors.h"
#include "diagram/Graphics.h"
#include "diagram/Pictures.h"
#include "control/Diagram.h"
#include "lines/LineArrow.h"

namespace {

QWidget* DialogParent()
{
    return QApplication::activeWindow();
}

bool ChooseColorDefault(TColor& color)
{
    // The dialog opens on its own default colour, not on an object's.
    color = clWhite;
    return ChooseColorWithDialog(DialogParent(), color);
}

QFont ToQFont(const TFont& font)
{
    QFont f(font.Name());
    f.setPointSize(std::max(1, font.Size()));
    const TFontStyles s = font.Style();
    f.setBold(s.Contains(fsBold));
    f.setItalic(s.Contains(fsItalic));
    f.setUnderline(s.Contains(fsUnderline));
    f.setStrikeOut(s.Contains(fsStrikeOut));
    return f;
}

void FromQFont(const QFont& f, TFont& font)
{
    font.SetName(f.family());
    font.SetSize(f.pointSize() > 0 ? f.pointSize() : 8);
    TFontStyles s;
    if (f.bold())
        s.Include(fsBold);
    if (f.italic())
        s.Include(fsItalic);
    if (f.underline())
        s.Include(fsUnderline);
    if (f.strikeOut())
        s.Include(fsStrikeOut);
    font.SetStyle(s);
}

bool ChooseFontDefault(TFont& font)
{
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, ToQFont(font), DialogParent());
    if (ok)
        FromQFont(chosen, font);
    return ok;
}

QString ChoosePictureFileDefault()
{
    QFileDialog dialog(DialogParent(), "Open picture", QString(),
                       "Pictures (*.bmp *.png *.jpg *.jpeg *.gif *.ico *.emf *.wmf *.svg);;All files (*)");
    dialog.setFileMode(QFileDialog::ExistingFile);
    // Qt's own dialog, so that the preview can sit beside the file list.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    auto* preview = new QLabel(&dialog);
    preview->setFixedSize(160, 160);
    preview->setAlignment(Qt::AlignCenter);
    preview->setFrameShape(QFrame::StyledPanel);
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
        grid->addWidget(preview, 0, grid->columnCount(), grid->rowCount(), 1);
    QObject::connect(&dialog, &QFileDialog::currentChanged, preview, [preview](const QString& path) {
        QPixmap pixmap(path);
        preview->setPixmap(pixmap.isNull() ? QPixmap()
                                           : pixmap.scaled(preview->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().front();
}

// The selected blocks in the diagram's block order; taken before a change so
// that handlers reacting to it cannot shift the walk.
std::vector<TCustomDiagramBlock*> SelectedBlocks(TatDiagram& d)
{
    std::vector<TCustomDiagramBlock*> blocks;
    for (int i = 0; i < d.BlockCount(); ++i)
        if (d.Blocks(i)->Selected())
            blocks.push_back(d.Blocks(i));
    return blocks;
}

std::vector<TCustomDiagramLine*> SelectedLines(TatDiagram& d)
{
    std::vector<TCustomDiagramLine*> lines;
    for (int i = 0; i < d.LineCount(); ++i)
        if (d.Lines(i)->Selected())
            lines.push_back(d.Lines(i));
    return lines;
}

} // namespace

TDiagramShapeColor::TDiagramShapeColor(QObject* parent) : TDiagramAction(parent), ChooseColor(ChooseColorDefault) {}

bool TDiagramShapeColor::IsEnabledFor(TatDiagram& d) const
{
    return d.SelectedBlockCount() > 0;
}

void TDiagramShapeColor::ExecuteOn(TatDiagram& d)
{
    TColor color = clWhite;
    if (!ChooseColor(color))
        return;
    EditStep step(d, "color");
    // Property changes of the objects do not reach the document on their own.
    step.MarkChanged();
    for (TCustomDiagramBlock* b : SelectedBlocks(d)) {
        b->SetColor(color);
        b->SetSelColor(color);
    }
    step.Commit();
}

TDiagramLineColor::TDiagramLineColor(QObject* parent) : TDiagramAction(parent), ChooseColor(ChooseColorDefault) {}

bool TDiagramLineColor::IsEnabledFor(TatDiagram& d) const
{
    return d.SelectedCount() > 0;
}

void TDiagramLineColor::ExecuteOn(TatDiagram& d)
{
    TColor color = clWhite;
    if (!ChooseColor(color))
        return;
    EditStep step(d, "line color");
    // Property changes of the objects do not reach the document on their own.
    step.MarkChanged();
    for (TCustomDiagramBlock* b : SelectedBlocks(d))
        b->Pen()->SetColor(color);
    for (TCustomDiagramLine* l : SelectedLines(d)) {
        l->Pen()->SetColor(color);
        l->SelPen()->SetColor(color);
    }
    step.Commit();
}

TDiagramBlockPicture::TDiagramBlockPicture(QObject* parent)
    : TDiagramAction(parent), ChooseFile(ChoosePictureFileDefault)
{
}

bool TDiagramBlockPicture::IsEnabledFor(TatDiagram& d) const
{
    return d.SelectedBlockCount() > 0;
}

void TDiagramBlockPicture::ExecuteOn(TatDiagram& d)
{
    const QString fileName = ChooseFile();
    if (fileName.isEmpty())
        return;
    // The file is read once, before any block changes: a file that cannot be
    // read leaves every block as it was, and the message says which file.
    const bool isBitmap = QFileInfo(fileName).suffix().toUpper() == "BMP";
    TBitmap bitmap;
    TPicture picture;
    try {
        if (isBitmap)
            bitmap.LoadFromFile(fileName);
        else
            picture.LoadFromFile(fileName);
    } catch (const EDiagramError& e) {
        throw EFileError(QStringLiteral("Cannot load picture \"%1\": %2").arg(fileName, e.Message()));
    }
    EditStep step(d, "picture");
    // Property changes of the objects do not reach the document on their own.
    step.MarkChanged();
    for (TCustomDiagramBlock* b : SelectedBlocks(d)) {
        if (isBitmap)
            b->SetBitmap(&bitmap);
        else
            b->SetPicture(&picture);
    }
    step.Commit();
}

TDiagramControlFont::TDiagramControlFont(QObject* parent) : TDiagramAction(parent), ChooseFont(ChooseFontDefault) {}

bool TDiagramControlFont::IsEnabledFor(TatDiagram& d) const
{
    return d.SelectedCount() > 0;
}

void TDiagramControlFont::ExecuteOn(TatDiagram& d)
{
    TFont font;
    if (d.SelectedCount() == 1)
        font.Assign(*d.Selecteds(0)->Font());
    if (!ChooseFont(font))
        return;
    EditStep step(d, "text font");
    // Property changes of the objects do not reach the document on their own.
    step.MarkChanged();
    std::vector<TDiagramControl*> selected;
    for (int i = 0; i < d.SelectedCount(); ++i)
        selected.push_back(d.Selecteds(i));
    for (TDiagramControl* c : selected)
        c->Font()->Assign(font);
    step.Commit();
}

TDiagramGradientSetting::TDiagramGradientSetting(QObject* parent)
    : TDiagramAction(parent), EditGradient([](TDiagramGradient* g) { return ::EditGradient(g, DialogParent()); })
{
}

bool TDiagramGradientSetting::IsEnabledFor(TatDiagram& d) const
{
    return d.SelectedCount() > 0;
}

void TDiagramGradientSetting::ExecuteOn(TatDiagram& d)
{
    TDiagramGradient gradient;
    gradient.SetStartColor(clWhite);
    gradient.SetEndColor(clWhite);
    if (d.SelectedCount() == 1) {
        if (TCustomDiagramBlock* b = d.Selecteds(0)->AsBlock()) {
            gradient.Assign(*b->Gradient());
            // A block without a gradient opens on a plain fill of its colour.
            if (!gradient.Visible()) {
                gradient.SetStartColor(b->Color());
                gradient.SetEndColor(b->Color());
            }
        }
    }
    if (!EditGradient(&gradient))
        return;
    // A gradient chosen here is meant to show.
    gradient.SetVisible(true);
    EditStep step(d, "gradient");
    // Property changes of the objects do not reach the document on their own.
    step.MarkChanged();
    for (TCustomDiagramBlock* b : SelectedBlocks(d))
        b->Gradient()->Assign(gradient);
    step.Commit();
}

TDiagramShadow::TDiagramShadow(QObject* parent)
    : TDiagramAction(parent), EditShadow([](TBlockShadow* s) { return ::EditShadow(s, DialogParent()); })
{
}

bool TDiagramShadow::IsEnabledFor(TatDiagram& d) const
{
    return d.SelectedCount() > 0;
}

void TDiagramShadow::ExecuteOn(TatDiagram& d)
{
    TBlockShadow shadow;
    shadow.SetColor(TColor(0x808080));
    if (d.SelectedCount() == 1)
        if (TCustomDiagramBlock* b = d.Selecteds(0)->AsBlock())
            shadow.Assign(*b->Shadow());
    if (!EditShadow(&shadow))
        return;
    shadow.SetVisible(true);
    EditStep step(d, "shadow");
    // Property changes of the objects do not reach the document on their own.
    step.MarkChanged();
    for (TCustomDiagramBlock* b : SelectedBlocks(d))
        b->Shadow()->Assign(shadow);
    step.Commit();
}

TDiagramArrowShape::TDiagramArrowShape(QObject* parent) : TDiagramAction(parent)
{
    setCheckable(true);
}

bool TDiagramArrowShape::IsEnabledFor(TatDiagram& d) const
{
    return d.SelectedLineCount() > 0;
}

namespace {
// The arrow shape that every selected line has at one end; false when no
// line is selected or the shapes differ.
bool CommonArrowShape(TatDiagram& d, bool source, TArrowShape& common)
{
    bool first = true;
    for (int i = 0; i < d.LineCount(); ++i) {
        TCustomDiagramLine* l = d.Lines(i);
        if (!l->Selected())
            continue;
        const TArrowShape shape = (source ? l->SourceArrow() : l->TargetArrow())->Shape();
        if (first) {
            common = shape;
            first = false;
        } else if (shape != common) {
            return false;
        }
    }
    return !first;
}
} // namespace

bool TDiagramArrowShape::IsCheckedFor(TatDiagram& d) const
{
    // Six actions per end ask the same question of every selected line:
    // within one update pass the answer is worked out once per end.
    struct Answer {
        unsigned pass = 0;
        const TatDiagram* diagram = nullptr;
        bool any = false;
        TArrowShape shape = asNone;
    };
    static Answer answers[2];
    Answer& answer = answers[FSource ? 1 : 0];
    const unsigned pass = ActionUpdater::CurrentPass();
    if (pass == 0 || answer.pass != pass || answer.diagram != &d) {
        answer.any = CommonArrowShape(d, FSource, answer.shape);
        answer.pass = pass;
        answer.diagram = &d;
    }
    return answer.any && answer.shape == FShape;
}

void TDiagramArrowShape::ExecuteOn(TatDiagram& d)
{
    // One step per line: an Undo takes back the last line only.
    for (TCustomDiagramLine* l : SelectedLines(d)) {
        EditStep step(d, "arrow shape");
        step.MarkChanged();
        (FSource ? l->SourceArrow() : l->TargetArrow())->SetShape(FShape);
        step.Commit();
    }
}
