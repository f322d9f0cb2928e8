// Text editors hold only what their column stores: typing stops at the limit with a tip,
// a paste or a drop that does not fit is refused whole with a message, and characters the
// database's code page cannot hold are refused with one Russian message, in one-line and
// multi-line editors alike. The limit of a column is read from a real database.
#include "core/data_module.h"
#include "core/stored_text.h"
#include "platform/messages.h"
#include "platform/scripted_messages.h"
#include "test_support.h"
#include "widgets/text_limit.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTimer>
#include <QToolTip>
#include <QtTest>

using kv::platform::Messages;
using kv::platform::ScriptedMessages;

namespace {

QString textOf(QWidget *w)
{
    if (auto *line = qobject_cast<QLineEdit *>(w))
        return line->text();
    return qobject_cast<QPlainTextEdit *>(w)->toPlainText();
}

void setTextOf(QWidget *w, const QString &text)
{
    if (auto *line = qobject_cast<QLineEdit *>(w)) {
        line->setText(text);
        line->end(false);
    } else {
        auto *plain = qobject_cast<QPlainTextEdit *>(w);
        plain->setPlainText(text);
        plain->moveCursor(QTextCursor::End);
    }
}

// Characters one by one as a keyboard sends them (any alphabet).
void typeText(QWidget *w, const QString &text)
{
    for (const QChar c : text) {
        if (c == u'\n')
            QTest::keyClick(w, Qt::Key_Return);
        else
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

void drop(QWidget *w, const QString &text)
{
    QWidget *target = qobject_cast<QPlainTextEdit *>(w) ? qobject_cast<QPlainTextEdit *>(w)->viewport() : w;
    QMimeData mime;
    mime.setText(text);
    const QPointF at(target->width() - 2, target->height() / 2);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent dropped(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &dropped);
}

} // namespace

class TestTextLimit : public QObject {
    Q_OBJECT
    kvtest::TestEnv m_env;
    std::unique_ptr<kv::data::DataModule> m_dm;

private slots:
    void initTestCase()
    {
        m_env.writeSetup("", kvtest::freshDatabase(m_env.root()));
        m_dm = std::make_unique<kv::data::DataModule>();
        m_dm->connectDb();
    }

    void columnLengthsComeFromTheDatabase_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("length");
        QTest::newRow("summary") << "REGISTR" << "SODERG" << 512;
        QTest::newRow("lower case names") << "registr" << "n_delo" << 50;
        QTest::newRow("resolution") << "VXOD" << "RESOLUCY" << 1024;
        QTest::newRow("extra addressee") << "ISXOD_DOP_ADRESS" << "ADRESAT" << 256;
        QTest::newRow("a number column") << "REGISTR" << "NDOC" << 0;
        QTest::newRow("no such column") << "REGISTR" << "NOTHING" << 0;
    }
    void columnLengthsComeFromTheDatabase()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(int, length);
        QCOMPARE(kv::data::textColumnLength(table, column), length);
        QLineEdit edit;
        kv::widgets::limitText(&edit, table, column, "Поле");
        QCOMPARE(kv::widgets::textLimit(&edit), length);
        if (length > 0)
            QCOMPARE(edit.maxLength(), length);
    }

