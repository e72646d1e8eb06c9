#include "diagram/StreamReader.h"

#include <QHash>
#include <cmath>
#include <limits>
#include <memory>
#include <unordered_map>

#include "diagram/Collection.h"
#include "diagram/Colors.h"
#include "diagram/DamageNotes.h"
#include "diagram/DiagramDocument.h"
#include "diagram/DiagramControl.h"
#include "diagram/Errors.h"
#include "diagram/GeometryLimits.h"
#include "diagram/StreamParser.h"

namespace {

// Property lookup by name, ignoring case. Files are read by the thousand
// objects, so each class gets a table once: the exact names, and the
// lower-case names for files written in another case.
const TPropInfo* FindProp(const TClassInfo& info, const QString& name)
{
    static std::unordered_map<const TClassInfo*, QHash<QString, const TPropInfo*>> cache;
    auto it = cache.find(&info);
    if (it == cache.end()) {
        QHash<QString, const TPropInfo*> table;
        auto add = [&](const TPropInfo* p) {
            if (!table.contains(p->Name))
                table.insert(p->Name, p);
            QString lower = p->Name.toLower();
            if (!table.contains(lower))
                table.insert(lower, p);
        };
        for (const TPropInfo* p : info.Published)
            add(p);
        for (const TPropInfo* p : info.AllExtras())
            add(p);
        it = cache.emplace(&info, std::move(table)).first;
    }
    if (const TPropInfo* p = it->second.value(name, nullptr))
        return p;
    return it->second.value(name.toLower(), nullptr);
}

// Positions, sizes and angles far beyond any drawing are refused (see
// GeometryLimits.h). Every floating-point property of the program is a
// position (handles, link points, grid steps) or an angle.
constexpr double MaxCoordinate = qm::MaxCoordinate;

// The largest value an integer property may take: positions and sizes are
// limited, other integers keep their whole range. Known per property after
// the first time, as integers are most of what a file holds.
std::int64_t IntegerLimit(const TPropInfo& p)
{
    static std::unordered_map<const TPropInfo*, std::int64_t> limits;
    auto [it, made] = limits.try_emplace(&p, std::numeric_limits<std::int64_t>::max());
    if (made) {
        static const QStringList positions = {"Left", "Top", "X", "Y"};
        static const QStringList sizes = {"Width", "Height", "MinWidth", "MinHeight", "Size"};
        if (positions.contains(p.Name))
            it->second = qm::MaxCoordinate;
        else if (sizes.contains(p.Name))
            it->second = qm::MaxSize;
    }
    return it->second;
}

// The position and size properties of a class. One of them set can move
// another (a block given a negative height keeps its size and moves its top
// up instead), so after each the whole set is checked again.
struct TLimitedProp {
    const TPropInfo* Prop;
    std::int64_t Limit;
};
const std::vector<TLimitedProp>& GeometryProps(const TClassInfo& info)
{
    static std::unordered_map<const TClassInfo*, std::vector<TLimitedProp>> cache;
    const auto [it, made] = cache.try_emplace(&info);
    std::vector<TLimitedProp>& props = it->second;
    if (made) {
        auto add = [&](const TPropInfo* p) {
            const std::int64_t limit = IntegerLimit(*p);
            if (p->Kind == TPropKind::Integer && p->GetOrd && limit != std::numeric_limits<std::int64_t>::max())
                props.push_back({p, limit});
        };
        for (const TPropInfo* p : info.Published)
            add(p);
        for (const TPropInfo* p : info.AllExtras())
            add(p);
    }
    return props;
}

// A property path as found on an object of a class: each step's class and
// property, the settings objects passed through first. Files repeat a few
// dozen paths over thousands of objects; the path is split and looked up
// once, and later objects only check that they meet the same classes.
struct TPathStep {
    const TClassInfo* Class;
    const TPropInfo* Prop;
};
using TResolvedPath = std::vector<TPathStep>;

QHash<QString, TResolvedPath>& KnownPaths(const TClassInfo& cls)
{
    static std::unordered_map<const TClassInfo*, QHash<QString, TResolvedPath>> known;
    return known[&cls];
}

// The object a known path leads to from `instance`, or null when this
// object differs from the one the path was found on (another settings class
// on the way, or none there): the full search then decides.
TPersistent* Follow(TPersistent& instance, const TResolvedPath& steps)
{
    TPersistent* target = &instance;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (&target->ClassInfo() != steps[i].Class)
            return nullptr;
        if (i + 1 < steps.size()) {
            target = steps[i].Prop->GetObject(*target);
            if (!target)
                return nullptr;
        }
    }
    return target;
}

