#include "platform/messages.h"

#include <QStringList>

#include <cstdio>

namespace kv::platform {
namespace {

// Without a user interface nobody can answer: print the box and take the default.
class StderrBackend final : public MessageBackend {
public:
    void message(Messages::Kind, const QString &caption, const QString &text) override
    {
        print(caption, text);
    }
    Messages::Answer question(Messages::Kind, const QString &caption, const QString &text,
                              Messages::Answer defaultAnswer) override
    {
        print(caption, text);
        return defaultAnswer;
    }
    bool inputText(const QString &caption, const QString &prompt, QString &) override
    {
        print(caption, prompt);
        return false;
    }
    QString path(Messages::Kind, const QString &caption, const QString &, const QString &,
                 const QString &) override
    {
        print(caption, {});
        return {};
    }

private:
    static void print(const QString &caption, const QString &text)
    {
        const QByteArray line = (caption + QStringLiteral(": ") + text + u'\n').toUtf8();
        std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
        std::fflush(stderr);
    }
};

StderrBackend g_stderr;
MessageBackend *g_backend = nullptr;

MessageBackend &active()
{
    return g_backend ? *g_backend : g_stderr;
}

QString captionOr(const QString &caption, Messages::Kind kind)
{
    return caption.isEmpty() ? Messages::defaultCaption(kind) : caption;
}

} // namespace

QString Messages::defaultCaption(Kind kind)
{
    switch (kind) {
    case Kind::Warning:
    case Kind::WarningQuestion:
        return QStringLiteral("Внимание!");
    case Kind::Information:
        return QStringLiteral("Информация");
    case Kind::Error:
        return QStringLiteral("Ошибка");
    case Kind::Question:
        return QStringLiteral("Подтверждение");
    case Kind::InputText:
        return QStringLiteral("Ввод");
    case Kind::OpenFile:
    case Kind::OpenFiles:
        return QStringLiteral("Открыть файл");
    case Kind::SaveFile:
        return QStringLiteral("Сохранить файл");
    case Kind::ExistingDirectory:
        return QStringLiteral("Выбор папки");
    }
    return {};
}

void Messages::warning(const QString &text, const QString &caption)
{
    active().message(Kind::Warning, captionOr(caption, Kind::Warning), text);
}

void Messages::information(const QString &text, const QString &caption)
{
    active().message(Kind::Information, captionOr(caption, Kind::Information), text);
}

void Messages::error(const QString &text, const QString &caption)
{
    active().message(Kind::Error, captionOr(caption, Kind::Error), text);
}

Messages::Answer Messages::question(const QString &text, Answer defaultAnswer, const QString &caption)
{
    return active().question(Kind::Question, captionOr(caption, Kind::Question), text, defaultAnswer);
}

Messages::Answer Messages::warningQuestion(const QString &text, Answer defaultAnswer, const QString &caption)
{
    return active().question(Kind::WarningQuestion, captionOr(caption, Kind::WarningQuestion), text,
                             defaultAnswer);
}

QString Messages::inputText(const QString &caption, const QString &prompt, const QString &defaultText, bool *ok)
{
    QString text = defaultText;
    const bool accepted = active().inputText(captionOr(caption, Kind::InputText), prompt, text);
    if (ok)
        *ok = accepted;
    return accepted ? text : QString();
}

QString Messages::openFileName(const QString &caption, const QString &dir, const QString &filter,
                               const QString &defaultSuffix)
{
    return active().path(Kind::OpenFile, captionOr(caption, Kind::OpenFile), dir, toQtFileFilter(filter),
                         plainSuffix(defaultSuffix));
}

QString Messages::saveFileName(const QString &caption, const QString &dir, const QString &filter,
                               const QString &defaultSuffix)
{
    return active().path(Kind::SaveFile, captionOr(caption, Kind::SaveFile), dir, toQtFileFilter(filter),
                         plainSuffix(defaultSuffix));
}

QString Messages::existingDirectory(const QString &caption, const QString &dir)
{
    return active().path(Kind::ExistingDirectory, captionOr(caption, Kind::ExistingDirectory), dir, {}, {});
}

QStringList Messages::openFileNames(const QString &caption, const QString &dir, const QString &filter)
{
    const QString lines =
        active().path(Kind::OpenFiles, captionOr(caption, Kind::OpenFiles), dir, toQtFileFilter(filter), {});
    return lines.split(u'\n', Qt::SkipEmptyParts);
}

MessageBackend *Messages::setBackend(MessageBackend *backend)
{
    MessageBackend *previous = g_backend;
    g_backend = backend;
    return previous;
}

MessageBackend *Messages::backend()
{
    return g_backend;
}

ScopedMessageBackend::ScopedMessageBackend(MessageBackend *backend)
    : m_previous(Messages::setBackend(backend))
{
}

ScopedMessageBackend::~ScopedMessageBackend()
{
    Messages::setBackend(m_previous);
}

QString toQtFileFilter(const QString &filter)
{
    if (!filter.contains(u'|'))
        return filter;
    const QStringList parts = filter.split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString &p : parts[i + 1].split(u';', Qt::SkipEmptyParts)) {
            const QString pattern = p.trimmed();
            // "*.*" matches every file on Windows but only dotted names here.
            patterns.append(pattern == u"*.*" ? QStringLiteral("*") : pattern);
        }
        filters.append(parts[i].trimmed() + QStringLiteral(" (") + patterns.join(u' ') + u')');
    }
    return filters.join(QStringLiteral(";;"));
}

QString plainSuffix(const QString &suffix)
{
    QString s = suffix.trimmed();
    if (s.startsWith(u'*'))
        s.remove(0, 1);
    if (s.startsWith(u'.'))
        s.remove(0, 1);
    return s;
}

} // namespace kv::platform
