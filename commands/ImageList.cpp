/*
 * Holds pictures of one fixed size and runs the registered callbacks after each Add or Clear.
 */
#include "commands/ImageList.h"

#include <QPainter>

TImageList::TImageList(int width, int height, QObject* parent) : QObject(parent), FWidth(width), FHeight(height) {}

int TImageList::Add(const QImage& image)
{
    if (image.width() == FWidth && image.height() == FHeight)
        FImages.push_back(image);
    else
        FImages.push_back(image.scaled(FWidth, FHeight));
    Changed();
    return Count() - 1;
}

void TImageList::Clear()
{
    FImages.clear();
    Changed();
}

void TImageList::Draw(QPainter& painter, int x, int y, int index) const
{
    // An index outside the list, such as -1 for no picture, draws nothing.
    if (index >= 0 && index < Count())
        painter.drawImage(x, y, FImages[std::size_t(index)]);
}

int TImageList::RegisterChanges(std::function<void()> link)
{
    FLinks.emplace(FNextLink, std::move(link));
    return FNextLink++;
}

void TImageList::UnregisterChanges(int id)
{
    FLinks.erase(id);
}

void TImageList::Changed()
{
    // A link may unregister itself while it runs.
    const auto links = FLinks;
    // Walking the copy keeps the iterator valid while links come and go. The lookup skips a link
    // that an earlier one removed in this pass; a link added meanwhile waits for the next change.
    for (const auto& [id, link] : links)
        if (FLinks.count(id))
            link();
}
