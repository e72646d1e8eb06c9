/*
 * Walks an object's property table and tells a TStreamSink what it finds; the two sinks
 * implemented here turn those calls into indented text or into tagged binary. WriteComponent opens
 * an object, WriteProperties runs the plan kept for its class, and nested settings objects and
 * collection items go through the same steps with plans of their own. The text sink tracks its
 * place in FFrames and gathers bytes in blocks, which are either joined by Text or handed to a
 * spill function, in which case Finish must come last. Paths and property descriptors are numbered
 * in tables shared by the whole process. These tables and the plan caches take no lock, so writing
 * has to stay on one thread at a time.
 */
#include "diagram/StreamWriter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_map>
#include <QHash>
#include <sys/mman.h>

#include "diagram/Collection.h"
#include "diagram/Colors.h"
#include "diagram/Component.h"

// Picks the written form by kind: a list of names for a set, an identifier where the value has a
// name, and the plain integer otherwise, so that an unnamed value still gets out.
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
        // Each set bit is looked up by its position: 5 has bits 0 and 2, so it gives the first and
        // third names. A bit without a name is left out.
        for (int i = 0; i < 64; ++i)
            if ((std::uint64_t(v) >> i) & 1u)
                if (p.Enum && !p.Enum->NameOf(i).isEmpty())
                    members << p.Enum->NameOf(i);
        sink.SetValue(members);
        return;
    }
    case TPropKind::Color:
        // Keeps the low 32 bits with their sign, so that one colour has one value however it was
        // widened: 4278190085 and -16777211 both become -16777211.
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

// The prefix is compared by address, not by text, so it must be null or an entry of this same
// table. The path is built from the prefix's text, which is complete by then, and gets its number
// at once.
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
    // The plan for the settings object or the collection items last written
    // under this step: nearly always of one class, so it is looked up again
    // only when the class differs.
    mutable const TClassInfo* NestedClass = nullptr;
    // Points into the map in WritePlan. Entries of an unordered_map stay where they are when
    // others are added, and a plan does not change once made, so the pointer stays good.
    mutable const std::vector<TWriteStep>* NestedPlan = nullptr;
};
using TWritePlan = std::vector<TWriteStep>;

// A null prefix gives the plan for an object written on its own or for a collection item, whose
// paths start afresh; any other prefix gives the plan for a settings object below that path.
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
                it->second.push_back({p, &StoredPath(prefix, *p), nullptr, nullptr});
    }
    return it->second;
}

void WritePlanned(TStreamSink& sink, TPersistent& instance, const TWritePlan& plan);

// The cached plan is checked by class alone, so a given step must be passed the same prefix every
// time: its own path for a settings object, null for the items of a collection.
void WriteNested(TStreamSink& sink, TPersistent& object, const TWriteStep& step, const TStoredPath* prefix)
{
    const TClassInfo& info = object.ClassInfo();
    if (step.NestedClass != &info) {
        step.NestedPlan = &WritePlan(info, prefix);
        step.NestedClass = &info;
    }
    WritePlanned(sink, object, *step.NestedPlan);
}

// Formats the value and looks for a digit other than zero, so the answer follows the real rounding
// to 18 places. 4e-19 comes out as all zeros and counts as zero; 6e-19 ends in a 1 and does not.
// The minus sign is accepted because tiny negative values keep theirs.
bool WrittenAsZero(double v)
{
    // A shortcut for ordinary values: from 1e-17 up, a nonzero digit lies within the 18 places, so
    // nothing need be formatted.
    if (std::fabs(v) >= 1e-17)
        return false;
    char text[MaxStreamFloatLength];
    const int length = FormatStreamFloat(v, text);
    return std::all_of(text, text + length, [](char c) { return c == '-' || c == '0' || c == '.'; });
}