bool IsIdentifier(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        if (!letter && !(i > 0 && c >= '0' && c <= '9'))
            return false;
    }
    return true;
}

[[noreturn]] void InvalidValue()
{
    throw EReadError("Invalid property value");
}

[[noreturn]] void NoProperty(const QString& path)
{
    throw EReadError(QString("Property %1 does not exist").arg(path));
}

// 32-bit values are accepted as signed or, as "$" hexadecimal often gives
// them, unsigned (colours of the system palette, layer masks).
std::int32_t Int32Of(const TStreamValue& v)
{
    if (v.Kind != TStreamValue::vaInteger)
        InvalidValue();
    if (v.Int < std::numeric_limits<std::int32_t>::min() || v.Int > std::int64_t(std::numeric_limits<std::uint32_t>::max()))
        InvalidValue();
    return std::int32_t(std::uint32_t(v.Int));
}

std::int64_t OrdinalOf(const TPropInfo& p, const TStreamValue& v)
{
    if (v.Kind == TStreamValue::vaOrdinal) {
        // Snapshots keep the numbers; they are still checked, as any stream is.
        bool valid = true;
        switch (p.Kind) {
        case TPropKind::Boolean:
        case TPropKind::Enumeration:
            valid = p.Enum && v.Int >= 0 && v.Int < std::int64_t(p.Enum->Names.size());
            break;
        case TPropKind::Set:
            valid = p.Enum && p.Enum->Names.size() < 64 && (std::uint64_t(v.Int) >> p.Enum->Names.size()) == 0;
            break;
        case TPropKind::Cursor:
            valid = v.Int >= std::numeric_limits<std::int16_t>::min() && v.Int <= std::numeric_limits<std::int16_t>::max();
            break;
        case TPropKind::Charset:
            valid = v.Int >= 0 && v.Int <= 255;
            break;
        default:
            valid = v.Int >= std::numeric_limits<std::int32_t>::min() && v.Int <= std::numeric_limits<std::int32_t>::max();
            break;
        }
        if (!valid)
            InvalidValue();
        return v.Int;
    }
    switch (p.Kind) {
    case TPropKind::Integer:
        return Int32Of(v);
    case TPropKind::Boolean:
    case TPropKind::Enumeration: {
        if (v.Kind != TStreamValue::vaIdent || !p.Enum)
            InvalidValue();
        std::optional<int> ord = p.Enum->ValueOf(v.Text);
        if (!ord)
            InvalidValue();
        return *ord;
    }
    case TPropKind::Set: {
        if (v.Kind != TStreamValue::vaSet || !p.Enum)
            InvalidValue();
        std::uint64_t bits = 0;
        for (const QString& m : v.Members()) {
            std::optional<int> ord = p.Enum->ValueOf(m);
            if (!ord || *ord >= 64)
                InvalidValue();
            bits |= std::uint64_t(1) << *ord;
        }
        return std::int64_t(bits);
    }
    case TPropKind::Color:
        if (v.Kind == TStreamValue::vaIdent) {
            std::optional<TColor> c = IdentToColor(v.Text);
            if (!c)
                InvalidValue();
            return *c;
        }
        return Int32Of(v);
    case TPropKind::Cursor:
        if (v.Kind == TStreamValue::vaIdent) {
            std::optional<int> c = IdentToCursor(v.Text);
            if (!c)
                InvalidValue();
            return *c;
        }
        if (v.Kind != TStreamValue::vaInteger || v.Int < std::numeric_limits<std::int16_t>::min()
            || v.Int > std::numeric_limits<std::int16_t>::max())
            InvalidValue();
        return v.Int;
    case TPropKind::Charset:
        if (v.Kind == TStreamValue::vaIdent) {
            std::optional<int> c = IdentToCharset(v.Text);
            if (!c)
                InvalidValue();
            return *c;
        }
        if (v.Kind != TStreamValue::vaInteger || v.Int < 0 || v.Int > 255)
            InvalidValue();
        return v.Int;
    default:
        InvalidValue();
    }
}

