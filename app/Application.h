#pragma once
// The application object. It installs the error sink that shows messages in
// a message box, and catches what still reaches the event loop: Qt itself
// must never see an exception pass through it.
#include <QApplication>

class TApplication : public QApplication {
public:
    TApplication(int& argc, char** argv);
    ~TApplication() override;
    bool notify(QObject* receiver, QEvent* event) override;
};
