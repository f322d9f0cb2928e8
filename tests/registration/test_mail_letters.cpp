// The sample letters read as a table of cases: encodings (koi8-r, windows-1251, utf-8),
// quoted-printable and base64, encoded words, long and encoded file names, nested parts,
// a forwarded letter, an HTML-only letter, missing and broken headers; what a letter fills
// the card with, and a letter that is no letter.
#include "mail/letter.h"
#include "mail_registration.h"

#include <QFile>
#include <QtTest>

using kv::mail::Letter;

namespace {

QByteArray sample(const QString &name)
{
    // The path is built from KV_SOURCE_ROOT, so samples are read from the source tree and not from
    // the build directory.
    QFile f(QStringLiteral(KV_SOURCE_ROOT) + "/tests/registration/letters/" + name);
    // A missing or unreadable sample ends the whole run through qFatal instead of failing one row,
    // so every caller can count on getting the bytes.
    if (!f.open(QIODevice::ReadOnly))
        qFatal("sample %s missing", qPrintable(name));
    return f.readAll();
}

// The expected name of the long attachment is checked whole, here and in
// attachmentOverTheLimitIsLeftOut, so a parser that drops or reorders the pieces of a long RFC
// 2231 name fails in both places.
const QString kLongName = QStringLiteral("Приложение к договору поставки оборудования для нужд организации номер "
                                         "2026-17 от 14 декабря.pdf");

} // namespace

class TestMailLetters : public QObject {
    Q_OBJECT
private slots:
    // Each row names a sample and what parsing must give: sender name and address, subject,
    // sending time, the start of the key, strings the text must and must not contain, the
    // attachment names in order, and their decoded sizes.
    void letters_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("fromName");
        QTest::addColumn<QString>("fromAddress");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QDateTime>("sent");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("textHas");
        QTest::addColumn<QStringList>("textLacks");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QList<int>>("sizes");

