/*
 * Shows help in a text browser that loads its pages through two URL schemes of its own.
 * ShowContext records the path and number, opens the file and hands it to the browser; ShowTopic
 * then turns the number into a "chm" address, and setSource comes back through loadResource to
 * read the page. When that cannot work, a notice page linking to the guide is shown instead.
 */
#include "app/HelpWindow.h"

#include <QHBoxLayout>
#include <QImage>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "app/HelpFile.h"

namespace {

// QUrl keeps schemes in lower case, so these must be lower case to compare equal.
const QString kChmScheme = QStringLiteral("chm");
const QString kGuideScheme = QStringLiteral("guide");

QString Escaped(const QString& text)
{
    return text.toHtmlEscaped();
}

// A page of the window's own, for when the help file cannot give one.
QString NoticePage(const QString& heading, const QString& text)
{
    // Only the heading is escaped here; the text goes in as HTML, so callers escape whatever they
    // put into it.
    return QStringLiteral("<html><body><h2>%1</h2><p>%2</p>"
                          "<p><a href=\"guide:/index.html\">Read the program's own guide</a></p></body></html>")
        .arg(Escaped(heading), text);
}

} // namespace

THelpBrowser::THelpBrowser(QWidget* parent)
    : QTextBrowser(parent)
{
    setOpenLinks(true);
    // QTextBrowser counts schemes other than file and qrc as external, so turning this on would
    // send "chm" and "guide" links to the desktop instead of loadResource.
    setOpenExternalLinks(false);
}

// Defined here because the header only declares THelpFile, and unique_ptr needs the full type to
// delete it.
THelpBrowser::~THelpBrowser() = default;

void THelpBrowser::SetHelpFile(std::unique_ptr<THelpFile> file)
{
    // The previous file is destroyed here, so a pointer got earlier from HelpFile() is no longer
    // valid.
    FFile = std::move(file);
}

QVariant THelpBrowser::loadResource(int type, const QUrl& name)
{
    QByteArray data;
    if (name.scheme() == kChmScheme && FFile)
        data = FFile->Read(name.path());
    else if (name.scheme() == kGuideScheme)
        data = GuidePage(name.path().mid(1));
    else
        return QTextBrowser::loadResource(type, name);
    if (data.isEmpty())
        return {};
    if (type == QTextDocument::ImageResource)
        return QImage::fromData(data);
    return QString::fromUtf8(data);
}

THelpWindow::THelpWindow(QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setWindowTitle(QStringLiteral("Quillmap Help"));
    FTopicButton = new QPushButton(QStringLiteral("Help topic"), this);
    FGuideButton = new QPushButton(QStringLiteral("Program guide"), this);
    FBrowser = new THelpBrowser(this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(FTopicButton);
    buttons->addWidget(FGuideButton);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(FBrowser, 1);
    connect(FTopicButton, &QPushButton::clicked, this, [this] { ShowTopic(); });
    connect(FGuideButton, &QPushButton::clicked, this, [this] { ShowGuide(); });
    resize(720, 560);
}

void THelpWindow::ShowContext(const QString& helpFile, int contextNumber)
{
    FHelpPath = helpFile;
    FContext = contextNumber;
    // Damage found in an earlier file must not be reported for this one.
    FDamage.clear();
    auto file = std::make_unique<THelpFile>();
    try {
        if (!file->Open(helpFile))
            file.reset();
    } catch (const EHelpFileError& e) {
        // Said on the window's own page, which still leads to the guide.
        FDamage = e.Message();
        file.reset();
    }
    // Must come before ShowTopic, which asks the browser for the file; null is passed on when
    // opening failed.
    FBrowser->SetHelpFile(std::move(file));
    ShowTopic();
}

void THelpWindow::ShowTopic()
{
    const THelpFile* file = FBrowser->HelpFile();
    // Damage is tested first, since a damaged file and a missing one both leave the browser
    // without a file.
    if (!file && !FDamage.isEmpty()) {
        FBrowser->setHtml(NoticePage(QStringLiteral("Damaged help file"), Escaped(FDamage)));
        return;
    }
    if (!file) {
        const QString why = THelpFile::Supported() ? QStringLiteral("The help file %1 was not found or could not be read.")
                                                   : QStringLiteral("This build of the program cannot read the help file %1.");
        FBrowser->setHtml(NoticePage(QStringLiteral("No help file"), why.arg("<b>" + Escaped(FHelpPath) + "</b>")));
        return;
    }
    const QString topic = file->TopicOf(FContext);
    if (topic.isEmpty()) {
        FBrowser->setHtml(NoticePage(QStringLiteral("No such help topic"),
                                     QStringLiteral("The help file <b>%1</b> has no topic for context number %2.")
                                         .arg(Escaped(FHelpPath))
                                         .arg(FContext)));
        return;
    }
    QUrl url;
    url.setScheme(kChmScheme);
    // Set as a path rather than parsed as a URL, so a "#" or "?" in the topic stays part of the
    // name that loadResource reads.
    url.setPath(topic);
    FBrowser->setSource(url);
}

void THelpWindow::ShowGuide()
{
    // Needs no open help file, as loadResource answers this scheme from GuidePage.
    FBrowser->setSource(QUrl(QStringLiteral("guide:/index.html")));
}
