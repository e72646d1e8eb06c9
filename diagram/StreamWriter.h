#pragma once
// Writing objects through their property tables, into the diagram text or
// into the compact in-memory form. No class has writing code of its own.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "diagram/StreamFormat.h"

class TPersistent;
class TComponent;

// Emits the stored properties of an object: its published properties in
// stream order, then the extra ones (base class first). Settings objects are
// written as nested paths ("Font.Name").
void WriteProperties(TStreamSink& sink, TPersistent& instance);
// An object block: header, properties, end.
void WriteComponent(TStreamSink& sink, TComponent& component);

// A floating-point value as the text writes it: rounded to 16 significant
// digits, 18 digits after the point (exponent form past 16 integer digits).
QString FormatStreamFloat(double value);
// The same into a buffer of at least MaxStreamFloatLength characters;
// returns the number written.
inline constexpr int MaxStreamFloatLength = 48;
int FormatStreamFloat(double value, char* out);

// The text form: 8-bit, CR LF, two spaces per level.
class TTextStreamWriter : public TStreamSink {
public:
    // Takes a piece of the text; may throw, which ends the writing.
    using TSpill = std::function<void(QByteArrayView piece)>;

    // The text is built in memory, whole.
    TTextStreamWriter();
    // The text is handed on in pieces of `pieceSize` bytes (the last one
    // shorter) as it is written, so a large diagram never exists whole in
    // memory. Finish hands on the last piece.
    TTextStreamWriter(TSpill spill, qsizetype pieceSize);
    ~TTextStreamWriter() override;
    TTextStreamWriter(const TTextStreamWriter&) = delete;
    TTextStreamWriter& operator=(const TTextStreamWriter&) = delete;

    // The text written; with a spill, only what was not handed on yet.
    const QByteArray& Text() const;
    void Finish();

    void BeginObject(const QString& name, const QString& className) override;
    void EndObject() override;
    void BeginProperty(const QString& path) override;
    void BeginStoredProperty(const QString& path, quint32 pathNumber) override;
    void IntegerValue(std::int64_t value) override;
    void FloatValue(double value) override;
    void StringValue(const QString& value) override;
    void IdentValue(const QString& value) override;
    void SetValue(const QStringList& members) override;
    void BinaryValue(const QByteArray& value) override;
    void OrdinalValue(const TPropInfo& prop, std::int64_t value) override;
    void BeginList() override;
    void EndList() override;
    void BeginCollection() override;
    void BeginItem() override;
    void EndItem() override;
    void EndCollection() override;

private:
    enum TFrameKind { fkProperty, fkList, fkCollection, fkItem };
    struct TFrame {
        TFrameKind Kind;
        int Level;  // the level of the line the frame's value starts on
        bool Empty = true;
    };
    // Starts a value: list elements begin on their own line.
    int StartValue();
    void EndValue();
    void NewLine(int level);
    void Indent(int level);
    void StartPropertyLine();
    // Room for `size` more bytes at the end of the text.
    char* Room(qsizetype size)
    {
        if (FBlock.Capacity - FLength < size)
            NextBlock(size);
        return FBlock.Data + FLength;
    }
    void NextBlock(qsizetype size);
    void Append(const char* text, qsizetype size)
    {
        // Nothing to copy may come with no text and no block yet, and
        // memcpy wants real pointers even for no bytes.
        if (size == 0)
            return;
        std::memcpy(Room(size), text, std::size_t(size));
        FLength += size;
    }
    void Append(char c)
    {
        *Room(1) = c;
        ++FLength;
    }
    template <std::size_t N>
    void AppendLiteral(const char (&text)[N]) { Append(text, qsizetype(N - 1)); }
    void Append(QByteArrayView text) { Append(text.data(), text.size()); }
    void Put(const QString& text);
    void PutIdent(QByteArrayView text);

    // Memory for the text. Large blocks are mapped in pages of 2 MB: a
    // large text is written once into fresh memory, and taking that memory
    // 4 KB at a time costs more than the writing itself.
    struct TBlock {
        char* Data = nullptr;
        qsizetype Capacity = 0;
        qsizetype Length = 0;  // of a full block
        bool Mapped = false;
    };
    static TBlock AllocateBlock(qsizetype capacity);
    static void Release(TBlock& block);

