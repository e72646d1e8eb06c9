#pragma once
// The main window with its questions and file dialogs answered by the test.
#include <QStringList>
#include <functional>

#include "app/MainWindow.h"
#include "diagram/ErrorSink.h"

class ScriptedForm : public TForm1 {
public:
    QStringList asked;
    QStringList errors;
    ScopedErrorSink recorder{[this](const QString& message) { errors << message; }};
    // Yes or OK to every question; false answers No or Cancel.
    bool answer = true;
    // Choose Save in the questions before discarding changes.
    bool chooseSave = false;
    TRecoverAnswer recoverAnswer = TRecoverAnswer::Later;
    TChangedAnswer changedAnswer = TChangedAnswer::Cancel;
    QString openName;
    QString saveName;
    int openDialogs = 0;
    int saveDialogs = 0;
    // Fills in the export dialog; the export is cancelled without one.
    std::function<bool(TExportDialog&)> exportChoice;

    bool Close() { return FormCloseQuery(); }

protected:
    TDiscardAnswer AskSaveOrDiscard(const QString& q) override
    {
        asked << q;
        if (chooseSave)
            return TDiscardAnswer::Save;
        return answer ? TDiscardAnswer::Discard : TDiscardAnswer::Cancel;
    }
    bool AskYesNo(const QString& q) override { asked << q; return answer; }
    TRecoverAnswer AskRecover(const QString& q) override { asked << q; return recoverAnswer; }
    TChangedAnswer AskChangedOnDisk(const QString& q) override { asked << q; return changedAnswer; }
    QString ChooseOpenFileName() override { ++openDialogs; return openName; }
    QString ChooseSaveFileName() override { ++saveDialogs; return saveName; }
    bool ChooseExport(TExportDialog& dialog) override { return exportChoice && exportChoice(dialog); }
};
