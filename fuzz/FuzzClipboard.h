#pragma once
// The path the clipboard fuzz target drives: any bytes are pasted as
// clipboard text into a diagram that already holds objects of the names
// copies usually have. A paste either fails with a reading error and leaves
// the diagram as it was, or lands whole: then the same text pastes again
// beside it, the diagram still saves and reads back, and undoing both pastes
// gives the diagram of before. Anything else (a crash, a hang, another kind
// of failure) is a finding.
#include <QByteArray>
#include <cstdint>
#include <string>

#include "fuzz/FuzzDiagram.h"
#include "diagram/Errors.h"
#include "app/Libraries.h"

namespace fuzzclipboard {

// Two blocks and the line between them, under the names the program gives.
inline const char* const Document = R"(object TatDiagram
  object DiagramBlock1: TDiagramBlock
    Left = 20
    Top = 20
    Width = 100
    Height = 50
  end
  object FlowActionBlock1: TFlowActionBlock
    Left = 200
    Top = 20
    Width = 100
    Height = 60
  end
  object DiagramLine1: TDiagramLine
    LinkPoints = <
      item
        Anchor = Form1.DiagramBlock1
        AnchorIndex = 1
      end
      item
        Anchor = Form1.FlowActionBlock1
        AnchorIndex = 3
      end>
  end
end
)";

[[noreturn]] inline void Finding(const char* what, const QByteArray& expected, const QByteArray& got)
{
    fuzzdiagram::Finding("paste", what, "expected", expected, "got", got);
}

// The paste of `text`: true when it landed, false when it was refused with
// the diagram as it was.
inline bool Paste(TatDiagram& diagram, const QByteArray& text)
{
    const QByteArray before = diagram.SaveToText();
    try {
        diagram.PasteText(text);
        return true;
    } catch (const EDiagramError&) {
    }
    if (diagram.SaveToText() != before)
        Finding("a refused paste changed the diagram", before, diagram.SaveToText());
    return false;
}

} // namespace fuzzclipboard

inline void FuzzPaste(const std::uint8_t* data, std::size_t size)
{
    RegisterDiagramLibraries();
    fuzzdiagram::TOpenDiagram open;
    TatDiagram* diagram = open.Diagram;
    diagram->LoadFromText(fuzzclipboard::Document);
    // As opening a file does: the history starts at the document read.
    diagram->ClearUndoStack();
    const QByteArray original = diagram->SaveToText();
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    if (!fuzzclipboard::Paste(*diagram, text))
        return;
    // The clipboard keeps its text, and the same copy pastes any number of times.
    const int pasted = diagram->DControlCount();
    if (!fuzzclipboard::Paste(*diagram, text))
        fuzzclipboard::Finding("a text that pasted once is refused the second time", {}, text);
    const QByteArray both = diagram->SaveToText();
    fuzzdiagram::TOpenDiagram reread;
    try {
        reread.Diagram->LoadFromText(both);
    } catch (const EDiagramError& error) {
        const std::string what = "the diagram with the pastes does not read back: " + error.Message().toStdString();
        fuzzclipboard::Finding(what.c_str(), {}, both);
    }
    if (pasted > 0) {
        diagram->Undo();
        diagram->Undo();
        if (diagram->SaveToText() != original)
            fuzzclipboard::Finding("undoing the pastes does not give the diagram back", original, diagram->SaveToText());
    }
}
