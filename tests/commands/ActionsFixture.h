#pragma once
// A diagram in a shown window, with helpers to add and select objects and
// to read the undo history the commands leave.
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

#include "app/Libraries.h"
#include "blocks/DiagramBlock.h"
#include "diagram/UndoStack.h"
#include "control/Diagram.h"
#include "control/view/DiagramWindow.h"
#include "lines/DiagramLine.h"

namespace commandstest {

class ActionsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterDiagramLibraries();
        form = std::make_unique<TComponent>();
        form->SetName("Form1");
        diagram = new TatDiagram(form.get());
        window = std::make_unique<TDiagramWindow>(diagram);
        window->resize(400, 300);
        window->show();
        diagram->OnModified = [this](TObject*) { ++modified; };
    }
    void TearDown() override
    {
        window.reset();
        if (diagram)
            diagram->OnModified = nullptr;
        delete diagram;
    }

    TDiagramBlock* AddBlock(int left = 20, int top = 20)
    {
        auto* b = static_cast<TDiagramBlock*>(diagram->CreateDControl(TDiagramBlock::StaticClassInfo(), {}));
        b->SetBounds(left, top, 60, 40);
        b->SetDiagram(diagram);
        return b;
    }
    TDiagramLine* AddLine()
    {
        auto* l = static_cast<TDiagramLine*>(diagram->CreateDControl(TDiagramLine::StaticClassInfo(), {}));
        l->SetDiagram(diagram);
        return l;
    }
    // The undo steps recorded since StartHistory, oldest first.
    QStringList UndoNames() const
    {
        QStringList names;
        if (TDiagramUndoStack* s = diagram->UndoStack())
            for (int i = 1; i <= s->Current(); ++i)
                names << s->Items(i).ActionName;
        return names;
    }
    // Forgets the history so far, so a test sees only its command's steps.
    void StartHistory()
    {
        diagram->ClearUndoStack();
        modified = 0;
    }

    std::unique_ptr<TComponent> form;
    TatDiagram* diagram = nullptr;
    std::unique_ptr<TDiagramWindow> window;
    int modified = 0;
};

} // namespace commandstest
