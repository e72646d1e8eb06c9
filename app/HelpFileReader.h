#pragma once
// The reading half of the help file, which runs in a process of its own:
// quillmap --read-help FILE checks the file, reads every object in it
// through libchm and writes them to standard output, one record each:
// the path's length (32 bits) and its UTF-8 text, the contents' length
// (64 bits) and the contents, lengths in little-endian order.
#include <QByteArray>
#include <QString>

// Whether this build reads compiled help (libchm was found).
bool HelpReaderSupported();

// The option that starts the reader, and whether the arguments ask for it.
inline constexpr const char* kReadHelpOption = "--read-help";
bool IsHelpReaderRun(int argc, char** argv);

// Reads the help file named in the arguments to standard output; 0 on
// success, 1 with the message on standard error when the file is damaged.
int RunHelpReader(int argc, char** argv);

// The records of every object of the file; throws EHelpFileError.
QByteArray ReadHelpObjects(const QString& fileName);
