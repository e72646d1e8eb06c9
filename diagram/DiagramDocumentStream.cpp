#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "diagram/DamageNotes.h"
#include "diagram/DiagramDocument.h"
#include "diagram/ErrorSink.h"
#include "diagram/Errors.h"
#include "diagram/RegularFile.h"
#include "diagram/StreamParser.h"
#include "diagram/StreamReader.h"
#include "diagram/StreamWriter.h"
#include "diagram/UndoStack.h"
#include "diagram/LinkPoint.h"

void TDiagramDocument::WriteDiagram(TStreamSink& sink)
{
    // While the diagram writes, its objects are written as its children.
    TComponentStateScope writing(*this, csWriting);
    sink.BeginObject({}, ClassName());
    WriteProperties(sink, *this);
    // Objects in z-order, bottom first.
    std::vector<TDiagramControl*> controls(FDControls.begin(), FDControls.end());
    for (TDiagramControl* control : controls)
        WriteComponent(sink, *control);
    sink.EndObject();
}

QByteArray TDiagramDocument::SaveToText()
{
    TTextStreamWriter writer;
    WriteDiagram(writer);
    return writer.Text();
}

std::optional<QByteArray> TDiagramDocument::UndoStepText()
{
    if (!FUndoStack)
        return std::nullopt;
    const TDiagramSnapshot* current = FUndoStack->CurrentSnapshot();
    if (!current)
        return std::nullopt;
    return current->Text();
}

void TDiagramDocument::SaveToStream(QIODevice& stream, bool text)
{
    QByteArray data;
    if (text) {
        data = SaveToText();
    } else {
        TCompactStreamWriter writer;
        WriteDiagram(writer);
        data = writer.Data();
    }
    if (stream.write(data) != data.size())
        throw EFileError("Stream write error");
}

namespace {

// The text goes to the file in pieces of this size: one buffer, used again
// for every piece, instead of a whole text of tens of megabytes in fresh
// memory that is then copied out at once.
constexpr qsizetype SavePieceSize = qsizetype(2) * 1024 * 1024;

// Writes a diagram file. The old file is replaced only after the new one was
// written completely: until Commit, everything goes to a temporary file that
// is dropped on failure. The save file is unbuffered: a buffered one loses a
// failed final flush in commit and then replaces the old file by a truncated
// one, reporting success.
class TDiagramFileWriter {
public:
    explicit TDiagramFileWriter(const QString& fileName) : FFileName(fileName), FFile(fileName)
    {
        if (!FFile.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            Fail(FFile.errorString());
    }

    void Write(QByteArrayView bytes)
    {
        // A write that runs out of room part way returns what it wrote
        // without an error; the next one gives the reason.
        for (qsizetype done = 0; done < bytes.size();) {
            const qint64 written = FFile.write(bytes.data() + done, bytes.size() - done);
            if (written <= 0)
                Fail(FFile.errorString());
            done += qsizetype(written);
        }
        // The commit waits until the file is on the disk: start taking each
        // piece there now, while the rest is written, rather than all at the
        // end. Only a hint; the commit still checks that everything arrived.
        ::sync_file_range(FFile.handle(), FWritten, bytes.size(), SYNC_FILE_RANGE_WRITE);
        FWritten += bytes.size();
    }

    void Commit()
    {
        if (!FFile.flush())
            Fail(FFile.errorString());
        if (!FFile.commit())
            Fail(FFile.errorString());
        // The new name must reach the disk too, or a crash can bring back the
        // old file (or none).
        const QByteArray folder = QFile::encodeName(QFileInfo(FFileName).absolutePath());
        const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0) {
            const bool synced = ::fsync(fd) == 0 || errno == EINVAL;
            const int error = errno;
            ::close(fd);
            if (!synced)
                throw EFileError(CannotCreate(QString::fromLocal8Bit(std::strerror(error))));
        }
    }

private:
    QString CannotCreate(const QString& reason) const
    {
        return QString("Cannot create file \"%1\". %2").arg(FFileName, reason);
    }
    [[noreturn]] void Fail(const QString& reason)
    {
        FFile.cancelWriting();
        throw EFileError(CannotCreate(reason));
    }

    QString FFileName;
    QSaveFile FFile;
    qint64 FWritten = 0;
};

} // namespace

void TDiagramDocument::SaveToFile(const QString& fileName)
{
    TDiagramFileWriter file(fileName);
    TTextStreamWriter writer([&](QByteArrayView piece) { file.Write(piece); }, SavePieceSize);
    WriteDiagram(writer);
    writer.Finish();
    file.Commit();
}

void TDiagramDocument::SaveTextToFile(const QByteArray& text, const QString& fileName)
{
    TDiagramFileWriter file(fileName);
    file.Write(text);
    file.Commit();
}