// Leaves out whatever equals an absent property: values not stored, empty strings, lists and
// binaries, unset references and ordinals at their default. The getter runs before anything is
// sent to the sink.
void WriteProperty(TStreamSink& sink, TPersistent& instance, const TWriteStep& step)
{
    const TPropInfo& p = *step.Prop;
    if (!p.IsStored(instance))
        return;
    // Called only once a value is certain to follow, since a sink that has been given a path
    // expects exactly one value after it.
    auto begin = [&] { sink.BeginStoredProperty(step.Path->Text, step.Path->Number); };
    switch (p.Kind) {
    case TPropKind::Float: {
        double v = p.GetFloat(instance);
        // Not-a-number and infinities have no written form; they read as absent.
        // A value too small for the written places is written as zero, which
        // reads as absent too, so it is left out as zero is.
        if (((v == 0 || WrittenAsZero(v)) && !p.StoreZero) || !std::isfinite(v))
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
    // No property is begun for the object itself: its own properties are written as separate lines
    // with longer paths, such as Font.Name. A null object writes nothing.
    case TPropKind::Object: {
        if (TPersistent* object = p.GetObject(instance))
            WriteNested(sink, *object, step, step.Path);
        return;
    }
    case TPropKind::Collection: {
        auto* collection = dynamic_cast<TCollection*>(p.GetObject(instance));
        if (!collection)
            return;
        // Unlike an empty list, a collection without items is still written, as an empty pair of
        // brackets in the text form.
        begin();
        sink.BeginCollection();
        for (int i = 0; i < collection->Count(); ++i) {
            sink.BeginItem();
            WriteNested(sink, *collection->Item(i), step, nullptr);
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
        // A target Line1 owned by Main is written as Main.Line1; without an owner, or with an
        // unnamed one, it is just Line1.
        if (target->Owner() && !target->Owner()->Name().isEmpty())
            name = target->Owner()->Name() + QLatin1Char('.') + name;
        begin();
        sink.IdentValue(name);
        return;
    }
    default: {
        // Only a declared default lets the value be left out. A property without one is written
        // even when it is 0.
        std::int64_t v = p.GetOrd(instance);
        if (p.Default && *p.Default == v)
            return;
        begin();
        sink.OrdinalValue(p, v);
        return;
    }
    }
}

void WritePlanned(TStreamSink& sink, TPersistent& instance, const TWritePlan& plan)
{
    for (const TWriteStep& step : plan)
        WriteProperty(sink, instance, step);
}

} // namespace

void WriteProperties(TStreamSink& sink, TPersistent& instance)
{
    WritePlanned(sink, instance, WritePlan(instance.ClassInfo(), nullptr));
}

// Writes one block for the component itself; components it may own are not followed.
void WriteComponent(TStreamSink& sink, TComponent& component)
{
    sink.BeginObject(component.Name(), component.ClassName());
    WriteProperties(sink, component);
    sink.EndObject();
}

// Writes at most MaxStreamFloatLength characters to `out`, without a terminating zero, and returns
// their number. From 0.001 up to 1e16 the value is laid out from its 16 digits and filled with
// zeros to 18 places: 1.5 gives 1, the point, 15 digits from the conversion and 3 zeros.
int FormatStreamFloat(double value, char* out)
{
    char* const begin = out;
    // Infinities and not-a-number have no digits to lay out and come out as a single 0.
    if (!std::isfinite(value)) {
        *out = '0';
        return 1;
    }
    // Sixteen significant digits, d.ddddddddddddddde±x.
    char sci[40];
    // Rounding to 16 digits happens here, before the exponent is read, so a value that rounds up
    // to the next power of ten already carries the right exponent.
    char* sciEnd = std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific, 15).ptr;
    const char* p = sci;
    // The sign is written first and the digits follow it. The last branch below starts again at
    // `begin` and writes its own sign over this one.
    if (*p == '-') {
        *out++ = '-';
        ++p;
    }
    const char* const e = std::find(p, static_cast<const char*>(sciEnd), 'e');
    int exponent = 0;
    // from_chars takes a minus sign but no plus, so the plus is stepped over.
    std::from_chars(e + 1 + (e[1] == '+' ? 1 : 0), sciEnd, exponent);
    char digits[24];
    int count = 0;
    for (const char* d = p; d < e; ++d)
        if (*d != '.')
            digits[count++] = *d;
    auto zeros = [&](int n) {
        std::memset(out, '0', std::size_t(n));
        out += n;
    };
    auto copy = [&](const char* from, int n) {
        std::memcpy(out, from, std::size_t(n));
        out += n;
    };
    // With an exponent of 15 the 16 digits end exactly at the units; above that, digits would have
    // to be made up, so the exponent form is used: 1e16 gives 1.000000000000000000E+16.
    if (exponent >= 16) {
        *out++ = digits[0];
        *out++ = '.';
        copy(digits + 1, count - 1);
        zeros(18 - (count - 1));
        *out++ = 'E';
        *out++ = '+';
        out = std::to_chars(out, out + 8, exponent).ptr;
    } else if (exponent >= 0) {
        copy(digits, exponent + 1);
        *out++ = '.';
        const int fraction = count - (exponent + 1);
        copy(digits + exponent + 1, fraction);
        zeros(18 - fraction);
    } else if (exponent >= -3) {
        *out++ = '0';
        *out++ = '.';
        // 0.00125 has exponent -3: two zeros and 16 digits fill the 18 places exactly. One
        // exponent lower would need 19, which is why this branch ends at -3.
        zeros(-exponent - 1);
        copy(digits, count);
        zeros(18 - (-exponent - 1 + count));
    } else {
        // Fewer than 16 significant digits fit in the 18 places: round there.
        return int(std::to_chars(begin, begin + MaxStreamFloatLength, value, std::chars_format::fixed, 18).ptr - begin);
    }
    return int(out - begin);
}

