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

QString Fixture()
{
    return testsupport::SourceDir() + "/tests/data/help/orvane.chm";
}

} // namespace

TEST(HelpWindow, ContextMapGivesThePageAndTheFileGivesItsPictures)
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

TEST(HelpWindow, ShowsTheTopicWithItsPictureAndFollowsItsLinks)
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

TEST(HelpWindow, SaysWhichFileItLookedForWhenThereIsNoPage)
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

TEST(HelpWindow, OffersTheProgramsOwnGuide)
{
    THelpWindow w;
    w.ShowContext(testsupport::SourceDir() + "/tests/data/help/none.chm", 38000);
    w.GuideButton()->click();
    const QString text = w.Browser()->toPlainText();
    for (const char* section : {"Drawing shapes", "Connecting shapes", "Text", "Style", "Printing and export"})
        EXPECT_TRUE(text.contains(section)) << section;
    EXPECT_TRUE(GuidePage("other.html").isEmpty());
}
