#pragma once
// Run-time type information for the stream: every streamable class describes
// itself once with a TClassInfo (name, base, factory) and lists its published
// properties as TPropInfo descriptors in stream order. Files, the clipboard and
// undo snapshots are all written and read through these tables; no class has
// code of its own for saving or loading.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include <type_traits>
#include <vector>

#include "diagram/Set.h"

class TObject;
class TPersistent;
class TComponent;
struct TPropInfo;
struct TClassInfo;

using TPropList = std::vector<const TPropInfo*>;

enum class TPropKind {
    Integer,
    Boolean,
    Enumeration,
    Set,
    Color,
    Cursor,
    Charset,
    Float,
    String,
    StringList,  // written as a list of strings
    Binary,      // written as {hex}
    Object,      // a contained settings object, written as nested paths
    Collection,  // written as <item ... end>
    Reference,   // another component, written as Owner.Name
};

// Names of an enumeration's values in ordinal order (also the member names of
// sets over that enumeration). Names are compared ignoring case when read.
struct TEnumInfo {
    QString TypeName;
    std::vector<QString> Names;

    std::optional<int> ValueOf(QStringView name) const;
    QString NameOf(int value) const;  // empty when out of range
};

const TEnumInfo& BooleanEnumInfo();

struct TPropInfo {
    QString Name;
    TPropKind Kind = TPropKind::Integer;
    const TEnumInfo* Enum = nullptr;          // enumerations, Booleans and sets (element type)
    std::optional<std::int64_t> Default;      // declared default of ordinal properties
    std::function<bool(const TPersistent&)> Stored;  // stored-condition; empty means stored
    // Floats are left out at 0 unless this is set: for values whose 0 differs
    // from what a new object starts with.
    bool StoreZero = false;

    std::function<std::int64_t(const TPersistent&)> GetOrd;
    std::function<void(TPersistent&, std::int64_t)> SetOrd;
    std::function<double(const TPersistent&)> GetFloat;
    std::function<void(TPersistent&, double)> SetFloat;
    std::function<QString(const TPersistent&)> GetString;
    std::function<void(TPersistent&, const QString&)> SetString;
    std::function<QStringList(const TPersistent&)> GetList;
    std::function<void(TPersistent&, const QStringList&)> SetList;
    std::function<QByteArray(const TPersistent&)> GetBinary;
    std::function<void(TPersistent&, const QByteArray&)> SetBinary;
    std::function<TPersistent*(TPersistent&)> GetObject;  // settings objects and collections
    std::function<TComponent*(const TPersistent&)> GetRef;
    std::function<void(TPersistent&, TComponent*)> SetRef;
    // References are assigned after every object of a stream was read; this
    // runs right after the assignment, for what depends on the referenced
    // object (a link point's index into its anchor's points, for instance).
    std::function<void(TPersistent&)> Resolved;

    bool IsStored(const TPersistent& instance) const { return !Stored || Stored(instance); }
    bool IsOrdinal() const;
    // A property with no way to write it back is never saved.
    bool HasSetter() const;
};

struct TClassInfo {
    QString Name;
    const TClassInfo* Parent = nullptr;
    // Creates an instance owned by the given component; empty for classes that
    // the reader cannot create (abstract classes, settings objects, items).
    std::function<TComponent*(TComponent* owner)> Create;
    TPropList Published;  // the complete published list, in stream order
    TPropList Extra;      // this class's own extra stream properties (written after the published ones)

    bool InheritsFrom(const TClassInfo& other) const;
    // Extra properties of the whole chain, base class first.
    TPropList AllExtras() const;
    // A published or extra property by name, ignoring case.
    const TPropInfo* FindProperty(QStringView name) const;
};

// The reader's lookup of classes by name (ignoring case).
void RegisterClass(const TClassInfo& info);
const TClassInfo* FindClass(QStringView name);

