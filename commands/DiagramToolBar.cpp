/*
 * Lays out a bar of buttons for drawing the registered object classes, plus fixed ones for the
 * pointer and for deleting. Changing the mode, category, button set or size leads to
 * RebuildButtons, which remakes the actions when their number no longer fits the registry and then
 * makes all buttons anew. Buttons find their actions by position in FActions, so the order set in
 * RebuildActions matters. A click goes from the button to its action and on to the diagram, and
 * the resulting state comes back through Sync.
 */
#include "commands/DiagramToolBar.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>

#include "blocks/CustomDiagramBlock.h"
#include "commands/BlockGlyphs.h"
#include "commands/EditActions.h"
#include "commands/ImageList.h"
#include "diagram/Errors.h"
#include "diagram/Registry.h"
#include "diagram/TypeInfo.h"
#include "control/Diagram.h"
#include "lines/CustomDiagramLine.h"
#include "lines/DiagramPolyLine.h"
#include "blocks/PolygonBlock.h"

namespace {

// What drawing an object of the entry's class asks of the user.
QString InsertHint(const TRegDControl& entry)
{
    // The classes drawn by clicks are tested first, so one that also derives from
    // TCustomDiagramLine still gets the click hint. An entry without a class falls through to the
    // last text.
    const TClassInfo* cls = entry.DControlClass;
    if (cls && (cls->InheritsFrom(TDiagramPolyLine::StaticClassInfo()) || cls->InheritsFrom(TPolygonBlock::StaticClassInfo())))
        return QStringLiteral("Draws %1: click each point, double-click the last").arg(entry.Caption);
    if (cls && cls->InheritsFrom(TCustomDiagramLine::StaticClassInfo()))
        return QStringLiteral("Draws %1: drag from one shape to another; its ends stay attached").arg(entry.Caption);
    return QStringLiteral("Draws %1: drag out its size on the drawing, or click for the default size").arg(entry.Caption);
}
// Room left after each fixed button.
constexpr int FixedButtonGap = 5;

// Fuchsia is the transparent colour of button glyphs.
QImage WithoutFuchsia(QImage image)
{
    // Works on its own copy: scanLine detaches the image from the caller's. Pixels are read as
    // 32-bit values, so the image must have such a format. The mask leaves alpha out of the
    // comparison, and only the exact colour becomes transparent.
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((row[x] & 0xFFFFFF) == 0xFF00FF)
                row[x] = 0;
    }
    return image;
}

QPixmap PixmapOf(const QImage& image)
{
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(image.devicePixelRatio());
    return pixmap;
}
} // namespace

TDiagramButton::TDiagramButton(TDiagramAction* action, QWidget* parent) : QToolButton(parent), FAction(action)
{
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setFocusPolicy(Qt::NoFocus);
    if (action) {
        setToolTip(action->toolTip());
        setStatusTip(action->statusTip());
        connect(action, &QAction::changed, this, [this] { Sync(); });
        // The action runs its own update after executing; the button then
        // takes the state back, whatever a checkable button did to itself.
        connect(this, &QToolButton::clicked, this, [this] {
            if (FAction)
                FAction->trigger();
            Sync();
        });
    }
    Sync();
}

void TDiagramButton::SetGlyph(const QImage& glyph)
{
    FGlyph = glyph;
    const qreal ratio = glyph.isNull() ? 1 : glyph.devicePixelRatio();
    const int logicalWidth = qRound(glyph.width() / ratio);
    const int logicalHeight = qRound(glyph.height() / ratio);
    // A picture wider than high holds two side by side, normal then disabled. The test uses
    // logical sizes, while the halves are cut in device pixels: 64 by 32 at ratio 2 counts as 32
    // by 16, is cut into two 32-pixel halves and gets an icon size of 16 by 16.
    FNumGlyphs = logicalWidth > logicalHeight ? 2 : 1;
    QIcon icon;
    if (glyph.isNull()) {
        setIcon(icon);
        return;
    }
    if (FNumGlyphs == 2) {
        const int half = glyph.width() / 2;
        QImage normal = glyph.copy(0, 0, half, glyph.height());
        QImage disabled = glyph.copy(half, 0, glyph.width() - half, glyph.height());
        normal.setDevicePixelRatio(ratio);
        disabled.setDevicePixelRatio(ratio);
        icon.addPixmap(PixmapOf(normal), QIcon::Normal);
        icon.addPixmap(PixmapOf(disabled), QIcon::Disabled);
        setIconSize(QSize(logicalWidth / 2, logicalHeight));
    } else {
        icon.addPixmap(PixmapOf(glyph), QIcon::Normal);
        setIconSize(QSize(logicalWidth, logicalHeight));
    }
    setIcon(icon);
}

