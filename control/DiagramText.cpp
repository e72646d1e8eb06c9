// The diagram's text: the in-place text editor (one borderless editor, a
// child of the diagram's window, shown over the cell being edited), and cut,
// copy and paste through the system clipboard, whose transfer form is the
// diagram text restricted to the copied objects, beside an empty entry of the
// private format that says the text is diagram text.
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <unordered_map>
#include <unordered_set>

#include "blocks/CustomDiagramBlock.h"
#include "control/Diagram.h"
#include "control/DiagramMemo.h"
#include "control/view/DiagramView.h"
#include "control/view/ViewHost.h"
#include "diagram/EditStep.h"
#include "diagram/Errors.h"
#include "diagram/GeometryLimits.h"
#include "diagram/Registry.h"
#include "diagram/StreamParser.h"
#include "diagram/StreamReader.h"
#include "diagram/StreamWriter.h"
#include "diagram/TextCell.h"
#include "diagram/TypeInfo.h"
#include "lines/CustomDiagramLine.h"

QWidget* TatDiagram::EditorParent() const
{
    return FView->Host() ? FView->Host()->ViewportWidget() : nullptr;
}

bool TatDiagram::IsEditingText() const
{
    return FEditor && FEditor->isVisible();
}

TTextCell* TatDiagram::EditingCell() const
{
    return FEditor ? FEditor->EditingCell : nullptr;
}

void TatDiagram::UpdateEditor()
{
    if (!IsEditingText())
        return;
    FEditor->UpdateEditorBounds();
    FEditor->viewport()->update();
}

void TatDiagram::CloseEditorFor(TDiagramControl* control)
{
    if (IsEditingText() && FEditor->EditingControl == control)
        CloseEditor(false);
}

void TatDiagram::EditControlText(TDiagramControl* control)
{
    if (!control || control->Restrictions().Contains(crNoEdit) || !control->HasTextCells())
        return;
    EditCell(control->FirstTextCell());
}

void TatDiagram::EditCell(TTextCell* cell)
{
    if (!cell)
        return;
    TDiagramControl* owner = cell->DControl();
    if (!owner || owner->Restrictions().Contains(crNoEdit) || !cell->Visible())
        return;
    OpenEditor(cell);
}

void TatDiagram::OpenEditor(TTextCell* cell)
{
    if (!FEditor) {
        QWidget* parent = EditorParent();
        if (!parent)
            return;
        FEditor = new TDiagramMemo(this, parent);
        // The window owns the editor; forget it when the window goes first.
        QObject::connect(FEditor, &QObject::destroyed, [this] { FEditor = nullptr; });
    }
    FEditor->Open(cell);
    Redraw();
}

void TatDiagram::CloseEditor(bool update)
{
    if (!FEditor)
        return;
    TTextCell* cell = FEditor->EditingCell;
    if (cell && update) {
        EditStep step(*this, "text edit");
        const QString before = cell->Text();
        cell->SetText(JoinTextLines(FEditor->Lines()));
        if (cell->Text() != before)
            step.MarkChanged();
        step.Commit();
    }
    if (!IsDestroying()) {
        FEditor->hide();
        Redraw();
        FEditor->ReturnFocus();
    }
    if (OnCloseEditor)
        OnCloseEditor(this, cell, update);
    // The cell may go away while the editor is hidden.
    FEditor->EditingCell = nullptr;
    FEditor->EditingControl = nullptr;
}

void TatDiagram::DestroyEditor()
{
    delete FEditor;
    FEditor = nullptr;
}

// ---- the clipboard

