/*
 * Shows a diagram's printed pages in a dialog, one at a time and scaled. SetupPreview has the
 * diagram render its pages once into pictures that the window owns. The buttons and the zoom menu
 * then change just the page number or the zoom factor and call RefreshPreview, which lends the
 * page control a plain pointer to one picture and has LayoutPage size and place it. Because that
 * pointer is borrowed, the control must be given null before the pictures are freed. Printing goes
 * back to the diagram and does not use the pictures.
 */
#include "output/preview/DiagramPreview.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPicture>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

#include "control/Diagram.h"
#include "diagram/ErrorSink.h"
#include "diagram/Errors.h"
#include "diagram/Rounding.h"
#include "control/render/CurrentPrinter.h"
#include "output/preview/PagePreview.h"

namespace {

enum TGlyph { glPrevious, glNext, glPrint, glZoom, glClose };

// Small drawn glyphs, so the window needs no picture files.
QIcon Glyph(TGlyph kind)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    switch (kind) {
    case glPrevious:
    case glNext: {
        QPainterPath arrow;
        const bool left = kind == glPrevious;
        // Both arrows share this path with the x values swapped: the left one has its base at x =
        // 11 and its tip at 4, the right one its base at 5 and its tip at 12.
        arrow.moveTo(left ? 11 : 5, 3);
        arrow.lineTo(left ? 4 : 12, 8);
        arrow.lineTo(left ? 11 : 5, 13);
        arrow.closeSubpath();
        p.fillPath(arrow, Qt::black);
        break;
    }
    case glPrint:
        // Painted back to front: the grey box covers the bottom edge of the upper sheet, and the
        // lower sheet then covers part of the box.
        p.setBrush(Qt::white);
        p.drawRect(4, 1, 8, 6);
        p.setBrush(Qt::lightGray);
        p.drawRect(1, 6, 14, 6);
        p.setBrush(Qt::white);
        p.drawRect(4, 10, 8, 5);
        break;
    case glZoom:
        p.setPen(QPen(Qt::black, 2));
        p.drawEllipse(2, 2, 8, 8);
        p.drawLine(9, 9, 14, 14);
        break;
    case glClose:
        p.setPen(QPen(Qt::black, 2));
        p.drawLine(4, 4, 12, 12);
        p.drawLine(12, 4, 4, 12);
        break;
    }
    return QIcon(pixmap);
}

QToolButton* FlatButton(QWidget* parent, TGlyph glyph, const QString& hint, const QRect& geometry)
{
    auto* b = new QToolButton(parent);
    b->setAutoRaise(true);
    b->setIcon(Glyph(glyph));
    b->setToolTip(hint);
    b->setGeometry(geometry);
    // A click must not take the keyboard focus away from where it was.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

} // namespace

TfmDiagramPreview::TfmDiagramPreview(QWidget* parent)
    : QDialog(parent)
{
    // The resolution is read once, before any widget is built, and LayoutPage keeps converting
    // with it for as long as the window lives.
    const TPrinterPage printer = CurrentPrinterPage();
    FPrinterDpiX = printer.DpiX;
    FPrinterDpiY = printer.DpiY;
    FormCreate();
}

// FPages is destroyed before the QDialog base deletes its child widgets, so without this call the
// control would hold a dangling pointer in between.
TfmDiagramPreview::~TfmDiagramPreview()
{
    // The page control shows pictures this window owns: it lets go first.
    FPagePreview->SetPage(nullptr);
}