class TObject {
public:
    virtual ~TObject() = default;
    virtual const TClassInfo& ClassInfo() const = 0;
    QString ClassName() const { return ClassInfo().Name; }
    bool InheritsFrom(const TClassInfo& info) const { return ClassInfo().InheritsFrom(info); }
};

#define QM_CLASS_INFO                                \
public:                                              \
    static const TClassInfo& StaticClassInfo();      \
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

// Builders for property descriptors from member functions of class C.
namespace props {

template <class C>
const C& As(const TPersistent& p) { return static_cast<const C&>(p); }
template <class C>
C& As(TPersistent& p) { return static_cast<C&>(p); }

template <class C, class V>
TPropInfo Ordinal(TPropKind kind, const QString& name, V (C::*get)() const, std::type_identity_t<void (C::*)(V)> set,
                  std::optional<std::int64_t> def = std::nullopt, const TEnumInfo* info = nullptr)
{
    TPropInfo p;
    p.Name = name;
    p.Kind = kind;
    p.Enum = info;
    p.Default = def;
    p.GetOrd = [get](const TPersistent& o) { return static_cast<std::int64_t>((As<C>(o).*get)()); };
    if (set)
        p.SetOrd = [set](TPersistent& o, std::int64_t v) { (As<C>(o).*set)(static_cast<V>(v)); };
    return p;
}

template <class C, class V>
TPropInfo Int(const QString& name, V (C::*get)() const, std::type_identity_t<void (C::*)(V)> set, std::optional<std::int64_t> def = std::nullopt)
{
    return Ordinal(TPropKind::Integer, name, get, set, def);
}

template <class C>
TPropInfo Bool(const QString& name, bool (C::*get)() const, std::type_identity_t<void (C::*)(bool)> set, std::optional<bool> def = std::nullopt)
{
    std::optional<std::int64_t> d;
    if (def)
        d = *def ? 1 : 0;
    return Ordinal(TPropKind::Boolean, name, get, set, d, &BooleanEnumInfo());
}

template <class C, class E>
TPropInfo Enum(const QString& name, const TEnumInfo& info, E (C::*get)() const, std::type_identity_t<void (C::*)(E)> set,
               std::optional<E> def = std::nullopt)
{
    std::optional<std::int64_t> d;
    if (def)
        d = static_cast<std::int64_t>(*def);
    return Ordinal(TPropKind::Enumeration, name, get, set, d, &info);
}

template <class C, class E>
TPropInfo Set(const QString& name, const TEnumInfo& info, TSet<E> (C::*get)() const, std::type_identity_t<void (C::*)(TSet<E>)> set,
              std::optional<TSet<E>> def = std::nullopt)
{
    TPropInfo p;
    p.Name = name;
    p.Kind = TPropKind::Set;
    p.Enum = &info;
    if (def)
        p.Default = static_cast<std::int64_t>(def->Bits());
    p.GetOrd = [get](const TPersistent& o) { return static_cast<std::int64_t>((As<C>(o).*get)().Bits()); };
    if (set)
        p.SetOrd = [set](TPersistent& o, std::int64_t v) {
            (As<C>(o).*set)(TSet<E>::FromBits(static_cast<std::uint64_t>(v)));
        };
    return p;
}

template <class C, class V>
TPropInfo Color(const QString& name, V (C::*get)() const, std::type_identity_t<void (C::*)(V)> set, std::optional<std::int64_t> def = std::nullopt)
{
    return Ordinal(TPropKind::Color, name, get, set, def);
}

template <class C, class V>
TPropInfo Cursor(const QString& name, V (C::*get)() const, std::type_identity_t<void (C::*)(V)> set, std::optional<std::int64_t> def = std::nullopt)
{
    return Ordinal(TPropKind::Cursor, name, get, set, def);
}

template <class C, class V>
TPropInfo Charset(const QString& name, V (C::*get)() const, std::type_identity_t<void (C::*)(V)> set, std::optional<std::int64_t> def = std::nullopt)
{
    return Ordinal(TPropKind::Charset, name, get, set, def);
}

template <class C>
TPropInfo Float(const QString& name, double (C::*get)() const, std::type_identity_t<void (C::*)(double)> set)
{
    TPropInfo p;
    p.Name = name;
    p.Kind = TPropKind::Float;
    p.GetFloat = [get](const TPersistent& o) { return (As<C>(o).*get)(); };
    if (set)
        p.SetFloat = [set](TPersistent& o, double v) { (As<C>(o).*set)(v); };
    return p;
}

template <class C, class R>
TPropInfo String(const QString& name, R (C::*get)() const, std::type_identity_t<void (C::*)(const QString&)> set)
{
    TPropInfo p;
    p.Name = name;
    p.Kind = TPropKind::String;
    p.GetString = [get](const TPersistent& o) { return QString((As<C>(o).*get)()); };
    if (set)
        p.SetString = [set](TPersistent& o, const QString& v) { (As<C>(o).*set)(v); };
    return p;
}

template <class C>
TPropInfo StringList(const QString& name, QStringList (C::*get)() const, std::type_identity_t<void (C::*)(const QStringList&)> set)
{
    TPropInfo p;
    p.Name = name;
    p.Kind = TPropKind::StringList;
    p.GetList = [get](const TPersistent& o) { return (As<C>(o).*get)(); };
    if (set)
        p.SetList = [set](TPersistent& o, const QStringList& v) { (As<C>(o).*set)(v); };
    return p;
}

template <class C>
TPropInfo Binary(const QString& name, QByteArray (C::*get)() const, std::type_identity_t<void (C::*)(const QByteArray&)> set)
{
    TPropInfo p;
    p.Name = name;
    p.Kind = TPropKind::Binary;
    p.GetBinary = [get](const TPersistent& o) { return (As<C>(o).*get)(); };
    if (set)
        p.SetBinary = [set](TPersistent& o, const QByteArray& v) { (As<C>(o).*set)(v); };
    return p;
}

// A contained settings object (font, pen, brush, gradient ...): written as
// nested paths, read by resolving the path through it.
template <class C, class T>
TPropInfo Object(const QString& name, T* (C::*get)() const)
{
    TPropInfo p;
    p.Name = name;
    p.Kind = TPropKind::Object;
    p.GetObject = [get](TPersistent& o) -> TPersistent* { return (As<C>(o).*get)(); };
    return p;
}

template <class C, class T>
TPropInfo Collection(const QString& name, T* (C::*get)() const)
{
    TPropInfo p = Object(name, get);
    p.Kind = TPropKind::Collection;
    return p;
}

template <class C, class T>
TPropInfo Reference(const QString& name, T* (C::*get)() const, std::type_identity_t<void (C::*)(T*)> set)
{
    TPropInfo p;
    p.Name = name;
    p.Kind = TPropKind::Reference;
    p.GetRef = [get](const TPersistent& o) -> TComponent* { return (As<C>(o).*get)(); };
    if (set)
        p.SetRef = [set](TPersistent& o, TComponent* v) { (As<C>(o).*set)(v ? dynamic_cast<T*>(v) : nullptr); };
    return p;
}

// Adds a stored-condition to a descriptor.
template <class C>
TPropInfo StoredIf(TPropInfo p, bool (C::*cond)() const)
{
    p.Stored = [cond](const TPersistent& o) { return (As<C>(o).*cond)(); };
    return p;
}

// Adds the step that follows the late assignment of a reference.
template <class C>
TPropInfo AfterResolve(TPropInfo p, void (C::*step)())
{
    p.Resolved = [step](TPersistent& o) { (As<C>(o).*step)(); };
    return p;
}

inline TPropInfo NeverStored(TPropInfo p)
{
    p.Stored = [](const TPersistent&) { return false; };
    return p;
}

} // namespace props
