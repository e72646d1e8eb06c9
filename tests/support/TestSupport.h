#pragma once
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <initializer_list>
#include <memory>

#include "diagram/Colors.h"

class QImage;
class TComponent;
class TatDiagram;
class TDiagramControl;
struct TPoint;

namespace testsupport {

// Folder where tests leave pictures for a person to look at
// (<build>/test-output unless QUILLMAP_TEST_OUTPUT says otherwise); created on demand.
QString OutputDir();

// The project's source folder, for bundled examples and test data.
QString SourceDir();

// The colour of an image pixel as the program names colours.
TColor PixelAt(const QImage& image, int x, int y);

// One pixel a picture must have, and what it stands for when it has not.
struct PixelProbe {
    int X;
    int Y;
    TColor Color;
    const char* What = "";
};

// Checks every probe; a failure names the probe's place and what it stands for.
void ExpectPixels(const QImage& image, std::initializer_list<PixelProbe> probes);

// A picture as a PNG graphic stores it: the PNG's length in four bytes,
// least significant first, then the PNG.
QByteArray PngGraphicData(const QImage& image);

// A 128 KB memory file system mounted over `folder` for the object's life,
// to fill a disk for real. Mounting needs root; Mounted() says whether it
// happened.
class SmallMemoryDisk {
public:
    explicit SmallMemoryDisk(const QString& folder);
    ~SmallMemoryDisk();
    SmallMemoryDisk(const SmallMemoryDisk&) = delete;
    SmallMemoryDisk& operator=(const SmallMemoryDisk&) = delete;
    bool Mounted() const { return FMounted; }

private:
    QByteArray FPoint;
    bool FMounted = false;
};

// Replaces an object's handles with the given points, in one update.
void SetHandles(TDiagramControl* control, std::initializer_list<TPoint> points);

// What the program starts from: a form named "Form1" owning one diagram,
// with the shape libraries registered.
struct FormAndDiagram {
    FormAndDiagram();
    ~FormAndDiagram();
    FormAndDiagram(const FormAndDiagram&) = delete;
    FormAndDiagram& operator=(const FormAndDiagram&) = delete;

    // A fixture whose handlers capture its own members calls this while
    // those members still exist.
    void DeleteDiagram();

    std::unique_ptr<TComponent> form;
    TatDiagram* diagram = nullptr;
};

// The same as a test fixture; the diagram goes when the test ends, before
// the fixture's own members.
class DiagramTest : public ::testing::Test, public FormAndDiagram {
protected:
    void TearDown() override { DeleteDiagram(); }
};

} // namespace testsupport
