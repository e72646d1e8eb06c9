#pragma once
// TDgrCustomComboBox: a single-line edit with a drop-down button and a list.
// The user picks a row or types a value and confirms it with Enter; the
// value is then applied at once. An unconfirmed edit is dropped when the
// combo loses the focus or Escape is pressed. TDgrBaseComboBox binds it to a
// diagram.
#include <QLineEdit>
#include <QPixmap>
#include <QStringList>
#include <functional>
#include <memory>

#include "diagram/Colors.h"

class TatDiagram;
class TDgrCustomComboBox;
class TFont;
class QScrollBar;

enum TSelectionGradient { sgHorizontal, sgVertical, sgVerticalInOut, sgHorizontalInOut };

// The drop-down button at the right end of the edit.
class TDgrComboBtn : public QWidget {
public:
    explicit TDgrComboBtn(TDgrCustomComboBox* combo);
    int ButtonWidth() const { return FWidth; }
    void SetButtonWidth(int value);
    TColor Color = clNone;
    TColor ColorHot = TColor(0xCCF4FF);
    TColor ColorDown = TColor(0x4E91FE);
    QPixmap Glyph;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    TDgrCustomComboBox* FCombo;
    int FWidth = 12;
};

// The list window: it never takes the focus, so typing goes on in the edit.
class TDgrComboList : public QWidget {
public:
    explicit TDgrComboList(TDgrCustomComboBox* combo);
    int TopRow() const { return FTop; }
    void EnsureVisible(int row);
    int RowAt(int y) const;
    // The rectangle of a row in list coordinates; empty when scrolled away.
    QRect RowRect(int row) const;
    void Relayout();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    int VisibleRows() const;
    TDgrCustomComboBox* FCombo;
    QScrollBar* FScroll;
    int FTop = 0;
};

class TDgrCustomComboBox : public QLineEdit {
public:
    using TComboNotifyEvent = std::function<void(TDgrCustomComboBox* Sender)>;

    explicit TDgrCustomComboBox(QWidget* parent = nullptr);
    ~TDgrCustomComboBox() override;

    static QString Version() { return QStringLiteral("1.1.0.0"); }

    const QStringList& Items() const { return FItems; }
    void SetItems(const QStringList& items);
    // The applied items, oldest first.
    const QStringList& RecentSelections() const { return FRecent; }

    // Takes the focus as soon as the mouse comes over it.
    bool AutoFocus() const { return FAutoFocus; }
    void SetAutoFocus(bool value) { FAutoFocus = value; }
    bool DisplayRecentSelection() const { return FDisplayRecentSelection; }
    void SetDisplayRecentSelection(bool value) { FDisplayRecentSelection = value; }
    int DropDownCount() const { return FDropDownCount; }
    void SetDropDownCount(int value) { FDropDownCount = std::max(1, value); }
    bool LookUp() const { return FLookUp; }
    void SetLookUp(bool value) { FLookUp = value; }
    TColor SelectionColor = TColor(0xCCF4FF);
    TColor SelectionColorTo = TColor(0x91D0FF);
    TColor SelectionTextColor = clBlack;
    TSelectionGradient SelectionGradient = sgVerticalInOut;
    TColor BorderColor = clNone;
    TColor BorderHotColor = TColor(0x6F4B4B);

    TDgrComboBtn* Button() const { return FButton; }
    TDgrComboList* List() const { return FList; }

    // The rows of the list: recent selections (most recent first) when they
    // are shown, then all items.
    QStringList Rows() const;
    int RecentRowCount() const;
    int HighlightedRow() const { return FHighlight; }
    void SetHighlightedRow(int row);
    int RowHeight() const;

    // The text of the last value applied; Escape and a lost focus return to it.
    QString LastAppliedText() const { return FLastApplied; }
    // Sets the text without applying and takes it as the last applied one.
    void SetAppliedText(const QString& text);

    void ToggleDropDown();
    bool IsDroppedDown() const;
    void CloseUp();
    // The user released the mouse on a row.
    void RowChosen(int row);
    // Draws one row of the list: its highlight, its content and, under the
    // last recent selection, a double line.
    void DrawRow(QPainter* painter, const QRect& r, int row, bool highlighted);
    // The text of a row; the font combo shows each font in itself.
    virtual void DrawRowContent(QPainter* painter, const QRect& r, const QString& text, bool highlighted);
    virtual int RowTextWidth(int row) const;

    TComboNotifyEvent OnBeforeDropDown;
    TComboNotifyEvent OnSelect;

protected:
    // Applies the text to the diagram; the subclass's apply step.
    virtual void ApplyValue() {}
    // Enter: by default a text that matches an item (ignoring case) is
    // written as the item and applied; other text is not.
    virtual void ConfirmTyped();
    // Applies the text and remembers it as the last applied one.
    void ApplyText();
    virtual int RowFontPointSize() const;

    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void MoveHighlight(int delta);
    void Complete();

    QStringList FItems;
    QStringList FRecent;
    bool FAutoFocus = false;
    bool FDisplayRecentSelection = true;
    int FDropDownCount = 8;
    bool FLookUp = true;
    TDgrComboBtn* FButton;
    TDgrComboList* FList;
    int FHighlight = -1;
    QString FLastApplied;
    QString FTextAtKeyPress;
    bool FLookUpSuspended = false;
};

class TDgrBaseComboBox : public TDgrCustomComboBox {
public:
    explicit TDgrBaseComboBox(QWidget* parent = nullptr);
    // Nil once the diagram is destroyed, whatever was set before.
    TatDiagram* Diagram() const;
    // Binding a new diagram shows its value (SyncFromDiagram).
    void SetDiagram(TatDiagram* diagram);
    virtual void SyncFromDiagram() {}
    // Off by default: the box shows the value when bound and what the user
    // applies. On, it shows the diagram's value after every change
    // (the zoom, however it changed; the font boxes the font of the first
    // selected object), except while the user edits the box.
    bool FollowsDiagram() const { return FFollowsDiagram; }
    void SetFollowsDiagram(bool value);

protected:
    // The font the font boxes show: the diagram's, or while following the
    // first selected object's.
    const TFont* ShownFont() const;

private:
    void Follow();

    TatDiagram* FDiagram = nullptr;
    bool FFollowsDiagram = false;
    bool FWatching = false;
    std::weak_ptr<const void> FLife;
};
