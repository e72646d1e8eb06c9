#include "diagram/StreamWriter.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <QHash>

#include "diagram/Collection.h"
#include "diagram/Colors.h"
#include "diagram/Component.h"

void TStreamSink::OrdinalValue(const TPropInfo& p, std::int64_t v)
{
    TStreamSink& sink = *this;
    std::optional<QString> name;
    switch (p.Kind) {
    case TPropKind::Boolean:
    case TPropKind::Enumeration:
        if (p.Enum) {
            QString n = p.Enum->NameOf(int(v));
            if (!n.isEmpty())
                name = n;
        }
        break;
    case TPropKind::Set: {
        QStringList members;
        for (int i = 0; i < 64; ++i)
            if ((std::uint64_t(v) >> i) & 1u)
                if (p.Enum && !p.Enum->NameOf(i).isEmpty())
                    members << p.Enum->NameOf(i);
        sink.SetValue(members);
        return;
    }
    case TPropKind::Color:
        v = std::int32_t(v);
        name = ColorToIdent(TColor(v));
        break;
    case TPropKind::Cursor:
        name = CursorToIdent(int(v));
        break;
    case TPropKind::Charset:
        name = CharsetToIdent(int(v));
        break;
    default:
        break;
    }
    if (name)
        sink.IdentValue(*name);
    else
        sink.IntegerValue(v);
}

namespace {

// The full path of a property below a settings object's path, made once:
// objects are written by the thousand, and building "Font.Name" anew for each
// one, then looking it up in the compact form's table, was most of the cost
// of an undo snapshot. Entries never move, so prefixes point at them.
struct TStoredPath {
    QString Text;
    quint32 Number = 0;  // in the compact form's table of paths
};

struct TPairHash {
    std::size_t operator()(const std::pair<const void*, const void*>& key) const
    {
        return std::hash<const void*>{}(key.first) * 31u + std::hash<const void*>{}(key.second);
    }
};

const TStoredPath& StoredPath(const TStoredPath* prefix, const TPropInfo& p)
{
    static std::unordered_map<std::pair<const void*, const void*>, TStoredPath, TPairHash> paths;
    auto [it, made] = paths.try_emplace({prefix, &p});
    if (made) {
        it->second.Text = prefix ? prefix->Text + QLatin1Char('.') + p.Name : p.Name;
        it->second.Number = CompactPathNumber(it->second.Text);
    }
    return it->second;
}

// What writing an object of a class under a path comes to: its published
// properties in stream order, then the extra ones (base class first), each
// with its full path; properties that could not be read back are left out.
// Made once per class and path.
struct TWriteStep {
    const TPropInfo* Prop;
    const TStoredPath* Path;
};
using TWritePlan = std::vector<TWriteStep>;

const TWritePlan& WritePlan(const TClassInfo& info, const TStoredPath* prefix)
{
    static std::unordered_map<std::pair<const void*, const void*>, TWritePlan, TPairHash> plans;
    auto [it, made] = plans.try_emplace({&info, prefix});
    if (made) {
        TPropList props = info.Published;
        const TPropList extras = info.AllExtras();
        props.insert(props.end(), extras.begin(), extras.end());
        for (const TPropInfo* p : props)
            if (p->HasSetter())
                it->second.push_back({p, &StoredPath(prefix, *p)});
    }
    return it->second;
}

void WriteProperties(TStreamSink& sink, TPersistent& instance, const TStoredPath* prefix);

void WriteProperty(TStreamSink& sink, TPersistent& instance, const TWriteStep& step)
{
    const TPropInfo& p = *step.Prop;
    if (!p.IsStored(instance))
        return;
    auto begin = [&] { sink.BeginStoredProperty(step.Path->Text, step.Path->Number); };
    switch (p.Kind) {
    case TPropKind::Float: {
        double v = p.GetFloat(instance);
        // Not-a-number and infinities have no written form; they read as absent.
        if ((v == 0 && !p.StoreZero) || !std::isfinite(v))
            return;
        begin();
        sink.FloatValue(v);
        return;
    }
    case TPropKind::String: {
        QString v = p.GetString(instance);
        if (v.isEmpty())
            return;
        begin();
        sink.StringValue(v);
        return;
    }
    case TPropKind::StringList: {
        QStringList v = p.GetList(instance);
        if (v.isEmpty())
            return;
        begin();
        sink.BeginList();
        for (const QString& s : v)
            sink.StringValue(s);
        sink.EndList();
        return;
    }
    case TPropKind::Binary: {
        QByteArray v = p.GetBinary(instance);
        if (v.isEmpty())
            return;
        begin();
        sink.BinaryValue(v);
        return;
    }
    case TPropKind::Object: {
        if (TPersistent* object = p.GetObject(instance))
            WriteProperties(sink, *object, step.Path);
        return;
    }
    case TPropKind::Collection: {
        auto* collection = dynamic_cast<TCollection*>(p.GetObject(instance));
        if (!collection)
            return;
        begin();
        sink.BeginCollection();
        for (int i = 0; i < collection->Count(); ++i) {
            sink.BeginItem();
            WriteProperties(sink, *collection->Item(i), nullptr);
            sink.EndItem();
        }
        sink.EndCollection();
        return;
    }
    case TPropKind::Reference: {
        TComponent* target = p.GetRef(instance);
        if (!target || target->Name().isEmpty())
            return;
        // Objects belong to the window that owns the diagram, so references
        // name that owner first.
        QString name = target->Name();
        if (target->Owner() && !target->Owner()->Name().isEmpty())
            name = target->Owner()->Name() + QLatin1Char('.') + name;
        begin();
        sink.IdentValue(name);
        return;
    }
    default: {
        std::int64_t v = p.GetOrd(instance);
        if (p.Default && *p.Default == v)
            return;
        begin();
        sink.OrdinalValue(p, v);
        return;
    }
    }
}

void WriteProperties(TStreamSink& sink, TPersistent& instance, const TStoredPath* prefix)
{
    for (const TWriteStep& step : WritePlan(instance.ClassInfo(), prefix))
        WriteProperty(sink, instance, step);
}

} // namespace