void TDiagramButton::Sync()
{
    const bool enabled = FAction && FAction->isEnabled();
    // A button outside any group never stays down, even if its click toggled it; the setChecked
    // below takes that back.
    const bool down = enabled && FGroupIndex > 0 && FAction->isChecked();
    if (isEnabled() != enabled)
        setEnabled(enabled);
    if (isChecked() != down)
        setChecked(down);
    // One pressed button per group: the others of the group come up.
    if (down && parentWidget())
        for (auto* other : parentWidget()->findChildren<TDiagramButton*>(Qt::FindDirectChildrenOnly))
            if (other != this && other->FGroupIndex == FGroupIndex && other->isChecked())
                other->setChecked(false);
}

TDiagramToolBar::TDiagramToolBar(QWidget* parent) : QWidget(parent)
{
    // A panel with no caption and no bevel of its own, showing hints.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    RebuildButtons();
}

TDiagramToolBar::~TDiagramToolBar()
{
    // Ends the registration whose callback captures this bar; otherwise a later change in the list
    // would call a destroyed object.
    SetImages(nullptr);
    DestroyButtons();
    DestroyActions();
}

void TDiagramToolBar::SetFlatButtons(bool value)
{
    if (value == FFlatButtons)
        return;
    FFlatButtons = value;
    RebuildButtons();
}

void TDiagramToolBar::SetButtons(TDiagramBarButtons value)
{
    if (value == FButtons)
        return;
    FButtons = value;
    if (FMode == tmConnections)
        FButtons.Exclude(dbBlocks);
    RebuildButtons();
}

void TDiagramToolBar::SetCategory(const QString& value)
{
    // Letter case counts here: the filter itself ignores it, but a new
    // spelling is a new setting.
    if (value == FCategory)
        return;
    FCategory = value;
    RebuildButtons();
}

TatDiagram* TDiagramToolBar::Diagram() const
{
    if (!FDiagram || FDiagramLife.expired() || FDiagram->IsDestroying())
        return nullptr;
    return FDiagram;
}

void TDiagramToolBar::SetDiagram(TatDiagram* value)
{
    // Also when unchanged: the actions are made afresh for the diagram.
    FDiagram = value;
    FDiagramLife = value ? value->LifeToken() : std::weak_ptr<const void>();
    // Emptying the list makes the count test in RebuildButtons fail, which is what gets the new
    // actions made.
    DestroyActions();
    RebuildButtons();
}

void TDiagramToolBar::SetImages(TImageList* value)
{
    if (FImages) {
        FImages->UnregisterChanges(FImagesLink);
        // Without this, the end of the old list would later clear the pointer to the new one.
        disconnect(FImagesGone);
    }
    FImagesLink = 0;
    FImages = value;
    if (value) {
        FImagesLink = value->RegisterChanges([this] { RebuildButtons(); });
        FImagesGone = connect(value, &QObject::destroyed, this, [this] { FImages = nullptr; });
    }
}

void TDiagramToolBar::SetAlign(TAlign value)
{
    if (value == FAlign)
        return;
    FAlign = value;
    RebuildButtons();
}

void TDiagramToolBar::SetKeepInsertingMode(TKeepInsertingMode value)
{
    if (value == FKeepInsertingMode)
        return;
    FKeepInsertingMode = value;
    // The number of actions stays the same here, so the count test in RebuildButtons would miss
    // the change.
    RebuildActions();
    RebuildButtons();
}

void TDiagramToolBar::SetUncategorizedCategory(const QString& value)
{
    if (value == FUncategorizedCategory)
        return;
    FUncategorizedCategory = value;
    RebuildButtons();
}

void TDiagramToolBar::SetNewLineArrows(TArrowShape source, TArrowShape target)
{
    FNewLineSourceArrow = source;
    FNewLineTargetArrow = target;
    // Existing insert actions are updated in place and no button is remade; the stored pair serves
    // those made later by RebuildActions.
    for (TDiagramAction* a : FActions)
        if (auto* insert = dynamic_cast<TDiagramInsertBlock*>(a))
            insert->SetNewLineArrows(source, target);
}

void TDiagramToolBar::SetMode(TToolbarMode value)
{
    if (value == FMode)
        return;
    FMode = value;
    // Connections choose line classes: block buttons make no sense there,
    // and they stay off when the mode goes back.
    if (FMode == tmConnections)
        FButtons.Exclude(dbBlocks);
    // The two modes use different action classes but the same number of them, so the list is
    // emptied to force a remake.
    DestroyActions();
    RebuildButtons();
}

