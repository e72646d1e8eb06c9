#pragma once
// Damaged input that can be kept as it is (a picture whose data does not
// decode) is noted instead of refused, so the rest of a file still loads.
// Whoever reads a file collects the notes and tells the user once; where no
// one collects (undo, the clipboard), a note is dropped.
#include <QString>
#include <vector>

struct TDamageNote {
    QString Message;
    int Line = 0;  // 0 until the reader says where the damage was read
};

class TDamageNotes {
public:
    // Collects the notes made on this thread while it lives; the innermost
    // collector gets them.
    TDamageNotes();
    ~TDamageNotes();
    TDamageNotes(const TDamageNotes&) = delete;
    TDamageNotes& operator=(const TDamageNotes&) = delete;

    static void Note(const QString& message);
    // How many notes the innermost collector holds (0 without one); with
    // Locate, a reader puts its line and property before the notes made
    // while it applied a property.
    static std::size_t Count();
    static void Locate(std::size_t from, const QString& where, int line);

    const std::vector<TDamageNote>& Notes() const { return FNotes; }
    // One message for all the notes, naming the file and the first note's
    // line; empty when there are none.
    QString Summary(const QString& fileName) const;

private:
    std::vector<TDamageNote> FNotes;
    TDamageNotes* FOuter;
};
