#pragma once
// The miscellaneous blocks library: a block that shows a widget of the host
// window inside the diagram and keeps the widget's size and position in step
// with the block.
#include <QMetaObject>
#include <QPointer>

#include "blocks/CustomDiagramBlock.h"

class QWidget;

class TWinControlBlock : public TCustomDiagramBlock {
    QM_CLASS_INFO
public:
    explicit TWinControlBlock(TComponent* owner = nullptr);
    ~TWinControlBlock() override;

    // The widget shown in the block; none once that widget is destroyed.
    QWidget* TargetControl() const;
    void SetTargetControl(QWidget* value);
    bool UpdateSize() const { return FUpdateSize; }
    void SetUpdateSize(bool value) { FUpdateSize = value; }
    bool UpdatePos() const { return FUpdatePos; }
    void SetUpdatePos(bool value) { FUpdatePos = value; }
    TRect LastBounds() const { return FLastBounds; }

    // Files name the widget by its object name; reading looks it up among the
    // application's windows once the whole stream is read.
    QString TargetControlName() const;
    void SetTargetControlName(const QString& name);
    bool IsTargetControlStored() const { return !TargetControlName().isEmpty(); }

    void Loaded() override;
    void DrawBlock(TCanvas* canvas, const TRect& r) override;

    static const TPropInfo& PropTargetControl();
    static const TPropInfo& PropUpdateSize();
    static const TPropInfo& PropUpdatePos();

protected:
    void BoundsChanged() override;

private:
    void TargetDestroyed();
    void ResolvePendingTarget();

    QPointer<QWidget> FTargetControl;
    QMetaObject::Connection FDestroyedConnection;
    QString FPendingTargetName;
    bool FUpdateSize = false;
    bool FUpdatePos = false;
    TRect FLastBounds;
    int FUpdating = 0;
};

// Appends the library's classes to the registry, category "Misc".
void RegisterMiscBlocks();
