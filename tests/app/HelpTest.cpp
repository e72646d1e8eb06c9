// Where help is looked for, the short version text, the about box and the
// Help menu.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include "app/Fabout.h"
#include "app/Help.h"
#include "app/MainWindow.h"
#include "app/Libraries.h"
#include "diagram/Registry.h"
#include "support/TestSupport.h"

namespace {

// ASSERT_TRUE returns only from this helper, so a file that cannot be opened is recorded as a
// failure while the calling test runs on. The file closes when f goes out of scope, so its bytes
// can be read as soon as the helper returns.
void WriteFile(const QString& name, const QByteArray& text)
{
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

} // namespace

TEST(Help, InstallDirectoryFollowsTheDllAndDirectoriesIniRules)
{
    struct Case {
        const char* name;
        bool dll;
        const char* ini;  // written into the chosen directory, or none
        const char* expected;  // relative to the temporary root; absolute when it starts with '/'
    } cases[] = {
        {"program beside dll", true, nullptr, "product/bin/"},
        {"no dll: the parent", false, nullptr, "product/"},
        {"ini names another place", false, "[dir]\r\ntarnel=/opt/shared/help/\r\n", "/opt/shared/help/"},
        {"ini is read case-insensitively", true, "[DIR]\nTARNEL = /srv/x/\n", "/srv/x/"},
        {"value taken as written", false, "[dir]\ntarnel=/no/separator\n", "/no/separator"},
        {"other section", false, "[paths]\ntarnel=/opt/elsewhere/\n", "product/"},
        {"other key", true, "[dir]\nhelp=/opt/elsewhere/\n", "product/bin/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        const QString base = root.path() + "/";
        ASSERT_TRUE(QDir().mkpath(base + "product/bin"));
        if (c.dll)
            ASSERT_TRUE(QDir().mkpath(base + "product/bin/dll"));
        // The ini file goes into the directory the dll rule picks, not always beside the program:
        // without a dll directory the case "ini names another place" writes
        // product/directories.ini, with one it would be product/bin/directories.ini.
        const QString chosen = base + (c.dll ? "product/bin/" : "product/");
        if (c.ini)
            WriteFile(chosen + "directories.ini", c.ini);
        const QString expected = c.expected[0] == '/' ? QString(c.expected) : base + c.expected;
        // The program directory is given without and with a closing separator, and both must lead
        // to the same answer.
        EXPECT_EQ(InstallDirectoryFor(base + "product/bin"), expected);
        EXPECT_EQ(InstallDirectoryFor(base + "product/bin/"), expected);
    }
}

TEST(Help, TheHelpFileIsTheBaseNameInTheInstallDirectory)
{
    InitHelp("orvane");
    EXPECT_EQ(HelpFile(), InstallDirectory() + "orvane.chm");
    EXPECT_EQ(HelpFileFor(38000), HelpFile());
    // Topics from 99999 on belong to a second file that is never set.
    EXPECT_EQ(HelpFileFor(99999), QString());
    // A name of 300 characters must leave a path of 255 in all, directory included. The long name
    // stays set after this test, since InitHelp changes state that HelpFile reads later.
    InitHelp(QString(300, QChar('x')));
    EXPECT_EQ(HelpFile().size(), 255);
}

TEST(Help, VersionTextTakesTheFirstTwoNumbersFromTheFirstTables)
{
    struct Case {
        const char* name;
        std::optional<TFileVersions> info;
        const char* expected;
    } cases[] = {
        {"no version information", std::nullopt, "???"},
        {"one dot", TFileVersions{{"040904E4", "4.1"}}, "4.1"},
        {"four numbers, first table", TFileVersions{{"040904E4", "4.1.2.3"}}, "4.1"},
        {"four numbers, second table", TFileVersions{{"04090000", "4.1.2.3"}}, "4.1"},
        {"four numbers, third table", TFileVersions{{"040904B0", "4.1.2.3"}}, "4.1.2.3"},
        {"first table wins", TFileVersions{{"040904B0", "5.0.0.0"}, {"040904E4", "4.0.0.0"}}, "4.0"},
        {"no number at all", TFileVersions{{"040904E4", "4"}}, "4"},
        {"no known table", TFileVersions{{"04070000", "4.0.0.0"}}, "???"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VersionTextOf(c.info), QString(c.expected)) << c.name;
    // The build's version 4.0.0.0 shows as 4.0.
    EXPECT_EQ(VersionText(), "4.0");
}

TEST(Help, AboutBoxShowsNameAndVersionAndClosesWithOk)
{
    TFabout box("Quillmap");
    EXPECT_EQ(box.windowTitle(), "About");
    EXPECT_EQ(box.size(), QSize(433, 403));
    EXPECT_EQ(box.Label2->text(), "Quillmap");
    EXPECT_EQ(box.Label3r->text(), "Version 4.0");
    EXPECT_EQ(box.Label3->text(), "");
    EXPECT_EQ(box.Label2->pos(), QPoint(26, 30));
    EXPECT_EQ(box.Label3r->pos(), QPoint(26, 120));
    EXPECT_EQ(box.Label3->pos(), QPoint(24, 141));
    EXPECT_EQ(box.Label2->font().pixelSize(), 21);
    EXPECT_TRUE(box.Label2->font().bold());
    EXPECT_EQ(box.Label3r->font().pixelSize(), 13);
    EXPECT_EQ(box.Image1->geometry(), QRect(16, 16, 400, 290));
    // The panel ends at 322 + 81 = 403, the height of the box, and its width of 441 is 8 more than
    // the box's 433.
    EXPECT_EQ(box.Panel->geometry(), QRect(0, 322, 441, 81));
    EXPECT_EQ(box.Panel->palette().color(QPalette::Window), QColor(233, 233, 233));
    EXPECT_EQ(box.BitBtn1->text(), "OK");
    EXPECT_EQ(box.BitBtn1->geometry(), QRect(319, 32, 87, 25));
    EXPECT_TRUE(box.BitBtn1->isDefault());
    // For a person to look at: test-output/about-box.png.
    EXPECT_TRUE(box.grab().save(testsupport::OutputDir() + "/about-box.png"));

    // The timer fires only once exec() runs its event loop, so the click meets an open box.
    // Without it exec() would wait for a person and the test would never end.
    QTimer::singleShot(0, &box, [&box] { box.BitBtn1->click(); });
    EXPECT_EQ(box.exec(), QDialog::Accepted);
}

TEST(Help, MainWindowHasAHelpMenuWithTheProgramsTopicAndAbout)
{
    RegisterDiagramLibraries();
    TForm1 form;
    QStringList items;
    // Each menu in the bar is itself an action, and its entries hang on menu(). The whole list is
    // compared, so the order counts, and a separator would show up as an empty text.
    for (QAction* menu : form.menuBar()->actions())
        if (menu->text() == "Help")
            for (QAction* a : menu->menu()->actions())
                items << a->text();
    EXPECT_EQ(items, (QStringList{"Quillmap", "About"}));
    // Nothing in this test calls InitHelp, so the name must have been set while the libraries were
    // registered or the window was made.
    EXPECT_EQ(HelpFile(), InstallDirectory() + "orvane.chm");
}
