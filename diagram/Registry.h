#pragma once
// The program-wide registry of the object classes a user can insert. The shape
// libraries fill it at start; the toolbar, the category tabs, insertion and the
// file reader all read it.
#include <QString>
#include <vector>

struct TClassInfo;

struct TRegDControl {
    QString DControlID;
    const TClassInfo* DControlClass = nullptr;
    QString Caption;
    QString Category;
};

class TRegDControls {
public:
    int Count() const { return int(FItems.size()); }
    const TRegDControl& Items(int index) const { return FItems[std::size_t(index)]; }
    // The distinct non-empty categories, in order of first appearance.
    std::vector<QString> Categories() const;

private:
    friend void RegisterDControl(const TClassInfo*, const QString&, const QString&, const QString&);
    std::vector<TRegDControl> FItems;
};

TRegDControls& RegisteredDControls();

// Adds an entry, or updates the one with the same identifier (ignoring case)
// in place. An empty identifier means the class name; an empty caption the identifier.
void RegisterDControl(const TClassInfo* cls, const QString& identifier = {}, const QString& caption = {},
                      const QString& category = {});
const TRegDControl* FindDControlEntry(const QString& identifier);

// The class inserted for an identifier nobody registered; the program names
// it when it starts its libraries.
void SetDefaultDControlClass(const TClassInfo* cls);
const TClassInfo* DefaultDControlClass();

// The name of the private clipboard format of diagram objects.
inline constexpr const char* DiagramClipboardFormatName = "Quillmap Diagram";
