#include <QFile>
#include <QSaveFile>

#include "diagram/DiagramDocument.h"
#include "diagram/Errors.h"
#include "diagram/StreamParser.h"
#include "diagram/StreamReader.h"
#include "diagram/StreamWriter.h"
#include "diagram/UndoStack.h"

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
    // The whole text exists before the disk is touched, and the old file is
    // replaced only after the new one was written completely.
    QByteArray text = SaveToText();
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw EFileError(QString("Cannot create file \"%1\". %2").arg(fileName, file.errorString()));
    if (file.write(text) != text.size() || !file.commit()) {
        QString reason = file.errorString();
        file.cancelWriting();
        throw EFileError(QString("Cannot create file \"%1\". %2").arg(fileName, reason));
    }
}

void TDiagramDocument::LoadFromFile(const QString& fileName)
{
    // The file is read before the document is cleared, so a file that cannot
    // be opened costs the user nothing.
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFileError(QString("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
    QByteArray text = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw EFileError(QString("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
    file.close();
    Clear();
    TStreamObject root = ParseStreamText(text);
    ReadStreamTree(root);
    ClearUndoStack();
}

void TDiagramDocument::LoadFromStream(QIODevice& stream, bool text)
{
    QByteArray data = stream.readAll();
    TStreamObject root = text ? ParseStreamText(data) : ParseCompactStream(data);
    ReadStreamTree(root);
}

void TDiagramDocument::LoadFromText(const QByteArray& text)
{
    TStreamObject root = ParseStreamText(text);
    ReadStreamTree(root);
}

void TDiagramDocument::ReadStreamTree(const TStreamObject& root)
{
    LoadingGuard loading(*this);
    const QString name = Name();
    Clear();
    SetName({});
    TStreamReader reader(*this, name);
    auto restore = [&] {
        SetComponentStateFlag(csReading, false);
        SetComponentStateFlag(csLoading, false);
        SetName(name);
    };
    SetComponentStateFlag(csLoading, true);
    SetComponentStateFlag(csReading, true);
    try {
        reader.ReadDiagram(root);
    } catch (...) {
        // Objects read before the failure stay; they never saw their Loaded step.
        for (TDiagramControl* control : reader.ObjectsRead())
            control->SetComponentStateFlag(csLoading, false);
        restore();
        UpdateExtent();
        throw;
    }
    restore();
}

void TDiagramDocument::Loaded()
{
    TComponent::Loaded();
    UpdateExtent();
    if (LoadDepth() == 0)
        ClearUndoStack();
}
