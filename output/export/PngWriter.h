#pragma once
// Writes a true-colour PNG a band of rows at a time, so that a picture of a
// hundred million pixels is never held whole. The caller draws each band
// into an image of the band's own size while the bands before it are
// filtered and compressed on the other cores; each band is compressed on its
// own and the pieces are joined into the one compressed stream the format
// wants. A few band buffers are held, each used again once its band is in
// the file.
#include <QImage>
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class QFileDevice;
class TRowDeflater;

class TPngWriter {
public:
    // Writes the file header. The picture has the given pixel format (any
    // that QImage converts to 32 bits); threads 0 uses every core.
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
        bool Done = false;
        std::exception_ptr Error;
        // One IDAT chunk, length and checksum included.
        std::vector<unsigned char> Chunk;
        unsigned long Adler = 1;
        long long Length = 0;
    };

    void ShowBand(int index);
    void Stop();
    void Work();
    void Compress(TBand& band, std::vector<unsigned char>& rows, TRowDeflater& deflater) const;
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
    std::vector<TBand> FBands;
    int FNext = 0;
    int FWritten = 0;
    unsigned long FAdler = 1;

    std::mutex FMutex;
    std::condition_variable FWorkReady;
    std::condition_variable FBandDone;
    std::deque<TBand*> FQueue;
    bool FStop = false;
    std::vector<std::thread> FWorkers;
};
