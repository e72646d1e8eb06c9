#pragma once
// The application object. Errors that reach the event loop are shown in a
// message box here and the program carries on: Qt itself must never see an
// exception pass through it.
#include <QApplication>
#include <functional>

class TApplication : public QApplication {
public:
    TApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Runs a command started from the user interface; a failure is handed to
// showError (by default a message box over the given window) and reported as false.
bool RunCommand(QWidget* parent, const std::function<void()>& command,
                const std::function<void(const QString&)>& showError = {});

// Shows an error message the way every command failure is shown.
void ShowErrorMessage(QWidget* parent, const QString& message);
