#pragma once
// The first stage of reading: the whole text (or compact form) becomes a tree
// of object blocks before any object is touched, so a syntax error leaves
// the document alone.
#include <QByteArray>

#include "diagram/StreamFormat.h"

// Parses one object block of the text form. Syntax errors raise EReadError
// with "<message> on line <n>".
TStreamObject ParseStreamText(const QByteArray& text);

// Decodes a complete object block of the compact form.
TStreamObject ParseCompactStream(const QByteArray& data);
// Decodes an object's header and properties without its children and end
// (the diagram's own part of a snapshot).
TStreamObject ParseCompactHeader(const QByteArray& data);
