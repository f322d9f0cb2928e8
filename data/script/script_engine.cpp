/*
 * Splits Firebird script text into statements and runs them one at a time. splitScript scans the
 * characters, skips quoted text and comments, and cuts at the current terminator, which a SET TERM
 * statement changes once it has been cut. ScriptEngine::run hands each statement to runOne and
 * reports through the callbacks. It then commits whatever is left and drops any attachment the
 * script opened. runOne handles SET, COMMIT, ROLLBACK, CONNECT and CREATE DATABASE itself; every
 * other statement goes to the server inside one update transaction that is started only when first
 * needed.
 */
#include "script_engine.h"
#include "fb/fb_statement.h"
#include "platform/codepage.h"

#include <ibase.h>

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

namespace kv::data {

namespace {

// Text of a statement with leading comments and blanks removed.
QString stripLeading(const QString &s)
{
    qsizetype i = 0;
    const qsizetype n = s.size();
    for (;;) {
        while (i < n && s[i].isSpace())
            ++i;
        if (i + 1 < n && s[i] == u'-' && s[i + 1] == u'-') {
            const qsizetype j = s.indexOf(u'\n', i);
            i = j < 0 ? n : j + 1;
        } else if (i + 1 < n && s[i] == u'/' && s[i + 1] == u'*') {
            const qsizetype j = s.indexOf(QLatin1String("*/"), i + 2);
            i = j < 0 ? n : j + 2;
        } else {
            break;
        }
    }
    return s.mid(i).trimmed();
}

// Removes one pair of matching outer quotes and undoubles the quotes inside, so 'it''s' gives
// it's; other text comes back only trimmed.
QString unquote(QString s)
{
    s = s.trimmed();
    if (s.size() >= 2 && (s.front() == u'\'' || s.front() == u'"') && s.back() == s.front()) {
        const QChar q = s.front();
        s = s.mid(1, s.size() - 2);
        s.replace(QString(2, q), QString(q));
    }
    return s;
}

// One token: single- or double-quoted text with doubled quotes inside, or a run of non-blanks. It
// is itself a capture group, so in the patterns below it takes the next group number.
const QString kQuoted = QStringLiteral(R"(('(?:[^']|'')*'|"(?:[^"]|"")*"|\S+))");

} // namespace

QList<ScriptStatement> splitScript(const QString &script)
{
    QList<ScriptStatement> out;
    QString term = QStringLiteral(";");
    // Must match the whole statement. Because term changes only inside flush, the SET TERM
    // statement itself still ends at the old terminator.
    static const QRegularExpression setTerm(QStringLiteral(R"(^SET\s+TERM\s+(\S+)\s*$)"),
                                            QRegularExpression::CaseInsensitiveOption);
    const qsizetype n = script.size();
    qsizetype i = 0, start = 0;
    int line = 1, startLine = 1;
    // Emits the text between start and end unless it holds only blanks and comments.
    auto flush = [&](qsizetype end) {
        const QString raw = script.mid(start, end - start);
        const QString body = stripLeading(raw);
        if (!body.isEmpty()) {
            // Count the lines skipped before the statement proper.
            const qsizetype lead = raw.indexOf(body.left(1));
            int stLine = startLine;
            for (qsizetype k = 0; k < lead && k < raw.size(); ++k)
                if (raw[k] == u'\n')
                    ++stLine;
            ScriptStatement s{body, stLine};
            out.append(s);
            const auto m = setTerm.match(body);
            if (m.hasMatch())
                term = m.captured(1);
        }
    };
    while (i < n) {
        const QChar c = script[i];
        if (c == u'\n') {
            ++line;
            ++i;
        } else if (c == u'\'' || c == u'"') {
            qsizetype j = i + 1;
            while (j < n) {
                if (script[j] == u'\n')
                    ++line;
                if (script[j] == c) {
                    if (j + 1 < n && script[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            i = j + 1;
        } else if (c == u'-' && i + 1 < n && script[i + 1] == u'-') {
            const qsizetype j = script.indexOf(u'\n', i);
            // Stops at the newline without consuming it, so the branch above still counts the
            // line.
            i = j < 0 ? n : j;
        } else if (c == u'/' && i + 1 < n && script[i + 1] == u'*') {
            qsizetype j = script.indexOf(QLatin1String("*/"), i + 2);
            j = j < 0 ? n : j + 2;
            // Newlines inside a block comment still advance the line count.
            for (qsizetype k = i; k < j; ++k)
                if (script[k] == u'\n')
                    ++line;
            i = j;
        } else if (QStringView(script).mid(i).startsWith(term)) {
            flush(i);
            i += term.size();
            start = i;
            startLine = line;
        } else {
            ++i;
        }
    }
    // Text after the last terminator becomes the final statement.
    flush(n);
    return out;
}

ScriptEngine::~ScriptEngine()
{
    try {
        // Anything not yet committed is rolled back; errors are swallowed so the destructor cannot
        // throw.
        finishTransaction(false);
    } catch (...) {
    }
}

void ScriptEngine::setDefaultCredentials(const QString &user, const QString &password, const QString &database)
{
    m_user = user;
    m_password = password;
    // Trimmed because options() compares it with the trimmed database name.
    m_passwordDatabase = database.trimmed();
}

fb::Attachment *ScriptEngine::current()
{
    // An attachment opened by the script's CONNECT or CREATE takes precedence over the caller's
    // attachment.
    if (m_own)
        return m_own.get();
    return m_external;
}

void ScriptEngine::finishTransaction(bool commit)
{
    if (m_tr && m_tr->isActive()) {
        if (commit)
            m_tr->commit();
        else
            m_tr->rollback();
    }
    m_tr.reset();
}

ScriptEngine::Result ScriptEngine::run(const QString &script)
{
    Result r;
    const QList<ScriptStatement> list = splitScript(script);
    int number = 0;
    for (const ScriptStatement &st : list) {
        ++number;
        if (m_cb.before)
            m_cb.before(number, st.text);
        bool ok = false;
        QString error;
        try {
            // runOne either returns true or throws; only fb::Error is turned into a message, and
            // any other exception leaves run.
            ok = runOne(number, st);
        } catch (const fb::Error &e) {
            error = e.message();
        }
        ++r.executed;
        if (m_cb.after)
            m_cb.after(number, ok);
        if (!ok) {
            ++r.failed;
            if (error.isEmpty())
                error = QStringLiteral("Ошибка выполнения оператора (строка %1)").arg(st.line);
            // Only a non-zero reply stops the script; without an error callback, every statement
            // is attempted.
            if (m_cb.error && m_cb.error(st.text, error) != 0) {
                r.stopped = true;
                break;
            }
        }
    }
    // What the script left uncommitted is kept, as a script run is one piece of work.
    try {
        // A failed final commit counts as a failure but not as an executed statement.
        finishTransaction(true);
    } catch (const fb::Error &e) {
        ++r.failed;
        if (m_cb.error)
            m_cb.error(QStringLiteral("COMMIT"), e.message());
    }
    // The script's own attachment is closed at the end; the caller's attachment stays in place for
    // the next run.
    m_own.reset();
    return r;
}

bool ScriptEngine::runOne(int, const ScriptStatement &st)
{
    static const QRegularExpression setTerm(QStringLiteral(R"(^SET\s+TERM\s)"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression setDialect(QStringLiteral(R"(^SET\s+SQL\s+DIALECT\s+(\d+)$)"),
                                               QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression setNames(QStringLiteral(R"(^SET\s+NAMES\s+(\S+)$)"),
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression setOther(QStringLiteral(R"(^SET\s+(AUTODDL|ECHO|BAIL|LIST|STATS|PLAN|COUNT|WARNINGS|HEADING|BLOB)\b)"),
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression commit(QStringLiteral(R"(^COMMIT(\s+WORK)?$)"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression rollback(QStringLiteral(R"(^ROLLBACK(\s+WORK)?$)"),
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression connect(
        QStringLiteral(R"(^CONNECT\s+%1((?:\s+(?:USER|PASSWORD|ROLE)\s+%1)*)$)").arg(kQuoted),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression createDb(
        QStringLiteral(R"(^CREATE\s+(?:DATABASE|SCHEMA)\s+%1(.*)$)").arg(kQuoted),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression option(
        QStringLiteral(R"((USER|PASSWORD|ROLE|PAGE_SIZE|DEFAULT\s+CHARACTER\s+SET)\s*=?\s*%1)").arg(kQuoted),
        QRegularExpression::CaseInsensitiveOption);

    const QString &text = st.text;
    // SET TERM was already handled while splitting; the other isql display settings have no effect
    // here.
    if (setTerm.match(text).hasMatch() || setOther.match(text).hasMatch())
        return true;
    if (auto m = setDialect.match(text); m.hasMatch()) {
        // Affects only attachments made by later CONNECT or CREATE statements.
        m_dialect = m.captured(1).toInt();
        return true;
    }
    if (auto m = setNames.match(text); m.hasMatch()) {
        // Script text reaches us as Unicode, so the link always speaks UTF-8 and the
        // server converts to the database's character set.
        return true;
    }
    if (commit.match(text).hasMatch()) {
        finishTransaction(true);
        return true;
    }
    if (rollback.match(text).hasMatch()) {
        finishTransaction(false);
        return true;
    }

    // Defaults first, then explicit options override them. Example: with credentials set for
    // "a.fdb", CONNECT 'b.fdb' gets no password unless the statement has PASSWORD. This relies on
    // p.database being set before the call.
    auto options = [&](const QString &tail, fb::ConnectParams &p, int *pageSize, QString *charset) {
        p.user = m_user;
        if (m_passwordDatabase.isEmpty() || p.database.trimmed() == m_passwordDatabase)
            p.password = m_password;
        auto it = option.globalMatch(tail);
        while (it.hasNext()) {
            const auto m = it.next();
            // simplified() collapses "DEFAULT   CHARACTER SET" so the startsWith test below
            // matches whatever the spacing.
            const QString key = m.captured(1).simplified().toUpper();
            const QString val = unquote(m.captured(2));
            if (key == u"USER")
                p.user = val;
            else if (key == u"PASSWORD")
                p.password = val;
            else if (key == u"ROLE")
                p.role = val;
            else if (key == u"PAGE_SIZE" && pageSize)
                *pageSize = val.toInt();
            else if (key.startsWith(u"DEFAULT") && charset)
                *charset = val;
        }
        p.dialect = m_dialect;
        // The link charset is always m_charset; DEFAULT CHARACTER SET only sets the new database's
        // own charset.
        p.charset = m_charset;
    };
    if (auto m = connect.match(text); m.hasMatch()) {
        // Work pending on the previous attachment is committed before that attachment is replaced.
        finishTransaction(true);
        fb::ConnectParams p;
        p.database = unquote(m.captured(1));
        options(m.captured(2), p, nullptr, nullptr);
        auto att = std::make_unique<fb::Attachment>();
        att->attach(p);
        m_own = std::move(att);
        return true;
    }
    if (auto m = createDb.match(text); m.hasMatch()) {
        finishTransaction(true);
        fb::ConnectParams p;
        p.database = unquote(m.captured(1));
        // Used unless the statement gives PAGE_SIZE or DEFAULT CHARACTER SET.
        int pageSize = 8192;
        QString charset = QStringLiteral("WIN1251");
        options(m.captured(2), p, &pageSize, &charset);
        auto att = std::make_unique<fb::Attachment>();
        att->create(p, pageSize, charset);
        m_own = std::move(att);
        return true;
    }

    fb::Attachment *att = current();
    if (!att || !att->isAttached())
        throw fb::Error::client(QStringLiteral("Нет соединения с БД: сценарий должен начинаться с CONNECT"));
    // One transaction serves every statement until COMMIT, ROLLBACK, CONNECT, CREATE or the end of
    // run.
    if (!m_tr)
        m_tr = std::make_unique<fb::Transaction>(*att, fb::Transaction::Kind::Update);
    m_tr->ensureStarted();
    fb::Statement s(*att, text, fb::Statement::Params::Raw);
    s.execute(*m_tr);
    // Rows of a SELECT are read and discarded.
    while (s.fetch()) {
    }
    // Definitions take effect for the statements after them only once committed.
    if (s.type() == isc_info_sql_stmt_ddl)
        m_tr->commitRetaining();
    return true;
}

QString ScriptEngine::readScriptFile(const QString &path, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = f.errorString();
        return {};
    }
    const QByteArray bytes = f.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The whole buffer is decoded at once; a single invalid sequence makes the entire file fall
    // back to Windows-1251.
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = kv::platform::fromWin1251(bytes);
    // A byte order mark is removed after decoding, whichever decoding was used.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

} // namespace kv::data