void WriteProperties(TStreamSink& sink, TPersistent& instance)
{
    WriteProperties(sink, instance, nullptr);
}

void WriteComponent(TStreamSink& sink, TComponent& component)
{
    sink.BeginObject(component.Name(), component.ClassName());
    WriteProperties(sink, component);
    sink.EndObject();
}

QString FormatStreamFloat(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 15);
    std::string sci(buf, res.ptr);
    bool negative = sci[0] == '-';
    if (negative)
        sci.erase(0, 1);
    std::size_t ePos = sci.find('e');
    int exponent = std::atoi(sci.c_str() + ePos + 1);
    std::string digits;
    for (std::size_t i = 0; i < ePos; ++i)
        if (sci[i] != '.')
            digits += sci[i];
    std::string out = negative ? "-" : "";
    if (exponent >= 16) {
        out += digits.substr(0, 1) + "." + digits.substr(1) + std::string(18 - (digits.size() - 1), '0');
        out += "E+" + std::to_string(exponent);
    } else if (exponent >= 0) {
        out += digits.substr(0, std::size_t(exponent) + 1) + ".";
        std::string frac = digits.substr(std::size_t(exponent) + 1);
        out += frac + std::string(18 - frac.size(), '0');
    } else if (exponent >= -3) {
        std::string frac = std::string(std::size_t(-exponent - 1), '0') + digits;
        out += "0." + frac + std::string(18 - frac.size(), '0');
    } else {
        // Fewer than 16 significant digits fit in the 18 places: round there.
        res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 18);
        return QString::fromLatin1(buf, int(res.ptr - buf));
    }
    return QString::fromStdString(out);
}

// ---- text

void TTextStreamWriter::NewLine(int level)
{
    FOut.append("\r\n", 2);
    FOut.append(level * 2, ' ');
}

void TTextStreamWriter::Put(const QString& text)
{
    // Straight into the output (characters outside Latin-1 become '?', as a
    // conversion would make them): a converted copy per token was a large
    // part of the time spent saving big diagrams.
    const qsizetype at = FOut.size();
    FOut.resize(at + text.size());
    char* out = FOut.data() + at;
    for (QChar c : text)
        *out++ = c.unicode() < 256 ? char(c.unicode()) : '?';
}

