#pragma once
// The checks a compiled help file passes before libchm reads it. libchm
// trusts what the file says: a zero in the compression settings divides by
// zero, a directory chunk that names itself as the next one never ends, and
// a length it is given is allocated whole. So the header, every directory
// chunk and entry, and the compression settings are held against each other
// and against the file's size first.
#include <QByteArrayView>
#include <QString>

// What the objects of one help file may add up to once decompressed; the
// program keeps them all in memory while the help window shows the file.
inline constexpr quint64 kMaxHelpContents = quint64(256) << 20;

// Throws EHelpFileError naming FILENAME and what is wrong when DATA, the
// whole file, is not a compiled help file libchm can read safely.
void CheckHelpFile(QByteArrayView data, const QString& fileName);

// The same for the file on disk: false when it is missing or cannot be
// opened.
bool CheckHelpFileOnDisk(const QString& fileName);

// "The help file "NAME" is damaged: REASON."
QString DamagedHelpFileMessage(const QString& fileName, const QString& reason);