void TfmDiagramPreview::FormCreate()
{
    setWindowTitle(QStringLiteral("Diagram Print Preview"));
    resize(695, 480);
    setWindowState(windowState() | Qt::WindowMaximized);

    pnToolbar = new QWidget(this);
    pnToolbar->setFixedHeight(28);
    pnPage = new QLabel(QStringLiteral("Page 1/1"), pnToolbar);
    pnPage->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pnPage->setAlignment(Qt::AlignCenter);
    pnPage->setGeometry(4, 4, 84, 20);
    btPreviousPage = FlatButton(pnToolbar, glPrevious, QStringLiteral("Previous page"), QRect(94, 3, 23, 22));
    btNextPage = FlatButton(pnToolbar, glNext, QStringLiteral("Next page"), QRect(117, 3, 23, 22));
    btPrint = FlatButton(pnToolbar, glPrint, QStringLiteral("Print"), QRect(146, 3, 23, 22));
    btZoom = FlatButton(pnToolbar, glZoom, QString(), QRect(176, 3, 57, 22));
    btZoom->setText(QStringLiteral("100%"));
    btZoom->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    SpeedButton2 = FlatButton(pnToolbar, glClose, QStringLiteral("Close"), QRect(239, 3, 23, 22));

    ScrollBox1 = new QScrollArea(this);
    // LayoutPage sizes the content widget itself, so the scroll area must not stretch it.
    ScrollBox1->setWidgetResizable(false);
    FContent = new QWidget;
    FPagePreview = new TPagePreview(FContent);
    // The content widget was made without a parent; the scroll area takes ownership of it here.
    ScrollBox1->setWidget(FContent);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(pnToolbar);
    layout->addWidget(ScrollBox1, 1);

    pmZoom = new QMenu(this);
    // The tag is the zoom in percent. It makes the menu text and also travels as the action's
    // data, from which N101Click reads it back.
    const struct {
        const char* name;
        int tag;
    } items[] = {{"N5001", 500}, {"N2001", 200}, {"N1501", 150}, {"N1001", 100},
                 {"N751", 75},   {"N501", 50},   {"N251", 25},   {"N101", 10}};
    for (const auto& item : items) {
        QAction* a = pmZoom->addAction(QStringLiteral("%1%").arg(item.tag));
        a->setObjectName(QString::fromLatin1(item.name));
        a->setData(item.tag);
    }
    connect(pmZoom, &QMenu::triggered, this, [this](QAction* a) { N101Click(a); });
    connect(btPreviousPage, &QToolButton::clicked, this, [this] { Guarded(&TfmDiagramPreview::btPreviousPageClick); });
    connect(btNextPage, &QToolButton::clicked, this, [this] { Guarded(&TfmDiagramPreview::btNextPageClick); });
    connect(btPrint, &QToolButton::clicked, this, [this] { Guarded(&TfmDiagramPreview::btPrintClick); });
    connect(btZoom, &QToolButton::clicked, this, [this] { Guarded(&TfmDiagramPreview::btZoomClick); });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });

    // The window sees the scrolling keys before any of its controls.
    installEventFilter(this);
    // The search goes to any depth but finds just the widgets that exist by now, so this loop has
    // to stay after everything is built. A widget added later needs the filter installed
    // separately.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
}

void TfmDiagramPreview::SetupPreview(TatDiagram* diagram)
{
    FDiagram = diagram;
    FCurrentPage = 1;
    FPreviewZoom = 1.0;
    // The control lets go of its picture before clear() frees it. The order matters when the
    // window is set up a second time.
    FPagePreview->SetPage(nullptr);
    FPages.clear();
    FPages = diagram->PageMetafiles();
    // The pages keep the size they were rendered at, whatever the print
    // dialog changes later.
    const TPrinterPage page = CurrentPrinterPage();
    FPageWidth = page.Width;
    FPageHeight = page.Height;
    RefreshPreview();
}

void TfmDiagramPreview::RefreshPreview()
{
    pnPage->setText(QStringLiteral("Page %1/%2").arg(FCurrentPage).arg(PageTotal()));
    btZoom->setText(QStringLiteral("%1%").arg(qm::Trunc(FPreviewZoom * 100)));
    // Page numbers start at 1 and the vector at 0. With no pages, page 1 is out of range, so the
    // control gets null and the label reads "Page 1/0".
    QPicture* page = FCurrentPage >= 1 && FCurrentPage <= PageTotal() ? FPages[std::size_t(FCurrentPage - 1)].get() : nullptr;
    FPagePreview->SetPage(page);
    LayoutPage();
}

// Converts printer pixels to screen pixels. A page 4800 wide at 600 dpi, shown at 50 % on a 96 dpi
// screen, gives 4800 * 0.5 * 96 / 600 = 384, and the control becomes 389 wide. The zoom is a
// double, so the division loses no fraction before rounding. A resolution of zero or less gives
// size 0 instead of a division by zero.
void TfmDiagramPreview::LayoutPage()
{
    const int screen = FDiagram ? FDiagram->ScreenDPI() : 96;
    const int w = FPrinterDpiX > 0 ? qm::Round(FPageWidth * FPreviewZoom * screen / FPrinterDpiX) : 0;
    const int h = FPrinterDpiY > 0 ? qm::Round(FPageHeight * FPreviewZoom * screen / FPrinterDpiY) : 0;
    FPagePreview->resize(w + 5, h + 5);
    // Each layout starts and ends at the top left corner, so changing the page or the zoom gives
    // up the scroll position.
    ScrollBox1->horizontalScrollBar()->setValue(0);
    ScrollBox1->verticalScrollBar()->setValue(0);
    // Centred while smaller than the box, else 6 pixels from its edge.
    const int clientW = ScrollBox1->viewport()->width();
    const int clientH = ScrollBox1->viewport()->height();
    // In a view 700 wide, a control of 389 lies at (700 - 389) / 2 = 155. One of 1541 lies at 6,
    // and the content grows to 6 + 1541 + 6 = 1553 so that it can be scrolled.
    const int left = FPagePreview->width() < clientW - 12 ? (clientW - FPagePreview->width()) / 2 : 6;
    const int top = FPagePreview->height() < clientH - 12 ? (clientH - FPagePreview->height()) / 2 : 6;
    FPagePreview->move(left, top);
    FContent->resize(std::max(clientW, left + FPagePreview->width() + 6), std::max(clientH, top + FPagePreview->height() + 6));
    ScrollBox1->horizontalScrollBar()->setValue(0);
    ScrollBox1->verticalScrollBar()->setValue(0);
    FPagePreview->repaint();
}

