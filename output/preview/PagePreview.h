#pragma once
// One previewed page: the page picture stretched into a blue frame with a
// shadow on the right and bottom.
#include <QWidget>

class QPicture;

class TPagePreview : public QWidget {
public:
    explicit TPagePreview(QWidget* parent = nullptr);

    // The picture shown, not owned; none shows an empty frame.
    QPicture* Page() const { return FPage; }
    void SetPage(QPicture* page);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPicture* FPage = nullptr;
};
