// Pictures as other programs store them: the kinds a picture holds, damaged
// data, placeable Windows metafiles, and the files Object > Picture reads.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtEndian>
#include <functional>
#include <sys/stat.h>

#include "blocks/DiagramBlock.h"
#include "diagram/Canvas.h"
#include "diagram/DamageNotes.h"
#include "diagram/ErrorSink.h"
#include "diagram/Errors.h"
#include "diagram/Pictures.h"
#include "control/Diagram.h"
#include "support/TestSupport.h"

namespace {

using testsupport::PixelAt;

QByteArray Encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QByteArray Counted(const QByteArray& bytes)
{
    QByteArray out(4, '\0');
    qToLittleEndian<quint32>(quint32(bytes.size()), out.data());
    return out + bytes;
}

QByteArray Named(const QByteArray& className, const QByteArray& data)
{
    return char(className.size()) + className + data;
}

QImage Filled(int width, int height, Qt::GlobalColor color)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// One red pixel; Qt writes no GIF, so these are the bytes of a minimal file.
QByteArray RedGif()
{
    return QByteArray::fromHex("47494638396101000100800000ff000000000021f90400000000002c000000000100010000020244"
                               "01003b");
}

// A placeable Windows metafile of 100 x 50 pixels (96 units an inch): a
// rectangle over the whole picture, filled red by a solid brush.
QByteArray RedRectangleWmf()
{
    QByteArray out;
    auto word = [&](int v) {
        char b[2];
        qToLittleEndian<quint16>(quint16(v), b);
        out.append(b, 2);
    };
    auto dword = [&](quint32 v) {
        word(int(v & 0xffff));
        word(int(v >> 16));
    };
    dword(0x9AC6CDD7);
    word(0);  // handle
    for (int v : {0, 0, 100, 50})
        word(v);
    word(96);
    dword(0);
    quint16 checksum = 0;
    for (int i = 0; i < 10; ++i)
        checksum ^= qFromLittleEndian<quint16>(out.constData() + 2 * i);
    word(checksum);
    const int header = out.size();
    struct Record {
        int function;
        std::vector<int> words;
    };
    const std::vector<Record> records{
        {0x020B, {0, 0}},               // window origin
        {0x020C, {50, 100}},            // window extent, height first
        {0x02FC, {0, 0x00FF, 0, 0}},    // solid brush, red (low byte first)
        {0x012D, {0}},                  // select it
        {0x041B, {50, 100, 0, 0}},      // rectangle: bottom, right, top, left
        {0x0000, {}},                   // end
    };
    std::size_t total = 9, largest = 0;
    for (const Record& r : records) {
        total += 3 + r.words.size();
        largest = std::max(largest, 3 + r.words.size());
    }
    word(1);  // in memory
    word(9);
    word(0x0300);
    dword(quint32(total));
    word(1);  // objects
    dword(quint32(largest));
    word(0);
    for (const Record& r : records) {
        dword(quint32(3 + r.words.size()));
        word(r.function);
        for (int v : r.words)
            word(v);
    }
    EXPECT_EQ(out.size() - header, int(total * 2));
    return out;
}

QImage Drawn(const TGraphic& graphic, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    TCanvas canvas(&image);
    graphic.Draw(&canvas, TRect{0, 0, width, height});
    return image;
}

} // namespace

