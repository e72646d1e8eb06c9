#pragma once
// What the diagram text fuzz targets share: a diagram as the program holds
// one, and the report of a finding that shows where two texts part.
#include <QByteArray>
#include <QList>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "diagram/Component.h"
#include "control/Diagram.h"

namespace fuzzdiagram {

// A diagram owned by its window "Form1", as the program names them.
struct TOpenDiagram {
    TComponent Form;
    TatDiagram* Diagram;
    TOpenDiagram() : Diagram(new TatDiagram(&Form))
    {
        Form.SetName("Form1");
        Diagram->SetName("atDiagram1");
    }
};

// Says what went wrong and where the two texts part, with a few lines
// around, then stops the run.
[[noreturn]] inline void Finding(const char* target, const char* what, const char* firstName,
                                 const QByteArray& first, const char* secondName, const QByteArray& second)
{
    const QList<QByteArray> a = first.split('\n');
    const QList<QByteArray> b = second.split('\n');
    qsizetype at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at])
        ++at;
    std::fprintf(stderr, "%s: %s, from line %d\n", target, what, int(at + 1));
    for (const auto& [name, lines] : {std::pair{firstName, &a}, std::pair{secondName, &b}}) {
        std::fprintf(stderr, "--- %s\n", name);
        for (qsizetype i = std::max<qsizetype>(0, at - 3); i < std::min(lines->size(), at + 4); ++i)
            std::fprintf(stderr, "%s\n", lines->at(i).trimmed().constData());
    }
    std::abort();
}

} // namespace fuzzdiagram