    void whatGetsIn_data()
    {
        QTest::addColumn<bool>("multiLine");
        QTest::addColumn<QString>("start");
        QTest::addColumn<bool>("selectAll");
        QTest::addColumn<QString>("how"); // type, paste, drop
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("message"); // part of the warning; empty: none
        QTest::addColumn<bool>("tip");

        for (const bool multi : {false, true}) {
            const QString k = multi ? "multi-line, " : "one line, ";
            QTest::newRow(qPrintable(k + "typed within the limit"))
                << multi << "" << false << "type" << "Дело 12" << "Дело 12" << "" << false;
            QTest::newRow(qPrintable(k + "typed past the limit"))
                << multi << "0123456789" << false << "type" << "я" << "0123456789" << "" << true;
            QTest::newRow(qPrintable(k + "pasted past the limit"))
                << multi << "01234" << false << "paste" << "567890" << "01234" << "вмещает не более 10" << false;
            QTest::newRow(qPrintable(k + "pasted up to the limit"))
                << multi << "01234" << false << "paste" << "56789" << "0123456789" << "" << false;
            QTest::newRow(qPrintable(k + "pasted over a selection"))
                << multi << "0123456789" << true << "paste" << "абвгдежзий" << "абвгдежзий" << "" << false;
            QTest::newRow(qPrintable(k + "pasted emoji"))
                << multi << "ООО" << false << "paste" << " Ромашка 😀" << "ООО" << "WIN1251" << false;
            QTest::newRow(qPrintable(k + "typed arrow"))
                << multi << "А" << false << "type" << "→" << "А" << "WIN1251" << false;
            QTest::newRow(qPrintable(k + "dropped past the limit"))
                << multi << "012345" << false << "drop" << "6789ab" << "012345" << "вмещает не более 10" << false;
            QTest::newRow(qPrintable(k + "dropped emoji"))
                << multi << "" << false << "drop" << "😀" << "" << "WIN1251" << false;
        }
        QTest::newRow("multi-line, a line break past the limit")
            << true << "0123456789" << false << "type" << "\n" << "0123456789" << "" << true;
        QTest::newRow("multi-line, a line break within it")
            << true << "01234" << false << "type" << "\n5" << "01234\n5" << "" << false;
    }
    void whatGetsIn()
    {
        QFETCH(bool, multiLine);
        QFETCH(QString, start);
        QFETCH(bool, selectAll);
        QFETCH(QString, how);
        QFETCH(QString, input);
        QFETCH(QString, result);
        QFETCH(QString, message);
        QFETCH(bool, tip);

        ScriptedMessages messages;
        if (!message.isEmpty())
            messages.expect(Messages::Kind::Warning, message);
        QLineEdit line;
        QPlainTextEdit plain;
        QWidget *edit = multiLine ? static_cast<QWidget *>(&plain) : &line;
        if (multiLine)
            kv::widgets::limitText(&plain, 10, "Номер");
        else
            kv::widgets::limitText(&line, 10, "Номер");
        QCOMPARE(edit->toolTip(), QString("Не более 10 знаков"));
        edit->show();
        QVERIFY(QTest::qWaitForWindowExposed(edit));
        setTextOf(edit, start);
        if (selectAll)
            multiLine ? plain.selectAll() : line.selectAll();
        QToolTip::hideText();
        if (how == "type") {
            typeText(edit, input);
        } else if (how == "paste") {
            QGuiApplication::clipboard()->setText(input);
            QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        } else {
            drop(edit, input);
        }
        QCOMPARE(textOf(edit), result);
        QVERIFY2(messages.clean(), qPrintable(messages.report()));
        if (tip)
            QTRY_COMPARE(QToolTip::text(), QString("Не более 10 знаков"));
    }

    // The paste of the editor's own menu goes through the same check.
    void menuPasteIsChecked_data()
    {
        QTest::addColumn<bool>("multiLine");
        QTest::newRow("one line") << false;
        QTest::newRow("multi-line") << true;
    }
    void menuPasteIsChecked()
    {
        QFETCH(bool, multiLine);
        QLineEdit line;
        QPlainTextEdit plain;
        QWidget *edit = multiLine ? static_cast<QWidget *>(&plain) : &line;
        if (multiLine)
            kv::widgets::limitText(&plain, "REGISTR", "SODERG", "Наименование документа");
        else
            kv::widgets::limitText(&line, "REGISTR", "SODERG", "Наименование документа");
        edit->show();
        QVERIFY(QTest::qWaitForWindowExposed(edit));
        QGuiApplication::clipboard()->setText(QString(600, u'я'));
        ScriptedMessages messages;
        messages.expect(Messages::Kind::Warning, "Поле \"Наименование документа\" вмещает не более 512 знаков");
        bool found = false;
        QTimer::singleShot(50, [&found] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction *a : menu->actions())
                if (a->objectName() == "edit-paste" || a->text().endsWith("\tCtrl+V")) {
                    found = true;
                    menu->close();
                    a->trigger();
                    return;
                }
            menu->close();
        });
        QWidget *target = multiLine ? plain.viewport() : edit;
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), target->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(target, &event);
        QVERIFY(found);
        QCOMPARE(textOf(edit), QString());
        QVERIFY2(messages.clean(), qPrintable(messages.report()));
    }

    // Texts the program sets are not refused here: the save checks what it writes.
    void programTextIsNotChecked()
    {
        ScriptedMessages none;
        QPlainTextEdit plain;
        kv::widgets::limitText(&plain, 5, "Номер");
        plain.setPlainText("Договор 合同");
        QCOMPARE(plain.toPlainText(), QString("Договор 合同"));
        QVERIFY2(none.clean(), qPrintable(none.report()));
    }

    // The engine's refusal of such text reaches the user as the same Russian message,
    // never as the engine's own words.
    void engineRefusalIsRussian()
    {
        QString shown;
        try {
            kv::data::UnitOfWork uow(*m_dm);
            kv::fb::Statement st(m_dm->db, "UPDATE PARAMS SET DESCRIPTION = :D WHERE NAME = 'Ver_DB'");
            st.setParam("D", "версия 😀");
            uow.exec(st);
            uow.commit();
            QFAIL("the text was stored");
        } catch (const kv::fb::Error &e) {
            shown = e.message();
        }
        QCOMPARE(shown, kv::data::unstorableTextMessage({}, {}));
        QVERIFY(!shown.contains("SQL"));
        QVERIFY(!m_dm->updateTransaction.isActive());
    }
};

QTEST_MAIN(TestTextLimit)
#include "test_text_limit.moc"
