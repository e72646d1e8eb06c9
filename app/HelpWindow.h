#pragma once
// The program's help window: a page of the compiled help file, found by its
// context number, with the pictures and links inside that file; and the
// program's own guide, so there is help without the file too.
#include <QTextBrowser>
#include <QWidget>
#include <memory>

class QPushButton;
class THelpFile;

// Reads pages of the scheme "chm" from the open help file and of the scheme
// "guide" from the bundled guide.
class THelpBrowser : public QTextBrowser {
public:
    explicit THelpBrowser(QWidget* parent = nullptr);
    ~THelpBrowser() override;
    void SetHelpFile(std::unique_ptr<THelpFile> file);
    const THelpFile* HelpFile() const { return FFile.get(); }
    QVariant loadResource(int type, const QUrl& name) override;

private:
    std::unique_ptr<THelpFile> FFile;
};

class THelpWindow : public QWidget {
public:
    explicit THelpWindow(QWidget* parent = nullptr);

    // Opens the help file and shows the page its context map gives for the
    // number; when the file is missing, damaged or has no such page, says
    // so and names the file.
    void ShowContext(const QString& helpFile, int contextNumber);
    void ShowGuide();

    THelpBrowser* Browser() const { return FBrowser; }
    QPushButton* TopicButton() const { return FTopicButton; }
    QPushButton* GuideButton() const { return FGuideButton; }

private:
    void ShowTopic();

    THelpBrowser* FBrowser = nullptr;
    QPushButton* FTopicButton = nullptr;
    QPushButton* FGuideButton = nullptr;
    QString FHelpPath;
    QString FDamage;  // what is wrong with the help file, when it is damaged
    int FContext = 0;
};

// The guide's pages by name ("index.html", ...); empty for an unknown name.
QByteArray GuidePage(const QString& name);
