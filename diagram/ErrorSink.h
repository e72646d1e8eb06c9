#pragma once
// Where the errors of actions started by the user end up. Whatever runs an
// action from an event (a window's handlers, the in-place editor, a dialog,
// the main window's commands) catches everything and hands the message here:
// the program installs a sink that shows a message box, tests a recorder.
// Without a sink the message goes to the log.
#include <QString>
#include <functional>

using TErrorSink = std::function<void(const QString& message)>;

// Installs a sink (none restores the log); returns the one it replaces.
TErrorSink SetErrorSink(TErrorSink sink);
void ReportError(const QString& message);

// The message of the exception being handled; call it inside a catch block.
QString CurrentErrorMessage();

// Runs an action; a failure is reported and the answer is false. Nothing
// escapes, so this is what event handlers wrap their work in.
bool RunReportingErrors(const std::function<void()>& action);

// Installs a sink for the lifetime of the guard.
class ScopedErrorSink {
public:
    explicit ScopedErrorSink(TErrorSink sink) : FPrevious(SetErrorSink(std::move(sink))) {}
    ~ScopedErrorSink() { SetErrorSink(std::move(FPrevious)); }
    ScopedErrorSink(const ScopedErrorSink&) = delete;
    ScopedErrorSink& operator=(const ScopedErrorSink&) = delete;

private:
    TErrorSink FPrevious;
};
