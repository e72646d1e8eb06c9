#pragma once
// The path the round-trip fuzz target drives: any bytes are read as a diagram
// file; what loads is saved, the saved text must load again into a fresh
// diagram, and saving that must give the same text. A user's saved file that
// does not open, or that changes each time it is opened and saved, is a
// finding, as is a crash, a hang or any failure other than a reading error
// of the first load.
#include <QByteArray>
#include <QList>
#include <algorithm>
#include <utility>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

#include "diagram/Component.h"
#include "diagram/control/Diagram.h"
#include "diagram/Errors.h"
#include "app/Libraries.h"

namespace fuzzroundtrip {

// A diagram as the program holds one: owned by its window "Form1".
struct TOpenDiagram {
    TComponent Form;
    TatDiagram* Diagram;
    TOpenDiagram() : Diagram(new TatDiagram(&Form))
    {
        Form.SetName("Form1");
        Diagram->SetName("atDiagram1");
    }
};

// The text a load of `text` saves, or none when the text is refused.
inline std::optional<QByteArray> LoadAndSave(const QByteArray& text)
{
    TOpenDiagram open;
    try {
        open.Diagram->LoadFromText(text);
    } catch (const EDiagramError&) {
        return std::nullopt;
    }
    return open.Diagram->SaveToText();
}

[[noreturn]] inline void Finding(const char* what, const QByteArray& first, const QByteArray& second)
{
    // Where the two saves part, with a few lines around.
    const QList<QByteArray> a = first.split('\n');
    const QList<QByteArray> b = second.split('\n');
    qsizetype at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at])
        ++at;
    std::fprintf(stderr, "round trip: %s, from line %d\n", what, int(at + 1));
    for (const auto& [name, lines] : {std::pair{"first", &a}, std::pair{"second", &b}}) {
        std::fprintf(stderr, "--- %s save\n", name);
        for (qsizetype i = std::max<qsizetype>(0, at - 3); i < std::min(lines->size(), at + 4); ++i)
            std::fprintf(stderr, "%s\n", lines->at(i).trimmed().constData());
    }
    std::abort();
}

} // namespace fuzzroundtrip

inline void FuzzRoundTrip(const std::uint8_t* data, std::size_t size)
{
    RegisterDiagramLibraries();
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<QByteArray> first = fuzzroundtrip::LoadAndSave(text);
    if (!first)
        return;
    // A save that fails ends in an uncaught exception, a finding too.
    const std::optional<QByteArray> second = fuzzroundtrip::LoadAndSave(*first);
    if (!second)
        fuzzroundtrip::Finding("the saved text does not load", *first, {});
    if (*second != *first)
        fuzzroundtrip::Finding("the saved text saves differently", *first, *second);
}
