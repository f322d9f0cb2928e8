// The widget dialogs behind the message facade, driven on the offscreen platform, and the
// way shell open tells links from files.
#include "platform/messages_ui.h"
#include "platform/shell.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace kv::platform;
using namespace Qt::StringLiterals;
using Answer = Messages::Answer;

namespace {

// Runs `act` on the next modal dialog once it is up. If `act` leaves it open (a failed
// check returns early) it is rejected, so a failure never hangs the test.
void whenModal(std::function<void(QWidget *)> act)
{
    // The dialog's exec blocks the caller, so a timer started beforehand polls every 10 ms from
    // inside the dialog's event loop until a modal widget exists.
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        // The QPointer becomes null if act destroys the widget, so the visibility check afterwards
        // never touches a deleted object.
        QPointer<QWidget> w = QApplication::activeModalWidget();
        if (!w)
            return;
        // Stopping before act makes the callback run only once, even when act itself opens the
        // event loop again.
        timer->stop();
        timer->deleteLater();
        act(w);
        if (auto *dialog = qobject_cast<QDialog *>(w.data()); dialog && dialog->isVisible())
            dialog->reject();
    });
    timer->start();
}

// Returns null when no button has exactly this text.
QPushButton *buttonWithText(QMessageBox *box, const QString &text)
{
    for (QAbstractButton *b : box->buttons()) {
        if (b->text() == text)
            return qobject_cast<QPushButton *>(b);
    }
    return nullptr;
}

} // namespace

// Every slot shows real widget dialogs through m_widgets.
class TestPlatformUi : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void messageShowsTextExactly();
    void questions_data();
    void questions();
    void inputText();
    void saveFileWithFilterAndSuffix();
    void shellUrls_data();
    void shellUrls();

private:
    WidgetMessages m_widgets;
    // Holds m_widgets installed as the backend from initTestCase until the test object is
    // destroyed.
    std::unique_ptr<ScopedMessageBackend> m_use;
};

void TestPlatformUi::initTestCase()
{
    // A desktop's own file dialog would not be a QFileDialog we can drive.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    m_use = std::make_unique<ScopedMessageBackend>(&m_widgets);
}

void TestPlatformUi::messageShowsTextExactly()
{
    const QString text = u"Программа уже запущена! <b>не жирный</b>\r\nвторая строка"_s;
    bool checked = false;
    // checked shows that the lambda really ran. Escape closes a box that has a single button.
    whenModal([&](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        QVERIFY(box);
        QCOMPARE(box->windowTitle(), u"Внимание!"_s);
        QCOMPARE(box->text(), text);
        // Plain text format makes markup appear literally, as the text checked above contains.
        QCOMPARE(box->textFormat(), Qt::PlainText);
        QCOMPARE(box->icon(), QMessageBox::Warning);
        QCOMPARE(box->buttons().size(), 1);
        checked = true;
        QTest::keyClick(box, Qt::Key_Escape);
    });
    Messages::warning(text);
    QVERIFY(checked);
}

void TestPlatformUi::questions_data()
{
    QTest::addColumn<Answer>("defaultAnswer");
    QTest::addColumn<QString>("press"); // a button text, or "Esc" or "Enter"
    QTest::addColumn<Answer>("expected");
    QTest::newRow("yes") << Answer::No << u"Да"_s << Answer::Yes;
    QTest::newRow("no") << Answer::Yes << u"Нет"_s << Answer::No;
    QTest::newRow("Enter takes the default yes") << Answer::Yes << u"Enter"_s << Answer::Yes;
    QTest::newRow("Enter takes the default no") << Answer::No << u"Enter"_s << Answer::No;
    // Escape gives No even when the default button is Yes.
    QTest::newRow("Esc is no") << Answer::Yes << u"Esc"_s << Answer::No;
}