QString FormatStreamFloat(double value)
{
    char buf[MaxStreamFloatLength];
    return QString::fromLatin1(buf, FormatStreamFloat(value, buf));
}

// ---- text

namespace {

// A name as the 8-bit text writes it: characters beyond Latin-1 become '?',
// as a conversion would make them.
QByteArray Latin1Of(const QString& text)
{
    // One byte per UTF-16 unit, so a character made of a surrogate pair becomes two question
    // marks.
    QByteArray bytes(text.size(), Qt::Uninitialized);
    char* out = bytes.data();
    for (QChar c : text)
        *out++ = c.unicode() < 256 ? char(c.unicode()) : '?';
    return bytes;
}

// Paths and value names are few and written by the hundred thousand: each
// is converted once, paths by their number in the compact form's table,
// names by their enumeration and value.
const QByteArray& PathBytes(quint32 number)
{
    static std::vector<QByteArray> paths;
    // Numbers run on from 0 without gaps, so they serve as indexes. Growing the vector moves its
    // entries: the returned reference is to be used before the next call.
    if (number >= paths.size())
        paths.resize(std::size_t(number) + 1);
    QByteArray& bytes = paths[number];
    // Empty means not converted yet; a number without a path stays empty and is looked up again
    // each time.
    if (bytes.isEmpty())
        if (const QString* path = CompactPath(number))
            bytes = Latin1Of(*path);
    return bytes;
}

// Every name keeps its place, the empty ones too, so that a value can be used directly as an
// index. The names are taken once per enumeration, and later changes to them would not be seen.
const std::vector<QByteArray>& EnumNames(const TEnumInfo& info)
{
    static std::unordered_map<const TEnumInfo*, std::vector<QByteArray>> names;
    // Runs of properties of one type (the Booleans of a class) skip the lookup.
    static const TEnumInfo* lastInfo = nullptr;
    static const std::vector<QByteArray>* lastNames = nullptr;
    if (&info == lastInfo)
        return *lastNames;
    auto [it, made] = names.try_emplace(&info);
    if (made)
        for (const QString& name : info.Names)
            it->second.push_back(Latin1Of(name));
    lastInfo = &info;
    lastNames = &it->second;
    return it->second;
}

// Null for a missing enumeration, a value outside the names or an empty name; the callers then
// write the integer or skip the set member.
const QByteArray* EnumName(const TEnumInfo* info, std::int64_t value)
{
    if (!info || value < 0)
        return nullptr;
    const std::vector<QByteArray>& names = EnumNames(*info);
    if (std::uint64_t(value) >= names.size() || names[std::size_t(value)].isEmpty())
        return nullptr;
    return &names[std::size_t(value)];
}

constexpr qsizetype SmallBlockSize = 16 * 1024;
constexpr std::uintptr_t HugePageSize = std::uintptr_t(2) << 20;

constexpr int IndentTableLevels = 32;
constexpr char kSpaces[] = "                                                                ";
// Two spaces per level, and one byte for the terminating zero.
static_assert(sizeof kSpaces == 2 * IndentTableLevels + 1);

} // namespace

