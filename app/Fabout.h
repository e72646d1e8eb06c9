#pragma once
// The about box: the product picture with the program's name and version
// over it, and an OK button in a grey band below.
#include <QDialog>

class QLabel;
class QPushButton;

class TFabout : public QDialog {
public:
    explicit TFabout(const QString& programName, QWidget* parent = nullptr);

    QLabel* Image1 = nullptr;
    QLabel* Label2 = nullptr;   // the program's name
    QLabel* Label3r = nullptr;  // "Version " and the short version
    QLabel* Label3 = nullptr;   // empty
    QWidget* Panel = nullptr;
    QPushButton* BitBtn1 = nullptr;
};

// Shows the about box modally for the program of that name.
void ShowAbout(const QString& programName, QWidget* parent = nullptr);
