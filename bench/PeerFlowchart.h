#pragma once
// The flowchart the peer comparison generates, as the text it reads: N action
// blocks 90 x 40 labelled "Step i" in rows of 50, 120 x 80 units apart, each
// but the last joined to the next by a line of `lineClass` with a solid
// arrow (right side to left side along a row, bottom to top to the next row).
#include <QByteArray>
#include <QString>

inline QByteArray PeerFlowchartText(int n, const QString& lineClass = QStringLiteral("TDiagramLine"))
{
    const QString lineName = lineClass.mid(1);
    QByteArray t;
    t.reserve(n * 420);
    t += "object TatDiagram\n  NettoExportOffset = 3\n  AutomaticNodes = False\n  AutoScroll = True\n"
         "  ShowLinkPoints = True\n  Zoom = 100\n";
    for (int i = 0; i < n; ++i) {
        const int x = 20 + (i % 50) * 120, y = 20 + (i / 50) * 80;
        t += QStringLiteral("  object FlowActionBlock%1: TFlowActionBlock\n    Left = %2\n    Top = %3\n"
                            "    Width = 90\n    Height = 40\n    Color = clWhite\n    TextCells = <\n      item\n"
                            "        Left = 0\n        Top = 0\n        Width = 100\n        Height = 100\n"
                            "        Text = 'Step %1'\n        Alignment = taCenter\n        VertAlign = vaCenter\n"
                            "      end>\n    Collapsed = False\n  end\n")
                 .arg(i + 1).arg(x).arg(y).toUtf8();
    }
    for (int i = 0; i + 1 < n; ++i) {
        const bool sameRow = i % 50 != 49;
        // One call fills every field at once, so a number put in never
        // runs into the field after it.
        t += QStringLiteral("  object %1%3: %2\n    TargetArrow.Shape = asSolidArrow\n"
                            "    Collapsed = False\n    LinkPoints = <\n      item\n"
                            "        Anchor = Form1.FlowActionBlock%3\n        AnchorIndex = %4\n      end\n"
                            "      item\n        Anchor = Form1.FlowActionBlock%5\n        AnchorIndex = %6\n"
                            "      end>\n  end\n")
                 .arg(lineName, lineClass, QString::number(i + 1), QString::number(sameRow ? 3 : 1),
                      QString::number(i + 2), QString::number(sameRow ? 2 : 0))
                 .toUtf8();
    }
    t += "end\n";
    return t;
}
