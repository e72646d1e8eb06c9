#pragma once
// The shapes a component stream takes between the text (or the compact
// in-memory form) and the live objects: a sink that the property walker feeds
// while writing, and the parsed tree that the reader applies in a second stage.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

struct TPropInfo;

// What the property walker emits, in order. BeginProperty is followed by
// exactly one value (a scalar, a list or a collection).
class TStreamSink {
public:
    virtual ~TStreamSink() = default;
    virtual void BeginObject(const QString& name, const QString& className) = 0;
    virtual void EndObject() = 0;
    virtual void BeginProperty(const QString& path) = 0;
    // The walker's form: the path with its number in the compact form's
    // table of paths, for sinks that write numbers rather than names.
    virtual void BeginStoredProperty(const QString& path, quint32 pathNumber)
    {
        (void)pathNumber;
        BeginProperty(path);
    }
    virtual void IntegerValue(std::int64_t value) = 0;
    virtual void FloatValue(double value) = 0;
    virtual void StringValue(const QString& value) = 0;
    virtual void IdentValue(const QString& value) = 0;
    virtual void SetValue(const QStringList& members) = 0;
    virtual void BinaryValue(const QByteArray& value) = 0;
    // An ordinal property's value; the text writes names where the property
    // has them, the compact form keeps the number.
    virtual void OrdinalValue(const TPropInfo& prop, std::int64_t value);
    virtual void BeginList() = 0;
    virtual void EndList() = 0;
    virtual void BeginCollection() = 0;
    virtual void BeginItem() = 0;
    virtual void EndItem() = 0;
    virtual void EndCollection() = 0;
};

struct TStreamItem;
struct TStreamCompound;

struct TStreamValue {
    // vaOrdinal: the raw value of an ordinal property (compact form only).
    enum TKind : std::uint8_t { vaInteger, vaFloat, vaString, vaIdent, vaSet, vaList, vaCollection, vaBinary, vaOrdinal };
    TKind Kind = vaInteger;
    std::int64_t Int = 0;
    double Float = 0;
    QString Text;              // strings and identifiers

    TStreamValue();
    TStreamValue(const TStreamValue& other);
    TStreamValue(TStreamValue&& other) noexcept;
    TStreamValue& operator=(const TStreamValue& other);
    TStreamValue& operator=(TStreamValue&& other) noexcept;
    ~TStreamValue();

    // Sets, lists, collections and binary data are few next to the scalars
    // of a file; they live apart, so that the parsed form of a large file
    // stays small. Reading one that was never set gives an empty one.
    const QStringList& Members() const;          // set members
    QStringList& Members();
    const std::vector<TStreamValue>& Elements() const;  // list elements
    std::vector<TStreamValue>& Elements();
    const std::vector<TStreamItem>& Items() const;      // collection items
    std::vector<TStreamItem>& Items();
    const QByteArray& Bytes() const;
    QByteArray& Bytes();

private:
    TStreamCompound& Compound();
    std::unique_ptr<TStreamCompound> FCompound;
};

struct TStreamProperty {
    QString Path;
    TStreamValue Value;
    int Line = 0;
};

struct TStreamItem {
    std::vector<TStreamProperty> Properties;
    int Line = 0;
};

struct TStreamCompound {
    QStringList Members;
    std::vector<TStreamValue> Elements;
    std::vector<TStreamItem> Items;
    QByteArray Bytes;
};

struct TStreamObject {
    QString Name;
    QString ClassName;
    int Line = 0;
    std::vector<TStreamProperty> Properties;
    std::vector<TStreamObject> Children;
};
