#pragma once
// TDiagramToolBar: a panel of square buttons from which the user picks the
// kind of object to insert. One button per registered class of the chosen
// category, behind a delete button and a pointer button. Every button is
// driven by a private diagram action, so it enables, disables and shows
// pressed by the same rules as the rest of the program.
#include <QPointer>
#include <QToolButton>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "commands/InsertActions.h"
#include "diagram/Set.h"

class QImage;
class TatDiagram;
class TDiagramAction;
class TImageList;

enum TDiagramBarButton { dbBlocks, dbCancelInsert, dbDelete, dbLines };
using TDiagramBarButtons = TSet<TDiagramBarButton>;

enum TToolbarMode { tmObjects, tmConnections };

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

// Asks the host for an image index per button: the registry ID, or "Delete"
// or "CancelInsert" for the fixed buttons; the index comes preset to -1.
using TDTGetImageIndexEvent = std::function<void(const QString& ABlockID, int& AIdx)>;

// A speed button of the toolbar's own, so its buttons can be told apart from
// other children. It follows its action: enabled as the action, pressed while
// the action is checked; a click runs the action.
class TDiagramButton : public QToolButton {
public:
    TDiagramButton(TDiagramAction* action, QWidget* parent);

    TDiagramAction* Action() const { return FAction; }
    // Buttons of one group above 0 show at most one pressed.
    int GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int value) { FGroupIndex = value; }
    bool AllowAllUp() const { return FAllowAllUp; }
    void SetAllowAllUp(bool value) { FAllowAllUp = value; }
    bool Flat() const { return autoRaise(); }
    void SetFlat(bool value) { setAutoRaise(value); }
    // The glyph picture; wider than high means a normal and a disabled
    // picture side by side.
    const QImage& Glyph() const { return FGlyph; }
    void SetGlyph(const QImage& glyph);
    int NumGlyphs() const { return FNumGlyphs; }

    // Takes Enabled and pressed from the action.
    void Sync();

private:
    QPointer<TDiagramAction> FAction;
    int FGroupIndex = 0;
    bool FAllowAllUp = false;
    int FNumGlyphs = 1;
    QImage FGlyph;
};

class TDiagramToolBar : public QWidget {
public:
    explicit TDiagramToolBar(QWidget* parent = nullptr);
    ~TDiagramToolBar() override;

    bool FlatButtons() const { return FFlatButtons; }
    void SetFlatButtons(bool value);
    TDiagramBarButtons Buttons() const { return FButtons; }
    void SetButtons(TDiagramBarButtons value);
    const QString& Category() const { return FCategory; }
    void SetCategory(const QString& value);
    // A category that also shows the classes registered without one; none
    // by default, when they show only with every category (an empty one).
    const QString& UncategorizedCategory() const { return FUncategorizedCategory; }
    void SetUncategorizedCategory(const QString& value);
    // Nil once the diagram is destroyed, whatever was set before.
    TatDiagram* Diagram() const;
    void SetDiagram(TatDiagram* value);
    TImageList* Images() const { return FImages; }
    void SetImages(TImageList* value);
    TAlign Align() const { return FAlign; }
    void SetAlign(TAlign value);
    TKeepInsertingMode KeepInsertingMode() const { return FKeepInsertingMode; }
    void SetKeepInsertingMode(TKeepInsertingMode value);
    TToolbarMode Mode() const { return FMode; }
    void SetMode(TToolbarMode value);
    int ButtonSize() const { return FButtonSize; }
    void SetButtonSize(int value);
    // The arrowheads of lines drawn from the buttons; none at either end
    // by default, as a line has of its own.
    TArrowShape NewLineSourceArrow() const { return FNewLineSourceArrow; }
    TArrowShape NewLineTargetArrow() const { return FNewLineTargetArrow; }
    void SetNewLineArrows(TArrowShape source, TArrowShape target);

    TDTGetImageIndexEvent OnGetImageIndex;

    // Drops the private actions and makes a fresh set bound to Diagram: the
    // pointer, the delete action, then one per registry entry.
    void RebuildActions();
    // Drops the buttons and builds them again from the registry and the
    // properties; the actions are rebuilt first when classes were registered
    // since the last build.
    void RebuildButtons();
    // Picks the button's glyph: from Images when OnGetImageIndex names a
    // picture of it, else from the program's glyphs by ID, by class, or the
    // fall-back.
    void LoadButtonGlyph(TDiagramButton* button, const QString& id, const QString& className);

    int ActionCount() const { return int(FActions.size()); }
    TDiagramAction* Actions(int index) const { return FActions[std::size_t(index)]; }
    int ButtonCount() const { return int(FButtonList.size()); }
    TDiagramButton* ButtonAt(int index) const { return FButtonList[std::size_t(index)]; }
    // A button by its name ("Delete", "CancelInsert") or by its action's registry ID.
    TDiagramButton* FindButton(const QString& name) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    void DestroyActions();
    void DestroyButtons();
    // The extent of the buttons along the layout direction.
    int ButtonsExtent() const;
    bool Vertical() const { return FAlign == alLeft || FAlign == alRight; }

    bool FFlatButtons = true;
    TDiagramBarButtons FButtons{dbBlocks, dbCancelInsert, dbDelete, dbLines};
    QString FCategory;
    QString FUncategorizedCategory;
    TatDiagram* FDiagram = nullptr;
    std::weak_ptr<const void> FDiagramLife;
    TImageList* FImages = nullptr;
    int FImagesLink = 0;
    QMetaObject::Connection FImagesGone;
    TAlign FAlign = alTop;
    TKeepInsertingMode FKeepInsertingMode = kmNever;
    TToolbarMode FMode = tmObjects;
    int FButtonSize = 29;
    TArrowShape FNewLineSourceArrow = asNone;
    TArrowShape FNewLineTargetArrow = asNone;

    std::vector<TDiagramAction*> FActions;
    std::vector<TDiagramButton*> FButtonList;
};
