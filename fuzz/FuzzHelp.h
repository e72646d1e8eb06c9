#pragma once
// The path the help fuzz target drives, in the editor's own process: any
// bytes are checked as a help file, as before libchm may read one, and taken
// as the records the reading process writes back, whose context map is then
// looked up. Bad input must end in EHelpFileError; anything else (a crash,
// a hang, another kind of failure) is a finding. libchm itself runs in the
// reading process and is not driven here.
#include <QByteArrayView>
#include <cstdint>
#include <cstdlib>

#include "app/HelpFile.h"
#include "app/HelpFileCheck.h"

inline void FuzzHelpFile(const std::uint8_t* data, std::size_t size)
{
    const QByteArrayView bytes(data, qsizetype(size));
    try {
        CheckHelpFile(bytes, "fuzz.chm");
    } catch (const EHelpFileError&) {
    }
    THelpFile file;
    try {
        file.Load(bytes.toByteArray(), "fuzz.chm");
    } catch (const EHelpFileError&) {
        return;
    }
    const QString topic = file.TopicOf(38000);
    if (!topic.isEmpty() && !file.Contains(topic))
        std::abort();
}