void TTextStreamWriter::PutLatin1(const char* text)
{
    FOut.append(text, qsizetype(std::strlen(text)));
}

void TTextStreamWriter::BeginObject(const QString& name, const QString& className)
{
    FOut.append(FObjectLevel * 2, ' ');
    PutLatin1("object ");
    if (!name.isEmpty()) {
        Put(name);
        PutLatin1(": ");
    }
    Put(className);
    FOut.append("\r\n", 2);
    ++FObjectLevel;
}

void TTextStreamWriter::EndObject()
{
    --FObjectLevel;
    FOut.append(FObjectLevel * 2, ' ');
    PutLatin1("end\r\n");
}

void TTextStreamWriter::BeginProperty(const QString& path)
{
    int level = FObjectLevel;
    if (!FFrames.empty() && FFrames.back().Kind == fkItem)
        level = FFrames.back().Level + 1;
    FOut.append(level * 2, ' ');
    Put(path);
    PutLatin1(" = ");
    FFrames.push_back({fkProperty, level});
}

int TTextStreamWriter::StartValue()
{
    TFrame& top = FFrames.back();
    if (top.Kind == fkList) {
        NewLine(top.Level + 1);
        top.Empty = false;
        return top.Level + 1;
    }
    return top.Level;
}

void TTextStreamWriter::EndValue()
{
    if (FFrames.back().Kind == fkProperty) {
        FFrames.pop_back();
        FOut.append("\r\n", 2);
    }
}

void TTextStreamWriter::IntegerValue(std::int64_t value)
{
    StartValue();
    FOut.append(QByteArray::number(qlonglong(value)));
    EndValue();
}

void TTextStreamWriter::FloatValue(double value)
{
    StartValue();
    Put(FormatStreamFloat(value));
    EndValue();
}

void TTextStreamWriter::StringValue(const QString& value)
{
    int level = StartValue();
    const int length = int(value.size());
    if (length == 0) {
        PutLatin1("''");
        EndValue();
        return;
    }
    // Long strings start on a line of their own; every line carries at most
    // 64 characters of the string and ends with " +" while more follow.
    if (length > 64) {
        ++level;
        NewLine(level);
    }
    auto quotable = [](QChar c) { return c.unicode() >= 32 && c.unicode() != 39 && c.unicode() <= 255; };
    int i = 0;
    int lineStart = 0;
    while (i < length) {
        bool lineFull = false;
        if (quotable(value[i])) {
            int runStart = i;
            do
                ++i;
            while (i < length && quotable(value[i]) && i - lineStart < 64);
            if (i - lineStart >= 64)
                lineFull = true;
            FOut.append('\'');
            FOut.append(value.mid(runStart, i - runStart).toLatin1());
            FOut.append('\'');
        } else {
            // Control characters, the apostrophe and characters beyond the
            // 8-bit range are written as codes, so nothing is lost.
            FOut.append('#');
            FOut.append(QByteArray::number(value[i].unicode()));
            ++i;
            if (i - lineStart >= 64)
                lineFull = true;
        }
        if (lineFull && i < length) {
            PutLatin1(" +");
            NewLine(level);
            lineStart = i;
        }
    }
    EndValue();
}

void TTextStreamWriter::IdentValue(const QString& value)
{
    StartValue();
    Put(value);
    EndValue();
}

void TTextStreamWriter::SetValue(const QStringList& members)
{
    StartValue();
    Put(QLatin1Char('[') + members.join(QLatin1String(", ")) + QLatin1Char(']'));
    EndValue();
}

void TTextStreamWriter::BinaryValue(const QByteArray& value)
{
    int level = StartValue();
    FOut.append('{');
    const bool multiLine = value.size() >= 32;
    for (qsizetype pos = 0; pos < value.size(); pos += 32) {
        if (multiLine)
            NewLine(level + 1);
        FOut.append(value.mid(pos, 32).toHex().toUpper());
    }
    FOut.append('}');
    EndValue();
}

