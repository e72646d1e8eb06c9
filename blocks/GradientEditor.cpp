/*
 * Lets the user edit a gradient in a modal dialog without touching the original until OK.
 * EditGradient copies the caller's gradient into a working one, ShowGradient fills the controls
 * from it, and the controls write back to that copy and repaint the preview. Accepting copies the
 * result out; the free function wraps this in a dialog that lives for one call.
 */
#include "blocks/GradientEditor.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

#include "blocks/DiagramGradient.h"
#include "diagram/Canvas.h"
#include "diagram/ErrorSink.h"

namespace {

// Paints a gradient over its whole area, whether or not the gradient is visible.
class TGradientPreview : public QWidget {
public:
    // The gradient is borrowed from the dialog and read afresh at each paint, so update() is
    // enough after a change.
    TGradientPreview(TDiagramGradient* gradient, QWidget* parent) : QWidget(parent), FGradient(gradient) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        // A preview that fails to paint stays blank and says why; the dialog goes on.
        RunReportingErrors([&] {
            QPainter painter(this);
            TCanvas canvas(&painter);
            FGradient->Paint(&canvas, {0, 0, width(), height()}, 0);
        });
    }

private:
    TDiagramGradient* FGradient;
};

void CenterOnScreen(QWidget* w)
{
    // Without a primary screen the dialog keeps its position.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect area = screen->availableGeometry();
        w->move(area.center() - QPoint(w->width() / 2, w->height() / 2));
    }
}

} // namespace

TGradientEditor::TGradientEditor(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::MSWindowsFixedSizeDialogHint)
    , FGradient(std::make_unique<TDiagramGradient>())
{
    setWindowTitle(QStringLiteral("Diagram gradient selection"));
    setFixedSize(353, 314);

    auto* startLabel = new QLabel(QStringLiteral("Gradient start color"), this);
    startLabel->setGeometry(8, 8, 120, 16);
    FStart = new TColorPanel(this);
    FStart->setGeometry(8, 26, 160, 24);
    auto* endLabel = new QLabel(QStringLiteral("Gradient end color"), this);
    endLabel->setGeometry(185, 8, 120, 16);
    FEnd = new TColorPanel(this);
    FEnd->setGeometry(185, 26, 160, 24);
    auto* typeLabel = new QLabel(QStringLiteral("Gradient type"), this);
    typeLabel->setGeometry(8, 58, 120, 16);
    FType = new QComboBox(this);
    FType->setGeometry(8, 76, 337, 24);
    // List positions double as direction values in the handler and in ShowGradient, so the
    // enumeration must start at zero and have no gaps.
    for (int i = grTopBottom; i <= grVertOutIn; ++i)
        FType->addItem(GradientDirectionText(TGradientDirection(i)));
    auto* previewLabel = new QLabel(QStringLiteral("Preview"), this);
    previewLabel->setGeometry(8, 106, 120, 16);
    FPreview = new TGradientPreview(FGradient.get(), this);
    FPreview->setGeometry(8, 124, 337, 153);
    FOk = new QPushButton(QStringLiteral("OK"), this);
    FOk->setGeometry(189, 284, 75, 25);
    FOk->setDefault(true);
    FCancel = new QPushButton(QStringLiteral("Cancel"), this);
    FCancel->setGeometry(270, 284, 75, 25);

    connect(FOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(FCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Connected after the list is filled, because adding the first item selects it and would fire
    // this handler.
    connect(FType, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            FGradient->SetDirection(TGradientDirection(index));
        FPreview->update();
    });
    auto choose = [this](TColorPanel* panel, bool start) {
        // The picker starts from the panel's colour and changes it in place. Cancelling leaves
        // panel and gradient as they were.
        TColor c = panel->Color();
        if (!ChooseColor || !ChooseColor(this, c))
            return;
        panel->SetColor(c);
        if (start)
            FGradient->SetStartColor(c);
        else
            FGradient->SetEndColor(c);
        FPreview->update();
    };
    // The helper is captured by value, since it is a local that ends with the constructor.
    FStart->OnClick = [this, choose] { choose(FStart, true); };
    FEnd->OnClick = [this, choose] { choose(FEnd, false); };
    CenterOnScreen(this);
}

// Defined here because the header only declares TDiagramGradient, and the unique pointer needs the
// full type to delete it.
TGradientEditor::~TGradientEditor() = default;

void TGradientEditor::ShowGradient()
{
    FType->setCurrentIndex(int(FGradient->Direction()));
    FStart->SetColor(FGradient->StartColor());
    FEnd->SetColor(FGradient->EndColor());
    // Needed even after setting the list, which sends no signal when its index stays the same.
    FPreview->update();
}

bool TGradientEditor::EditGradient(TDiagramGradient* gradient)
{
    FGradient->Assign(*gradient);
    ShowGradient();
    // Escape and closing the window count as a rejection too.
    if (exec() != QDialog::Accepted)
        return false;
    gradient->Assign(*FGradient);
    return true;
}

bool EditGradient(TDiagramGradient* gradient, QWidget* parent)
{
    TGradientEditor editor(parent);
    return editor.EditGradient(gradient);
}