void TDiagramToolBar::SetButtonSize(int value)
{
    if (value == FButtonSize)
        return;
    FButtonSize = value;
    RebuildButtons();
}

void TDiagramToolBar::DestroyActions()
{
    for (TDiagramAction* a : FActions)
        delete a;
    FActions.clear();
}

void TDiagramToolBar::DestroyButtons()
{
    for (TDiagramButton* b : FButtonList)
        delete b;
    FButtonList.clear();
}

// The order is fixed: the pointer is action 0, delete is action 1 and registry entry i is action i
// + 2. RebuildButtons fetches them by these numbers, and entries its filters leave out still get
// an action.
void TDiagramToolBar::RebuildActions()
{
    DestroyActions();
    TatDiagram* diagram = Diagram();
    auto add = [&](TDiagramAction* a) {
        a->SetDiagram(diagram);
        FActions.push_back(a);
    };
    add(new TDiagramCancelInsert(this));
    FActions.back()->SetHint("Pointer|Selects, moves and resizes objects; stops drawing");
    add(new TDiagramDelete(this));
    FActions.back()->SetHint("Delete|Deletes the selected objects");
    const TRegDControls& registry = RegisteredDControls();
    for (int i = 0; i < registry.Count(); ++i) {
        const TRegDControl& entry = registry.Items(i);
        TDiagramAction* action = nullptr;
        if (FMode == tmObjects) {
            auto* insert = new TDiagramInsertBlock(this);
            insert->SetDControlID(entry.DControlID);
            insert->SetKeepInsertingMode(FKeepInsertingMode);
            insert->SetNewLineArrows(FNewLineSourceArrow, FNewLineTargetArrow);
            action = insert;
        } else {
            auto* connection = new TDiagramConnectionId(this);
            connection->SetConnectionLineID(entry.DControlID);
            action = connection;
        }
        action->setProperty("category", entry.Category);
        // The tip names the button; the status bar says what it does.
        action->SetHint(entry.Caption + "|" + InsertHint(entry));
        add(action);
    }
}

void TDiagramToolBar::RebuildButtons()
{
    const TRegDControls& registry = RegisteredDControls();
    if (ActionCount() != registry.Count() + 2)
        RebuildActions();
    // Built hidden and shown at once, so a rebuild does not flicker.
    setUpdatesEnabled(false);
    DestroyButtons();
    const bool vertical = Vertical();
    auto place = [&](TDiagramButton* b, int position) {
        b->setGeometry(vertical ? QRect(0, position, FButtonSize, FButtonSize)
                                : QRect(position, 0, FButtonSize, FButtonSize));
    };
    auto make = [&](TDiagramAction* action) {
        auto* b = new TDiagramButton(action, this);
        b->SetFlat(FFlatButtons);
        b->setCheckable(true);
        // A click changes what the other buttons show (the pointer comes up
        // as a class goes down): bring them all up to date at once.
        connect(b, &QToolButton::clicked, this, [this] {
            // Runs after the button's own clicked handler, which was connected earlier in its
            // constructor, so the actions see the diagram as the command left it.
            for (TDiagramAction* a : FActions)
                a->Update();
        });
        FButtonList.push_back(b);
        return b;
    };
    // Offset along the bar. With 24-pixel buttons and both fixed ones shown, delete lies at 0, the
    // pointer at 29, and the classes at 58, 82 and so on without gaps.
    int position = 0;
    if (FButtons.Contains(dbDelete)) {
        TDiagramButton* b = make(Actions(1));
        b->setObjectName("Delete");
        place(b, 0);
        LoadButtonGlyph(b, "Delete", TatDiagram::StaticClassInfo().Name);
        position = FButtonSize + FixedButtonGap;
    }
    if (FButtons.Contains(dbCancelInsert)) {
        TDiagramButton* b = make(Actions(0));
        b->setObjectName("CancelInsert");
        // The pointer has a group of its own, so Sync does not raise it for a class button; it
        // comes up when its own action is no longer checked.
        b->SetGroupIndex(2);
        b->SetAllowAllUp(true);
        place(b, position);
        LoadButtonGlyph(b, "CancelInsert", TatDiagram::StaticClassInfo().Name);
        position += FButtonSize + FixedButtonGap;
    }
    if (FButtons.Contains(dbBlocks) || FButtons.Contains(dbLines)) {
        int k = 0;
        for (int i = 0; i < registry.Count(); ++i) {
            const TRegDControl& entry = registry.Items(i);
            // An entry without a category is listed under the name in FUncategorizedCategory: with
            // that set to "Misc", the category "misc" shows it next to entries filed as "Misc". An
            // empty FCategory lets every entry pass this filter.
            const bool uncategorizedHere = entry.Category.isEmpty() && !FUncategorizedCategory.isEmpty()
                                           && FCategory.compare(FUncategorizedCategory, Qt::CaseInsensitive) == 0;
            if (!FCategory.isEmpty() && FCategory.compare(entry.Category, Qt::CaseInsensitive) != 0 && !uncategorizedHere)
                continue;
            const TClassInfo* cls = entry.DControlClass;
            const bool block = cls && cls->InheritsFrom(TCustomDiagramBlock::StaticClassInfo());
            const bool line = cls && cls->InheritsFrom(TCustomDiagramLine::StaticClassInfo());
            // An entry without a class is neither block nor line and stops here, so cls can be
            // used below.
            if (!(block && FButtons.Contains(dbBlocks)) && !(line && FButtons.Contains(dbLines)))
                continue;
            TDiagramButton* b = make(Actions(i + 2));
            b->SetGroupIndex(1);
            b->SetAllowAllUp(true);
            place(b, position + k * FButtonSize);
            LoadButtonGlyph(b, entry.DControlID, cls->Name);
            ++k;
        }
    }
    for (TDiagramButton* b : FButtonList) {
        // The Sync in the constructor ran before the group and the checkable flag were set, so the
        // pressed state has to be taken again.
        b->Sync();
        b->show();
    }
    // A fixed width or height stays in force after the bar turns, so the limits along its length
    // are lifted before the other side is fixed.
    if (vertical) {
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
        setFixedWidth(FButtonSize);
    } else {
        setMinimumWidth(0);
        setMaximumWidth(QWIDGETSIZE_MAX);
        setFixedHeight(FButtonSize);
    }
    updateGeometry();
    setUpdatesEnabled(true);
}

