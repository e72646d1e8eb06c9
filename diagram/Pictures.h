#pragma once
// Pictures that blocks and the background carry: a bitmap, a metafile, and a
// picture holding any graphic kind. Each streams itself as one binary Data
// property; the canvas layer draws them.
#include <QByteArray>
#include <QString>
#include <memory>

#include "diagram/Graphics.h"
#include "diagram/Types.h"

class QImage;
class TCanvas;

class TGraphic : public TGraphicsObject {
public:
    ~TGraphic() override;
    virtual bool Empty() const = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // Drawn stretched into a canvas rectangle (Right and Bottom outside).
    virtual void Draw(TCanvas* canvas, const TRect& rect) const = 0;
    // The streamed form of the graphic (what a picture's Data carries after
    // the class name). Reading a broken form fails with EReadError.
    virtual QByteArray SaveData() const = 0;
    virtual void LoadData(const QByteArray& data) = 0;
    // Reads a picture file; fails with EFileError or EReadError.
    virtual void LoadFromFile(const QString& fileName);
    virtual bool Transparent() const { return false; }
    virtual void SetTransparent(bool) {}

    bool IsDataStored() const { return !Empty(); }
    using TGraphicsObject::Changed;
};

enum TTransparentMode { tmAuto, tmFixed };

class TBitmap : public TGraphic {
    QM_CLASS_INFO
public:
    TBitmap();
    ~TBitmap() override;

    const QImage& Image() const { return *FImage; }
    void SetImage(const QImage& image);
    // A new blank bitmap (white) of the given size.
    void SetSize(int width, int height);

    bool Empty() const override;
    int Width() const override;
    int Height() const override;
    void Draw(TCanvas* canvas, const TRect& rect) const override;
    // A 4-byte little-endian count followed by a BMP file of that many bytes.
    QByteArray SaveData() const override;
    void LoadData(const QByteArray& data) override;
    void LoadFromFile(const QString& fileName) override;

    bool Transparent() const override { return FTransparent; }
    void SetTransparent(bool value) override;
    // The colour left out when transparent: the bottom-left pixel unless fixed.
    TColor TransparentColor() const;
    void SetTransparentColor(TColor value);
    TTransparentMode TransparentMode() const { return FTransparentMode; }
    void SetTransparentMode(TTransparentMode value);

    // Copies the image and the transparency settings.
    void Assign(const TPersistent& source) override;
    // Copies the transparency settings only.
    void AssignTransparency(const TBitmap& source);

    QByteArray Data() const { return SaveData(); }
    // As LoadData, except that data which does not decode is kept as it was
    // stored, drawn as an empty frame and noted (TDamageNotes).
    void SetData(const QByteArray& data);
    bool Damaged() const { return !FDamaged.isEmpty(); }

private:
    std::unique_ptr<QImage> FImage;
    QByteArray FDamaged;
    bool FTransparent = false;
    TColor FTransparentColor = clDefault;
    TTransparentMode FTransparentMode = tmAuto;
};

// An enhanced (or placeable Windows) metafile, kept byte for byte so that a
// later save writes it back unchanged. Qt has no reader for these formats:
// enhanced ones are drawn through libemf2svg, placeable Windows ones through
// libwmf, where these are installed.
class TMetafile : public TGraphic {
    QM_CLASS_INFO
public:
    bool Empty() const override { return FBytes.isEmpty() && FDamaged.isEmpty(); }
    int Width() const override { return FWidth; }
    int Height() const override { return FHeight; }
    bool Enhanced() const { return FEnhanced; }
    const QByteArray& Bytes() const { return FBytes; }
    // Takes the bytes of a metafile; fails with EReadError when they are none.
    void SetBytes(const QByteArray& bytes);
    void Clear();
    void Draw(TCanvas* canvas, const TRect& rect) const override;
    // A 4-byte little-endian count of the bytes from the count itself to the
    // end, followed by the metafile.
    QByteArray SaveData() const override;
    void LoadData(const QByteArray& data) override;
    void Assign(const TPersistent& source) override;

