#pragma once
// Reading a compiled HTML help file: its pages and pictures by path, and
// the page its context map gives for a context number.
#include <QByteArray>
#include <QString>
#include <memory>

class THelpFile {
public:
    THelpFile();
    ~THelpFile();
    THelpFile(const THelpFile&) = delete;
    THelpFile& operator=(const THelpFile&) = delete;

    // False when the file is missing or cannot be read as compiled help.
    bool Open(const QString& fileName);
    bool IsOpen() const;
    // Whether this build can read compiled help at all.
    static bool Supported();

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
