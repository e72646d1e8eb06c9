/*
 * Edits a shadow's colour and offsets in a modal dialog and paints its preview. The controls write
 * straight into a working shadow owned by the dialog, and the preview widget, which points at that
 * same object, is then asked to repaint. The caller's shadow is read before the dialog runs and
 * written only after acceptance, so Cancel needs no undo.
 */
#include "blocks/ShadowEditor.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

#include "blocks/BlockShadow.h"
#include "diagram/Canvas.h"
#include "diagram/ErrorSink.h"
#include "diagram/Graphics.h"

void PaintShadowPreview(TCanvas* canvas, const TRect& area, const TBlockShadow& shadow)
{
    PenBrushGuard saved(canvas);
    canvas->Pen()->SetColor(clSilver);
    canvas->Pen()->SetWidth(1);
    canvas->Pen()->SetStyle(psSolid);
    canvas->Brush()->SetStyle(bsClear);
    TRect frame{area.Left + 1, area.Top + 1, area.Right - 1, area.Bottom - 1};
    canvas->Rectangle(frame);
    // The inset of 15 leaves room for the shadow. In a 153 by 97 area the frame runs from (1, 1)
    // to (152, 96) and the block from (16, 16) to (137, 81), so an offset above 15 carries the
    // shadow across the frame.
    TRect block{frame.Left + 15, frame.Top + 15, frame.Right - 15, frame.Bottom - 15};
    canvas->Pen()->SetColor(shadow.Color());
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(shadow.Color());
    canvas->Rectangle(block.Left + shadow.HOffset(), block.Top + shadow.VOffset(), block.Right + shadow.HOffset(),
                      block.Bottom + shadow.VOffset());
    canvas->Pen()->SetColor(clSilver);
    canvas->Brush()->SetColor(clWhite);
    canvas->Rectangle(block);
}

namespace {

class TShadowPreview : public QWidget {
public:
    TShadowPreview(TBlockShadow* shadow, QWidget* parent) : QWidget(parent), FShadow(shadow) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        // A preview that fails to paint stays blank and says why; the dialog goes on.
        RunReportingErrors([&] {
            QPainter painter(this);
            painter.fillRect(rect(), palette().window());
            TCanvas canvas(&painter);
            PaintShadowPreview(&canvas, {0, 0, width(), height()}, *FShadow);
        });
    }

private:
    // Not owned. The editor's members go before its child widgets do, so the preview must not use
    // this pointer while it is being destroyed.
    TBlockShadow* FShadow;
};

} // namespace

TShadowEditor::TShadowEditor(QWidget* parent)
    : QDialog(parent, Qt::Tool)
    , FShadow(std::make_unique<TBlockShadow>())
{
    setWindowTitle(QStringLiteral("ShadowEditor"));
    auto* grid = new QGridLayout(this);
    auto* colorRow = new QHBoxLayout;
    colorRow->addWidget(new QLabel(QStringLiteral("Shadow color"), this));
    FColor = new TColorPanel(this);
    FColor->setFixedSize(60, 20);
    colorRow->addWidget(FColor);
    colorRow->addStretch();
    grid->addLayout(colorRow, 0, 0, 1, 2);

    FPreview = new TShadowPreview(FShadow.get(), this);
    FPreview->setMinimumSize(153, 97);
    grid->addWidget(FPreview, 1, 0);
    FVertical = new TUpDown(Qt::Vertical, this);
    FVertical->SetRange(-100, 100);
    // VOffset is added to the top and bottom edges, so a step of -1 moves the shadow up.
    FVertical->SetIncrement(-1);
    grid->addWidget(FVertical, 1, 1);
    FHorizontal = new TUpDown(Qt::Horizontal, this);
    FHorizontal->SetRange(-100, 100);
    grid->addWidget(FHorizontal, 2, 0, Qt::AlignLeft);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    FOk = new QPushButton(QStringLiteral("OK"), this);
    FOk->setDefault(true);
    FCancel = new QPushButton(QStringLiteral("Cancel"), this);
    buttons->addWidget(FOk);
    buttons->addWidget(FCancel);
    grid->addLayout(buttons, 3, 0, 1, 2);

    connect(FOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(FCancel, &QPushButton::clicked, this, &QDialog::reject);
    FVertical->OnChange = [this](int v) {
        FShadow->SetVOffset(v);
        FPreview->update();
    };
    FHorizontal->OnChange = [this](int v) {
        FShadow->SetHOffset(v);
        FPreview->update();
    };
    FColor->OnClick = [this] {
        TColor c = FColor->Color();
        // The chooser starts from the panel's colour, which is gray for an invisible shadow. With
        // no chooser, or when it returns false, nothing changes.
        if (!ChooseColor || !ChooseColor(this, c))
            return;
        FColor->SetColor(c);
        FShadow->SetColor(c);
        FPreview->update();
    };
    // Sized first, because centring uses the resulting width and height.
    adjustSize();
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

// Defined here because the header only declares TBlockShadow, and the unique_ptr needs the
// complete type to delete it.
TShadowEditor::~TShadowEditor() = default;

bool TShadowEditor::EditShadow(TBlockShadow* shadow)
{
    FShadow->Assign(*shadow);
    FVertical->SetPosition(FShadow->VOffset());
    FHorizontal->SetPosition(FShadow->HOffset());
    // Gray marks an invisible shadow on the panel only; accepting without picking a colour keeps
    // the shadow's own.
    FColor->SetColor(FShadow->Visible() ? FShadow->Color() : clGray);
    FPreview->update();
    if (exec() != QDialog::Accepted)
        return false;
    shadow->Assign(*FShadow);
    return true;
}

bool EditShadow(TBlockShadow* shadow, QWidget* parent)
{
    TShadowEditor editor(parent);
    return editor.EditShadow(shadow);
}
