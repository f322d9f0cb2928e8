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
};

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
    QTest::newRow("German sharp s") << u"Straße"_s << QByteArray("Stra?e") << false;
    QTest::newRow("Chinese") << u"Дата 中"_s << QByteArray("\xC4\xE0\xF2\xE0 ?") << false;
    QTest::newRow("outside the BMP") << u"x😀y"_s << QByteArray("x?y") << false;
    QTest::newRow("lone surrogate") << QString(QChar(0xD800)) << QByteArray("?") << false;
}

void TestCodepage::unrepresentable()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, fits);
    bool ok = !fits;
    QCOMPARE(toWin1251(text, &ok), bytes);
    QCOMPARE(ok, fits);
    QCOMPARE(fitsWin1251(text), fits);
}

QTEST_APPLESS_MAIN(TestCodepage)
#include "test_codepage.moc"
