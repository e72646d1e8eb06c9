#pragma once
// Owned collections of items (text cells, link points, handles, polygon
// points). The stream writes them as <item ... end> lists.
#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "diagram/Component.h"

class TCollection;

class TCollectionItem : public TPersistent {
public:
    TCollection* Collection() const { return FCollection; }
    int Index() const;
    TPersistent* GetOwner() const override;

protected:
    // Tells the collection (and through it the owner) that this item changed.
    void Changed();

private:
    friend class TCollection;
    TCollection* FCollection = nullptr;
};

class TCollection : public TPersistent {
    QM_CLASS_INFO
public:
    using TItemFactory = std::function<std::unique_ptr<TCollectionItem>()>;

    TCollection(TPersistent* owner, TItemFactory factory);
    ~TCollection() override;

    TPersistent* GetOwner() const override { return FOwner; }

    int Count() const { return int(FItems.size()); }
    TCollectionItem* Item(int index) const { return FItems[std::size_t(index)].get(); }
    TCollectionItem* Add();
    void Delete(int index);
    void Clear();
    int IndexOf(const TCollectionItem* item) const;

    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();
    int UpdateCount() const { return FUpdateCount; }

    // Called with the changed item, or with none when items were added,
    // removed or reordered. Reported only outside BeginUpdate/EndUpdate.
    std::function<void(TCollection* sender, TCollectionItem* item)> OnUpdate;

    void Changed(TCollectionItem* item);

private:
    TPersistent* FOwner;
    TItemFactory FFactory;
    std::vector<std::unique_ptr<TCollectionItem>> FItems;
    int FUpdateCount = 0;
};

// A collection whose items are all of class T.
template <class T>
class TOwnedCollection : public TCollection {
public:
    explicit TOwnedCollection(TPersistent* owner)
        : TCollection(owner, [] { return std::make_unique<T>(); }) {}
    TOwnedCollection(TPersistent* owner, TItemFactory factory)
        : TCollection(owner, std::move(factory)) {}
    T* Items(int index) const { return static_cast<T*>(Item(index)); }
    T* AddItem() { return static_cast<T*>(Add()); }
};

// Ends a collection update when the scope ends, also on failure; a failure of
// the closing call itself is passed on unless another one is already on its way.
class CollectionUpdate {
public:
    explicit CollectionUpdate(TCollection* c) : FCollection(c) { FCollection->BeginUpdate(); }
    ~CollectionUpdate() noexcept(false)
    {
        if (std::uncaught_exceptions() > FUncaught) {
            try {
                FCollection->EndUpdate();
            } catch (...) {
            }
        } else {
            FCollection->EndUpdate();
        }
    }
    CollectionUpdate(const CollectionUpdate&) = delete;
    CollectionUpdate& operator=(const CollectionUpdate&) = delete;

private:
    TCollection* FCollection;
    int FUncaught = std::uncaught_exceptions();
};