        // Expected times are built in UTC, and letters compares letter.sent after toUTC(), so the
        // zone offset written in the sample does not matter.
        const auto at = [](int y, int mo, int d, int h, int mi) {
            return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::UTC);
        };
        // The address keeps its mixed case here, while the card's addressee is compared with the
        // lowercased address. "=D0" and "\r" must be absent, so quoted-printable has to be decoded
        // and line ends reduced to "\n".
        QTest::newRow("utf-8, quoted-printable, encoded words")
            << "utf8_quoted_printable.eml" << "Иван Петров" << "Ivan.Petrov@Example.RU"
            << "О поставке оборудования по договору № 5" << at(2026, 12, 14, 14, 5) << "utf8-qp-0001@example.ru"
            << QStringList{"Добрый день!", "счёт № 17", "Иван Петров"} << QStringList{"=D0", "\r"}
            << QStringList{} << QList<int>{};
        QTest::newRow("koi8-r, base64") << "koi8r_base64.eml" << "Налоговая инспекция" << "inspect@tax.example"
                                        << "Уведомление" << at(2026, 12, 16, 6, 0) << "koi8-0002@tax.example"
                                        << QStringList{"Просим подготовить документы к 20 декабря."}
                                        << QStringList{} << QStringList{} << QList<int>{};
        QTest::newRow("windows-1251, quoted-printable")
            << "cp1251_quoted_printable.eml" << "Администрация города" << "adm@city.example" << "Запрос сведений"
            << at(2026, 12, 17, 8, 30) << "cp1251-0003@city.example"
            << QStringList{"Запрос сведений об исполнении поручения."} << QStringList{} << QStringList{}
            << QList<int>{};
        // sizes pairs with files by position: the PDF must decode to 45 bytes and the spreadsheet
        // to 1024.
        QTest::newRow("long RFC 2231 and encoded-word file names")
            << "attachments_encoded_names.eml" << "Partner LLC" << "info@partner.example" << "Contract documents"
            << at(2026, 12, 18, 5, 15) << "att-0004@partner.example"
            << QStringList{"Please find the documents attached."} << QStringList{}
            << QStringList{kLongName, "Счёт-фактура.xlsx"} << QList<int>{45, 1024};
        // "<p>" and "<b>" must not reach the text, so no HTML tags may appear in the text taken
        // from this nested letter.
        QTest::newRow("nested multipart: alternative, related picture, attachment")
            << "nested_multipart.eml" << "Министерство" << "min@ministry.example" << "Приказ о проведении совещания"
            << at(2026, 12, 19, 9, 0) << "nested-0005@ministry.example"
            << QStringList{"Совещание состоится 22 декабря в 10:00."} << QStringList{"<p>", "<b>"}
            << QStringList{"prikaz.doc"} << QList<int>{22};
        QTest::newRow("forwarded letter") << "forwarded.eml" << "" << "min@ministry.example"
                                          << "Fwd: Обращение гражданина" << at(2026, 12, 8, 12, 45)
                                          << "fwd-0006@ministry.example"
                                          << QStringList{"Направляем для рассмотрения."}
                                          << QStringList{"Прошу рассмотреть"}
                                          << QStringList{"Обращение гражданина.eml"} << QList<int>{-1};
        // The HTML-only body must become plain text: no tags, script ("var a"), style ("color") or
        // "&nbsp;", while the "\n" between the two sentences is kept.
        QTest::newRow("HTML only, windows-1251")
            << "html_only.eml" << "Областной комитет" << "komitet@region.example" << "О переносе сроков"
            << at(2026, 12, 20, 15, 0) << "html-0007@region.example"
            << QStringList{"Уважаемые коллеги!", "Сообщаем о «переносе» сроков.\nНовый срок — 25.12.2026.",
                           "Пункт 1"}
            << QStringList{"<", "var a", "color", "&nbsp;", "Письмо"} << QStringList{} << QList<int>{};
        // An invalid QDateTime means no date is expected. The key is only required to begin with
        // "sha256:", because with no Message-ID it comes from the content.
        QTest::newRow("missing headers") << "missing_headers.eml" << "" << "" << "" << QDateTime() << "sha256:"
                                         << QStringList{"A letter without sender"} << QStringList{}
                                         << QStringList{} << QList<int>{};
        // A bad Date header must give an invalid sent value, while the raw 8-bit subject still has
        // to read as Cyrillic.
        QTest::newRow("broken headers: raw 8-bit subject, bad date, 8-bit body without charset")
            << "broken_headers.eml" << "Петров Пётр" << "petrov@old.example" << "Счёт на оплату" << QDateTime()
            << "broken-0009@old.example" << QStringList{"Оплатите счёт до конца месяца."} << QStringList{}
            << QStringList{} << QList<int>{};
    }

    void letters()
    {
        QFETCH(QString, file);
        QFETCH(QString, fromName);
        QFETCH(QString, fromAddress);
        QFETCH(QString, subject);
        QFETCH(QDateTime, sent);
        QFETCH(QString, key);
        QFETCH(QStringList, textHas);
        QFETCH(QStringList, textLacks);
        QFETCH(QStringList, files);
        QFETCH(QList<int>, sizes);

        const Letter letter = kv::mail::parseLetter(sample(file));
        QCOMPARE(letter.from.name, fromName);
        QCOMPARE(letter.from.address, fromAddress);
        QCOMPARE(letter.subject, subject);
        // Validity is compared first, so a parser that makes up a date where none is expected
        // fails. The exact time is compared only when a date is expected.
        QCOMPARE(letter.sent.isValid(), sent.isValid());
        if (sent.isValid())
            QCOMPARE(letter.sent.toUTC(), sent);
        // Only the prefix is checked, so the "sha256:" row passes whatever hash follows. On
        // failure the actual key is printed.
        QVERIFY2(letter.key().startsWith(key), qPrintable(letter.key()));
        for (const QString &t : textHas)
            QVERIFY2(letter.text.contains(t), qPrintable(letter.text));
        for (const QString &t : textLacks)
            QVERIFY2(!letter.text.contains(t), qPrintable(letter.text));
        QStringList names;
        for (const kv::mail::LetterFile &f : letter.attachments)
            names << f.name;
        // The names are compared as a list, so both the count and the order of attachments must
        // match.
        QCOMPARE(names, files);
        // QCOMPARE returns on failure, so this loop runs only after the names matched, which keeps
        // i inside attachments.
        for (int i = 0; i < sizes.size(); ++i)
            if (sizes[i] >= 0)
                QCOMPARE(int(letter.attachments[i].bytes.size()), sizes[i]);

        // The card: incoming, "Электронная почта", the sender's date, the sender, the subject;
        // copies: the letter's text, the letter, each attachment.
        const registration::LetterFill fill = registration::letterFill(letter, 0, QDate(2026, 12, 25));
        // letterFill is given a limit of 0 and a fixed date. The checks below expect the card to
        // mirror the letter and nothing to be left out.
        QCOMPARE(fill.card.kind, 0);
        QCOMPARE(fill.card.correspondenceKind, QStringLiteral("Электронная почта"));
        QCOMPARE(fill.card.summary, subject);
        // Falls back to the lowercased address only when the name is empty, as in the forwarded
        // and missing-headers rows.
        QCOMPARE(fill.card.addressee, fromName.isEmpty() ? fromAddress.toLower() : fromName);
        // senderDate is the local date of the sending time, so the expected value goes through the
        // same toLocalTime conversion, because 14:05 UTC can fall on another day in some zones.
        if (sent.isValid())
            QCOMPARE(fill.card.senderDate, sent.toLocalTime().date());
        // Two fixed copies, the text and the raw letter, plus one per attachment: 4 for the
        // encoded-names row, 2 for an HTML-only letter.
        QCOMPARE(fill.copies.size(), 2 + files.size());
        QCOMPARE(fill.copies[0].name, registration::kLetterTextCopyName);
        QVERIFY(fill.copies[0].text.contains(QStringLiteral("Тема: ") + subject));
        QCOMPARE(fill.copies[1].name, registration::kLetterCopyName);
        // The raw letter copy must equal the file byte for byte, read again from disk.
        QCOMPARE(fill.copies[1].bytes, sample(file));
        QVERIFY(fill.leftOut.isEmpty());
    }

    // The forwarded letter is one file: the letter itself, which reads back with its own
    // attachment.
    void forwardedLetterIsALetter()
    {
        const Letter letter = kv::mail::parseLetter(sample("forwarded.eml"));
        QCOMPARE(letter.attachments.size(), 1);
        // The single attachment of the forwarded letter is parsed again as a letter in its own
        // right.
        const Letter inner = kv::mail::parseLetter(letter.attachments[0].bytes);
        QCOMPARE(inner.from.address, QStringLiteral("sidorov@citizen.example"));
        QCOMPARE(inner.subject, QStringLiteral("Обращение гражданина"));
        QCOMPARE(inner.attachments.size(), 1);
        QCOMPARE(inner.attachments[0].name, QStringLiteral("scan.jpg"));
        // The inner letter's scan must decode to "JPEGDATA" repeated ten times, 80 bytes in all.
        QCOMPARE(inner.attachments[0].bytes, QByteArray("JPEGDATA").repeated(10));
    }

    void unreadable_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty file") << sample("empty.eml");
        QTest::newRow("a PDF named .eml") << sample("not_a_letter.eml");
        // Only blank lines, with mixed CRLF and LF, count as unreadable too.
        QTest::newRow("blank lines") << QByteArray("\r\n\r\n\n");
    }
    void unreadable()
    {
        QFETCH(QByteArray, bytes);
        // The parser must throw LetterUnreadable and not return an empty Letter.
        QVERIFY_THROWS_EXCEPTION(kv::mail::LetterUnreadable, kv::mail::parseLetter(bytes));
    }

    // Over the copy size limit: named and left out, never stored half.
    void attachmentOverTheLimitIsLeftOut()
    {
        const Letter letter = kv::mail::parseLetter(sample("attachments_encoded_names.eml"));
        // With a limit of 1000 bytes, the whole letter and the 1024-byte spreadsheet are over it,
        // while the text copy and the 45-byte PDF stay.
        const registration::LetterFill fill = registration::letterFill(letter, 1000);
        QStringList names;
        for (const registration::LetterCopy &c : fill.copies)
            names << c.name;
        // The extra parentheses keep the braced list's comma from splitting the macro arguments.
        QCOMPARE(names, (QStringList{registration::kLetterTextCopyName, kLongName}));
        // leftOut follows the order of the copies: the letter comes first, then the attachment.
        QCOMPARE(fill.leftOut.size(), 2); // the letter itself and the 1024-byte file
        QVERIFY(fill.leftOut[0].contains(registration::kLetterCopyName));
        QVERIFY(fill.leftOut[1].contains(QStringLiteral("Счёт-фактура.xlsx")));
    }

    // A letter without a Message-ID is known by its content, whatever its line ends.
    void keyWithoutMessageId()
    {
        QByteArray crlf = sample("missing_headers.eml");
        QByteArray lf = crlf;
        // The LF-only copy of the same letter must give the same key, so the content key cannot
        // depend on line ends.
        lf.replace("\r\n", "\n");
        QCOMPARE(kv::mail::parseLetter(lf).key(), kv::mail::parseLetter(crlf).key());
        // One extra byte must change the key, so the key really depends on the content.
        QVERIFY(kv::mail::parseLetter(lf + "x").key() != kv::mail::parseLetter(crlf).key());
    }
};

// QTEST_GUILESS_MAIN starts the test without a GUI application, since this test builds no widgets.
QTEST_GUILESS_MAIN(TestMailLetters)
#include "test_mail_letters.moc"
