#include "app/Application.h"

#include <QMessageBox>
#include <exception>

#include "diagram/Errors.h"

TApplication::TApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
    setApplicationName("Quillmap");
}

namespace {
QString MessageOf(const std::exception& e)
{
    if (const auto* d = dynamic_cast<const EDiagramError*>(&e))
        return d->Message();
    return QString::fromLocal8Bit(e.what());
}
} // namespace

void ShowErrorMessage(QWidget* parent, const QString& message)
{
    QMessageBox::critical(parent, QApplication::applicationName(), message);
}

bool RunCommand(QWidget* parent, const std::function<void()>& command,
                const std::function<void(const QString&)>& showError)
{
    QString message;
    try {
        command();
        return true;
    } catch (const std::exception& e) {
        message = MessageOf(e);
    } catch (...) {
        message = QObject::tr("Unexpected error");
    }
    if (showError)
        showError(message);
    else
        ShowErrorMessage(parent, message);
    return false;
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    bool result = false;
    RunCommand(activeWindow(), [&] { result = QApplication::notify(receiver, event); });
    return result;
}