void TTextStreamWriter::BeginList()
{
    int level = StartValue();
    FOut.append('(');
    FFrames.push_back({fkList, level});
}

void TTextStreamWriter::EndList()
{
    FFrames.pop_back();
    FOut.append(')');
    EndValue();
}

void TTextStreamWriter::BeginCollection()
{
    int level = StartValue();
    FOut.append('<');
    FFrames.push_back({fkCollection, level});
}

void TTextStreamWriter::BeginItem()
{
    int level = FFrames.back().Level + 1;
    NewLine(level);
    PutLatin1("item\r\n");
    FFrames.push_back({fkItem, level});
}

void TTextStreamWriter::EndItem()
{
    int level = FFrames.back().Level;
    FFrames.pop_back();
    FOut.append(level * 2, ' ');
    PutLatin1("end");
}

void TTextStreamWriter::EndCollection()
{
    FFrames.pop_back();
    FOut.append('>');
    EndValue();
}

// ---- compact

namespace {
struct TPathTable {
    QHash<QString, quint32> Numbers;
    std::vector<QString> Paths;
};
TPathTable& PathTable()
{
    static TPathTable table;
    return table;
}
} // namespace

quint32 CompactPathNumber(const QString& path)
{
    TPathTable& table = PathTable();
    auto it = table.Numbers.constFind(path);
    if (it != table.Numbers.constEnd())
        return it.value();
    quint32 number = quint32(table.Paths.size());
    table.Paths.push_back(path);
    table.Numbers.insert(path, number);
    return number;
}

const QString* CompactPath(quint32 number)
{
    const TPathTable& table = PathTable();
    return number < table.Paths.size() ? &table.Paths[number] : nullptr;
}

void TCompactStreamWriter::PutString(const QString& text)
{
    PutUInt(std::uint64_t(text.size()));
    PutRaw(text.constData(), std::size_t(text.size()) * sizeof(QChar));
}

void TCompactStreamWriter::BeginObject(const QString& name, const QString& className)
{
    Tag(compact::BeginObject);
    PutString(name);
    PutString(className);
}

void TCompactStreamWriter::EndObject() { Tag(compact::EndObject); }

void TCompactStreamWriter::BeginProperty(const QString& path)
{
    BeginStoredProperty(path, CompactPathNumber(path));
}

void TCompactStreamWriter::BeginStoredProperty(const QString&, quint32 pathNumber)
{
    Tag(compact::Property);
    PutUInt(pathNumber);
}

void TCompactStreamWriter::IntegerValue(std::int64_t value)
{
    Tag(compact::Integer);
    PutInt(value);
}

void TCompactStreamWriter::FloatValue(double value)
{
    Tag(compact::Float);
    PutRaw(&value, sizeof value);
}

void TCompactStreamWriter::StringValue(const QString& value)
{
    Tag(compact::String);
    PutString(value);
}

void TCompactStreamWriter::IdentValue(const QString& value)
{
    Tag(compact::Ident);
    PutString(value);
}

void TCompactStreamWriter::SetValue(const QStringList& members)
{
    Tag(compact::Set);
    PutUInt(std::uint64_t(members.size()));
    for (const QString& m : members)
        PutString(m);
}

void TCompactStreamWriter::BinaryValue(const QByteArray& value)
{
    Tag(compact::Binary);
    PutUInt(std::uint64_t(value.size()));
    PutRaw(value.constData(), std::size_t(value.size()));
}

void TCompactStreamWriter::OrdinalValue(const TPropInfo&, std::int64_t value)
{
    Tag(compact::Ordinal);
    PutInt(value);
}

void TCompactStreamWriter::BeginList() { Tag(compact::BeginList); }
void TCompactStreamWriter::EndList() { Tag(compact::EndList); }
void TCompactStreamWriter::BeginCollection() { Tag(compact::BeginCollection); }
void TCompactStreamWriter::BeginItem() { Tag(compact::BeginItem); }
void TCompactStreamWriter::EndItem() { Tag(compact::EndItem); }
void TCompactStreamWriter::EndCollection() { Tag(compact::EndCollection); }
