/*
 * Builds the controls the line tests work on and reads their handles back for comparison. Controls
 * are created through the diagram and, unless join is false, put on it as a second step, so a test
 * can look at one before it joins. Connect relies on link points already being there, which
 * AddBlock provides in a fixed order.
 */
#pragma once
// A diagram on a form with helpers to make blocks with four side link points
// and straight lines between them.
#include <gtest/gtest.h>
#include <memory>

#include "blocks/DiagramBlock.h"
#include "control/Diagram.h"
#include "lines/DiagramLine.h"
#include "diagram/LinkPoint.h"
#include "diagram/StretchHandle.h"
#include "support/TestSupport.h"

class LinesTest : public testsupport::DiagramTest {
protected:
    // Link points 0..3: top, right, bottom and left middles.
    TDiagramBlock* AddBlock(int left, int top, int width = 100, int height = 50, bool join = true)
    {
        auto* b = static_cast<TDiagramBlock*>(diagram->CreateDControl(TDiagramBlock::StaticClassInfo(), {}));
        b->SetBounds(left, top, width, height);
        // Positions are percentages of the block: (100, 50) on a block of 100 by 50 is the point
        // (100, 25).
        b->LinkPoints()->AddLinkPoint(50, 0, aoUp);
        b->LinkPoints()->AddLinkPoint(100, 50, aoRight);
        b->LinkPoints()->AddLinkPoint(50, 100, aoDown);
        b->LinkPoints()->AddLinkPoint(0, 50, aoLeft);
        if (join)
            b->SetDiagram(diagram);
        return b;
    }

    TDiagramLine* AddLine(bool join = true)
    {
        auto* l = static_cast<TDiagramLine*>(diagram->CreateDControl(TDiagramLine::StaticClassInfo(), {}));
        if (join)
            l->SetDiagram(diagram);
        return l;
    }

    // A line from one block's link point to another's.
    TDiagramLine* Connect(TDiagramControl* from, int fromIndex, TDiagramControl* to, int toIndex)
    {
        TDiagramLine* l = AddLine();
        l->SourceLinkPoint()->AttachTo(from->LinkPoints()->Items(fromIndex));
        l->TargetLinkPoint()->AttachTo(to->LinkPoints()->Items(toIndex));
        return l;
    }

    static TPoint Handle(const TDiagramControl* c, int index)
    {
        const TStretchHandle* h = c->Handles()->Items(index);
        // The casts drop any fraction, so expectations compare whole units only.
        return {int(h->OrX()), int(h->OrY())};
    }
    // Needs at least one handle; with none the index would be -1.
    static TPoint LastHandle(const TDiagramControl* c) { return Handle(c, c->Handles()->Count() - 1); }
};

// GoogleTest finds these by argument type and prints coordinates in failure messages.
inline void PrintTo(const TPoint& p, std::ostream* os) { *os << "(" << p.X << ", " << p.Y << ")"; }
inline void PrintTo(const TRect& r, std::ostream* os)
{
    *os << "(" << r.Left << ", " << r.Top << ", " << r.Right << ", " << r.Bottom << ")";
}
