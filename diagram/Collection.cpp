/*
 * Keeps an ordered list of owned items and reports changes through one callback. Add links each
 * item to its collection, so an item's own change travels through TCollection::Changed to
 * OnUpdate. Open updates hold these reports back, and closing the outermost one sends a single
 * report that names no item.
 */
#include "diagram/Collection.h"

#include <algorithm>

int TCollectionItem::Index() const
{
    // Searched afresh on each call, so the index stays right after deletions, at linear cost.
    return FCollection ? FCollection->IndexOf(this) : -1;
}

TPersistent* TCollectionItem::GetOwner() const
{
    return FCollection;
}

void TCollectionItem::Changed()
{
    if (FCollection)
        FCollection->Changed(this);
}

const TClassInfo& TCollection::StaticClassInfo()
{
    static const TClassInfo info{"TCollection", nullptr, {}, {}, {}};
    return info;
}

TCollection::TCollection(TPersistent* owner, TItemFactory factory)
    : FOwner(owner), FFactory(std::move(factory))
{
}

TCollection::~TCollection()
{
    // Items go last first, and without change reports: the owner is going too.
    OnUpdate = nullptr;
    while (!FItems.empty())
        FItems.pop_back();
}

TCollectionItem* TCollection::Add()
{
    std::unique_ptr<TCollectionItem> item = FFactory();
    // Set only after the factory returns: inside its constructor an item has index -1 and its
    // change reports go nowhere.
    item->FCollection = this;
    TCollectionItem* raw = item.get();
    FItems.push_back(std::move(item));
    Changed(nullptr);
    return raw;
}

void TCollection::Delete(int index)
{
    if (index < 0 || index >= Count())
        return;
    // Take the item out before destroying it, so that whatever its clean-up
    // reaches (detaching links, for instance) never meets a dying entry.
    std::unique_ptr<TCollectionItem> item = std::move(FItems[std::size_t(index)]);
    // Later items move down: after Delete(1) on three items, the former item 2 has index 1.
    FItems.erase(FItems.begin() + index);
    item.reset();
    Changed(nullptr);
}

void TCollection::Clear()
{
    if (FItems.empty())
        return;
    BeginUpdate();
    try {
        while (!FItems.empty()) {
            std::unique_ptr<TCollectionItem> item = std::move(FItems.back());
            FItems.pop_back();
            item.reset();
        }
    } catch (...) {
        // Without this the count would stay raised and silence later reports.
        EndUpdate();
        throw;
    }
    EndUpdate();
}

int TCollection::IndexOf(const TCollectionItem* item) const
{
    for (std::size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].get() == item)
            return int(i);
    return -1;
}

void TCollection::EndUpdate()
{
    // From a count of 2, the first call stays silent and the second reports, even if nothing
    // changed. A surplus call at 0 does nothing.
    if (FUpdateCount > 0 && --FUpdateCount == 0)
        Changed(nullptr);
}

void TCollection::Changed(TCollectionItem* item)
{
    if (FUpdateCount == 0 && OnUpdate)
        OnUpdate(this, item);
}