TEST(PictureKinds, WhatOtherProgramsStoreIsReadDrawnAndWrittenBackByteForByte)
{
    const QByteArray png = Encoded(Filled(4, 3, Qt::red), "PNG");
    const QByteArray jpeg = Encoded(Filled(4, 3, Qt::red), "JPEG");
    const QByteArray icon = Encoded(Filled(16, 16, Qt::red), "ICO");
    ASSERT_FALSE(icon.isEmpty());
    struct Case {
        const char* what;
        QByteArray data;
        int width, height;
    };
    const Case cases[] = {
        {"a PNG after its count, as this program writes it", Named("TPngImage", Counted(png)), 4, 3},
        {"a bare PNG", Named("TPngImage", png), 4, 3},
        {"a bare PNG under the older class name", Named("TPNGObject", png), 4, 3},
        {"a PNG after its count under the name another toolkit uses", Named("TPortableNetworkGraphic", Counted(png)), 4, 3},
        {"a JPEG after its count", Named("TJPEGImage", Counted(jpeg)), 4, 3},
        {"a bare JPEG", Named("TJPEGImage", jpeg), 4, 3},
        {"an icon", Named("TIcon", icon), 16, 16},
        {"a GIF", Named("TGIFImage", RedGif()), 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TPicture picture;
        ASSERT_NO_THROW(picture.SetData(c.data));
        EXPECT_EQ(picture.Width(), c.width);
        EXPECT_EQ(picture.Height(), c.height);
        EXPECT_EQ(picture.Data(), c.data);
        TPicture copy;
        copy.Assign(picture);
        EXPECT_EQ(copy.Data(), c.data);
        const QImage drawn = Drawn(*picture.Graphic(), 8, 8);
        // Red, within what JPEG's compression changes.
        EXPECT_GT(drawn.pixelColor(4, 4).red(), 240);
        EXPECT_LT(drawn.pixelColor(4, 4).green(), 40);
    }
}

// Data of a known kind that does not decode keeps its bytes for saving and
// draws as an empty frame; a class that is no picture kind is still an error.
TEST(PictureKinds, DamagedDataIsKeptAndDrawnAsAnEmptyFrame)
{
    const QByteArray png = Encoded(Filled(4, 3, Qt::red), "PNG");
    const QByteArray cases[] = {
        Named("TPngImage", png.left(30)),
        Named("TPngImage", {}),
        Named("TIcon", "\0\0\1\0garbage"),
        Named("TBitmap", QByteArray::fromHex("0a000000424d")),
        Named("TMetafile", "not a metafile"),
    };
    for (const QByteArray& data : cases) {
        SCOPED_TRACE(data.toStdString());
        TDamageNotes notes;
        TPicture picture;
        ASSERT_NO_THROW(picture.SetData(data));
        EXPECT_EQ(picture.Data(), data);
        TPicture copy;
        copy.Assign(picture);
        EXPECT_EQ(copy.Data(), data);
        ASSERT_EQ(notes.Notes().size(), 1u);
        EXPECT_TRUE(notes.Notes()[0].Message.contains("damaged")) << notes.Notes()[0].Message.toStdString();
        ASSERT_GT(picture.Width(), 0);
        const QImage drawn = Drawn(*picture.Graphic(), 10, 10);
        EXPECT_NE(PixelAt(drawn, 0, 0), clWhite);
        EXPECT_NE(PixelAt(drawn, 9, 9), clWhite);
        EXPECT_EQ(PixelAt(drawn, 5, 5), clWhite);
    }
    TPicture picture;
    EXPECT_THROW(picture.SetData(Named("TNoPicture", png)), EReadError);
    // Longer than a picture's class name can be, so it could not be written back.
    EXPECT_THROW(picture.SetData(Named("T" + QByteArray(60, 'x') + "Image", Counted(png))), EReadError);
    EXPECT_THROW(picture.SetData(QByteArray("\x20TMetafile")), EReadError);
}

// A file with damaged pictures loads, says so once, naming the file and the
// line of the first, and saves them back as they were.
TEST(PictureKinds, AFileWithDamagedPicturesLoadsAndSaysSoOnce)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("damaged.dgr");
    {
        testsupport::FormAndDiagram source;
        for (int i = 0; i < 2; ++i) {
            TPicture picture;
            picture.SetData(Named("TPngImage", "\x89PNG broken " + QByteArray::number(i)));
            auto* block = new TDiagramBlock(source.form.get());
            block->SetBounds(20 + 100 * i, 20, 50, 50);
            block->SetDiagram(source.diagram);
            block->SetPicture(&picture);
        }
        source.diagram->SaveToFile(file);
    }
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray text = saved.readAll();
    const int line = int(text.left(text.indexOf("Picture.Data")).count('\n')) + 1;

    testsupport::FormAndDiagram target;
    QStringList messages;
    ScopedErrorSink sink([&](const QString& m) { messages << m; });
    ASSERT_NO_THROW(target.diagram->LoadFromFile(file));
    EXPECT_EQ(target.diagram->BlockCount(), 2);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("%1, line %2: ").arg(file).arg(line))) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains("Picture.Data")) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains("(and 1 more)")) << messages[0].toStdString();
    EXPECT_EQ(target.diagram->SaveToText(), text);

    // Undo and the clipboard read the same pictures without a word.
    target.diagram->LoadFromText(text);
    EXPECT_EQ(messages.size(), 1);
}

// A block's own bitmap and metafile are kept as stored too when their data
// does not decode: the file loads, says so once, draws a frame where each
// stands and saves them back byte for byte.
TEST(PictureKinds, ABlocksDamagedBitmapAndMetafileAreKeptAndSaidOnce)
{
    struct Case {
        const char* name;
        std::function<void(TDiagramBlock*)> damage;
        const char* property;
    };
    const Case cases[] = {
        {"bitmap", [](TDiagramBlock* b) { b->Bitmap()->SetData(Counted("BM not a bitmap")); }, "Bitmap.Data"},
        {"bitmap count past its end", [](TDiagramBlock* b) { b->Bitmap()->SetData(QByteArray::fromHex("ff00000042")); }, "Bitmap.Data"},
        {"metafile", [](TDiagramBlock* b) { b->Metafile()->SetData(Counted("not a metafile at all")); }, "Metafile.Data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString file = dir.filePath("damaged.dgr");
        {
            testsupport::FormAndDiagram source;
            auto* block = new TDiagramBlock(source.form.get());
            block->SetBounds(20, 20, 50, 50);
            block->SetDiagram(source.diagram);
            ASSERT_NO_THROW(c.damage(block));
            source.diagram->SaveToFile(file);
        }
        QFile saved(file);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        const QByteArray text = saved.readAll();
        ASSERT_TRUE(text.contains(c.property)) << text.toStdString();

        testsupport::FormAndDiagram target;
        QStringList messages;
        ScopedErrorSink sink([&](const QString& m) { messages << m; });
        ASSERT_NO_THROW(target.diagram->LoadFromFile(file));
        ASSERT_EQ(target.diagram->BlockCount(), 1);
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].contains(c.property)) << messages[0].toStdString();
        EXPECT_EQ(target.diagram->SaveToText(), text);
    }
    TBitmap bitmap;
    bitmap.SetData(Counted("BM not a bitmap"));
    testsupport::ExpectPixels(Drawn(bitmap, 20, 10), {{0, 0, clGray, "the frame"}, {10, 5, clWhite, "the inside"}});
    TMetafile metafile;
    metafile.SetData(Counted("not a metafile at all"));
    testsupport::ExpectPixels(Drawn(metafile, 20, 10), {{19, 9, clGray, "the frame"}, {10, 5, clWhite, "the inside"}});
}