thread_local bool ConstructingObject = false;

QString MessageOf(const std::exception& e)
{
    if (auto* d = dynamic_cast<const EDiagramError*>(&e))
        return d->Message();
    return QString::fromLocal8Bit(e.what());
}

} // namespace

TStreamReader::TStreamReader(TDiagramDocument& diagram, const QString& reservedName)
    : FDiagram(diagram), FReservedName(reservedName)
{
}

void TStreamReader::ReadDiagram(const TStreamObject& root)
{
    ReadRoot(root, nullptr);
}

void TStreamReader::ReadDiagram(TStreamObject&& root)
{
    ReadRoot(root, &root.Children);
}

void TStreamReader::ReadDiagram(TStreamTextSource& source)
{
    const TStreamObject& root = source.Root();
    // Whatever class the outer block names, its properties are the diagram's.
    ReadProperties(FDiagram, FDiagram.Name(), root.Properties);
    while (const TStreamObject* block = source.NextObject())
        ReadObject(*block);
    FinishDiagram(root.Line);
}

void TStreamReader::ReadRoot(const TStreamObject& root, std::vector<TStreamObject>* spent)
{
    // Whatever class the outer block names, its properties are the diagram's.
    ReadProperties(FDiagram, FDiagram.Name(), root.Properties);
    for (std::size_t i = 0; i < root.Children.size(); ++i) {
        ReadObject(root.Children[i]);
        // The block's room serves the objects still to come.
        if (spent)
            (*spent)[i] = TStreamObject();
    }
    FinishDiagram(root.Line);
}

void TStreamReader::FinishDiagram(int rootLine)
{
    FLine = rootLine;
    AtLine([&] { FDiagram.Loaded(); });
    RunLoaded();
    FLine = 0;
    ResolveReferences();
}

template <class F>
void TStreamReader::AtLine(F&& step)
{
    try {
        step();
    } catch (const ELineReadError&) {
        throw;
    } catch (const EDiagramError& e) {
        if (FLine <= 0)
            throw;
        throw ELineReadError(e.Message(), FLine);
    }
}