void TestPlatformUi::questions()
{
    QFETCH(Answer, defaultAnswer);
    QFETCH(QString, press);
    QFETCH(Answer, expected);
    whenModal([&](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        QVERIFY(box);
        QCOMPARE(box->icon(), QMessageBox::Question);
        QCOMPARE(box->windowTitle(), u"Подтверждение"_s);
        // The default button follows the caller's default answer, and Enter presses it.
        QCOMPARE(box->defaultButton()->text(), defaultAnswer == Answer::Yes ? u"Да"_s : u"Нет"_s);
        if (press == u"Esc")
            QTest::keyClick(box, Qt::Key_Escape);
        else if (press == u"Enter")
            QTest::keyClick(box, Qt::Key_Return);
        else
            buttonWithText(box, press)->click();
    });
    QCOMPARE(Messages::question(u"Удалить документ?"_s, defaultAnswer), expected);
}

void TestPlatformUi::inputText()
{
    whenModal([](QWidget *w) {
        auto *dialog = qobject_cast<QInputDialog *>(w);
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), u"Новая запись"_s);
        QCOMPARE(dialog->labelText(), u"Наименование <i>"_s);
        QCOMPARE(dialog->textValue(), u"Старое"_s);
        dialog->setTextValue(u"Новое"_s);
        dialog->accept();
    });
    bool ok = false;
    QCOMPARE(Messages::inputText(u"Новая запись"_s, u"Наименование <i>"_s, u"Старое"_s, &ok), u"Новое"_s);
    QVERIFY(ok);

    // A rejected input dialog gives an empty string and clears ok.
    whenModal([](QWidget *w) { qobject_cast<QDialog *>(w)->reject(); });
    QCOMPARE(Messages::inputText(u"Новая запись"_s, u"Наименование"_s, u"Старое"_s, &ok), QString());
    QVERIFY(!ok);
}

void TestPlatformUi::saveFileWithFilterAndSuffix()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    whenModal([&](QWidget *w) {
        auto *dialog = qobject_cast<QFileDialog *>(w);
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), u"База данных"_s);
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
        QCOMPARE(dialog->defaultSuffix(), u"fdb"_s);
        QCOMPARE(dialog->nameFilters(),
                 (QStringList{u"(*.fdb) FireBird Database (*.fdb)"_s, u"(*.*) All Files (*)"_s}));
        // The name is chosen without a suffix, and the dialog adds "fdb", taken from the "*.fdb"
        // argument, which gives base.fdb.
        dialog->selectFile(dir.filePath(u"base"_s));
        QMetaObject::invokeMethod(dialog, "accept"); // as the Save button does
    });
    const QString chosen = Messages::saveFileName(u"База данных"_s, dir.path(),
                                                  u"(*.fdb) FireBird Database|*.fdb|(*.*) All Files|*.*"_s, u"*.fdb"_s);
    QCOMPARE(chosen, dir.filePath(u"base.fdb"_s));

    whenModal([](QWidget *w) { qobject_cast<QDialog *>(w)->reject(); });
    // Rejecting the directory dialog gives an empty path.
    QCOMPARE(Messages::existingDirectory(u"Папка"_s, dir.path()), QString());
}

void TestPlatformUi::shellUrls_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("url"); // "<file>": the given path as a local file
    QTest::newRow("https") << u"https://example.org/a?b=1"_s << u"https://example.org/a?b=1"_s;
    QTest::newRow("mailto") << u"mailto:office@example.org"_s << u"mailto:office@example.org"_s;
    QTest::newRow("www") << u"www.example.org"_s << u"http://www.example.org"_s;
    QTest::newRow("file url") << u"file:///tmp/a%20b.pdf"_s << u"file:///tmp/a%20b.pdf"_s;
    QTest::newRow("absolute path") << u"/tmp/no such/Письмо.pdf"_s << u"<file>"_s;
    QTest::newRow("empty") << QString() << QString();
}

void TestPlatformUi::shellUrls()
{
    QFETCH(QString, given);
    QFETCH(QString, url);
    const QUrl expected = url == u"<file>" ? QUrl::fromLocalFile(given) : QUrl(url);
    QCOMPARE(shellUrl(given), expected);
}

// Creates the QApplication that the widget dialogs need.
QTEST_MAIN(TestPlatformUi)
#include "test_platform_ui.moc"
