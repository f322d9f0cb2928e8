// The input rules of the money fields: the rule table, typing into a real editor, paste
// going through the same rules, and amounts as exact units of 1/10,000 both ways.
#include "core/money.h"
#include "price_input.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QtTest>

using kv::widgets::priceKey;

class TestPriceKeys : public QObject {
    Q_OBJECT
private slots:
    void rule_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("result"); // "" dropped
        QTest::newRow("digit into empty") << "" << "5" << "5";
        QTest::newRow("tenth digit becomes the separator") << "123456789" << "1" << ",";
        QTest::newRow("digit after two decimals dropped") << ",12" << "5" << "";
        QTest::newRow("digit after one decimal") << "1,2" << "5" << "5";
        QTest::newRow("comma into empty dropped") << "" << "," << "";
        QTest::newRow("dot into empty dropped") << "" << "." << "";
        QTest::newRow("dot becomes the separator") << "12" << "." << ",";
        QTest::newRow("second separator dropped") << "1,2" << "," << "";
        QTest::newRow("letter dropped") << "12" << "a" << "";
        QTest::newRow("minus dropped") << "" << "-" << "";
    }
    void rule()
    {
        QFETCH(QString, text);
        QFETCH(QString, typed);
        QFETCH(QString, result);
        const std::optional<QChar> put = priceKey(text, typed.at(0), u',');
        QCOMPARE(put ? QString(*put) : QString(), result);
    }

    void typingAndPaste()
    {
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        QCOMPARE(kv::widgets::decimalSeparator(), QChar(u','));
        QLineEdit edit;
        kv::widgets::installPriceRules(&edit);
        edit.show();
        QTest::keyClicks(&edit, "1234567891");
        QCOMPARE(edit.text(), QString("123456789,"));
        edit.clear();
        QTest::keyClicks(&edit, ".12a5");
        QCOMPARE(edit.text(), QString("125"));
        QTest::keyClick(&edit, Qt::Key_Backspace);
        QCOMPARE(edit.text(), QString("12"));
        edit.clear();
        QApplication::clipboard()->setText("7.5x9");
        QTest::keySequence(&edit, QKeySequence::Paste);
        QCOMPARE(edit.text(), QString("7,5")); // stops at the first refused character
        edit.clear();
        QApplication::clipboard()->setText("12,345");
        QTest::keySequence(&edit, QKeySequence::Paste);
        QCOMPARE(edit.text(), QString("12,34"));
    }

    void values()
    {
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        QVERIFY(kv::widgets::priceValue("", "x").isNull());
        QCOMPARE(kv::widgets::priceValue("3,6", "x").toString(), QString("3.6")); // exact text, no double
        QCOMPARE(kv::widgets::moneyValue("12,5", "x"), qint64(125000));
        QVERIFY_THROWS_EXCEPTION(std::exception, kv::widgets::moneyValue("", "x"));
        QVERIFY_THROWS_EXCEPTION(std::exception, kv::widgets::priceValue("1,2,3", "x"));
        QVERIFY_THROWS_EXCEPTION(std::exception, kv::widgets::priceValue("abc", "x"));
    }

    // Amounts as units of 1/10,000, both ways.
    void money_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("units"); // -1: not an amount
        QTest::addColumn<QString>("shown"); // moneyText of the units with ","
        QTest::newRow("whole") << "12" << qint64(120000) << "12";
        QTest::newRow("two decimals") << "38,25" << qint64(382500) << "38,25";
        QTest::newRow("trailing zeros go") << "3,60" << qint64(36000) << "3,6";
        QTest::newRow("zero") << "0,00" << qint64(0) << "0";
        QTest::newRow("four decimals") << "0,0001" << qint64(1) << "0,0001";
        QTest::newRow("separator first") << ",5" << qint64(5000) << "0,5";
        QTest::newRow("nine digits") << "999999999,99" << qint64(9999999999900) << "999999999,99";
        QTest::newRow("five decimals") << "1,00001" << qint64(-1) << "";
        QTest::newRow("other separator") << "1.5" << qint64(-1) << "";
        QTest::newRow("two separators") << "1,2,3" << qint64(-1) << "";
        QTest::newRow("sign") << "-1" << qint64(-1) << "";
        QTest::newRow("separator alone") << "," << qint64(-1) << "";
        QTest::newRow("beyond 64 bits") << "99999999999999999" << qint64(-1) << "";
    }
    void money()
    {
        QFETCH(QString, text);
        QFETCH(qint64, units);
        QFETCH(QString, shown);
        const std::optional<qint64> parsed = kv::data::parseMoney(text, u',');
        QCOMPARE(parsed.value_or(-1), units);
        if (parsed) {
            QCOMPARE(kv::data::moneyText(*parsed, u','), shown);
            QCOMPARE(kv::data::parseMoney(kv::data::moneyParam(*parsed), u'.'), parsed);
        }
    }
};

QTEST_MAIN(TestPriceKeys)
#include "test_price_keys.moc"
