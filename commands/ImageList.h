#pragma once
// A list of equally sized pictures that hosts hand to tool bars, with a
// notice whenever the list changes.
#include <QImage>
#include <QObject>
#include <functional>
#include <map>
#include <vector>

class QPainter;

class TImageList : public QObject {
public:
    explicit TImageList(int width = 16, int height = 16, QObject* parent = nullptr);

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    int Count() const { return int(FImages.size()); }
    // Adds a picture, scaled to the list's size when it differs; its index.
    int Add(const QImage& image);
    void Clear();
    // Draws picture index with its top-left corner at (x, y).
    void Draw(QPainter& painter, int x, int y, int index) const;

    // Change links: each runs after every change of the list. Destroying the
    // list is announced by QObject::destroyed.
    int RegisterChanges(std::function<void()> link);
    void UnregisterChanges(int id);

private:
    void Changed();

    int FWidth;
    int FHeight;
    std::vector<QImage> FImages;
    std::map<int, std::function<void()>> FLinks;
    int FNextLink = 1;
};
