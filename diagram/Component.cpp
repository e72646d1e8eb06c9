#include "diagram/Component.h"

#include "diagram/Errors.h"

namespace {

// Names are compared ignoring case. They are nearly always plain ASCII, and a
// load looks names up tens of thousands of times, so ASCII names are lower-cased
// into one reused buffer instead of a new string per lookup.
const QString& LowerName(const QString& name)
{
    // Never destroyed: a component taken apart while the program exits (a
    // static owner) runs after the thread's own objects are gone.
    thread_local QString& scratch = *new QString;
    const QChar* s = name.constData();
    const qsizetype n = name.size();
    bool upper = false;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i].unicode();
        if (c >= 0x80) {
            scratch = name.toLower();
            return scratch;
        }
        upper = upper || (c >= u'A' && c <= u'Z');
    }
    if (!upper)
        return name;
    scratch.resize(n);
    QChar* d = scratch.data();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i].unicode();
        d[i] = QChar(c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c);
    }
    return scratch;
}

} // namespace

void TPersistent::Assign(const TPersistent& source)
{
    throw EConvertError(QString("Cannot assign a %1 to a %2").arg(source.ClassName(), ClassName()));
}

const TPropInfo& TComponent::PropName()
{
    // The name is written in the object's header, never as a property line.
    static const TPropInfo p = props::NeverStored(
        props::String<TComponent>("Name", &TComponent::Name, &TComponent::SetName));
    return p;
}

const TPropInfo& TComponent::PropTag()
{
    static const TPropInfo p = props::Int<TComponent>("Tag", &TComponent::Tag, &TComponent::SetTag, 0);
    return p;
}

const TClassInfo& TComponent::StaticClassInfo()
{
    static const TClassInfo info{"TComponent", nullptr, {}, {&PropName(), &PropTag()}, {}};
    return info;
}

TComponent::TComponent(TComponent* owner)
{
    if (owner)
        owner->InsertComponent(this);
}

TComponent::~TComponent()
{
    Destroying();
    while (!FComponents.empty())
        delete FComponents.back();  // removes itself from this list
    if (FOwner)
        FOwner->RemoveComponent(this);
}

void TComponent::InsertComponent(TComponent* component)
{
    if (component->FOwner)
        component->FOwner->RemoveComponent(component);
    if (!component->FName.isEmpty()) {
        if (FindComponent(component->FName))
            throw EComponentError(QString("A component named %1 already exists").arg(component->FName));
        FByName.insert(component->FName.toLower(), component);
    }
    component->FOwner = this;
    component->FOwnerIndex = FComponents.size();
    FComponents.push_back(component);
}

void TComponent::RemoveComponent(TComponent* component)
{
    if (component->FOwner != this)
        return;
    std::size_t i = component->FOwnerIndex;
    // The owner's list has no meaningful order; swapping the last one into the
    // gap keeps clearing a diagram of many objects linear.
    TComponent* last = FComponents.back();
    FComponents[i] = last;
    last->FOwnerIndex = i;
    FComponents.pop_back();
    if (!component->FName.isEmpty()) {
        auto it = FByName.find(LowerName(component->FName));
        if (it != FByName.end() && it.value() == component) {
            FByName.erase(it);
            NameReleased(component->FName);
        }
    }
    component->FOwner = nullptr;
}

TComponent* TComponent::FindComponent(const QString& name) const
{
    if (name.isEmpty())
        return nullptr;
    return FByName.value(LowerName(name), nullptr);
}

void TComponent::SetName(const QString& name)
{
    if (name == FName)
        return;
    if (FOwner && !name.isEmpty()) {
        TComponent* other = FOwner->FindComponent(name);
        if (other && other != this)
            throw EComponentError(QString("A component named %1 already exists").arg(name));
    }
    if (FOwner)
        FOwner->RenameInOwner(FName, name);
    if (FOwner && !name.isEmpty())
        FOwner->FByName.insert(name.toLower(), this);
    FName = name;
}

void TComponent::RenameInOwner(const QString& oldName, const QString& newName)
{
    if (!oldName.isEmpty()) {
        FByName.remove(LowerName(oldName));
        NameReleased(oldName);
    }
}

void TComponent::SetComponentStateFlag(TComponentStateFlag flag, bool on)
{
    if (on)
        FState.Include(flag);
    else
        FState.Exclude(flag);
}

QString TComponent::FirstFreeName(const QString& base, const TComponent* self)
{
    const QString key = base.toLower();
    int n = FFreeNameHints.value(key, 1);
    for (;; ++n) {
        QString candidate = base + QString::number(n);
        TComponent* existing = FindComponent(candidate);
        if (!existing || existing == self) {
            FFreeNameHints.insert(key, n);
            return candidate;
        }
    }
}

void TComponent::NameReleased(const QString& name)
{
    // A freed "Base12" may be the lowest free name of its base again.
    qsizetype digits = 0;
    while (digits < name.size() && name.at(name.size() - 1 - digits).isDigit())
        ++digits;
    if (digits == 0 || digits == name.size())
        return;
    bool ok = false;
    int n = name.right(digits).toInt(&ok);
    if (!ok || name.right(digits) != QString::number(n))
        return;
    const QString key = name.left(name.size() - digits).toLower();
    auto it = FFreeNameHints.find(key);
    if (it != FFreeNameHints.end() && n < it.value())
        it.value() = n;
}