void TStreamReader::ReadObject(const TStreamObject& block)
{
    FLine = block.Line;
    const TClassInfo* cls = FindClass(block.ClassName);
    if (!cls || !cls->Create || !cls->InheritsFrom(TDiagramControl::StaticClassInfo()))
        throw ELineReadError(QString("Class %1 not found").arg(block.ClassName), FLine);
    const std::size_t fixups = FFixups.size();
    const std::size_t chains = FFixupChains.size();
    std::unique_ptr<TDiagramControl> control;
    {
        struct Scope {
            bool Was = std::exchange(ConstructingObject, true);
            ~Scope() { ConstructingObject = Was; }
        } constructing;
        control.reset(static_cast<TDiagramControl*>(cls->Create(FDiagram.Owner())));
    }
    control->SetComponentStateFlag(csLoading, true);
    control->SetComponentStateFlag(csReading, true);
    try {
        if (!block.Name.isEmpty()) {
            QString name = block.Name;
            if (!FNameMarker.isEmpty() && !name.startsWith(FNameMarker)) {
                FMarkedNames.insert(name.toLower());
                name = FNameMarker + name;
            }
            const bool taken = FDiagram.Owner() && FDiagram.Owner()->FindComponent(name);
            if (taken || (!FReservedName.isEmpty() && name.compare(FReservedName, Qt::CaseInsensitive) == 0))
                throw EComponentError(QString("A component named %1 already exists").arg(ShownName(name)));
            AtLine([&] { control->SetName(name); });
        }
        ReadProperties(*control, ShownName(control->Name()), block.Properties);
        control->SetComponentStateFlag(csReading, false);
        FLine = block.Line;
        AtLine([&] { control->SetDiagram(&FDiagram); });
    } catch (const EComponentError& e) {
        FFixups.resize(fixups);
        FFixupChains.resize(chains);
        throw ELineReadError(e.Message(), block.Line);
    } catch (...) {
        FFixups.resize(fixups);
        FFixupChains.resize(chains);
        throw;
    }
    FObjects.push_back(control.release());
    FObjectLines.push_back(block.Line);
    // Objects have no children of their own: blocks nested deeper are read
    // as objects of the diagram, in file order.
    for (const TStreamObject& child : block.Children)
        ReadObject(child);
}

void TStreamReader::RunLoaded()
{
    for (std::size_t i = 0; i < FObjects.size(); ++i) {
        FLine = FObjectLines[i];
        AtLine([&] { FObjects[i]->Loaded(); });
        FObjects[i]->SetComponentStateFlag(csLoading, false);
    }
}

bool TStreamReader::Constructing()
{
    return ConstructingObject;
}

void TStreamReader::FinishObjects()
{
    // Counted first: an object finishing cannot make the reader read more.
    const std::size_t count = FObjects.size();
    for (; FFinished < count; ++FFinished)
        FObjects[FFinished]->ReadingFinished();
}

void TStreamReader::ResolveReferences()
{
    std::vector<TFixup> fixups;
    fixups.swap(FFixups);
    std::vector<TItemLink> chains;
    chains.swap(FFixupChains);
    std::vector<bool> alive(fixups.size());
    for (std::size_t k = 0; k < fixups.size(); ++k) {
        // A later line may have rebuilt the collection the item was in;
        // such a reference went with its item.
        const TFixup& f = fixups[k];
        bool live = !f.Stale;
        for (std::uint32_t i = 0; live && i < f.ChainSize; ++i) {
            const TItemLink& link = chains[f.ChainStart + i];
            if (link.Index >= link.Collection->Count() || link.Collection->Item(link.Index) != link.Item)
                live = false;
        }
        alive[k] = live;
    }
    {
        // The last line that assigns a reference wins, as for any other
        // property; an earlier one resolved first would leave its traces
        // (a line routed to the wrong block) that the saved file cannot show.
        QSet<QPair<const void*, const void*>> assigned;
        for (std::size_t k = fixups.size(); k-- > 0;) {
            if (!alive[k])
                continue;
            const QPair<const void*, const void*> key{fixups[k].Instance, fixups[k].Property};
            if (assigned.contains(key))
                alive[k] = false;
            else
                assigned.insert(key);
        }
    }
    for (std::size_t k = 0; k < fixups.size(); ++k) {
        const TFixup& f = fixups[k];
        if (!alive[k] || f.Nil)
            continue;
        TComponent* target = FindReferenced(f.Name);
        if (!target)
            continue;
        f.Property->SetRef(*f.Instance, target);
        if (f.Property->Resolved)
            f.Property->Resolved(*f.Instance);
    }
    FinishObjects();
}