void TDiagramToolBar::LoadButtonGlyph(TDiagramButton* button, const QString& id, const QString& className)
{
    // Stays -1 unless the callback supplies a picture number; a number outside the list also leads
    // on to the search in BlockGlyphs.
    int index = -1;
    if (OnGetImageIndex)
        OnGetImageIndex(id, index);
    if (FImages && index >= 0 && index < FImages->Count()) {
        QImage glyph(FImages->Width(), FImages->Height(), QImage::Format_ARGB32);
        // Whatever the list's picture leaves unpainted keeps this colour and is made transparent
        // by WithoutFuchsia.
        glyph.fill(QColor(0xFF, 0x00, 0xFF));
        {
            QPainter painter(&glyph);
            FImages->Draw(painter, 0, 0, index);
        }
        button->SetGlyph(WithoutFuchsia(glyph));
        return;
    }
    QImage glyph;
    try {
        // The search goes from the particular to the general: the id, then the class, then a
        // common block picture. The id "Delete" is looked up as "BLK_DELETE".
        for (const QString& name : {"BLK_" + id.toUpper(), "BLK_" + className.toUpper(), QStringLiteral("BLK_TCUSTOMDIAGRAMBLOCK")}) {
            glyph = BlockGlyphs::Find(name);
            if (!glyph.isNull())
                break;
        }
    } catch (const EDiagramError&) {
        // A class that cannot be drawn gets no picture; its hint still names it.
        glyph = QImage();
    }
    button->SetGlyph(glyph);
}

TDiagramButton* TDiagramToolBar::FindButton(const QString& name) const
{
    for (TDiagramButton* b : FButtonList) {
        // Object names must match exactly, while the class ids below ignore letter case.
        if (b->objectName() == name)
            return b;
        if (auto* insert = dynamic_cast<TDiagramInsertBlock*>(b->Action()))
            if (insert->DControlID().compare(name, Qt::CaseInsensitive) == 0)
                return b;
        if (auto* connection = dynamic_cast<TDiagramConnectionId*>(b->Action()))
            if (connection->ConnectionLineID().compare(name, Qt::CaseInsensitive) == 0)
                return b;
    }
    return nullptr;
}

int TDiagramToolBar::ButtonsExtent() const
{
    // QRect's bottom and right are the last pixel inside, hence the + 1: a 24-pixel button at 58
    // ends at 81 and gives 82.
    int extent = 0;
    for (TDiagramButton* b : FButtonList)
        extent = std::max(extent, Vertical() ? b->geometry().bottom() + 1 : b->geometry().right() + 1);
    return extent;
}

QSize TDiagramToolBar::sizeHint() const
{
    return Vertical() ? QSize(FButtonSize, ButtonsExtent()) : QSize(ButtonsExtent(), FButtonSize);
}

QSize TDiagramToolBar::minimumSizeHint() const
{
    // One button square lets a layout shorten the bar until only the first button shows.
    return {FButtonSize, FButtonSize};
}
