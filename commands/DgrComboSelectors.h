#pragma once
// The combo selectors of the tool bars: the diagram's zoom, and the font name
// and size of the selected objects.
#include <QHash>
#include <QPixmap>

#include "commands/DgrComboBox.h"

class TDgrZoomSelector : public TDgrBaseComboBox {
public:
    explicit TDgrZoomSelector(QWidget* parent = nullptr);
    void SyncFromDiagram() override;
    // The typed zoom in percent; the diagram's zoom (100 unbound) when the
    // text is not a number.
    int ParseValue() const;

protected:
    void ApplyValue() override;
    void ConfirmTyped() override;
};

class TDgrFontSizeSelector : public TDgrBaseComboBox {
public:
    explicit TDgrFontSizeSelector(QWidget* parent = nullptr);
    void SyncFromDiagram() override;
    // The typed size in points; the diagram's font size (8 unbound) when
    // the text is not a number.
    int ParseValue() const;
    // Larger sizes are taken as this one.
    static constexpr int MaxFontSize = 1638;

protected:
    void ApplyValue() override;
    void ConfirmTyped() override;
};

enum TFontKind { fkVector, fkVectorDevice, fkDevice, fkBitmap };

class TDgrFontSelector : public TDgrBaseComboBox {
public:
    explicit TDgrFontSelector(QWidget* parent = nullptr);
    void SyncFromDiagram() override;

    // The kind pictures, 12 x 12; drawn by the combo when empty.
    QPixmap FontGlyphTT, FontGlyphPS, FontGlyphPRN, FontGlyphBMP;
    bool ShowFontStyle() const { return FShowFontStyle; }
    void SetShowFontStyle(bool value);
    bool ShowFontGlyph() const { return FShowFontGlyph; }
    void SetShowFontGlyph(bool value);
    // Point size of the list rows.
    int FontHeight() const { return FFontHeight; }
    void SetFontHeight(int value);

    TFontKind FontKind(const QString& family) const;
    void DrawRowContent(QPainter* painter, const QRect& r, const QString& text, bool highlighted) override;
    int RowTextWidth(int row) const override;

protected:
    void ApplyValue() override;
    int RowFontPointSize() const override { return FFontHeight; }

private:
    QFont RowFont(const QString& family) const;
    void DrawKindGlyph(QPainter* painter, TFontKind kind, const QRect& r) const;

    bool FShowFontStyle = true;
    bool FShowFontGlyph = true;
    int FFontHeight = 12;
    mutable QHash<QString, TFontKind> FKinds;
};
