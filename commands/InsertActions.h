#pragma once
// Arming and cancelling an insertion, and the line class a drag from a link
// point draws.
#include "commands/DiagramAction.h"
#include "lines/CustomDiagramLine.h"

enum TKeepInsertingMode { kmNever, kmAlways, kmOnShiftPressed, kmLinesOnly };

class TDiagramInsertBlock : public TDiagramAction {
public:
    explicit TDiagramInsertBlock(QObject* parent = nullptr);
    const QString& DControlID() const { return FDControlID; }
    void SetDControlID(const QString& value) { FDControlID = value; }
    TKeepInsertingMode KeepInsertingMode() const { return FKeepInsertingMode; }
    void SetKeepInsertingMode(TKeepInsertingMode value) { FKeepInsertingMode = value; }
    // Whether the insertion stays armed after one object is placed.
    bool KeepFlag() const;
    // The arrowheads a line armed here starts with; asNone at both ends (the
    // line's own defaults) unless the host chooses otherwise.
    TArrowShape NewLineSourceArrow() const { return FNewLineSourceArrow; }
    TArrowShape NewLineTargetArrow() const { return FNewLineTargetArrow; }
    void SetNewLineArrows(TArrowShape source, TArrowShape target);

protected:
    bool IsEnabledFor(TatDiagram& d) const override;
    bool IsCheckedFor(TatDiagram& d) const override;
    void ExecuteOn(TatDiagram& d) override;

private:
    QString FDControlID;
    TKeepInsertingMode FKeepInsertingMode = kmNever;
    TArrowShape FNewLineSourceArrow = asNone;
    TArrowShape FNewLineTargetArrow = asNone;
};

class TDiagramCancelInsert : public TDiagramAction {
public:
    explicit TDiagramCancelInsert(QObject* parent = nullptr);
protected:
    bool IsEnabledFor(TatDiagram& d) const override;
    bool IsCheckedFor(TatDiagram& d) const override;
    void ExecuteOn(TatDiagram& d) override;
};

class TDiagramConnectionId : public TDiagramAction {
public:
    explicit TDiagramConnectionId(QObject* parent = nullptr);
    const QString& ConnectionLineID() const { return FConnectionLineID; }
    void SetConnectionLineID(const QString& value) { FConnectionLineID = value; }
protected:
    bool IsEnabledFor(TatDiagram& d) const override;
    bool IsCheckedFor(TatDiagram& d) const override;
    void ExecuteOn(TatDiagram& d) override;
private:
    QString FConnectionLineID;
};
