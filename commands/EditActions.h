/*
 * Declares the editing commands as actions built on two overrides: one answers whether the command
 * may run on a diagram, the other runs it. No class here has fields, so each answer is worked out
 * afresh from the diagram passed in. Constructors are declared just where a hint is set; the other
 * classes inherit those of the base.
 */
#pragma once
// The editing commands on the selection and the undo history.
#include "commands/DiagramAction.h"

class TDiagramDelete : public TDiagramAction {
public:
    explicit TDiagramDelete(QObject* parent = nullptr);
protected:
    bool IsEnabledFor(TatDiagram& d) const override;
    void ExecuteOn(TatDiagram& d) override;
};

class TDiagramSelectAll : public TDiagramAction {
public:
    using TDiagramAction::TDiagramAction;
protected:
    // True on an empty diagram too, as only the mouse state counts.
    bool IsEnabledFor(TatDiagram& d) const override;
    void ExecuteOn(TatDiagram& d) override;
};

class TDiagramCut : public TDiagramAction {
public:
    explicit TDiagramCut(QObject* parent = nullptr);
protected:
    bool IsEnabledFor(TatDiagram& d) const override;
    void ExecuteOn(TatDiagram& d) override;
};

class TDiagramCopy : public TDiagramAction {
public:
    explicit TDiagramCopy(QObject* parent = nullptr);
protected:
    bool IsEnabledFor(TatDiagram& d) const override;
    void ExecuteOn(TatDiagram& d) override;
};

class TDiagramPaste : public TDiagramAction {
public:
    explicit TDiagramPaste(QObject* parent = nullptr);
protected:
    bool IsEnabledFor(TatDiagram& d) const override;
    void ExecuteOn(TatDiagram& d) override;
};

// Opens one control per run however many are selected: the first in drawing order without
// crNoEdit.
class TDiagramEditText : public TDiagramAction {
public:
    explicit TDiagramEditText(QObject* parent = nullptr);
protected:
    bool IsEnabledFor(TatDiagram& d) const override;
    void ExecuteOn(TatDiagram& d) override;
};

// Stays enabled when the selection is already in front; the run then finds the order unchanged and
// does not mark its step.
class TDiagramBringToFront : public TDiagramAction {
public:
    using TDiagramAction::TDiagramAction;
protected:
    bool IsEnabledFor(TatDiagram& d) const override;
    void ExecuteOn(TatDiagram& d) override;
};

class TDiagramSendToBack : public TDiagramAction {
public:
    using TDiagramAction::TDiagramAction;
protected:
    bool IsEnabledFor(TatDiagram& d) const override;
    void ExecuteOn(TatDiagram& d) override;
};

// Undo and redo keep whatever caption the host gave them.
class TDiagramUndoAction : public TDiagramAction {
public:
    using TDiagramAction::TDiagramAction;
protected:
    bool IsEnabledFor(TatDiagram& d) const override;
    void ExecuteOn(TatDiagram& d) override;
};

// Mirrors undo, with the name of the next redo step deciding whether it is enabled.
class TDiagramRedoAction : public TDiagramAction {
public:
    using TDiagramAction::TDiagramAction;
protected:
    bool IsEnabledFor(TatDiagram& d) const override;
    void ExecuteOn(TatDiagram& d) override;
};
