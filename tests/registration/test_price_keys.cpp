// The input rules of the postal price fields: the rule table, typing into a real
// editor, and paste going through the same rules.
#include "price_input.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QtTest>

using registration::priceKey;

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
        QCOMPARE(registration::decimalSeparator(), QChar(u','));
        QLineEdit edit;
        registration::installPriceRules(&edit);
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
        QVERIFY(registration::priceValue("", "x").isNull());
        QCOMPARE(registration::priceValue("3,6", "x").toDouble(), 3.6);
        QVERIFY_THROWS_EXCEPTION(std::exception, registration::priceValue("1,2,3", "x"));
        QVERIFY_THROWS_EXCEPTION(std::exception, registration::priceValue("abc", "x"));
    }
};

QTEST_MAIN(TestPriceKeys)
#include "test_price_keys.moc"