namespace {

// Diagrams of tens of thousands of objects take a few tens of megabytes.
constexpr qint64 MaxDiagramFileSize = qint64(256) * 1024 * 1024;

QByteArray ReadDiagramFile(const QString& fileName)
{
    return ReadRegularFile(fileName, MaxDiagramFileSize);
}

// Lines keep the handles they were read with while the document loads; once
// it is whole, each line attached to an object whose ends have drifted from
// its anchors is routed again from their current link points, so a file with
// stale handles shows its lines where they belong. The diagram counts as
// loading meanwhile, so this is neither a change nor an undo step.
void RerouteAllAnchoredLines(TDiagramDocument& diagram)
{
    std::vector<TDiagramControl*> controls;
    controls.reserve(std::size_t(diagram.DControlCount()));
    for (int i = 0; i < diagram.DControlCount(); ++i)
        controls.push_back(diagram.DControls(i));
    diagram.RerouteAnchoredLines(controls);
}

// The reading steps every form shares around `read`, which makes the
// objects: the document emptied first and loading meanwhile; objects read
// before a failure stay.
void ReadStreamWith(TDiagramDocument& diagram, const std::function<void(TStreamReader&)>& read)
{
    {
        LoadingGuard loading(diagram);
        const QString name = diagram.Name();
        diagram.Clear();
        diagram.SetName({});
        TStreamReader reader(diagram, name);
        auto restore = [&] {
            diagram.SetComponentStateFlag(csReading, false);
            diagram.SetComponentStateFlag(csLoading, false);
            diagram.SetName(name);
        };
        diagram.SetComponentStateFlag(csLoading, true);
        diagram.SetComponentStateFlag(csReading, true);
        try {
            read(reader);
        } catch (...) {
            // Objects read before the failure stay; they never saw their Loaded step.
            try {
                reader.FinishObjects();
            } catch (...) {
            }
            for (TDiagramControl* control : reader.ObjectsRead())
                control->SetComponentStateFlag(csLoading, false);
            restore();
            diagram.UpdateExtent();
            throw;
        }
        restore();
    }
    if (diagram.LoadDepth() == 0) {
        RerouteAllAnchoredLines(diagram);
        // Lines take their routes once reading is over, after the diagram
        // last fitted its view, and a route may reach above or left of the
        // origin: the drawing is brought back as after any change. A shift
        // keeps the scroll ranges it was measured with, so that the picture
        // stays; with nothing on screen yet, the view is measured once more
        // where the drawing now lies, and what is saved next is what reading
        // the same file again gives.
        diagram.UpdateExtent();
        diagram.UpdateExtent();
    }
}

} // namespace

void TDiagramDocument::RerouteAnchoredLines(const std::vector<TDiagramControl*>& controls)
{
    TComponentStateScope loading(*this, csLoading);
    for (TDiagramControl* control : controls) {
        // A line whose ends already sit on their anchors keeps its route as
        // read, with any segment the user dragged.
        TLinkPoints* points = control->LinkPoints();
        for (int i = 0; points && i < points->Count(); ++i) {
            TLinkPoint* point = points->Items(i);
            TLinkPoint* anchor = point->AnchorLink();
            if (anchor && !(point->GetDiagramPoint() == anchor->GetDiagramPoint())) {
                control->AnchorMoved(point, false);
                break;
            }
        }
    }
}

void TDiagramDocument::LoadFromFile(const QString& fileName)
{
    // The whole file is read and its syntax checked before the document is
    // touched, so a file that cannot be opened or parsed costs the user nothing.
    QByteArray text = ReadDiagramFile(fileName);
    std::optional<TStreamTextSource> source;
    try {
        source.emplace(std::move(text));
    } catch (const EDiagramError& e) {
        throw EReadError(QString("%1: %2").arg(fileName, e.Message()));
    }
    TDamageNotes damage;
    {
        // A failure while the objects are made puts the document back as it
        // was from a snapshot; the undo history and the modified state are
        // not touched until the file has loaded completely.
        const TDiagramSnapshot before = TDiagramSnapshot::Take(*this);
        try {
            {
                LoadingGuard loading(*this);
                Clear();
            }
            ReadStreamWith(*this, [&](TStreamReader& reader) { reader.ReadDiagram(*source); });
        } catch (const EDiagramError& e) {
            {
                LoadingGuard loading(*this);
                Clear();
            }
            ReadStreamTree(ParseCompactStream(before.Joined()));
            if (auto* atLine = dynamic_cast<const ELineReadError*>(&e))
                throw EReadError(QString("%1, line %2: %3").arg(fileName).arg(atLine->Line()).arg(e.Message()));
            throw EReadError(QString("%1: %2").arg(fileName, e.Message()));
        }
    }
    // The text goes before the undo history takes its first snapshot, so the
    // two never take room at the same time.
    source.reset();
    ClearUndoStack();
    // Damage that could be kept (a picture that does not decode) is told
    // once the file has loaded, in one message however much of it there is.
    if (!damage.Notes().empty())
        ReportError(damage.Summary(fileName));
}

void TDiagramDocument::LoadFromStream(QIODevice& stream, bool text)
{
    QByteArray data = stream.readAll();
    if (text)
        LoadFromText(data);
    else
        ReadStreamTree(ParseCompactStream(data));
}

void TDiagramDocument::LoadFromText(const QByteArray& text)
{
    TStreamTextSource source(text);
    ReadStreamWith(*this, [&](TStreamReader& reader) { reader.ReadDiagram(source); });
}

void TDiagramDocument::ReadStreamTree(const TStreamObject& root)
{
    ReadStreamTree(root, nullptr);
}

void TDiagramDocument::ReadStreamTree(TStreamObject&& root)
{
    ReadStreamTree(root, &root);
}

void TDiagramDocument::ReadStreamTree(const TStreamObject& root, TStreamObject* spent)
{
    ReadStreamWith(*this, [&](TStreamReader& reader) {
        if (spent)
            reader.ReadDiagram(std::move(*spent));
        else
            reader.ReadDiagram(root);
    });
}

void TDiagramDocument::Loaded()
{
    TComponent::Loaded();
    UpdateExtent();
    if (LoadDepth() == 0)
        ClearUndoStack();
}
