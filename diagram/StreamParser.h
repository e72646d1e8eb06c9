#pragma once
// The first stage of reading: the whole text (or compact form) becomes a tree
// of object blocks before any object is touched, so a syntax error leaves
// the document alone.
#include <QByteArray>
#include <QByteArrayView>

#include "diagram/StreamFormat.h"

// Parses one object block of the text form. Syntax errors raise EReadError
// with "<message> on line <n>".
TStreamObject ParseStreamText(const QByteArray& text);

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