    QByteArray Data() const { return SaveData(); }
    // As LoadData, except that data which is no metafile is kept as it was
    // stored, drawn as an empty frame and noted (TDamageNotes).
    void SetData(const QByteArray& data);
    bool Damaged() const { return !FDamaged.isEmpty(); }

private:
    QByteArray FBytes;
    QByteArray FDamaged;
    mutable QByteArray FSvg;  // the drawing converted once, on first use
    bool FEnhanced = true;
    int FWidth = 0;
    int FHeight = 0;
};

// PNG, JPEG, GIF images and icons (and whatever else Qt's readers know),
// kept as read.
class TRasterImage : public TGraphic {
    QM_CLASS_INFO
public:
    // The format name Qt uses ("png", "jpeg", ...); the class name a picture
    // stream read it under, which it is written back with.
    explicit TRasterImage(const QByteArray& format = "png", const QString& className = {});
    ~TRasterImage() override;
    const QByteArray& Format() const { return FFormat; }
    const QImage& Image() const { return *FImage; }
    bool Empty() const override;
    int Width() const override;
    int Height() const override;
    void Draw(TCanvas* canvas, const TRect& rect) const override;
    // The image's bytes after a 4-byte little-endian count, as this program
    // writes them, or bare, as other programs store icons, PNG and GIF
    // pictures. Saving writes back the bytes exactly as they were read.
    QByteArray SaveData() const override;
    void LoadData(const QByteArray& data) override;
    void Assign(const TPersistent& source) override;
    // The class name a picture stream writes for this kind of image.
    QString StreamClassName() const;

private:
    QByteArray FFormat;
    QString FClassName;
    QByteArray FStored;
    std::unique_ptr<QImage> FImage;
};

// A picture of a known kind whose data does not decode. Its bytes are kept as
// they were stored, so that saving loses nothing, and it draws as an empty
// frame.
class TDamagedGraphic : public TGraphic {
    QM_CLASS_INFO
public:
    TDamagedGraphic(const QString& className, const QByteArray& data);
    // The class name the picture stream gave the data.
    const QString& StoredClassName() const { return FClassName; }
    bool Empty() const override { return false; }
    int Width() const override;
    int Height() const override;
    void Draw(TCanvas* canvas, const TRect& rect) const override;
    QByteArray SaveData() const override { return FData; }
    void LoadData(const QByteArray& data) override;
    void Assign(const TPersistent& source) override;

private:
    QString FClassName;
    QByteArray FData;
};

class TPicture : public TGraphicsObject {
    QM_CLASS_INFO
public:
    TPicture();
    ~TPicture() override;

    TGraphic* Graphic() const { return FGraphic.get(); }
    // Takes a copy of the graphic; none empties the picture.
    void SetGraphic(const TGraphic* graphic);
    TBitmap* Bitmap() const;
    int Width() const { return FGraphic ? FGraphic->Width() : 0; }
    int Height() const { return FGraphic ? FGraphic->Height() : 0; }
    // Reads a picture file, its kind chosen by extension (.bmp, .emf, .wmf)
    // or by content; fails with EFileError or EReadError.
    void LoadFromFile(const QString& fileName);
    void Assign(const TPersistent& source) override;

    // One length byte and the class name of the graphic, then its data. Data
    // of a known kind that does not decode is kept as a damaged graphic and
    // noted (TDamageNotes); an unknown kind fails with EReadError.
    QByteArray Data() const;
    void SetData(const QByteArray& data);
    bool IsDataStored() const { return FGraphic != nullptr; }

private:
    void Take(std::unique_ptr<TGraphic> graphic);
    std::unique_ptr<TGraphic> FGraphic;
};

// True when a picture's header claims far more pixels than its bytes could
// hold, as only a damaged or hostile header does; such a picture is not
// decoded, which could take seconds.
bool PictureClaimsMorePixelsThanItsBytesHold(const QByteArray& bytes);
