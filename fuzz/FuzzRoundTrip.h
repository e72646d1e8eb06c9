#pragma once
// The path the round-trip fuzz target drives: any bytes are read as a diagram
// file; what loads is saved, the saved text must load again into a fresh
// diagram, and saving that must give the same text. A user's saved file that
// does not open, or that changes each time it is opened and saved, is a
// finding, as is a crash, a hang or any failure other than a reading error
// of the first load.
#include <QByteArray>
#include <cstdint>
#include <optional>

#include "fuzz/FuzzDiagram.h"
#include "diagram/Errors.h"
#include "app/Libraries.h"

namespace fuzzroundtrip {

// The text a load of `text` saves, or none when the text is refused.
inline std::optional<QByteArray> LoadAndSave(const QByteArray& text)
{
    fuzzdiagram::TOpenDiagram open;
    try {
        open.Diagram->LoadFromText(text);
    } catch (const EDiagramError&) {
        return std::nullopt;
    }
    return open.Diagram->SaveToText();
}

[[noreturn]] inline void Finding(const char* what, const QByteArray& first, const QByteArray& second)
{
    fuzzdiagram::Finding("round trip", what, "first save", first, "second save", second);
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
