#pragma once
// The message backend of tests: records every box shown and answers from a script.
// A box that no scripted reply fits is recorded as unexpected and gets the safe answer
// (OK, No, cancel), so a test can assert that no unexpected message appeared.
#include "platform/messages.h"

#include <QList>
#include <QString>

namespace kv::platform {

class ScriptedMessages final : public MessageBackend {
public:
    struct Shown {
        Messages::Kind kind;
        QString caption;
        QString text; // message, question or prompt; for file dialogs the starting folder
        bool scripted; // false: no scripted reply fitted and the safe answer was given
    };

    // Installs itself as the backend; the destructor puts the previous one back
    // (nest them like scopes).
    ScriptedMessages();
    ~ScriptedMessages() override;
    ScriptedMessages(const ScriptedMessages &) = delete;
    ScriptedMessages &operator=(const ScriptedMessages &) = delete;

    // Replies are used in order. A box takes the next reply when the kind is the same and
    // its text contains textContains; otherwise the reply waits and the box is unexpected.
    // A box of the kind must appear; it gets OK, No or cancel.
    ScriptedMessages &expect(Messages::Kind kind, const QString &textContains = {});
    ScriptedMessages &expectQuestion(Messages::Answer answer, const QString &textContains = {},
                                     Messages::Kind kind = Messages::Kind::Question);
    ScriptedMessages &expectInput(const QString &text, const QString &promptContains = {});
    // OpenFile, SaveFile or ExistingDirectory answered with a path (empty: cancel).
    ScriptedMessages &expectPath(Messages::Kind kind, const QString &path);

    const QList<Shown> &shown() const { return m_shown; }
    QList<Shown> unexpected() const;
    // Scripted replies no box has used yet.
    qsizetype pending() const { return m_replies.size(); }
    // Every box was scripted and every reply used.
    bool clean() const { return unexpected().isEmpty() && m_replies.isEmpty(); }
    // The boxes shown and the replies left, for a failing test's message.
    QString report() const;
    void clear();

    void message(Messages::Kind kind, const QString &caption, const QString &text) override;
    Messages::Answer question(Messages::Kind kind, const QString &caption, const QString &text,
                              Messages::Answer defaultAnswer) override;
    bool inputText(const QString &caption, const QString &prompt, QString &text) override;
    QString path(Messages::Kind kind, const QString &caption, const QString &dir, const QString &filter,
                 const QString &defaultSuffix) override;

private:
    struct Reply {
        Messages::Kind kind = Messages::Kind::Warning;
        QString textContains;
        Messages::Answer answer = Messages::Answer::No;
        bool accept = false; // input and paths: false is cancel
        QString value;
    };

    // Records the box and takes the next reply if it fits.
    const Reply *take(Messages::Kind kind, const QString &caption, const QString &text);

    QList<Shown> m_shown;
    QList<Reply> m_replies;
    Reply m_taken;
    MessageBackend *m_previous;
};

} // namespace kv::platform
