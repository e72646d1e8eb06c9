#pragma once
// Writes a true-colour PNG a band of rows at a time, so that a picture of a
// hundred million pixels is never held whole. The caller draws each band
// into an image of the band's own size while the bands before it are
// filtered and compressed on the other cores; each band is compressed on its
// own, on Qt's shared thread pool, and the pieces are joined into the one
// compressed stream the format wants. A few band buffers are held, each used
// again once its band is in the file.
#include <QImage>
#include <algorithm>
#include <memory>
#include <vector>

#include "output/export/PoolTask.h"

class QFileDevice;
class TRowDeflater;

class TPngWriter {
public:
    // Writes the file header. The picture has the given pixel format (any
    // that QImage converts to 32 bits); threads bands are compressed at a
    // time, 0 for as many as there are cores (at most 4).
    TPngWriter(QFileDevice* file, int width, int height, QImage::Format format, int threads = 0);
    ~TPngWriter();
    TPngWriter(const TPngWriter&) = delete;
    TPngWriter& operator=(const TPngWriter&) = delete;

    // Rows NextTop() .. NextTop() + NextRows() - 1 of the picture are drawn
    // into Picture(), an image of those rows only (its row 0 is NextTop()),
    // then Submit() hands them over.
    QImage& Picture() { return FPicture; }
    bool AtEnd() const { return NextTop() >= FHeight; }
    int NextTop() const { return FNext * FBandRows; }
    int NextRows() const { return std::min(FBandRows, FHeight - NextTop()); }
    void Submit();
    // Writes what is left and the file's end; every row must have been submitted.
    void Finish();

private:
    struct TBand {
        std::unique_ptr<unsigned char[]> Memory;
        int Top = 0;
        int Rows = 0;
        bool Last = false;
        // One IDAT chunk, length and checksum included.
        std::vector<unsigned char> Chunk;
        unsigned long Adler = 1;
        long long Length = 0;
        // The band's compression, and what it works in.
        TPoolTask Task;
        std::vector<unsigned char> Filtered;
        std::unique_ptr<TRowDeflater> Deflater;
    };

    TBand& Band(int index) { return FBands[std::size_t(index % FBandCount)]; }
    void ShowBand(int index);
    void Stop() noexcept;
    void Compress(TBand& band) const;
    void WriteBands(int until);
    void Write(const QByteArray& bytes);
    void Write(const char* data, qint64 size);
    void WriteChunk(const char* type, const QByteArray& data);

    QFileDevice* FFile;
    int FWidth;
    int FHeight;
    // The bands the bitmap export draws in (PictureBandRows): enough rows
    // that a band's compression is worth a thread.
    int FBandRows = 512;
    qsizetype FBytesPerLine = 0;
    QImage::Format FFormat = QImage::Format_RGB32;
    QImage FPicture;
    std::unique_ptr<TBand[]> FBands;
    int FBandCount = 0;
    int FNext = 0;
    int FWritten = 0;
    unsigned long FAdler = 1;
};
