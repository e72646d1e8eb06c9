#pragma once
// The second stage of reading: a parsed tree is applied to live objects
// through their property tables. No class has reading code of its own.
#include <QSet>
#include <QString>
#include <cstdint>
#include <utility>
#include <vector>

#include "diagram/Errors.h"
#include "diagram/StreamFormat.h"

class TPersistent;
class TComponent;
class TCollection;
class TCollectionItem;
class TStreamTextSource;
class TDiagramDocument;
class TDiagramControl;
struct TPropInfo;

// A reading error with the line of the text it arose on, so that the caller
// that knows the file can name both.
class ELineReadError : public EReadError {
public:
    ELineReadError(const QString& message, int line) : EReadError(message), FLine(line) {}
    int Line() const { return FLine; }

private:
    int FLine;
};

class TStreamReader {
public:
    // `reservedName` is a name no object read may take (the diagram's own,
    // which is removed while the diagram reads).
    TStreamReader(TDiagramDocument& diagram, const QString& reservedName = {});

    // Applies the root block's properties to the diagram and creates its
    // objects in file order, then runs the Loaded steps and resolves references.
    void ReadDiagram(const TStreamObject& root);
    // The same, emptying each object's block once the object is made.
    void ReadDiagram(TStreamObject&& root);
    // The same from a text read one object block at a time.
    void ReadDiagram(TStreamTextSource& source);

    // Creates one object from its block (and, flattened, any blocks nested in
    // it) and makes it join the diagram. Objects read so far stay when a
    // later one fails; the failing one is discarded.
    void ReadObject(const TStreamObject& block);
    // The Loaded steps of every object read, in file order.
    void RunLoaded();
    // Assigns the references collected while reading.
    void ResolveReferences();

    // Applies property lines to an object; errors are reported as
    // "Error reading <name>.<path>: <message>", with the line of the
    // property (or of the item's property) that failed.
    void ReadProperties(TPersistent& instance, const QString& objectName, const std::vector<TStreamProperty>& properties);

    // For pasting: every object is read under a name that starts with
    // `marker`, as the program's own copies are named. An object named
    // without it takes it, and references by its plain name find it, so a
    // diagram text with plain names pastes as a copy does. Messages name the
    // objects without the marker, as the user knows them.
    void SetNameMarker(const QString& marker) { FNameMarker = marker; }

    const std::vector<TDiagramControl*>& ObjectsRead() const { return FObjects; }
    // Tells every object read that reading is over (ResolveReferences does;
    // callers whose reading failed call it for the objects that stay).
    void FinishObjects();

    // True while the reader constructs an object: its shape comes from the
    // text or from the anchors it is attached to later, so a line need not
    // route itself in its constructor.
    static bool Constructing();

private:
    void ReadRoot(const TStreamObject& root, std::vector<TStreamObject>* spent);
    // The Loaded steps of the diagram and its objects, then the references.
    void FinishDiagram(int rootLine);
    struct TItemLink {
        TCollection* Collection;
        int Index;
        TCollectionItem* Item;
        int Generation;  // how often the reader had rebuilt the collection
    };
    struct TFixup {
        TPersistent* Instance;
        const TPropInfo* Property;
        QString Name;
        // The collection items the instance lies in, a run of FFixupChains.
        std::uint32_t ChainStart;
        std::uint32_t ChainSize;
        bool Stale;  // a later line rebuilt one of those collections
        bool Nil;    // assigned nil at once; kept so it outranks earlier names
    };

    void ApplyProperty(TPersistent& instance, const TStreamProperty& property);
    void ApplyValue(TPersistent& instance, const TPropInfo& prop, const TStreamValue& value);
    TComponent* FindReferenced(const QString& name) const;
    // An object's name as messages give it.
    QString ShownName(const QString& name) const;
    // Runs a step of reading; its errors are given the current line.
    template <class F>
    void AtLine(F&& step);

    TDiagramDocument& FDiagram;
    QString FReservedName;
    QString FNameMarker;
    QSet<QString> FMarkedNames;  // in lower case: names the marker was added to
    std::vector<TDiagramControl*> FObjects;
    std::vector<int> FObjectLines;  // the header line of each object read
    std::size_t FFinished = 0;      // objects told that reading is over
    int FLine = 0;                  // the line being applied
    std::vector<TFixup> FFixups;
    std::vector<TItemLink> FFixupChains;
    std::vector<TItemLink> FChain;
    // How often each collection of the instance being read was rebuilt. An
    // instance has a few collections, and all of its lines are read at once:
    // the fixups made meanwhile are settled at its end, and the list starts
    // again with the next instance.
    std::vector<std::pair<const TCollection*, int>> FGenerations;
    int& Generation(const TCollection* collection);
    void SettleFixups(std::size_t first);
};
