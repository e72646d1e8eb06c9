#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "diagram/DiagramDocument.h"
#include "diagram/Errors.h"
#include "diagram/StreamParser.h"
#include "diagram/StreamReader.h"
#include "diagram/StreamWriter.h"
#include "diagram/UndoStack.h"
#include "diagram/LinkPoint.h"

namespace {

// Clears a component state flag when the scope ends, also on failure.
class StateFlag {
public:
    StateFlag(TComponent& component, TComponentStateFlag flag)
        : FComponent(component), FFlag(flag), FWasSet(component.ComponentState().Contains(flag))
    {
        FComponent.SetComponentStateFlag(FFlag, true);
    }
    ~StateFlag()
    {
        if (!FWasSet)
            FComponent.SetComponentStateFlag(FFlag, false);
    }
    StateFlag(const StateFlag&) = delete;
    StateFlag& operator=(const StateFlag&) = delete;

private:
    TComponent& FComponent;
    TComponentStateFlag FFlag;
    bool FWasSet;
};

} // namespace

void TDiagramDocument::WriteDiagram(TStreamSink& sink)
{
    // While the diagram writes, its objects are written as its children.
    StateFlag writing(*this, csWriting);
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

void TDiagramDocument::SaveToFile(const QString& fileName)
{
    // The whole text exists before the disk is touched.
    SaveTextToFile(SaveToText(), fileName);
}

void TDiagramDocument::SaveTextToFile(const QByteArray& text, const QString& fileName)
{
    // The old file is replaced only after the new one was written
    // completely. The save file is unbuffered: a buffered one loses a failed
    // final flush in commit and then replaces the old file by a truncated
    // one, reporting success.
    QSaveFile file(fileName);
    auto fail = [&](const QString& reason) {
        file.cancelWriting();
        throw EFileError(QString("Cannot create file \"%1\". %2").arg(fileName, reason));
    };
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        fail(file.errorString());
    // A write that runs out of room part way returns what it wrote without
    // an error; the next one gives the reason.
    for (qsizetype done = 0; done < text.size();) {
        const qint64 written = file.write(text.constData() + done, text.size() - done);
        if (written <= 0)
            fail(file.errorString());
        done += qsizetype(written);
    }
    if (!file.flush())
        fail(file.errorString());
    if (!file.commit())
        fail(file.errorString());
    // The new name must reach the disk too, or a crash can bring back the
    // old file (or none).
    const QByteArray folder = QFile::encodeName(QFileInfo(fileName).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        const bool synced = ::fsync(fd) == 0 || errno == EINVAL;
        const int error = errno;
        ::close(fd);
        if (!synced)
            throw EFileError(QString("Cannot create file \"%1\". %2").arg(fileName, QString::fromLocal8Bit(std::strerror(error))));
    }
}

namespace {

// Diagrams of tens of thousands of objects take a few tens of megabytes.
constexpr qint64 MaxDiagramFileSize = qint64(256) * 1024 * 1024;

// Reads a whole diagram file, refusing devices, pipes and anything too large
// to be a diagram, which would otherwise be read without end.
QByteArray ReadDiagramFile(const QString& fileName)
{
    auto fail = [&](const QString& reason) -> QByteArray {
        throw EFileError(QString("Cannot open file \"%1\". %2").arg(fileName, reason));
    };
    QFile file(fileName);
    // Opening a FIFO for reading waits for a writer; it is refused unopened.
    if (QFileInfo info(fileName); info.exists() && !info.isFile())
        return fail("Not a regular file");
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString());
    struct stat st {};
    if (::fstat(file.handle(), &st) != 0 || !S_ISREG(st.st_mode))
        return fail("Not a regular file");
    const QString tooLarge = QString("The file is larger than %1 MB").arg(MaxDiagramFileSize / (1024 * 1024));
    if (st.st_size > MaxDiagramFileSize)
        return fail(tooLarge);
    // A file that grows while it is read still stops at the limit.
    QByteArray text = file.read(MaxDiagramFileSize + 1);
    if (file.error() != QFileDevice::NoError)
        return fail(file.errorString());
    if (text.size() > MaxDiagramFileSize)
        return fail(tooLarge);
    return text;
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
            for (TDiagramControl* control : reader.ObjectsRead())
                control->SetComponentStateFlag(csLoading, false);
            restore();
            diagram.UpdateExtent();
            throw;
        }
        restore();
    }
    if (diagram.LoadDepth() == 0)
        RerouteAllAnchoredLines(diagram);
}

} // namespace

void TDiagramDocument::RerouteAnchoredLines(const std::vector<TDiagramControl*>& controls)
{
    StateFlag loading(*this, csLoading);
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
