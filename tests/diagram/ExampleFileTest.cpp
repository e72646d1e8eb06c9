/*
 * Loads the example flowchart and saves it twice: the second save must equal the first, and the
 * first the file's own bytes, so the example must be stored exactly as SaveToText writes it.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "StreamTestSupport.h"
#include "support/TestSupport.h"

namespace {

using ExampleFile = StreamFixture;

TEST_F(ExampleFile, SavesAsItLoads)
{
    QFile file(testsupport::SourceDir() + "/examples/flowchart.dgr");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray original = file.readAll();

    diagram->LoadFromText(original);
    ASSERT_GT(diagram->DControlCount(), 0);
    const QByteArray saved = diagram->SaveToText();
    diagram->LoadFromText(saved);
    EXPECT_EQ(diagram->SaveToText(), saved);
    EXPECT_EQ(saved, original);
}

} // namespace
