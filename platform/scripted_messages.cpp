#include "platform/scripted_messages.h"

#include <QStringList>

namespace kv::platform {
namespace {

QString kindName(Messages::Kind kind)
{
    switch (kind) {
    case Messages::Kind::Warning:
        return QStringLiteral("warning");
    case Messages::Kind::Information:
        return QStringLiteral("information");
    case Messages::Kind::Error:
        return QStringLiteral("error");
    case Messages::Kind::Question:
        return QStringLiteral("question");
    case Messages::Kind::WarningQuestion:
        return QStringLiteral("warning question");
    case Messages::Kind::InputText:
        return QStringLiteral("input");
    case Messages::Kind::OpenFile:
        return QStringLiteral("open file");
    case Messages::Kind::OpenFiles:
        return QStringLiteral("open files");
    case Messages::Kind::SaveFile:
        return QStringLiteral("save file");
    case Messages::Kind::ExistingDirectory:
        return QStringLiteral("folder");
    }
    return {};
}

} // namespace

ScriptedMessages::ScriptedMessages()
    : m_previous(Messages::setBackend(this))
{
}

ScriptedMessages::~ScriptedMessages()
{
    Messages::setBackend(m_previous);
}

ScriptedMessages &ScriptedMessages::expect(Messages::Kind kind, const QString &textContains)
{
    Reply reply;
    reply.kind = kind;
    reply.textContains = textContains;
    m_replies.append(reply);
    return *this;
}

ScriptedMessages &ScriptedMessages::expectQuestion(Messages::Answer answer, const QString &textContains,
                                                   Messages::Kind kind)
{
    expect(kind, textContains);
    m_replies.last().answer = answer;
    return *this;
}

ScriptedMessages &ScriptedMessages::expectInput(const QString &text, const QString &promptContains)
{
    expect(Messages::Kind::InputText, promptContains);
    m_replies.last().accept = true;
    m_replies.last().value = text;
    return *this;
}

ScriptedMessages &ScriptedMessages::expectPath(Messages::Kind kind, const QString &path)
{
    expect(kind);
    m_replies.last().accept = !path.isEmpty();
    m_replies.last().value = path;
    return *this;
}

QList<ScriptedMessages::Shown> ScriptedMessages::unexpected() const
{
    QList<Shown> out;
    for (const Shown &s : m_shown) {
        if (!s.scripted)
            out.append(s);
    }
    return out;
}

QString ScriptedMessages::report() const
{
    QStringList lines;
    for (const Shown &s : m_shown) {
        lines.append(QStringLiteral("%1 %2 [%3] %4")
                         .arg(s.scripted ? QStringLiteral("shown") : QStringLiteral("UNEXPECTED"),
                              kindName(s.kind), s.caption, s.text));
    }
    for (const Reply &r : m_replies)
        lines.append(QStringLiteral("not shown: %1 %2").arg(kindName(r.kind), r.textContains));
    return lines.join(u'\n');
}

void ScriptedMessages::clear()
{
    m_shown.clear();
    m_replies.clear();
}

const ScriptedMessages::Reply *ScriptedMessages::take(Messages::Kind kind, const QString &caption,
                                                      const QString &text)
{
    const bool fits = !m_replies.isEmpty() && m_replies.constFirst().kind == kind
        && text.contains(m_replies.constFirst().textContains);
    m_shown.append({kind, caption, text, fits});
    if (!fits)
        return nullptr;
    m_taken = m_replies.takeFirst();
    return &m_taken;
}

void ScriptedMessages::message(Messages::Kind kind, const QString &caption, const QString &text)
{
    take(kind, caption, text);
}

Messages::Answer ScriptedMessages::question(Messages::Kind kind, const QString &caption, const QString &text,
                                            Messages::Answer)
{
    const Reply *reply = take(kind, caption, text);
    return reply ? reply->answer : Messages::Answer::No;
}

bool ScriptedMessages::inputText(const QString &caption, const QString &prompt, QString &text)
{
    const Reply *reply = take(Messages::Kind::InputText, caption, prompt);
    if (!reply || !reply->accept)
        return false;
    text = reply->value;
    return true;
}

QString ScriptedMessages::path(Messages::Kind kind, const QString &caption, const QString &dir, const QString &,
                               const QString &)
{
    const Reply *reply = take(kind, caption, dir);
    return reply && reply->accept ? reply->value : QString();
}

} // namespace kv::platform