    // The block written into, up to FLength, and those filled before it.
    TBlock FBlock;
    qsizetype FLength = 0;
    std::vector<TBlock> FFull;
    TSpill FSpill;
    qsizetype FPieceSize;
    // The text joined from the blocks when asked for.
    mutable QByteArray FText;
    mutable qsizetype FTextLength = -1;
    int FObjectLevel = 0;
    std::vector<TFrame> FFrames;
};

// The compact form used for undo snapshots: the same events, tagged and
// length-prefixed, with strings kept as UTF-16.
class TCompactStreamWriter : public TStreamSink {
public:
    TCompactStreamWriter() : FBuffer(1024) {}
    QByteArray Data() const { return QByteArray(FBuffer.data(), qsizetype(FLength)); }
    QByteArrayView View() const { return QByteArrayView(FBuffer.data(), qsizetype(FLength)); }
    // Starts over, keeping the buffer: one writer serves many objects.
    void Clear() { FLength = 0; }

    void BeginObject(const QString& name, const QString& className) override;
    void EndObject() override;
    void BeginProperty(const QString& path) override;
    void BeginStoredProperty(const QString& path, quint32 pathNumber) override;
    void IntegerValue(std::int64_t value) override;
    void FloatValue(double value) override;
    void StringValue(const QString& value) override;
    void IdentValue(const QString& value) override;
    void SetValue(const QStringList& members) override;
    void BinaryValue(const QByteArray& value) override;
    void OrdinalValue(const TPropInfo& prop, std::int64_t value) override;
    void BeginList() override;
    void EndList() override;
    void BeginCollection() override;
    void BeginItem() override;
    void EndItem() override;
    void EndCollection() override;

private:
    // Snapshots write every property of every object, a few bytes at a
    // time: the bytes go straight into a buffer grown only now and then.
    char* Room(std::size_t size)
    {
        if (FBuffer.size() - FLength < size)
            FBuffer.resize(std::max(FBuffer.size() * 2, FLength + size));
        return FBuffer.data() + FLength;
    }
    void Tag(char tag)
    {
        *Room(1) = tag;
        ++FLength;
    }
    void PutRaw(const void* data, std::size_t size)
    {
        if (size == 0)
            return;
        std::memcpy(Room(size), data, size);
        FLength += size;
    }
    // Numbers take 7 bits a byte, most of them one or two bytes: snapshots
    // of large diagrams are compared byte for byte, so smaller is faster.
    void PutUInt(std::uint64_t value)
    {
        char* const start = Room(10);
        char* out = start;
        while (value >= 0x80) {
            *out++ = char(value | 0x80);
            value >>= 7;
        }
        *out++ = char(value);
        FLength += std::size_t(out - start);
    }
    void PutInt(std::int64_t value) { PutUInt((std::uint64_t(value) << 1) ^ std::uint64_t(value >> 63)); }
    void PutString(const QString& text);

    std::vector<char> FBuffer;
    std::size_t FLength = 0;
};

// Tags of the compact form.
namespace compact {
inline constexpr char BeginObject = 'O';
inline constexpr char EndObject = 'E';
inline constexpr char Property = 'P';
inline constexpr char Integer = 'i';
inline constexpr char Float = 'f';
inline constexpr char String = 's';
inline constexpr char Ident = 'n';
inline constexpr char Set = 't';
inline constexpr char Binary = 'b';
inline constexpr char Ordinal = 'o';
inline constexpr char BeginList = 'L';
inline constexpr char EndList = 'l';
inline constexpr char BeginCollection = 'C';
inline constexpr char BeginItem = 'I';
inline constexpr char EndItem = 'J';
inline constexpr char EndCollection = 'c';
} // namespace compact

// Property paths of the compact form are numbered once per run of the
// program; snapshots store the number instead of the text.
quint32 CompactPathNumber(const QString& path);
// The path of a number, or none for a number never handed out.
const QString* CompactPath(quint32 number);
// Ordinal values of the compact form keep the number of their property's
// descriptor beside the value, so that a snapshot can be written out as
// text, which names values by their enumeration, without the objects.
quint32 CompactPropNumber(const TPropInfo& prop);
// The descriptor of a number, or none for a number never handed out.
const TPropInfo* CompactProp(quint32 number);
