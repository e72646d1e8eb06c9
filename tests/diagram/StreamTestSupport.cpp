/*
 * Builds small diagrams for the stream tests and cuts their saved text into parts that can be
 * compared. SetUp registers the probe's class info, which ties property names to getters and
 * setters. The Add helpers create an object through the diagram and then attach it; ObjectText
 * saves the whole diagram to cut out one object.
 */
#include "StreamTestSupport.h"

#include <sys/wait.h>
#include <unistd.h>


#include "diagram/Errors.h"
#include "app/Libraries.h"
#include "diagram/Registry.h"

// The class info takes the addresses of the property records, so they are static like it. Their
// order in the list is the order of the lines in the saved text.
const TClassInfo& TStreamProbe::StaticClassInfo()
{
    static const TPropInfo value = props::Float<TStreamProbe>("Value", &TStreamProbe::Value, &TStreamProbe::SetValue);
    static const TPropInfo data = props::Binary<TStreamProbe>("Data", &TStreamProbe::Data, &TStreamProbe::SetData);
    static const TPropInfo lines = props::StringList<TStreamProbe>("Lines", &TStreamProbe::Lines, &TStreamProbe::SetLines);
    static const TPropInfo color = props::Color<TStreamProbe>("Color", &TStreamProbe::Color, &TStreamProbe::SetColor, clWhite);
    static const TPropInfo pointer = props::Cursor<TStreamProbe>("Pointer", &TStreamProbe::Pointer, &TStreamProbe::SetPointer, crDefault);
    static const TPropInfo charset = props::Charset<TStreamProbe>("Charset", &TStreamProbe::Charset, &TStreamProbe::SetCharset, DEFAULT_CHARSET);
    // Styles and Count name no default here, so they are written even as [] and 0, while a
    // PenStyle of psSolid leaves no line.
    static const TPropInfo styles = props::Set<TStreamProbe, TFontStyle>("Styles", FontStyleInfo(), &TStreamProbe::Styles, &TStreamProbe::SetStyles);
    static const TPropInfo penStyle = props::Enum<TStreamProbe, TPenStyle>("PenStyle", PenStyleInfo(), &TStreamProbe::PenStyle, &TStreamProbe::SetPenStyle, psSolid);
    static const TPropInfo text = props::String<TStreamProbe>("Text", &TStreamProbe::Text, &TStreamProbe::SetText);
    static const TPropInfo pen = props::Object<TStreamProbe, TPen>("Pen", &TStreamProbe::Pen);
    static const TPropInfo count = props::Int<TStreamProbe>("Count", &TStreamProbe::Count, &TStreamProbe::SetCount);
    static const TClassInfo info{"TStreamProbe", &TCustomDiagramBlock::StaticClassInfo(),
        [](TComponent* owner) -> TComponent* { return new TStreamProbe(owner); },
        {&PropName(), &PropTag(), &value, &data, &lines, &color, &pointer, &charset, &styles, &penStyle, &text, &pen, &count},
        {}};
    return info;
}

TStreamProbe::TStreamProbe(TComponent* owner)
    : TCustomDiagramBlock(owner), FPen(std::make_unique<TPen>())
{
}

TStreamProbe::~TStreamProbe()
{
    // FPen and the other members still exist here; by the time the base destructor runs they are
    // gone.
    ReleaseFromDiagram();
}

void StreamFixture::SetUp()
{
    if (!FindClass(u"TStreamProbe"))
        RegisterClass(TStreamProbe::StaticClassInfo());
    diagram->SetName("atDiagram1");
}

TDiagramBlock* StreamFixture::AddBlock(int left, int top, int width, int height)
{
    auto* b = static_cast<TDiagramBlock*>(diagram->CreateDControl(TDiagramBlock::StaticClassInfo(), {}));
    b->SetBounds(left, top, width, height);
    b->SetDiagram(diagram);
    return b;
}

TDiagramLine* StreamFixture::AddLine()
{
    auto* l = static_cast<TDiagramLine*>(diagram->CreateDControl(TDiagramLine::StaticClassInfo(), {}));
    l->SetDiagram(diagram);
    return l;
}

TStreamProbe* StreamFixture::AddProbe()
{
    auto* p = static_cast<TStreamProbe*>(diagram->CreateDControl(TStreamProbe::StaticClassInfo(), {}));
    p->SetDiagram(diagram);
    return p;
}

QByteArray StreamFixture::ObjectText(int index)
{
    QByteArray text = diagram->SaveToText();
    // The colon ends the name, so DiagramBlock1 does not match DiagramBlock10.
    QByteArray header = "  object " + diagram->DControls(index)->Name().toLatin1() + ":";
    qsizetype start = text.indexOf(header);
    // An end indented by exactly two spaces closes the object; the ends of collection items stand
    // deeper and do not match.
    qsizetype end = text.indexOf("\r\n  end\r\n", start);
    if (start < 0 || end < 0)
        return {};
    return text.mid(start, end + 9 - start);
}

QString StreamFixture::LoadError(const QByteArray& text)
{
    try {
        diagram->LoadFromText(text);
    } catch (const EDiagramError& e) {
        return e.Message();
    }
    return {};
}

QStringList StreamFixture::Names() const
{
    QStringList names;
    for (int i = 0; i < diagram->DControlCount(); ++i)
        names << diagram->DControls(i)->Name();
    return names;
}

QByteArray Crlf(const QStringList& lines)
{
    QByteArray out;
    for (const QString& l : lines)
        out += l.toLatin1() + "\r\n";
    return out;
}

QString InChild(const std::function<QString()>& step, unsigned seconds)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return "pipe failed";
    // An alarm of 0 seconds sets no limit; otherwise the signal ends the child. The child leaves
    // with _exit, so the test program's exit handlers do not run a second time.
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        ::alarm(seconds);
        const QByteArray out = step().toUtf8();
        const ssize_t written = ::write(fds[1], out.constData(), std::size_t(out.size()));
        ::_exit(written == out.size() ? 0 : 1);
    }
    ::close(fds[1]);
    // The parent has closed its write end, or read would never reach the end of the data. It reads
    // before waiting, since a child with more output than the pipe holds would block in write.
    QByteArray result;
    char buffer[512];
    ssize_t n;
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0)
        result.append(buffer, n);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFSIGNALED(status))
        return QString("child stopped by signal %1").arg(WTERMSIG(status));
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return QString("child ended with status %1").arg(status);
    return QString::fromUtf8(result);
}
