/*
 * Keeps the living collectors of a thread as a chain: each new one remembers the previous
 * innermost and puts it back when destroyed, so collectors must end in reverse order of creation,
 * as local variables do. A reader takes Count before applying a property and passes it to Locate
 * afterwards.
 */
#include "diagram/DamageNotes.h"

namespace {
thread_local TDamageNotes* Innermost = nullptr;
} // namespace

TDamageNotes::TDamageNotes() : FOuter(Innermost)
{
    Innermost = this;
}

TDamageNotes::~TDamageNotes()
{
    Innermost = FOuter;
}

void TDamageNotes::Note(const QString& message)
{
    if (Innermost)
        Innermost->FNotes.push_back({message, 0});
}

std::size_t TDamageNotes::Count()
{
    return Innermost ? Innermost->FNotes.size() : 0;
}

void TDamageNotes::Locate(std::size_t from, const QString& where, int line)
{
    if (!Innermost)
        return;
    for (std::size_t i = from; i < Innermost->FNotes.size(); ++i) {
        TDamageNote& note = Innermost->FNotes[i];
        // A collection item's properties are located before the collection's.
        if (note.Line == 0) {
            note.Message = where + QStringLiteral(": ") + note.Message;
            note.Line = line;
        }
    }
}

QString TDamageNotes::Summary(const QString& fileName) const
{
    if (FNotes.empty())
        return {};
    const TDamageNote& first = FNotes.front();
    QString text = first.Line > 0 ? QStringLiteral("%1, line %2: %3").arg(fileName).arg(first.Line).arg(first.Message)
                                  : QStringLiteral("%1: %2").arg(fileName, first.Message);
    // The first note is already in the text, so three notes end in "(and 2 more)".
    if (FNotes.size() > 1)
        text += QStringLiteral(" (and %1 more)").arg(FNotes.size() - 1);
    return text;
}