TComponent* TStreamReader::FindReferenced(const QString& name) const
{
    // References are written with the owner window's name in front; a
    // reader also accepts them without it.
    QString objectName = name.mid(name.lastIndexOf(QLatin1Char('.')) + 1);
    if (objectName.isEmpty())
        return nullptr;
    if (!FMarkedNames.isEmpty() && FMarkedNames.contains(objectName.toLower()))
        objectName = FNameMarker + objectName;
    if (TComponent* owner = FDiagram.Owner()) {
        TComponent* found = owner->FindComponent(objectName);
        return dynamic_cast<TDiagramControl*>(found);
    }
    for (int i = 0; i < FDiagram.DControlCount(); ++i)
        if (FDiagram.DControls(i)->Name().compare(objectName, Qt::CaseInsensitive) == 0)
            return FDiagram.DControls(i);
    return nullptr;
}

QString TStreamReader::ShownName(const QString& name) const
{
    if (!FNameMarker.isEmpty() && name.startsWith(FNameMarker))
        return name.mid(FNameMarker.size());
    return name;
}

int& TStreamReader::Generation(const TCollection* collection)
{
    for (auto& [known, generation] : FGenerations)
        if (known == collection)
            return generation;
    return FGenerations.emplace_back(collection, 0).second;
}

void TStreamReader::SettleFixups(std::size_t first)
{
    for (std::size_t i = first; i < FFixups.size(); ++i) {
        TFixup& f = FFixups[i];
        for (std::uint32_t k = 0; k < f.ChainSize; ++k) {
            const TItemLink& link = FFixupChains[f.ChainStart + k];
            if (Generation(link.Collection) != link.Generation)
                f.Stale = true;
        }
    }
    FGenerations.clear();
}

void TStreamReader::ReadProperties(TPersistent& instance, const QString& objectName, const std::vector<TStreamProperty>& properties)
{
    FGenerations.clear();
    const std::size_t firstFixup = FFixups.size();
    for (const TStreamProperty& property : properties) {
        const std::size_t notes = TDamageNotes::Count();
        try {
            ApplyProperty(instance, property);
        } catch (const std::exception& e) {
            QString dot = objectName.isEmpty() ? QString() : QStringLiteral(".");
            throw ELineReadError(QString("Error reading %1%2%3: %4").arg(objectName, dot, property.Path, MessageOf(e)), FLine);
        }
        if (TDamageNotes::Count() != notes) {
            QString dot = objectName.isEmpty() ? QString() : QStringLiteral(".");
            TDamageNotes::Locate(notes, objectName + dot + property.Path, FLine);
        }
    }
    SettleFixups(firstFixup);
}

void TStreamReader::ApplyProperty(TPersistent& instance, const TStreamProperty& property)
{
    FLine = property.Line;
    QHash<QString, TResolvedPath>& known = KnownPaths(instance.ClassInfo());
    const auto found = known.constFind(property.Path);
    if (found != known.constEnd()) {
        if (TPersistent* target = Follow(instance, found.value())) {
            const TPropInfo& prop = *found.value().back().Prop;
            ApplyValue(*target, prop, property.Value);
            return;
        }
    }
    TPersistent* target = &instance;
    const TPropInfo* prop = nullptr;
    TResolvedPath steps;
    if (!property.Path.contains(QLatin1Char('.'))) {
        prop = FindProp(target->ClassInfo(), property.Path);
        steps.push_back({&target->ClassInfo(), prop});
    } else {
        const QStringList parts = property.Path.split(QLatin1Char('.'));
        for (qsizetype i = 0; i < parts.size(); ++i) {
            prop = FindProp(target->ClassInfo(), parts[i]);
            if (!prop)
                NoProperty(property.Path);
            steps.push_back({&target->ClassInfo(), prop});
            if (i + 1 < parts.size()) {
                if (prop->Kind != TPropKind::Object || !prop->GetObject)
                    NoProperty(property.Path);
                target = prop->GetObject(*target);
                if (!target)
                    NoProperty(property.Path);
            }
        }
    }
    if (!prop || !prop->HasSetter())
        NoProperty(property.Path);
    if (found == known.constEnd())
        known.insert(property.Path, std::move(steps));
    ApplyValue(*target, *prop, property.Value);
}