namespace {

// Copied objects carry it in front of their names while the text is written,
// and pasted ones until they are renamed: references between copies then
// name the copies, and references to anything else name the original.
const QString ClipboardMarker = QStringLiteral("___");

QClipboard* SystemClipboard()
{
    QClipboard* clipboard = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
        ? QGuiApplication::clipboard() : nullptr;
    if (!clipboard)
        throw EDiagramError("Cannot open clipboard");
    return clipboard;
}


// Every class of a parsed text is known, or the paste stops before it starts.
void CheckClasses(const TStreamObject& block)
{
    const TClassInfo* cls = FindClass(block.ClassName);
    if (!cls || !cls->Create || !cls->InheritsFrom(TDiagramControl::StaticClassInfo()))
        throw EComponentError(QString("Class %1 not found on line %2").arg(block.ClassName).arg(block.Line));
    for (const TStreamObject& child : block.Children)
        CheckClasses(child);
}

struct PositionHash {
    std::size_t operator()(const TPoint& p) const
    {
        return std::hash<long long>()((static_cast<long long>(p.X) << 32) ^ static_cast<unsigned>(p.Y));
    }
};

} // namespace

bool TatDiagram::CanPaste()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasFormat(DiagramClipboardFormatName);
}

QByteArray TatDiagram::CopyText()
{
    // Objects in selection order get the marker; the names are restored
    // whatever happens.
    std::vector<TDiagramControl*> marked;
    struct Restore {
        std::vector<TDiagramControl*>& marked;
        ~Restore()
        {
            for (TDiagramControl* c : marked)
                if (c->Name().startsWith(ClipboardMarker))
                    c->SetName(c->Name().mid(ClipboardMarker.size()));
        }
    } restore{marked};
    for (TDiagramControl* c : FSelecteds) {
        if (c->Restrictions().Contains(crNoClipboard))
            continue;
        c->SetName(ClipboardMarker + c->Name());
        marked.push_back(c);
    }
    std::unordered_set<const TDiagramControl*> copied(marked.begin(), marked.end());
    TTextStreamWriter writer;
    TComponentStateScope writing(*this, csWriting);
    writer.BeginObject({}, ClassName());
    WriteProperties(writer, *this);
    // Bottom first, as the diagram itself is written.
    for (TDiagramControl* c : FDControls)
        if (copied.count(c))
            WriteComponent(writer, *c);
    writer.EndObject();
    return writer.Text();
}

void TatDiagram::CopyToClipboard()
{
    QClipboard* clipboard = SystemClipboard();
    const QByteArray text = CopyText();
    auto* data = new QMimeData;
    // The marker entry carries nothing: its presence says the text is ours.
    data->setData(DiagramClipboardFormatName, QByteArray());
    data->setText(QString::fromUtf8(text));
    clipboard->setMimeData(data);
}

void TatDiagram::CutToClipboard()
{
    CopyToClipboard();
    // What Copy left out is not deleted either; what may not be deleted was copied and stays.
    DeleteSelection({crNoDelete, crNoClipboard});
    Redraw();
}

void TatDiagram::PasteFromClipboard()
{
    QClipboard* clipboard = SystemClipboard();
    const QMimeData* data = clipboard->mimeData();
    if (!data || !data->hasFormat(DiagramClipboardFormatName))
        return;
    const QByteArray text = data->text().toUtf8();
    if (text.trimmed().isEmpty())
        return;
    PasteText(text);
}

