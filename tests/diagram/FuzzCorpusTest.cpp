#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "fuzz/FuzzLoad.h"
#include "support/TestSupport.h"

namespace {

// Every input of the fuzz corpus (including inputs that once found faults)
// goes through the same path as under the fuzzer.
TEST(FuzzCorpus, EveryInputEndsInALoadOrAReadingError)
{
    const QDir corpus(testsupport::SourceDir() + "/fuzz/corpus/load");
    const QFileInfoList files = corpus.entryInfoList(QDir::Files, QDir::Name);
    ASSERT_FALSE(files.isEmpty());
    for (const QFileInfo& info : files) {
        QFile file(info.absoluteFilePath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray data = file.readAll();
        SCOPED_TRACE(info.fileName().toStdString());
        FuzzLoadDiagram(reinterpret_cast<const std::uint8_t*>(data.constData()), std::size_t(data.size()));
    }
}

} // namespace