// A header can claim a huge image in a few bytes; decoding it would take
// seconds and hundreds of megabytes.
TEST(PictureKinds, AnImageLargerThanAPictureMayBeIsNotDecoded)
{
    QByteArray bmp = Encoded(Filled(2, 2, Qt::red), "BMP");
    qToLittleEndian<qint32>(4096, bmp.data() + 18);
    qToLittleEndian<qint32>(8192, bmp.data() + 22);
    TBitmap bitmap;
    EXPECT_THROW(bitmap.LoadData(Counted(bmp)), EReadError);
    TDamageNotes notes;
    TPicture picture;
    picture.SetData(Named("TBitmap", Counted(bmp)));
    EXPECT_EQ(notes.Notes().size(), 1u);
}

// Only a damaged header claims more than a thousand pixels for each byte
// stored; a bitmap stored top down claims its rows as a negative height.
TEST(PictureKinds, AHeaderClaimingFarMorePixelsThanItsBytesIsTold)
{
    struct Case {
        qint32 width, height;
        bool tooMany;
    } cases[] = {
        {2, 2, false},
        {2, -2, false},
        {1000, 1000, false},
        {2000, 2000, true},
        {3, -2555902, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        QByteArray bmp = Encoded(Filled(2, 2, Qt::red), "BMP");
        qToLittleEndian<qint32>(c.width, bmp.data() + 18);
        qToLittleEndian<qint32>(c.height, bmp.data() + 22);
        EXPECT_EQ(PictureClaimsMorePixelsThanItsBytesHold(bmp), c.tooMany);
        if (c.tooMany) {
            TBitmap bitmap;
            EXPECT_THROW(bitmap.LoadData(Counted(bmp)), EReadError);
        }
    }
}

TEST(PictureKinds, PlaceableWindowsMetafilesAreDrawn)
{
    TMetafile metafile;
    metafile.SetBytes(RedRectangleWmf());
    EXPECT_FALSE(metafile.Enhanced());
    EXPECT_EQ(metafile.Width(), 100);
    EXPECT_EQ(metafile.Height(), 50);
    const QImage drawn = Drawn(metafile, 100, 50);
    testsupport::ExpectPixels(drawn, {{50, 25, clRed, "the rectangle's fill"}, {20, 10, clRed, "the fill away from the middle"}});

    // A placeable header over records that do not play: an empty frame.
    TMetafile damaged;
    damaged.SetBytes(RedRectangleWmf().left(22) + QByteArray(40, '\xff'));
    const QImage frame = Drawn(damaged, 20, 10);
    testsupport::ExpectPixels(frame, {{0, 0, clGray, "the frame"}, {19, 9, clGray, "the frame"}, {10, 5, clWhite, "the inside"}});
}

// Object > Picture reads only regular files of a picture's size: a pipe
// would wait for a writer and a device would be read without end.
TEST(PictureFiles, OnlyRegularFilesOfBoundedSizeAreRead)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("pipe.png");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString huge = dir.filePath("huge.png");
    {
        QFile f(huge);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(qint64(200) * 1024 * 1024));  // sparse: no disk taken
    }
    struct Case {
        QString file;
        const char* reason;
    };
    const Case cases[] = {
        {huge, "larger than"},
        {fifo, "Not a regular file"},
        {"/dev/zero", "Not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        for (const std::function<void()>& read : std::initializer_list<std::function<void()>>{
                 [&] { TPicture().LoadFromFile(c.file); }, [&] { TBitmap().LoadFromFile(c.file); }}) {
            try {
                read();
                ADD_FAILURE() << "read";
            } catch (const EFileError& e) {
                EXPECT_TRUE(e.Message().contains(c.file)) << e.Message().toStdString();
                EXPECT_TRUE(e.Message().contains(c.reason)) << e.Message().toStdString();
            }
        }
    }
}
