/*
 * Answers lookups on the type tables: enumeration names and ordinals, what a property can do, and
 * classes and properties by name. Class queries follow Parent from the derived class upwards.
 * FindClass sees only what RegisterClass has already put in the shared table.
 */
#include "diagram/TypeInfo.h"

#include <QHash>

std::optional<int> TEnumInfo::ValueOf(QStringView name) const
{
    for (std::size_t i = 0; i < Names.size(); ++i)
        if (name.compare(Names[i], Qt::CaseInsensitive) == 0)
            return int(i);
    // Empty rather than 0, since 0 is the ordinal of the first name.
    return std::nullopt;
}

QString TEnumInfo::NameOf(int value) const
{
    if (value < 0 || std::size_t(value) >= Names.size())
        return {};
    return Names[std::size_t(value)];
}

const TEnumInfo& BooleanEnumInfo()
{
    static const TEnumInfo info{"Boolean", {"False", "True"}};
    return info;
}

bool TPropInfo::IsOrdinal() const
{
    switch (Kind) {
    case TPropKind::Integer:
    case TPropKind::Boolean:
    case TPropKind::Enumeration:
    case TPropKind::Set:
    case TPropKind::Color:
    case TPropKind::Cursor:
    case TPropKind::Charset:
        return true;
    default:
        return false;
    }
}

bool TPropInfo::HasSetter() const
{
    switch (Kind) {
    case TPropKind::Float:
        return bool(SetFloat);
    case TPropKind::String:
        return bool(SetString);
    case TPropKind::StringList:
        return bool(SetList);
    case TPropKind::Binary:
        return bool(SetBinary);
    case TPropKind::Object:
    case TPropKind::Collection:
        // Contained objects are changed in place through the getter, so they need no setter of
        // their own.
        return bool(GetObject);
    case TPropKind::Reference:
        return bool(SetRef);
    default:
        return bool(SetOrd);
    }
}

bool TClassInfo::InheritsFrom(const TClassInfo& other) const
{
    // Starts at this class, so a class inherits from itself. Descriptors are compared by address,
    // not by name.
    for (const TClassInfo* c = this; c; c = c->Parent)
        if (c == &other)
            return true;
    return false;
}

TPropList TClassInfo::AllExtras() const
{
    std::vector<const TClassInfo*> chain;
    for (const TClassInfo* c = this; c; c = c->Parent)
        chain.push_back(c);
    TPropList result;
    // The chain was gathered derived class first, so it is walked backwards.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        result.insert(result.end(), (*it)->Extra.begin(), (*it)->Extra.end());
    return result;
}

const TPropInfo* TClassInfo::FindProperty(QStringView name) const
{
    for (const TPropInfo* p : Published)
        if (name.compare(p->Name, Qt::CaseInsensitive) == 0)
            return p;
    // Published is already complete for the class, but Extra holds only its own entries, so the
    // parents are searched too; the most derived match wins.
    for (const TClassInfo* c = this; c; c = c->Parent)
        for (const TPropInfo* p : c->Extra)
            if (name.compare(p->Name, Qt::CaseInsensitive) == 0)
                return p;
    return nullptr;
}

namespace {
QHash<QString, const TClassInfo*>& ClassTable()
{
    // Built on first use, so classes can register during static initialisation in any order.
    static QHash<QString, const TClassInfo*> table;
    return table;
}
} // namespace

void RegisterClass(const TClassInfo& info)
{
    // Keeps the address, so info must outlive the table's use; registering the same name again
    // replaces the earlier entry.
    ClassTable().insert(info.Name.toLower(), &info);
}

const TClassInfo* FindClass(QStringView name)
{
    return ClassTable().value(name.toString().toLower(), nullptr);
}
