#include "blocks/WinControlBlock.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include "diagram/Canvas.h"
#include "diagram/ErrorSink.h"
#include "diagram/Registry.h"

namespace {

// Counts a nested bounds change so the widget step runs once per change the
// user made, not again for the size the block takes back from the widget.
class ReentryGuard {
public:
    explicit ReentryGuard(int& counter) : FCounter(counter) { ++FCounter; }
    ~ReentryGuard() { --FCounter; }
    ReentryGuard(const ReentryGuard&) = delete;
    ReentryGuard& operator=(const ReentryGuard&) = delete;

private:
    int& FCounter;
};

QWidget* FindWidgetNamed(const QString& name)
{
    if (name.isEmpty())
        return nullptr;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows)
        if (window->objectName() == name)
            return window;
    for (QWidget* window : windows)
        if (QWidget* w = window->findChild<QWidget*>(name))
            return w;
    return nullptr;
}

} // namespace

const TPropInfo& TWinControlBlock::PropTargetControl()
{
    // The widget is no component of ours, so the file names it by object name
    // (left out when there is no widget or it has no name).
    static const TPropInfo p = props::StoredIf(
        props::String<TWinControlBlock>("TargetControl", &TWinControlBlock::TargetControlName,
                                        &TWinControlBlock::SetTargetControlName),
        &TWinControlBlock::IsTargetControlStored);
    return p;
}

const TPropInfo& TWinControlBlock::PropUpdateSize()
{
    static const TPropInfo p =
        props::Bool<TWinControlBlock>("UpdateSize", &TWinControlBlock::UpdateSize, &TWinControlBlock::SetUpdateSize, false);
    return p;
}

const TPropInfo& TWinControlBlock::PropUpdatePos()
{
    static const TPropInfo p =
        props::Bool<TWinControlBlock>("UpdatePos", &TWinControlBlock::UpdatePos, &TWinControlBlock::SetUpdatePos, false);
    return p;
}

const TClassInfo& TWinControlBlock::StaticClassInfo()
{
    // Its own order: ShowHint, Hint, ParentShowHint, and none of the look.
    static const TClassInfo info{"TWinControlBlock", &TCustomDiagramBlock::StaticClassInfo(),
        [](TComponent* owner) -> TComponent* { return new TWinControlBlock(owner); },
        {&PropName(), &PropTag(), &PropLeft(), &PropTop(), &PropWidth(), &PropHeight(), &PropStrings(),
         &PropAlignment(), &PropVertAlign(), &PropClipText(), &PropWordWrap(), &PropTextCells(),
         &PropRestrictions(), &PropFont(), &PropDiagramFont(), &PropMinWidth(), &PropMinHeight(),
         &PropShowHint(), &PropHint(), &PropParentShowHint(), &PropCursor(), &PropTargetControl(),
         &PropUpdateSize(), &PropUpdatePos()},
        {}};
    return info;
}

TWinControlBlock::TWinControlBlock(TComponent* owner)
    : TCustomDiagramBlock(owner)
{
    SetShape(bsNoShape);
    TControlRestrictions r = Restrictions();
    r.Include(crNoRotation);
    r.Include(crNoEdit);
    SetRestrictions(r);
    FLastBounds = BlockRect();
}

TWinControlBlock::~TWinControlBlock()
{
    QObject::disconnect(FDestroyedConnection);
}

QWidget* TWinControlBlock::TargetControl() const
{
    return FTargetControl.data();
}

void TWinControlBlock::SetTargetControl(QWidget* value)
{
    if (value == FTargetControl.data())
        return;
    QObject::disconnect(FDestroyedConnection);
    FTargetControl = value;
    FPendingTargetName.clear();
    if (value) {
        // Runs from Qt's destruction of the widget: nothing may escape into it.
        FDestroyedConnection = QObject::connect(value, &QObject::destroyed, [this] {
            RunReportingErrors([this] { TargetDestroyed(); });
        });
        SetWidth(value->width());
        SetHeight(value->height());
    }
    Changed();
}

QString TWinControlBlock::TargetControlName() const
{
    if (FTargetControl)
        return FTargetControl->objectName();
    return FPendingTargetName;
}

void TWinControlBlock::SetTargetControlName(const QString& name)
{
    if (name.isEmpty()) {
        SetTargetControl(nullptr);
        return;
    }
    // While a stream is read the widget is found once the block has its
    // stored size, so the widget's size does not overwrite it.
    if (IsReading() || IsLoading()) {
        FPendingTargetName = name;
        return;
    }
    if (QWidget* w = FindWidgetNamed(name))
        SetTargetControl(w);
    else
        FPendingTargetName = name;
}

void TWinControlBlock::ResolvePendingTarget()
{
    if (FPendingTargetName.isEmpty() || FTargetControl)
        return;
    if (QWidget* w = FindWidgetNamed(FPendingTargetName))
        SetTargetControl(w);
}

void TWinControlBlock::TargetDestroyed()
{
    // The block keeps its size; only the picture goes.
    FTargetControl.clear();
    FDestroyedConnection = {};
    Changed();
}

void TWinControlBlock::Loaded()
{
    TCustomDiagramBlock::Loaded();
    ResolvePendingTarget();
    FLastBounds = BlockRect();
}

void TWinControlBlock::BoundsChanged()
{
    if (FTargetControl && FUpdating == 0) {
        ReentryGuard guard(FUpdating);
        QWidget* w = FTargetControl.data();
        if (FUpdateSize)
            w->resize(Width(), Height());
        if (FUpdatePos)
            w->move(w->x() + (Left() - FLastBounds.Left), w->y() + (Top() - FLastBounds.Top));
        // The block takes the size the widget accepted (its minimum or maximum may differ).
        SetWidth(w->width());
        SetHeight(w->height());
    }
    FLastBounds = BlockRect();
}

void TWinControlBlock::DrawBlock(TCanvas* canvas, const TRect& r)
{
    TCustomDiagramBlock::DrawBlock(canvas, r);
    if (!FTargetControl)
        return;
    // The widget's own picture at its own pixel size, whatever the zoom.
    const QImage picture = FTargetControl->grab().toImage();
    canvas->Draw(r.Left, r.Top, picture);
}

void RegisterMiscBlocks()
{
    RegisterDControl(&TWinControlBlock::StaticClassInfo(), {}, "WinControl", QStringLiteral("Misc"));
}
