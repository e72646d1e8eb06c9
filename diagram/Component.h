#pragma once
// Persistent objects and components: the ownership and naming model that the
// stream relies on. A component belongs to an owner, which destroys it and in
// which its name is unique (names are compared ignoring case).
#include <QHash>
#include <QString>
#include <vector>

#include "diagram/Set.h"
#include "diagram/TypeInfo.h"

class TPersistent : public TObject {
public:
    // The object that a settings object or collection belongs to (for change
    // reports and property paths); none for top-level objects.
    virtual TPersistent* GetOwner() const { return nullptr; }
    // Copies the state of another object; the base class refuses with
    // "Cannot assign a %s to a %s", as settings objects only accept their own kind.
    virtual void Assign(const TPersistent& source);
};

enum TComponentStateFlag { csLoading, csReading, csWriting, csDestroying };
using TComponentState = TSet<TComponentStateFlag>;

class TComponent : public TPersistent {
    QM_CLASS_INFO
public:
    explicit TComponent(TComponent* owner = nullptr);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* Owner() const { return FOwner; }
    TPersistent* GetOwner() const override { return FOwner; }

    const QString& Name() const { return FName; }
    // Renaming checks the new name is free among the owner's components:
    // "A component named %s already exists".
    virtual void SetName(const QString& name);
    int Tag() const { return FTag; }
    void SetTag(int tag) { FTag = tag; }

    int ComponentCount() const { return int(FComponents.size()); }
    TComponent* Components(int index) const { return FComponents[std::size_t(index)]; }
    TComponent* FindComponent(const QString& name) const;
    // The first of base1, base2, ... that no component other than self owns here.
    QString FirstFreeName(const QString& base, const TComponent* self = nullptr);

    TComponentState ComponentState() const { return FState; }
    bool IsLoading() const { return FState.Contains(csLoading); }
    bool IsReading() const { return FState.Contains(csReading); }
    bool IsDestroying() const { return FState.Contains(csDestroying); }
    void SetComponentStateFlag(TComponentStateFlag flag, bool on);

    // Called by the reader after every object of a stream has been read.
    virtual void Loaded() {}

    void InsertComponent(TComponent* component);
    void RemoveComponent(TComponent* component);

protected:
    // Marks destruction as begun; derived destructors call it first so that
    // notifications raised while they tear down know the object is going.
    void Destroying() { FState.Include(csDestroying); }

    static const TPropInfo& PropName();
    static const TPropInfo& PropTag();

private:
    void RenameInOwner(const QString& oldName, const QString& newName);
    void NameReleased(const QString& name);
    TComponent* FOwner = nullptr;
    QString FName;
    int FTag = 0;
    TComponentState FState;
    std::vector<TComponent*> FComponents;
    QHash<QString, TComponent*> FByName;  // lower-case name to component
    // Per lower-case base name, a number at or below the lowest free one, so
    // naming many objects of one class does not retry every taken name.
    QHash<QString, int> FFreeNameHints;
    std::size_t FOwnerIndex = 0;          // position in the owner's list, for constant-time removal
};

// Sets a component state flag for a scope and clears it when the scope ends,
// also on failure, unless it was set already.
class TComponentStateScope {
public:
    TComponentStateScope(TComponent& component, TComponentStateFlag flag)
        : FComponent(component), FFlag(flag), FWasSet(component.ComponentState().Contains(flag))
    {
        FComponent.SetComponentStateFlag(FFlag, true);
    }
    ~TComponentStateScope()
    {
        if (!FWasSet)
            FComponent.SetComponentStateFlag(FFlag, false);
    }
    TComponentStateScope(const TComponentStateScope&) = delete;
    TComponentStateScope& operator=(const TComponentStateScope&) = delete;

private:
    TComponent& FComponent;
    TComponentStateFlag FFlag;
    bool FWasSet;
};