void TatDiagram::PasteText(const QByteArray& text)
{
    // Everything that can fail is done before the diagram shows any of it:
    // the text must parse and name known classes, and a failure while the
    // objects are read takes them all away again. Either the whole paste
    // lands, as one undo step, or the diagram stays as it was.
    const TStreamObject root = ParseStreamText(text);
    for (const TStreamObject& child : root.Children)
        CheckClasses(child);

    std::vector<TDiagramControl*> pasted;
    {
        LoadingGuard loading(*this);
        TComponentStateScope loadingFlag(*this, csLoading);
        TComponentStateScope readingFlag(*this, csReading);
        TStreamReader reader(*this, Name());
        // Copies are told from the objects already here by the marker; a
        // text with plain names (a file's text) is read as a copy too.
        reader.SetNameMarker(ClipboardMarker);
        // The settings in the text are never applied: pasting keeps the
        // diagram's own zoom, rulers, grid and background.
        try {
            for (const TStreamObject& child : root.Children) {
                try {
                    reader.ReadObject(child);
                } catch (const ELineReadError& e) {
                    throw EReadError(QString("%1 on line %2").arg(e.Message()).arg(e.Line()));
                } catch (const EDiagramError& e) {
                    throw EReadError(QString("%1 on line %2").arg(e.Message()).arg(child.Line));
                }
            }
            reader.RunLoaded();
            reader.ResolveReferences();
        } catch (...) {
            const std::vector<TDiagramControl*> read = reader.ObjectsRead();
            // Nobody was told of these objects, so nobody hears them go.
            TDControlEvent removed;
            removed.swap(OnRemoveDControl);
            try {
                // The view is measured once they are all gone: measured in
                // between, a copy reaching above the origin would shift the
                // objects that stay, and the view with them.
                UpdateGuard update(*this);
                for (auto it = read.rbegin(); it != read.rend(); ++it)
                    delete *it;
            } catch (...) {
            }
            removed.swap(OnRemoveDControl);
            throw;
        }
        pasted = reader.ObjectsRead();
    }
    // A text of no objects leaves the document as it was.
    if (pasted.empty())
        return;

    // From here on the paste is in: settling the copies in and telling the
    // program about them is one change and one undo step, whatever the
    // insertion handlers do to the copies.
    EditStep step(*this, "paste");
    // Reading held its own notifications back, yet the copies are a change
    // even when none of them has to move.
    step.MarkChanged();
    std::vector<TDiagramControl*> renamed;
    {
        // Side lines joined to pasted blocks keep the orientations read with
        // them while those blocks step aside.
        LoadingGuard settling(*this);
        // Copies take their old names back, or new ones when the originals
        // are still here; a copy without a name is given one.
        std::unordered_set<const TDiagramControl*> pastedSet(pasted.begin(), pasted.end());
        for (TDiagramControl* c : FDControls) {
            if (!pastedSet.count(c))
                continue;
            QString name = c->Name();
            if (name.startsWith(ClipboardMarker))
                name = name.mid(ClipboardMarker.size());
            TComponent* owner = c->Owner();
            // A name that began with a digit behind the marker is no name a
            // file can hold.
            if (name.isEmpty() || name[0].isDigit() || (owner && owner->FindComponent(name)))
                name = MakeUniqueName(c);
            c->SetName(name);
            renamed.push_back(c);
        }
        // A pasted block never hides exactly behind another: it moves down and
        // right until its place is free.
        {
            SelectionChangeGuard selection(*this);
            UnselectAll();
            std::unordered_multiset<TPoint, PositionHash> taken;
            for (TDiagramControl* c : FBlocks)
                if (TCustomDiagramBlock* b = c->AsBlock(); b && b->Visible())
                    taken.insert({b->Left(), b->Top()});
            for (TDiagramControl* c : renamed) {
                c->SetSelected(true);
                auto* block = dynamic_cast<TCustomDiagramBlock*>(c);
                if (!block)
                    continue;
                // Only other blocks count.
                if (block->Visible())
                    taken.erase(taken.find({block->Left(), block->Top()}));
                // Never past where a file can hold a position: there it
                // stays, rather than make a diagram that cannot be saved and
                // read back.
                TPoint at{block->Left(), block->Top()};
                while (taken.count(at) && at.X <= qm::MaxCoordinate - 20 && at.Y <= qm::MaxCoordinate - 20)
                    at = {at.X + 20, at.Y + 20};
                if (at.X != block->Left() || at.Y != block->Top())
                    block->SetBounds(at.X, at.Y, block->Width(), block->Height());
                if (block->Visible())
                    taken.insert({block->Left(), block->Top()});
            }
        }
    }
    UpdateExtent();
    // The insertion events held back while the objects were read.
    const std::vector<TDiagramControl*> selected(FSelecteds.begin(), FSelecteds.end());
    for (TDiagramControl* c : selected) {
        c->NotifyAnchoredLinks(false);
        if (OnInsertDControl)
            OnInsertDControl(this, c);
        if (auto* line = dynamic_cast<TCustomDiagramLine*>(c)) {
            if (OnInsertLink)
                OnInsertLink(this, line);
        } else if (auto* block = dynamic_cast<TCustomDiagramBlock*>(c)) {
            if (OnInsertBlock)
                OnInsertBlock(this, block);
        }
    }
    step.Commit();
}
