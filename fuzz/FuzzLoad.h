#pragma once
// The path the fuzz target drives: any bytes are read as a diagram file into a
// diagram owned by "Form1". Bad input must end in a reading error; anything
// else (a crash, a hang, another kind of failure, or a document this program
// writes but cannot read back) is a finding.
#include <QByteArray>
#include <cstdint>
#include <cstdlib>

#include "fuzz/FuzzDiagram.h"
#include "diagram/Errors.h"
#include "app/Libraries.h"
#include "diagram/Registry.h"

inline void FuzzLoadDiagram(const std::uint8_t* data, std::size_t size)
{
    RegisterDiagramLibraries();
    fuzzdiagram::TOpenDiagram open;
    TatDiagram* diagram = open.Diagram;
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    bool loaded = false;
    try {
        diagram->LoadFromText(text);
        loaded = true;
    } catch (const EDiagramError&) {
    }
    if (!loaded)
        return;
    // What was read is written, and what is written must read back.
    try {
        const QByteArray saved = diagram->SaveToText();
        diagram->LoadFromText(saved);
        diagram->PushUndoStack("step");
        diagram->Undo();
        diagram->Redo();
    } catch (const EDiagramError&) {
        std::abort();
    }
}