void TfmDiagramPreview::btPreviousPageClick()
{
    // On the first page the number stays, but the refresh still runs and scrolls back to the top.
    if (FCurrentPage > 1)
        --FCurrentPage;
    RefreshPreview();
}

void TfmDiagramPreview::btNextPageClick()
{
    // With no pages the total is 0, so the number stays at 1.
    if (FCurrentPage < PageTotal())
        ++FCurrentPage;
    RefreshPreview();
}

void TfmDiagramPreview::btPrintClick()
{
    // Without a diagram the dialog does not open, and cancelling it prints nothing.
    if (FDiagram && ExecPrintDialog())
        FDiagram->Print();
}

void TfmDiagramPreview::btZoomClick()
{
    // popup() returns at once; the choice arrives later through the menu's triggered signal.
    pmZoom->popup(btZoom->mapToGlobal(QPoint(0, btZoom->height() + 1)));
}

void TfmDiagramPreview::N101Click(QAction* item)
{
    if (!item)
        return;
    // An item tagged 75 gives a factor of 0.75. The current page is kept.
    FPreviewZoom = item->data().toInt() / 100.0;
    RefreshPreview();
}

void TfmDiagramPreview::SpeedButton2Click()
{
    close();
}

bool TfmDiagramPreview::FormKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    const bool shift = modifiers.testFlag(Qt::ShiftModifier);
    // Shift alone chooses the bar. Left does the same as Up and Right the same as Down, so a plain
    // Left scrolls vertically.
    QScrollBar* bar = shift ? ScrollBox1->horizontalScrollBar() : ScrollBox1->verticalScrollBar();
    const int pageStep = shift ? ScrollBox1->width() : ScrollBox1->height();
    int position = bar->value();
    switch (key) {
    case Qt::Key_PageUp:
        position -= pageStep;
        break;
    case Qt::Key_PageDown:
        position += pageStep;
        break;
    case Qt::Key_Home:
        position = 0;
        break;
    case Qt::Key_End:
        position = bar->maximum();
        break;
    case Qt::Key_Left:
    case Qt::Key_Up:
        position -= bar->singleStep();
        break;
    case Qt::Key_Right:
    case Qt::Key_Down:
        position += bar->singleStep();
        break;
    default:
        return false;
    }
    // The position may lie out of range here, and the bar clamps it: PageUp from 100 with a step
    // of 400 asks for -300 and lands on 0.
    bar->setValue(position);
    return true;
}

bool TfmDiagramPreview::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Returning true consumes the key, so the focused control does not scroll a second time.
        // Other keys, such as Escape, go on to their usual handling.
        if (FormKeyDown(key->key(), key->modifiers()))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

bool TfmDiagramPreview::ExecPrintDialog()
{
    QPrintDialog dialog(&CurrentPrinter(), this);
    return dialog.exec() == QDialog::Accepted;
}

void TfmDiagramPreview::Guarded(void (TfmDiagramPreview::*action)())
{
    RunReportingErrors([this, action] { (this->*action)(); });
}

// The preview is modal: the diagram cannot change while its pages show.
void ShowPreview(TatDiagram* diagram)
{
    // Counting the pages first reports a missing printer before any window opens.
    diagram->PageCount();
    // The top-level window becomes the parent, so the dialog belongs to the whole window and not
    // to an embedded control. Without an editor parent it stands alone.
    QWidget* parent = diagram->EditorParent();
    TfmDiagramPreview window(parent ? parent->window() : nullptr);
    window.SetupPreview(diagram);
    window.setWindowState(window.windowState() | Qt::WindowMaximized);
    // exec() returns once the window has closed, so a local object is enough, and the diagram has
    // to stay alive until then.
    window.exec();
}
