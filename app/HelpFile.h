#pragma once
// Reading a compiled help file: its pages and pictures by path, and
// the page its context map gives for a context number.
//
// The file is checked first and then read whole by a second copy of the
// program (see HelpFileReader.h): libchm can still fault on a file that
// passes the checks, and that must not take the editor and its unsaved
// work with it.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

#include "diagram/Errors.h"

// A help file that is damaged or cannot be read through; the message names
// the file.
class EHelpFileError : public EDiagramError {
    using EDiagramError::EDiagramError;
};

class THelpFile {
public:
    THelpFile();
    ~THelpFile();
    THelpFile(const THelpFile&) = delete;
    THelpFile& operator=(const THelpFile&) = delete;

    // False when the file is missing or cannot be opened; throws
    // EHelpFileError when it is damaged.
    bool Open(const QString& fileName);
    bool IsOpen() const;
    // Whether this build can read compiled help at all.
    static bool Supported();

    // The program that reads help files for the editor, given the
    // arguments and then "--read-help FILE"; this program when not set.
    static void SetReaderProgram(const QString& program, const QStringList& arguments = {});

    // Takes the objects of FILENAME as the reading program writes them;
    // throws EHelpFileError when they are cut short.
    void Load(QByteArray records, const QString& fileName);

    // The path inside the file ("/topic.html") the context map gives for the
    // number; empty when the file does not map it.
    QString TopicOf(int contextNumber) const;
    // Contents of an object inside the file; empty when there is none.
    QByteArray Read(const QString& path) const;
    bool Contains(const QString& path) const;

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};
