// The help window: the page of a context number from a compiled help file
// (a small fixture, see tests/data/help), the notices when that fails, and
// the bundled guide.
#include <gtest/gtest.h>

#include <QImage>
#include <QPushButton>
#include <QTextDocument>

#include "app/HelpFile.h"
#include "app/HelpWindow.h"
#include "support/TestSupport.h"

namespace {

QString Fixture(const QString& name = "orvane.chm")
{
    return testsupport::SourceDir() + "/tests/data/help/" + name;
}

// Help files are read by the program built beside the tests, as the
// editor reads them by itself.
class HelpWindow : public ::testing::Test {
protected:
    void SetUp() override { THelpFile::SetReaderProgram(QUILLMAP_PROGRAM); }
    void TearDown() override { THelpFile::SetReaderProgram({}); }
};

} // namespace

TEST_F(HelpWindow, ContextMapGivesThePageAndTheFileGivesItsPictures)
{
    if (!THelpFile::Supported())
        GTEST_SKIP() << "built without libchm";
    THelpFile file;
    ASSERT_TRUE(file.Open(Fixture()));
    EXPECT_EQ(file.TopicOf(38000), "/quillmap.html");
    EXPECT_EQ(file.TopicOf(38001), "");
    EXPECT_TRUE(file.Read("/quillmap.html").contains("Quillmap topic"));
    const QImage dot = QImage::fromData(file.Read("/pics/dot.png"));
    EXPECT_EQ(dot.size(), QSize(4, 4));
    EXPECT_TRUE(file.Read("/no/such.html").isEmpty());
    EXPECT_FALSE(THelpFile().Open(Fixture() + ".missing"));
}

TEST_F(HelpWindow, ShowsTheTopicWithItsPictureAndFollowsItsLinks)
{
    if (!THelpFile::Supported())
        GTEST_SKIP() << "built without libchm";
    THelpWindow w;
    w.ShowContext(Fixture(), 38000);
    THelpBrowser* b = w.Browser();
    EXPECT_EQ(b->source(), QUrl("chm:/quillmap.html"));
    EXPECT_TRUE(b->toPlainText().contains("Quillmap topic"));
    // For a person to look at: test-output/help-window.png.
    w.resize(500, 200);
    EXPECT_TRUE(w.grab().save(testsupport::OutputDir() + "/help-window.png"));
    // The picture and the link are named relative to the page.
    const QVariant picture = b->loadResource(QTextDocument::ImageResource, b->source().resolved(QUrl("pics/dot.png")));
    EXPECT_EQ(picture.value<QImage>().pixelColor(1, 1), QColor(Qt::red));
    b->setSource(b->source().resolved(QUrl("index.html")));
    EXPECT_TRUE(b->toPlainText().contains("Index"));
    // The topic button comes back to the context's page.
    w.TopicButton()->click();
    EXPECT_TRUE(b->toPlainText().contains("Quillmap topic"));
}

TEST_F(HelpWindow, SaysWhichFileItLookedForWhenThereIsNoPage)
{
    struct Case {
        const char* name;
        QString file;
        int context;
        QString says;
    };
    const bool readable = THelpFile::Supported();
    const QString missing = testsupport::SourceDir() + "/tests/data/help/none.chm";
    std::vector<Case> cases{{"missing file", missing, 38000, readable ? "was not found" : "cannot read"}};
    if (readable)
        cases.push_back({"number not mapped", Fixture(), 12345, "has no topic for context number 12345"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        THelpWindow w;
        w.ShowContext(c.file, c.context);
        const QString text = w.Browser()->toPlainText();
        EXPECT_TRUE(text.contains(c.says)) << text.toStdString();
        EXPECT_TRUE(text.contains(c.file)) << text.toStdString();
        // The guide is offered instead.
        EXPECT_TRUE(text.contains("guide"));
    }
}

TEST_F(HelpWindow, OffersTheProgramsOwnGuide)
{
    THelpWindow w;
    w.ShowContext(testsupport::SourceDir() + "/tests/data/help/none.chm", 38000);
    w.GuideButton()->click();
    const QString text = w.Browser()->toPlainText();
    for (const char* section : {"Drawing shapes", "Connecting shapes", "Text", "Style", "Printing and export"})
        EXPECT_TRUE(text.contains(section)) << section;
    EXPECT_TRUE(GuidePage("other.html").isEmpty());
}

// A damaged help file is named on the window's page, with the guide still
// offered, and whatever the file does to the library reading it, the
// editor carries on.
TEST_F(HelpWindow, ADamagedHelpFileIsSaidToBeDamagedAndTheEditorCarriesOn)
{
    if (!THelpFile::Supported())
        GTEST_SKIP() << "built without libchm";
    struct Case {
        const char* name;
        QString file;
        QString says;
    };
    const Case cases[] = {
        // libchm divides by the window size in the compression settings.
        {"no window size", Fixture("damaged-window.chm"), "its compression settings are damaged"},
        // The topic's entry claims 2^40 bytes.
        {"huge entry", Fixture("huge-entry.chm"), "the entry \"/quillmap.html\" claims 1099511627776 bytes"},
        {"not a help file", Fixture("help.hhp"), "it is not a compiled help file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        THelpWindow w;
        w.ShowContext(c.file, 38000);
        const QString text = w.Browser()->toPlainText();
        EXPECT_TRUE(text.contains(QString("The help file \"%1\" is damaged").arg(c.file))) << text.toStdString();
        EXPECT_TRUE(text.contains(c.says)) << text.toStdString();
        EXPECT_TRUE(text.contains("guide"));
    }
}

// libchm may still fault on a file that passes the checks; it does so in
// the reading process, and the window says the file is damaged.
TEST_F(HelpWindow, WhateverBecomesOfTheReaderTheEditorCarriesOn)
{
    if (!THelpFile::Supported())
        GTEST_SKIP() << "built without libchm";
    struct Case {
        const char* name;
        const char* script;  // run by sh in place of the reader
        QString says;
    };
    const Case cases[] = {
        {"it crashes", "kill -SEGV $$", "is damaged: reading it failed inside the help file library"},
        {"it stops half way", "printf '\\005\\000\\000\\000/a'", "is damaged: reading it was cut short"},
        {"it says why", "echo 'The help file is odd.' >&2; exit 1", "The help file is odd."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        THelpFile::SetReaderProgram("/bin/sh", {"-c", c.script, "sh"});
        THelpWindow w;
        w.ShowContext(Fixture(), 38000);
        const QString text = w.Browser()->toPlainText();
        EXPECT_TRUE(text.contains(c.says)) << text.toStdString();
        EXPECT_TRUE(text.contains("guide"));
    }
}
