#pragma once
// Reading a whole file the user named, refusing devices, pipes and anything
// larger than the caller can use: a FIFO would wait for a writer and
// /dev/zero would be read until memory runs out.
#include <QByteArray>
#include <QString>

// Fails with EFileError ("Cannot open file "<name>". <reason>").
QByteArray ReadRegularFile(const QString& fileName, qint64 maxSize);
