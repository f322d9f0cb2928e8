// The WIN1251 table: every byte round trips, known letters sit where Windows puts them,
// and text the code page cannot hold is reported.
#include "platform/codepage.h"

#include <QSet>
#include <QTest>

using namespace kv::platform;
using namespace Qt::StringLiterals;

class TestCodepage : public QObject {
    Q_OBJECT
private slots:
    void everyByteRoundTrips();
    void knownCharacters_data();
    void knownCharacters();
    void unrepresentable_data();
    void unrepresentable();
    void utf8OrWin1251_data();
    void utf8OrWin1251();
};

// Decodes all 256 bytes, and so checks three things. The first 128 must stay ASCII. All 256
// characters must be distinct, so no two bytes share a character and the table can be reversed.
// The whole text must then encode back to the same bytes with ok set.
void TestCodepage::everyByteRoundTrips()
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString text = fromWin1251(all);
    QCOMPARE(text.size(), 256);
    for (int b = 0; b < 0x80; ++b)
        QCOMPARE(text.at(b).unicode(), char16_t(b));
    QSet<char16_t> distinct;
    for (const QChar c : text)
        distinct.insert(c.unicode());
    QCOMPARE(distinct.size(), 256);

    bool ok = false;
    QCOMPARE(toWin1251(text, &ok), all);
    QVERIFY(ok);
    QVERIFY(fitsWin1251(text));
}

void TestCodepage::knownCharacters_data()
{
    QTest::addColumn<QString>("character");
    QTest::addColumn<int>("byte");
    QTest::newRow("Ё") << u"Ё"_s << 0xA8;
    QTest::newRow("ё") << u"ё"_s << 0xB8;
    QTest::newRow("№") << u"№"_s << 0xB9;
    QTest::newRow("«") << u"«"_s << 0xAB;
    QTest::newRow("»") << u"»"_s << 0xBB;
    QTest::newRow("en dash") << u"–"_s << 0x96;
    QTest::newRow("em dash") << u"—"_s << 0x97;
    QTest::newRow("euro") << u"€"_s << 0x88;
    QTest::newRow("low quote") << u"‚"_s << 0x82;
    QTest::newRow("trade mark") << u"™"_s << 0x99;
    QTest::newRow("no-break space") << u"\u00A0"_s << 0xA0;
    QTest::newRow("Ў") << u"Ў"_s << 0xA1;
    QTest::newRow("ґ") << u"ґ"_s << 0xB4;
    // The test expects the byte 0x98 to map to U+0098 in both directions, which keeps every byte
    // round-tripping.
    QTest::newRow("unused 0x98") << u"\u0098"_s << 0x98;
    QTest::newRow("А") << u"А"_s << 0xC0;
    QTest::newRow("Я") << u"Я"_s << 0xDF;
    QTest::newRow("а") << u"а"_s << 0xE0;
    QTest::newRow("я") << u"я"_s << 0xFF;
}

void TestCodepage::knownCharacters()
{
    QFETCH(QString, character);
    QFETCH(int, byte);
    bool ok = false;
    QCOMPARE(toWin1251(character, &ok), QByteArray(1, char(byte)));
    QVERIFY(ok);
    QCOMPARE(fromWin1251(QByteArray(1, char(byte))), character);
}

void TestCodepage::unrepresentable_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("fits");
    QTest::newRow("Russian text") << u"Прошу рассмотреть «№ 5» — срочно"_s
                                  << QByteArray("\xCF\xF0\xEE\xF8\xF3 \xF0\xE0\xF1\xF1\xEC\xEE\xF2\xF0\xE5\xF2\xFC"
                                                " \xAB\xB9 5\xBB \x97 \xF1\xF0\xEE\xF7\xED\xEE")
                                  << true;
    // Each character the code page lacks becomes a single '?' and clears ok.
    QTest::newRow("German sharp s") << u"Straße"_s << QByteArray("Stra?e") << false;
    QTest::newRow("Chinese") << u"Дата 中"_s << QByteArray("\xC4\xE0\xF2\xE0 ?") << false;
    // A character outside the BMP is a surrogate pair in QString but must still yield one '?', not
    // two.
    QTest::newRow("outside the BMP") << u"x😀y"_s << QByteArray("x?y") << false;
    QTest::newRow("lone surrogate") << QString(QChar(0xD800)) << QByteArray("?") << false;
}

void TestCodepage::unrepresentable()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, fits);
    // ok starts as the opposite of the expected value, so a function that never writes it fails
    // the check.
    bool ok = !fits;
    QCOMPARE(toWin1251(text, &ok), bytes);
    QCOMPARE(ok, fits);
    QCOMPARE(fitsWin1251(text), fits);
}

void TestCodepage::utf8OrWin1251_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("utf8");
    QTest::addColumn<QString>("text");
    // Empty input counts as UTF-8.
    QTest::newRow("empty") << QByteArray() << true << QString();
    QTest::newRow("ASCII") << QByteArray("Sema=Other\r\n") << true << u"Sema=Other\r\n"_s;
    QTest::newRow("UTF-8 Cyrillic") << u"Sema=Долмар"_s.toUtf8() << true << u"Sema=Долмар"_s;
    QTest::newRow("WIN1251 Cyrillic") << QByteArray("Sema=\xC4\xEE\xEB\xEC\xE0\xF0") << false << u"Sema=Долмар"_s;
    QTest::newRow("WIN1251 capitals") << QByteArray("\xC0\xC1\xC2 \xA8\xB9") << false << u"АБВ Ё№"_s;
    // Input that is valid UTF-8 as a whole is read as UTF-8, even when it could also be WIN1251
    // text.
    QTest::newRow("WIN1251 letter before a sign") << QByteArray("\xD0\xB9") << true << u"й"_s; // "Р№" reads as UTF-8
    // A truncated sequence, an overlong form and an encoded surrogate are not valid UTF-8. Each
    // falls back to WIN1251, decoded byte by byte.
    QTest::newRow("cut UTF-8 sequence") << QByteArray("\xD0") << false << u"Р"_s;
    QTest::newRow("overlong slash") << QByteArray("\xC0\xAF") << false << u"АЇ"_s;
    QTest::newRow("encoded surrogate") << QByteArray("\xED\xA0\x80") << false
                                       << u"н\u00A0Ђ"_s;
}

void TestCodepage::utf8OrWin1251()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, utf8);
    QFETCH(QString, text);
    QCOMPARE(isUtf8(bytes), utf8);
    // Preset to the wrong answer for the same reason as ok above.
    bool wasUtf8 = !utf8;
    QCOMPARE(fromUtf8OrWin1251(bytes, &wasUtf8), text);
    QCOMPARE(wasUtf8, utf8);
}

QTEST_APPLESS_MAIN(TestCodepage)
#include "test_codepage.moc"