void TStreamReader::ApplyValue(TPersistent& instance, const TPropInfo& p, const TStreamValue& v)
{
    switch (p.Kind) {
    case TPropKind::Float: {
        double value;
        if (v.Kind == TStreamValue::vaInteger)
            value = double(v.Int);
        else if (v.Kind == TStreamValue::vaFloat)
            value = v.Float;
        else
            InvalidValue();
        if (!std::isfinite(value) || std::fabs(value) > MaxCoordinate)
            InvalidValue();
        p.SetFloat(instance, value);
        return;
    }
    case TPropKind::String:
        if (v.Kind != TStreamValue::vaString)
            InvalidValue();
        // A component's name is written as an identifier in its header; any
        // other text there could not be read back.
        if (p.Name == QLatin1String("Name") && dynamic_cast<TComponent*>(&instance) && !v.Text.isEmpty()
            && !IsIdentifier(v.Text))
            InvalidValue();
        p.SetString(instance, v.Text);
        return;
    case TPropKind::StringList: {
        if (v.Kind != TStreamValue::vaList)
            InvalidValue();
        QStringList list;
        for (const TStreamValue& e : v.Elements()) {
            if (e.Kind != TStreamValue::vaString)
                InvalidValue();
            list << e.Text;
        }
        p.SetList(instance, list);
        return;
    }
    case TPropKind::Binary:
        if (v.Kind != TStreamValue::vaBinary)
            InvalidValue();
        p.SetBinary(instance, v.Bytes());
        return;
    case TPropKind::Object:
        InvalidValue();
    case TPropKind::Collection: {
        auto* collection = dynamic_cast<TCollection*>(p.GetObject(instance));
        if (!collection || v.Kind != TStreamValue::vaCollection)
            InvalidValue();
        // One change report for the whole collection, also when an item fails.
        collection->BeginUpdate();
        try {
            collection->Clear();
            const int generation = ++Generation(collection);
            for (const TStreamItem& item : v.Items()) {
                TCollectionItem* target = collection->Add();
                FChain.push_back({collection, collection->Count() - 1, target, generation});
                try {
                    for (const TStreamProperty& property : item.Properties)
                        ApplyProperty(*target, property);
                } catch (...) {
                    FChain.pop_back();
                    throw;
                }
                FChain.pop_back();
            }
        } catch (...) {
            try {
                collection->EndUpdate();
            } catch (...) {
            }
            throw;
        }
        collection->EndUpdate();
        return;
    }
    case TPropKind::Reference: {
        if (v.Kind != TStreamValue::vaIdent)
            InvalidValue();
        const bool nil = v.Text.compare(QLatin1String("nil"), Qt::CaseInsensitive) == 0;
        if (nil)
            p.SetRef(instance, nullptr);
        // Assigned once every object is read: the target may come later.
        FFixups.push_back({&instance, &p, nil ? QString() : v.Text, std::uint32_t(FFixupChains.size()),
                           std::uint32_t(FChain.size()), false, nil});
        FFixupChains.insert(FFixupChains.end(), FChain.begin(), FChain.end());
        return;
    }
    default: {
        const std::int64_t value = OrdinalOf(p, v);
        // Checked as written: the unsigned reading of 32-bit values is no
        // way to reach a position.
        const std::int64_t written = v.Kind == TStreamValue::vaInteger ? v.Int : value;
        const std::int64_t limit = p.Kind == TPropKind::Integer ? IntegerLimit(p) : std::numeric_limits<std::int64_t>::max();
        if (written > limit || written < -limit)
            InvalidValue();
        p.SetOrd(instance, value);
        if (limit != std::numeric_limits<std::int64_t>::max()) {
            for (const TLimitedProp& other : GeometryProps(instance.ClassInfo())) {
                const std::int64_t now = other.Prop->GetOrd(instance);
                if (now > other.Limit || now < -other.Limit)
                    InvalidValue();
            }
        }
        return;
    }
    }
}
