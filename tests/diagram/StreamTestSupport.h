#pragma once
// A diagram owned by "Form1", as in the program, and a block class that
// publishes one property of every kind the stream knows.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QStringList>
#include <functional>
#include <memory>
#include <ostream>

#include "blocks/CustomDiagramBlock.h"
#include "blocks/DiagramBlock.h"
#include "control/Diagram.h"
#include "diagram/Graphics.h"
#include "lines/DiagramLine.h"
#include "support/TestSupport.h"

class TStreamProbe : public TCustomDiagramBlock {
    QM_CLASS_INFO
public:
    explicit TStreamProbe(TComponent* owner = nullptr);
    ~TStreamProbe() override;

    double Value() const { return FValue; }
    void SetValue(double v) { FValue = v; }
    QByteArray Data() const { return FData; }
    void SetData(const QByteArray& v) { FData = v; }
    QStringList Lines() const { return FLines; }
    void SetLines(const QStringList& v) { FLines = v; }
    TColor Color() const { return FColor; }
    void SetColor(TColor v) { FColor = v; }
    TCursor Pointer() const { return FPointer; }
    void SetPointer(TCursor v) { FPointer = v; }
    TFontCharset Charset() const { return FCharset; }
    void SetCharset(TFontCharset v) { FCharset = v; }
    TFontStyles Styles() const { return FStyles; }
    void SetStyles(TFontStyles v) { FStyles = v; }
    TPenStyle PenStyle() const { return FPenStyle; }
    void SetPenStyle(TPenStyle v) { FPenStyle = v; }
    const QString& Text() const { return FText; }
    void SetText(const QString& v) { FText = v; }
    TPen* Pen() const { return FPen.get(); }
    int Count() const { return FCount; }
    void SetCount(int v) { FCount = v; }

private:
    double FValue = 0;
    QByteArray FData;
    QStringList FLines;
    TColor FColor = clWhite;
    TCursor FPointer = crDefault;
    TFontCharset FCharset = DEFAULT_CHARSET;
    TFontStyles FStyles;
    TPenStyle FPenStyle = psSolid;
    QString FText;
    std::unique_ptr<TPen> FPen;
    int FCount = 0;
};

class StreamFixture : public testsupport::DiagramTest {
protected:
    void SetUp() override;

    TDiagramBlock* AddBlock(int left = 0, int top = 0, int width = 50, int height = 50);
    TDiagramLine* AddLine();
    TStreamProbe* AddProbe();
    // The text of the first object block (header to "end"), with CR LF.
    QByteArray ObjectText(int index = 0);
    // Loads text, giving the error message (empty when it loaded).
    QString LoadError(const QByteArray& text);
    QStringList Names() const;
};

// Readable test failures for Qt strings.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QByteArray& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

// Text lines joined with CR LF (and a final CR LF).
QByteArray Crlf(const QStringList& lines);

// Runs a step in a child process (for limits and rights that must not touch
// the test process, or a step that might never end) and gives back what it
// returned, or a note on how the child ended. A step still running after
// `seconds` (when above 0) is stopped.
QString InChild(const std::function<QString()>& step, unsigned seconds = 0);