TTextStreamWriter::TTextStreamWriter() : FPieceSize(qsizetype(HugePageSize)) {}

// A piece has at least one byte. NextBlock still allocates more whenever a single request is
// larger than the piece.
TTextStreamWriter::TTextStreamWriter(TSpill spill, qsizetype pieceSize)
    : FSpill(std::move(spill)), FPieceSize(std::max<qsizetype>(pieceSize, 1))
{
}

// Bytes not yet handed to the spill function are dropped here, so Finish has to be called before.
TTextStreamWriter::~TTextStreamWriter()
{
    Release(FBlock);
    for (TBlock& block : FFull)
        Release(block);
}

// Small blocks come from malloc, which lets NextBlock grow them with realloc. From HugePageSize up
// they are mapped, aligned to that size and rounded up to a multiple of it: 3 MB becomes 4 MB.
TTextStreamWriter::TBlock TTextStreamWriter::AllocateBlock(qsizetype capacity)
{
    TBlock block;
    if (std::uintptr_t(capacity) < HugePageSize) {
        block.Data = static_cast<char*>(std::malloc(std::size_t(capacity)));
        if (!block.Data)
            throw std::bad_alloc();
        block.Capacity = capacity;
        return block;
    }
    // Mapped a page more than asked, so that the block can start on a page
    // boundary; the ends left over go back at once.
    const std::size_t size = (std::size_t(capacity) + HugePageSize - 1) & ~(HugePageSize - 1);
    void* mapped = ::mmap(nullptr, size + HugePageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    const auto raw = reinterpret_cast<std::uintptr_t>(mapped);
    // If the mapping starts 1 MB past a boundary, the block starts 1 MB further on, and 1 MB goes
    // back at each end. If it is aligned already, the whole surplus is at the tail.
    const std::uintptr_t start = (raw + HugePageSize - 1) & ~(HugePageSize - 1);
    if (start > raw)
        ::munmap(mapped, start - raw);
    if (const std::uintptr_t tail = raw + HugePageSize - start; tail > 0)
        ::munmap(reinterpret_cast<void*>(start + size), tail);
    block.Data = reinterpret_cast<char*>(start);
    block.Capacity = qsizetype(size);
    block.Mapped = true;
    return block;
}

// Mapped records which allocator the block came from, as the two cannot be exchanged. The block is
// reset afterwards, so releasing it again does nothing.
void TTextStreamWriter::Release(TBlock& block)
{
    if (block.Mapped)
        ::munmap(block.Data, std::size_t(block.Capacity));
    else
        std::free(block.Data);
    block = TBlock();
}

// Afterwards at least `size` bytes are free in FBlock behind FLength. The block and FLength may
// both have changed, so pointers into the old block must not be kept across this call.
void TTextStreamWriter::NextBlock(qsizetype size)
{
    if (FSpill) {
        // One block, handed on whenever it is full and then written again.
        if (FLength > 0) {
            FSpill(QByteArrayView(FBlock.Data, FLength));
            FLength = 0;
        }
        if (FBlock.Capacity < size) {
            Release(FBlock);
            FBlock = AllocateBlock(std::max(FPieceSize, size));
        }
        return;
    }
    if (!FBlock.Mapped && FLength + size <= FPieceSize) {
        // Most texts are small (an object copied, an undo step): they grow
        // in one block up to the size of a large one.
        const qsizetype capacity = std::min(FPieceSize, std::max({FBlock.Capacity * 2, SmallBlockSize, FLength + size}));
        // realloc carries the written bytes over. Its result is checked before it replaces
        // FBlock.Data, so on failure the old block is still there for the destructor to free.
        auto* data = static_cast<char*>(std::realloc(FBlock.Data, std::size_t(capacity)));
        if (!data)
            throw std::bad_alloc();
        FBlock.Data = data;
        FBlock.Capacity = capacity;
        return;
    }
    // Larger texts go on in further blocks, joined once at the end rather
    // than copied each time the text doubles.
    TBlock next = AllocateBlock(std::max(FPieceSize, size));
    // A block with text is kept with its filled length, which may be less than its capacity, and
    // the order of FFull is the order of the text. The new block was allocated first, so a failure
    // there leaves the writer as it was.
    if (FLength > 0) {
        FBlock.Length = FLength;
        FFull.push_back(FBlock);
    } else {
        Release(FBlock);
    }
    FBlock = next;
    FLength = 0;
}

// Joins the full blocks and the current one into a copy that the writer keeps; the blocks remain,
// so writing can go on and a later call builds the text anew.
const QByteArray& TTextStreamWriter::Text() const
{
    qsizetype total = FLength;
    for (const TBlock& block : FFull)
        total += block.Length;
    // Text only ever grows: the same length is the same text.
    if (total != FTextLength) {
        FText = QByteArray(total, Qt::Uninitialized);
        char* out = FText.data();
        for (const TBlock& block : FFull) {
            std::memcpy(out, block.Data, std::size_t(block.Length));
            out += block.Length;
        }
        if (FLength > 0)
            std::memcpy(out, FBlock.Data, std::size_t(FLength));
        FTextLength = total;
    }
    return FText;
}

// Hands on the bytes left in the block. A second call finds none, and without a spill function
// there is nothing to do.
void TTextStreamWriter::Finish()
{
    if (FSpill && FLength > 0) {
        FSpill(QByteArrayView(FBlock.Data, FLength));
        FLength = 0;
    }
}

// Deep levels take the table in turns: level 40 writes 64 spaces and then 16.
void TTextStreamWriter::Indent(int level)
{
    for (; level > IndentTableLevels; level -= IndentTableLevels)
        Append(kSpaces, 2 * IndentTableLevels);
    Append(kSpaces, 2 * level);
}

void TTextStreamWriter::NewLine(int level)
{
    AppendLiteral("\r\n");
    Indent(level);
}

// Room makes space without counting it, so FLength must grow by exactly the number of bytes
// written.
void TTextStreamWriter::Put(const QString& text)
{
    char* out = Room(text.size());
    for (QChar c : text)
        *out++ = c.unicode() < 256 ? char(c.unicode()) : '?';
    FLength += text.size();
}

void TTextStreamWriter::PutIdent(QByteArrayView text)
{
    StartValue();
    Append(text);
    EndValue();
}

void TTextStreamWriter::BeginObject(const QString& name, const QString& className)
{
    Indent(FObjectLevel);
    AppendLiteral("object ");
    if (!name.isEmpty()) {
        Put(name);
        AppendLiteral(": ");
    }
    Put(className);
    AppendLiteral("\r\n");
    ++FObjectLevel;
}

// The level drops first, which puts the end under its own object line.
void TTextStreamWriter::EndObject()
{
    --FObjectLevel;
    Indent(FObjectLevel);
    AppendLiteral("end\r\n");
}

void TTextStreamWriter::StartPropertyLine()
{
    // Within a collection item, lines stand one level below the item; elsewhere the object's level
    // counts. The frame pushed here is taken off by EndValue, so each property needs exactly one
    // value.
    int level = FObjectLevel;
    if (!FFrames.empty() && FFrames.back().Kind == fkItem)
        level = FFrames.back().Level + 1;
    Indent(level);
    FFrames.push_back({fkProperty, level});
}

void TTextStreamWriter::BeginProperty(const QString& path)
{
    BeginStoredProperty(path, CompactPathNumber(path));
}

// The path itself is not used: the number must come from CompactPathNumber, or the line would get
// another path or none.
void TTextStreamWriter::BeginStoredProperty(const QString&, quint32 pathNumber)
{
    StartPropertyLine();
    Append(PathBytes(pathNumber));
    AppendLiteral(" = ");
}

// Returns the level from which further lines of the value are indented. In a list each value
// starts on its own line, one level below the list; after a property it goes on behind the equals
// sign.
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

// Only a property ends its line and its frame here. Inside a list the frame stays for the next
// value, and the line break comes from StartValue.
void TTextStreamWriter::EndValue()
{
    if (FFrames.back().Kind == fkProperty) {
        FFrames.pop_back();
        AppendLiteral("\r\n");
    }
}

void TTextStreamWriter::IntegerValue(std::int64_t value)
{
    StartValue();
    // The longest value, the lowest 64-bit integer, takes 20 characters with its sign.
    char* out = Room(24);
    FLength += std::to_chars(out, out + 24, value).ptr - out;
    EndValue();
}

void TTextStreamWriter::FloatValue(double value)
{
    StartValue();
    // C++17 evaluates the right side of a compound assignment first, so the length is added to
    // FLength as it stands after Room, even if Room went on to another block.
    FLength += FormatStreamFloat(value, Room(MaxStreamFloatLength));
    EndValue();
}

// Alternates between quoted runs and character codes without a separator: It's becomes 'It'#39's'.
void TTextStreamWriter::StringValue(const QString& value)
{
    int level = StartValue();
    const int length = int(value.size());
    if (length == 0) {
        AppendLiteral("''");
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
    const QChar* text = value.constData();
    int i = 0;
    int lineStart = 0;
    while (i < length) {
        bool lineFull = false;
        if (quotable(text[i])) {
            int runStart = i;
            do
                ++i;
            while (i < length && quotable(text[i]) && i - lineStart < 64);
            // The limit counts characters of the string, not of the written line, so codes and
            // quotes do not shorten it. A string of 100 characters gives lines of 64 and 36.
            if (i - lineStart >= 64)
                lineFull = true;
            char* out = Room(i - runStart + 2);
            *out++ = '\'';
            for (int k = runStart; k < i; ++k)
                *out++ = char(text[k].unicode());
            *out = '\'';
            FLength += i - runStart + 2;
        } else {
            // Control characters, the apostrophe and characters beyond the
            // 8-bit range are written as codes, so nothing is lost.
            char* out = Room(8);
            *out = '#';
            // The highest code, 65535, needs five digits, so with its # it fits the eight bytes
            // reserved.
            FLength += std::to_chars(out + 1, out + 8, int(text[i].unicode())).ptr - out;
            ++i;
            if (i - lineStart >= 64)
                lineFull = true;
        }
        // The second condition keeps a string of exactly 128 characters from ending in a " +" with
        // nothing after it.
        if (lineFull && i < length) {
            AppendLiteral(" +");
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
    Append('[');
    for (qsizetype i = 0; i < members.size(); ++i) {
        if (i > 0)
            AppendLiteral(", ");
        Put(members[i]);
    }
    Append(']');
    EndValue();
}

// Must choose the same form as TStreamSink::OrdinalValue for every kind, or the text would depend
// on which of the two ran.
void TTextStreamWriter::OrdinalValue(const TPropInfo& p, std::int64_t v)
{
    // As the general form writes them, without a string made per value.
    const char* name = nullptr;
    switch (p.Kind) {
    case TPropKind::Boolean:
    case TPropKind::Enumeration:
        if (const QByteArray* known = EnumName(p.Enum, v)) {
            PutIdent(*known);
            return;
        }
        break;
    case TPropKind::Set: {
        StartValue();
        Append('[');
        // The loop index cannot tell whether a comma is due, since the lowest bits may be clear or
        // nameless.
        bool first = true;
        for (int i = 0; i < 64; ++i)
            if ((std::uint64_t(v) >> i) & 1u)
                if (const QByteArray* member = EnumName(p.Enum, i)) {
                    if (!first)
                        AppendLiteral(", ");
                    Append(*member);
                    first = false;
                }
        Append(']');
        EndValue();
        return;
    }
    case TPropKind::Color:
        v = std::int32_t(v);
        name = ColorIdentName(TColor(v));
        break;
    case TPropKind::Cursor:
        name = CursorIdentName(int(v));
        break;
    case TPropKind::Charset:
        name = CharsetIdentName(int(v));
        break;
    default:
        break;
    }
    if (name)
        PutIdent(QByteArrayView(name));
    else
        IntegerValue(v);
}

void TTextStreamWriter::BinaryValue(const QByteArray& value)
{
    int level = StartValue();
    Append('{');
    // Fewer than 32 bytes stay on the property's line. Otherwise each line holds up to 32 bytes as
    // 64 digits: 40 bytes give lines of 32 and 8.
    const bool multiLine = value.size() >= 32;
    static const char hex[] = "0123456789ABCDEF";
    for (qsizetype pos = 0; pos < value.size(); pos += 32) {
        if (multiLine)
            NewLine(level + 1);
        const qsizetype end = std::min(value.size(), pos + 32);
        char* out = Room(2 * (end - pos));
        for (qsizetype k = pos; k < end; ++k) {
            // Made unsigned first: a negative char would shift to a negative index.
            const auto byte = static_cast<unsigned char>(value[k]);
            *out++ = hex[byte >> 4];
            *out++ = hex[byte & 15];
        }
        FLength += 2 * (end - pos);
    }
    Append('}');
    EndValue();
}

void TTextStreamWriter::BeginList()
{
    int level = StartValue();
    Append('(');
    FFrames.push_back({fkList, level});
}

void TTextStreamWriter::EndList()
{
    // The list's frame goes first, so that EndValue finds the property's frame beneath it and ends
    // the line.
    FFrames.pop_back();
    Append(')');
    EndValue();
}

void TTextStreamWriter::BeginCollection()
{
    int level = StartValue();
    Append('<');
    FFrames.push_back({fkCollection, level});
}

void TTextStreamWriter::BeginItem()
{
    // For a collection at level 1 the item stands at level 2 and its properties at level 3.
    int level = FFrames.back().Level + 1;
    NewLine(level);
    AppendLiteral("item\r\n");
    FFrames.push_back({fkItem, level});
}

void TTextStreamWriter::EndItem()
{
    int level = FFrames.back().Level;
    FFrames.pop_back();
    Indent(level);
    // No line break follows: either the next item starts a new line or the closing bracket comes
    // directly behind the last end.
    AppendLiteral("end");
}

void TTextStreamWriter::EndCollection()
{
    FFrames.pop_back();
    Append('>');
    EndValue();
}

// ---- compact

namespace {
// The two members are inverse to each other: Paths[n] has the number n in Numbers. Entries are
// only added, so a number stays valid as long as the process runs.
struct TPathTable {
    QHash<QString, quint32> Numbers;
    std::vector<QString> Paths;
};
TPathTable& PathTable()
{
    static TPathTable table;
    return table;
}

std::vector<const TPropInfo*>& PropTable()
{
    static std::vector<const TPropInfo*> table;
    return table;
}
} // namespace

// Gives a new path the next free number, so the first is 0 and the second 1; a known path gets its
// old number back.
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

// Null for a number not given out. The pointer leads into a vector, so it holds only until another
// path is added.
const QString* CompactPath(quint32 number)
{
    const TPathTable& table = PathTable();
    return number < table.Paths.size() ? &table.Paths[number] : nullptr;
}

quint32 CompactPropNumber(const TPropInfo& prop)
{
    // Descriptors live as long as the program: their addresses are keys.
    static std::unordered_map<const TPropInfo*, quint32> numbers;
    // The table's size is taken before the insertion and used only for a new descriptor, so it is
    // the index at which push_back then places it.
    auto [it, made] = numbers.try_emplace(&prop, quint32(PropTable().size()));
    if (made)
        PropTable().push_back(&prop);
    return it->second;
}

const TPropInfo* CompactProp(quint32 number)
{
    const std::vector<const TPropInfo*>& table = PropTable();
    return number < table.size() ? table[number] : nullptr;
}

// The length counts UTF-16 units, and the units follow as they lie in memory, two bytes each, with
// no loss of characters outside Latin-1.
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
    // The bytes of the double are copied, so the value is kept exactly, without the rounding of
    // the text form.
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

// Stores the descriptor's number and the raw value instead of names. This saves the name lookups
// and keeps set bits that have no name. The numbers mean something only within the running
// process.
void TCompactStreamWriter::OrdinalValue(const TPropInfo& prop, std::int64_t value)
{
    Tag(compact::Ordinal);
    PutUInt(CompactPropNumber(prop));
    PutInt(value);
}

// Lists, collections and items carry no count: their extent is marked only by the matching end
// tags, so the calls must be paired.
void TCompactStreamWriter::BeginList() { Tag(compact::BeginList); }
void TCompactStreamWriter::EndList() { Tag(compact::EndList); }
void TCompactStreamWriter::BeginCollection() { Tag(compact::BeginCollection); }
void TCompactStreamWriter::BeginItem() { Tag(compact::BeginItem); }
void TCompactStreamWriter::EndItem() { Tag(compact::EndItem); }
void TCompactStreamWriter::EndCollection() { Tag(compact::EndCollection); }
