#include "diagram/ErrorSink.h"

#include <QtGlobal>
#include <exception>
#include <utility>

#include "diagram/Errors.h"

namespace {
TErrorSink& Sink()
{
    static TErrorSink sink;
    return sink;
}
} // namespace

TErrorSink SetErrorSink(TErrorSink sink)
{
    return std::exchange(Sink(), std::move(sink));
}

void ReportError(const QString& message)
{
    // A copy: a sink may install another one while it runs.
    TErrorSink sink = Sink();
    if (sink)
        sink(message);
    else
        qWarning("%s", qPrintable(message));
}

QString CurrentErrorMessage()
{
    try {
        throw;
    } catch (const EDiagramError& e) {
        return e.Message();
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("Unexpected error");
    }
}

bool RunReportingErrors(const std::function<void()>& action)
{
    try {
        action();
        return true;
    } catch (...) {
        QString message = CurrentErrorMessage();
        try {
            ReportError(message);
        } catch (...) {
            // A sink that fails has nowhere left to report to.
        }
        return false;
    }
}
