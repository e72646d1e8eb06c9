#pragma once
// The path the picture fuzz target drives: the bytes a diagram file stores
// for a block's picture, decoded, drawn and written back. The first byte
// says whose data the rest is: 0 a bitmap's, 1 a picture's, 2 a metafile's.
// Bad data must end in a reading error or, for a picture of a known kind, in
// a damaged picture that keeps its bytes; anything else (a crash, a hang,
// another kind of failure, data that does not come back as it was read) is
// a finding.
#include <QByteArray>
#include <QImage>
#include <cstdint>
#include <cstdlib>

#include "diagram/Canvas.h"
#include "diagram/DamageNotes.h"
#include "diagram/Errors.h"
#include "diagram/Pictures.h"

namespace fuzzpicture {

inline void Draw(const TGraphic& graphic)
{
    QImage image(48, 32, QImage::Format_RGB32);
    image.fill(Qt::white);
    TCanvas canvas(&image);
    graphic.Draw(&canvas, TRect{0, 0, 48, 32});
    // Drawn again from what the first drawing kept (a converted metafile).
    graphic.Draw(&canvas, TRect{4, 4, 20, 30});
}

// What was read is written; written again after reading that, it is the
// same, and a copy writes it too. Kinds kept as stored write the very bytes
// they were read from.
template <class T>
void ExpectWrittenBack(const T& read, const QByteArray& stored, bool exact)
{
    const QByteArray written = read.Data();
    if (exact && written != stored)
        std::abort();
    try {
        T again;
        again.SetData(written);
        T copy;
        copy.Assign(read);
        if (again.Data() != written || copy.Data() != written)
            std::abort();
    } catch (const EDiagramError&) {
        std::abort();
    }
}

} // namespace fuzzpicture

inline void FuzzPictureData(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return;
    const QByteArray bytes(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    TDamageNotes notes;
    try {
        switch (data[0] % 3) {
        case 0: {
            TBitmap bitmap;
            bitmap.SetData(bytes);
            fuzzpicture::Draw(bitmap);
            // A bitmap is written as a BMP of its own, which must read back.
            fuzzpicture::ExpectWrittenBack(bitmap, bytes, false);
            break;
        }
        case 1: {
            TPicture picture;
            picture.SetData(bytes);
            const TGraphic* graphic = picture.Graphic();
            if (graphic)
                fuzzpicture::Draw(*graphic);
            const bool kept = dynamic_cast<const TRasterImage*>(graphic) || dynamic_cast<const TDamagedGraphic*>(graphic);
            fuzzpicture::ExpectWrittenBack(picture, bytes, kept);
            break;
        }
        default: {
            TMetafile metafile;
            metafile.SetData(bytes);
            fuzzpicture::Draw(metafile);
            fuzzpicture::ExpectWrittenBack(metafile, bytes, false);
            break;
        }
        }
    } catch (const EReadError&) {
    }
}
