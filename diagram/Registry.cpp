/*
 * Keeps one program-wide list of the classes a user can insert. Registering adds or updates an
 * entry and also makes the class known by name if it is not yet; lookup goes through the list in
 * order, ignoring case. The default class is held apart from the list and is null until set.
 */
#include "diagram/Registry.h"

#include <algorithm>

#include "diagram/TypeInfo.h"

TRegDControls& RegisteredDControls()
{
    static TRegDControls registry;
    return registry;
}

std::vector<QString> TRegDControls::Categories() const
{
    std::vector<QString> result;
    for (const TRegDControl& e : FItems)
        if (!e.Category.isEmpty() && std::find(result.begin(), result.end(), e.Category) == result.end())
            result.push_back(e.Category);
    return result;
}

void RegisterDControl(const TClassInfo* cls, const QString& identifier, const QString& caption, const QString& category)
{
    if (!cls)
        return;
    QString id = identifier.isEmpty() ? cls->Name : identifier;
    QString text = caption.isEmpty() ? id : caption;
    auto& items = RegisteredDControls().FItems;
    // Entries live inside a vector, so a pointer from FindDControlEntry may dangle once a later
    // registration adds an entry. Here it is used at once, or taken afresh after push_back.
    auto* entry = const_cast<TRegDControl*>(FindDControlEntry(id));
    if (!entry) {
        items.push_back({});
        entry = &items.back();
    }
    entry->DControlID = id;
    entry->DControlClass = cls;
    entry->Caption = text;
    entry->Category = category;
    if (!FindClass(cls->Name))
        RegisterClass(*cls);
}

const TRegDControl* FindDControlEntry(const QString& identifier)
{
    const TRegDControls& registry = RegisteredDControls();
    for (int i = 0; i < registry.Count(); ++i)
        if (registry.Items(i).DControlID.compare(identifier, Qt::CaseInsensitive) == 0)
            return &registry.Items(i);
    return nullptr;
}

namespace {
const TClassInfo*& DefaultClass()
{
    static const TClassInfo* cls = nullptr;
    return cls;
}
} // namespace

void SetDefaultDControlClass(const TClassInfo* cls)
{
    DefaultClass() = cls;
}

const TClassInfo* DefaultDControlClass()
{
    return DefaultClass();
}
