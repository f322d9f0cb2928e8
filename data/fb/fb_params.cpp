/*
 * Rewrites SQL text with :NAME parameters into positional ? form in one left-to-right pass, and
 * records each name upper-cased in the order it occurs. Quoted literals, q-quoted text, quoted
 * identifiers and comments are copied through unchanged, so a colon inside them is never taken as
 * a parameter. An unterminated one runs to the end of the text.
 */
#include "fb_params.h"

namespace kv::fb {

namespace {
bool isNameStart(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
}
bool isNameChar(QChar c)
{
    return isNameStart(c) || (c >= u'0' && c <= u'9') || c == u'$';
}
// For q'<delimiter>' quoting, an opening bracket is closed by its mirror and any other character
// closes itself, so q'!x!' ends at !'.
QChar closingOf(QChar c)
{
    switch (c.unicode()) {
    case u'(': return u')';
    case u'[': return u']';
    case u'{': return u'}';
    case u'<': return u'>';
    default: return c;
    }
}
} // namespace

ParsedSql parseNamedParams(const QString &sql)
{
    ParsedSql r;
    r.sql.reserve(sql.size());
    const qsizetype n = sql.size();
    qsizetype i = 0;
    auto copyUntil = [&](qsizetype end) {
        r.sql.append(QStringView(sql).mid(i, end - i));
        i = end;
    };
    while (i < n) {
        const QChar c = sql[i];
        // The character before q must not belong to a name, so an identifier that ends in q and is
        // followed by a quote is not read as q-quoting.
        if ((c == u'q' || c == u'Q') && i + 2 < n && sql[i + 1] == u'\'' &&
            (i == 0 || !isNameChar(sql[i - 1]))) {
            // Alternative quoting: q'{text}'
            const QChar close = closingOf(sql[i + 2]);
            qsizetype j = i + 3;
            while (j < n && !(sql[j] == close && j + 1 < n && sql[j + 1] == u'\''))
                ++j;
            copyUntil(qMin(n, j + 2));
        } else if (c == u'\'' || c == u'"') {
            qsizetype j = i + 1;
            while (j < n) {
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) {
                        j += 2; // doubled quote inside
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // qMin keeps an unterminated quote from copying past the end of the text.
            copyUntil(qMin(n, j + 1));
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            qsizetype j = sql.indexOf(u'\n', i);
            copyUntil(j < 0 ? n : j);
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            qsizetype j = sql.indexOf(QLatin1String("*/"), i + 2);
            copyUntil(j < 0 ? n : j + 2);
        } else if (c == u':' && i + 1 < n && isNameStart(sql[i + 1])) {
            qsizetype j = i + 1;
            while (j < n && isNameChar(sql[j]))
                ++j;
            r.names.append(sql.mid(i + 1, j - i - 1).toUpper());
            r.sql.append(u'?');
            i = j;
        } else {
            r.sql.append(c);
            ++i;
        }
    }
    return r;
}

} // namespace kv::fb
