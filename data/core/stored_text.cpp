#include "stored_text.h"

#include "data_module.h"
#include "fb/fb_statement.h"
#include "platform/codepage.h"

#include <QHash>

namespace kv::data {

namespace {

// The text columns of the user tables; the character set of the database makes a
// character one byte, so the character length is the declared one.
const QString kTextColumns = QStringLiteral(
    "SELECT TRIM(RF.RDB$RELATION_NAME), TRIM(RF.RDB$FIELD_NAME), "
    "COALESCE(F.RDB$CHARACTER_LENGTH, F.RDB$FIELD_LENGTH) "
    "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
    "WHERE F.RDB$FIELD_TYPE IN (14, 37) AND COALESCE(RF.RDB$SYSTEM_FLAG, 0) = 0");

struct ColumnLengths {
    const DataModule *module = nullptr;
    QString database;
    QHash<QString, int> lengths;
};

QString fieldPart(const QString &field)
{
    return field.isEmpty() ? QStringLiteral("Текст") : QStringLiteral("Поле \"") + field + u'"';
}

} // namespace

int textColumnLength(const QString &table, const QString &column)
{
    static ColumnLengths cache;
    DataModule *dm = DataModule::instance();
    if (!dm || !dm->connected())
        return 0;
    if (cache.module != dm || cache.database != dm->databaseName() || cache.lengths.isEmpty()) {
        QHash<QString, int> lengths;
        try {
            dm->guarded([&] {
                fb::Statement st(dm->db, kTextColumns, fb::Statement::Params::Raw);
                st.execute(dm->readTr());
                while (st.fetch())
                    lengths.insert(st.value(0).toString() + u'.' + st.value(1).toString(), st.value(2).toInt());
                st.close();
            });
        } catch (const std::exception &) {
            return 0; // no limit known: the save still checks what it writes
        }
        cache = {dm, dm->databaseName(), lengths};
    }
    return cache.lengths.value(table.toUpper() + u'.' + column.toUpper());
}

QString unstorableCharacters(const QString &text)
{
    QString bad;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A character outside the basic plane is a pair of surrogates; it stays whole.
        const qsizetype n = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString c = text.mid(i, n);
        if (!platform::fitsWin1251(c) && !bad.contains(c))
            bad += c;
        i += n - 1;
    }
    return bad;
}

QString unstorableTextMessage(const QString &field, const QString &characters)
{
    return fieldPart(field) +
           QStringLiteral(" содержит знаки, которые база данных не может сохранить (кодовая страница WIN1251)") +
           (characters.isEmpty() ? QString() : QStringLiteral(": ") + characters) +
           QStringLiteral("\nИсправьте текст.");
}

QString unstorableInsertMessage(const QString &field, const QString &characters)
{
    return (field.isEmpty() ? QStringLiteral("Вставляемый текст") : QStringLiteral("Текст для поля \"") + field + u'"') +
           QStringLiteral(" содержит знаки, которые база данных не может сохранить (кодовая страница WIN1251): ") +
           characters + QStringLiteral("\nТекст не вставлен.");
}

QString tooLongTextMessage(const QString &field, int maxLength)
{
    return fieldPart(field) + QStringLiteral(" длиннее ") + QString::number(maxLength) +
           QStringLiteral(" знаков. Сократите текст.");
}

void checkStoredText(const QString &field, const QString &text, int maxLength)
{
    if (const QString bad = unstorableCharacters(text); !bad.isEmpty())
        throw fb::Error::client(unstorableTextMessage(field, bad));
    if (maxLength > 0 && text.size() > maxLength)
        throw fb::Error::client(tooLongTextMessage(field, maxLength));
}

bool isUnstorableTextError(const fb::Error &e)
{
    // SQL code -802 with the engine's "Cannot transliterate character between character sets".
    return e.sqlCode() == -802 && e.message().contains(QLatin1String("transliterate"), Qt::CaseInsensitive);
}

} // namespace kv::data
