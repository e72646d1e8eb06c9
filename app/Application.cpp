#include "app/Application.h"

#include <QMessageBox>
#include <QTimer>

#include "diagram/ErrorSink.h"

TApplication::TApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
    setApplicationName("Quillmap");
    // Shown once the failed event is over: a modal box inside a key, mouse or
    // paint event would run a nested event loop in the middle of it.
    SetErrorSink([this](const QString& message) {
        QTimer::singleShot(0, this, [message] {
            QMessageBox::critical(QApplication::activeWindow(), QApplication::applicationName(), message);
        });
    });
}

TApplication::~TApplication()
{
    SetErrorSink({});
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    bool result = false;
    RunReportingErrors([&] { result = QApplication::notify(receiver, event); });
    return result;
}
