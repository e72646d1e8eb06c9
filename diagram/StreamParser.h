#pragma once
// The first stage of reading: the whole text (or compact form) becomes a tree
// of object blocks before any object is touched, so a syntax error leaves
// the document alone.
#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>
#include <memory>

#include "diagram/StreamFormat.h"

// Parses one object block of the text form. Syntax errors raise EReadError
// with "<message> on line <n>".
TStreamObject ParseStreamText(const QByteArray& text);

// The text form read one object block at a time. The whole text is
// checked first, so a syntax error is raised (as ParseStreamText raises it)
// before any object is made; but no tree of the whole text is built, and a
// large file takes the room of one object block while it is read.
class TStreamTextSource {
public:
    // `text` must outlive the source.
    explicit TStreamTextSource(const QByteArray& text);
    // Takes the text over.
    explicit TStreamTextSource(QByteArray&& text);
    ~TStreamTextSource();
    TStreamTextSource(const TStreamTextSource&) = delete;
    TStreamTextSource& operator=(const TStreamTextSource&) = delete;

    // The outer block: its header and properties, without its objects.
    const TStreamObject& Root() const { return FRoot; }
    // The outer block's next object block (with the blocks nested in it),
    // valid until the next call; null after the last.
    const TStreamObject* NextObject();

private:
    struct TState;
    QByteArray FOwnText;
    std::unique_ptr<TState> FState;
    TStreamObject FRoot;
    TStreamObject FBlock;
    bool FDone = false;
};

// Decodes a complete object block of the compact form.
TStreamObject ParseCompactStream(const QByteArray& data);
// Decodes an object's header and properties without its children and end
// (the diagram's own part of a snapshot).
TStreamObject ParseCompactHeader(const QByteArray& data);

// Feeds the object blocks of compact-form data to a sink, event for event
// as the property walker fed them when the data was written; the text
// writer makes of them what a save of those objects writes. An object
// whose data stops before its end (a snapshot's header) is left open, and
// the caller goes on with its children and its end.
void ReplayCompactStream(QByteArrayView data, TStreamSink& sink);
