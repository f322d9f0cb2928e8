// The message facade with the scripted backend of tests, and the stderr fallback used
// when no backend is installed.
#include "platform/messages.h"
#include "platform/scripted_messages.h"

#include <QFile>
#include <QTemporaryFile>
#include <QTest>

#include <cstdio>
#include <unistd.h>

using namespace kv::platform;
using namespace Qt::StringLiterals;
using Kind = Messages::Kind;
using Answer = Messages::Answer;

// Each ScriptedMessages object installs itself as the backend for as long as it exists, as
// backendsNestLikeScopes checks.
class TestMessages : public QObject {
    Q_OBJECT
private slots:
    void answersInOrder();
    void unscriptedBoxesGetSafeAnswers();
    void mismatchedReplyWaits();
    void textsAndCaptions_data();
    void textsAndCaptions();
    void backendsNestLikeScopes();
    void stderrWithoutBackend();
    void fileFilters_data();
    void fileFilters();
};

// Replies are used in the order they were scripted. An expected text only has to appear within the
// shown text: "Удалить" matches "Удалить документ?" and "успешн" matches the information text.
void TestMessages::answersInOrder()
{
    ScriptedMessages msgs;
    msgs.expectQuestion(Answer::Yes, u"Удалить"_s)
        .expectQuestion(Answer::No, u"Повторить?"_s, Kind::WarningQuestion)
        .expectInput(u"Новая папка"_s, u"Имя"_s)
        .expectPath(Kind::SaveFile, u"/tmp/list.xlsx"_s)
        .expectPath(Kind::OpenFile, QString())
        .expect(Kind::Information, u"успешн"_s);

    // The scripted Yes wins over the No the caller passed as its default.
    QCOMPARE(Messages::question(u"Удалить документ?"_s, Answer::No), Answer::Yes);
    QCOMPARE(Messages::warningQuestion(u"Отсутствует соединение с БД! Повторить?"_s), Answer::No);
    bool ok = false;
    QCOMPARE(Messages::inputText(u"Папка"_s, u"Имя папки"_s, u"x"_s, &ok), u"Новая папка"_s);
    QVERIFY(ok);
    // For a file dialog the recorded text is the start directory, which is what at(3).text checks.
    QCOMPARE(Messages::saveFileName(u"Экспорт"_s, u"/tmp"_s, u"Excel|*.xlsx"_s, u"xlsx"_s), u"/tmp/list.xlsx"_s);
    QCOMPARE(Messages::openFileName(u"Файл"_s), QString()); // scripted cancel
    Messages::information(u"Регистрация успешна завершена!"_s);

    // clean() is true only when every reply was used and no box went unscripted; report() explains
    // otherwise.
    QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
    QCOMPARE(msgs.shown().size(), 6);
    QCOMPARE(msgs.shown().at(2).caption, u"Папка"_s);
    QCOMPARE(msgs.shown().at(2).text, u"Имя папки"_s);
    QCOMPARE(msgs.shown().at(3).text, u"/tmp"_s);
}

// With nothing scripted, each box is recorded as unexpected and gets the answer that does nothing:
// No even when the caller's default is Yes, empty input with ok cleared, and empty paths.
void TestMessages::unscriptedBoxesGetSafeAnswers()
{
    ScriptedMessages msgs;
    Messages::warning(u"Программа уже запущена!"_s);
    QCOMPARE(Messages::question(u"Сохранить?"_s, Answer::Yes), Answer::No);
    bool ok = true;
    QCOMPARE(Messages::inputText(u"Ввод"_s, u"Имя"_s, u"по умолчанию"_s, &ok), QString());
    QVERIFY(!ok);
    QCOMPARE(Messages::openFileName(u"Файл"_s), QString());
    QCOMPARE(Messages::existingDirectory(u"Папка"_s, u"/tmp"_s), QString());

    QCOMPARE(msgs.unexpected().size(), 5);
    QCOMPARE(msgs.unexpected().first().kind, Kind::Warning);
    QCOMPARE(msgs.unexpected().first().text, u"Программа уже запущена!"_s);
    QVERIFY(!msgs.clean());
    // A report line gives the kind, the default caption in brackets, then the text.
    QVERIFY(msgs.report().contains(u"UNEXPECTED warning [Внимание!] Программа уже запущена!"_s));

    // clear() drops the records and any script, so clean() is true again.
    msgs.clear();
    QVERIFY(msgs.shown().isEmpty());
    QVERIFY(msgs.clean());
}

// A box that does not match the front reply does not use it up: the box is recorded as unexpected
// and the reply waits for a matching box.
void TestMessages::mismatchedReplyWaits()
{
    ScriptedMessages msgs;
    msgs.expect(Kind::Error, u"Обратитесь к администратору"_s).expectQuestion(Answer::Yes);

    Messages::warning(u"Внимание: не то окно"_s); // wrong kind
    Messages::error(u"Ошибка сети"_s); // right kind, wrong text
    // Both replies are still waiting after the two mismatched boxes.
    QCOMPARE(msgs.pending(), 2);
    Messages::error(u"Ошибка открытия таблицы БД! Обратитесь к администратору"_s);
    QCOMPARE(Messages::question(u"Продолжить?"_s), Answer::Yes);

    QCOMPARE(msgs.pending(), 0);
    QCOMPARE(msgs.unexpected().size(), 2);
    QCOMPARE(msgs.shown().size(), 4);
    // Index 2 is the error box that matched, so it is marked as scripted.
    QVERIFY(msgs.shown().at(2).scripted);

    // A reply that no box used is reported too.
    msgs.clear();
    msgs.expect(Kind::Information, u"Соединение восстановлено."_s);
    // A reply that was never used is enough to make clean() false.
    QVERIFY(!msgs.clean());
    QVERIFY(msgs.report().contains(u"not shown: information Соединение восстановлено."_s));
}

void TestMessages::textsAndCaptions_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("caption");
    QTest::newRow("warning") << Kind::Warning << u"Внимание!"_s;
    QTest::newRow("information") << Kind::Information << u"Информация"_s;
    QTest::newRow("error") << Kind::Error << u"Ошибка"_s;
    QTest::newRow("question") << Kind::Question << u"Подтверждение"_s;
    QTest::newRow("warning question") << Kind::WarningQuestion << u"Внимание!"_s;
}

// Passing an empty caption must give the default caption for the kind, and a given caption must be
// kept as is.
void TestMessages::textsAndCaptions()
{
    QFETCH(Kind, kind);
    QFETCH(QString, caption);
    // Passed through exactly: markup, line breaks in either order, trailing blanks.
    const QString text = u"Текущая версия БД - 3.4.4. \n\rВнимание! <b>не жирный</b> & \"кавычки\"  "_s;
    ScriptedMessages msgs;
    // The question calls return an Answer, which is discarded so that every branch returns void.
    // The message calls already return void, which a void lambda may return.
    const auto show = [&](const QString &givenCaption) {
        switch (kind) {
        case Kind::Warning:
            return Messages::warning(text, givenCaption);
        case Kind::Information:
            return Messages::information(text, givenCaption);
        case Kind::Error:
            return Messages::error(text, givenCaption);
        case Kind::Question:
            Messages::question(text, Answer::Yes, givenCaption);
            return;
        default:
            Messages::warningQuestion(text, Answer::Yes, givenCaption);
            return;
        }
    };
    show(QString());
    show(u"Свой заголовок"_s);
    QCOMPARE(msgs.shown().size(), 2);
    QCOMPARE(msgs.shown().at(0).kind, kind);
    QCOMPARE(msgs.shown().at(0).text, text);
    QCOMPARE(msgs.shown().at(0).caption, caption);
    QCOMPARE(Messages::defaultCaption(kind), caption);
    QCOMPARE(msgs.shown().at(1).caption, u"Свой заголовок"_s);
}

// Backends form a stack: destroying one restores the one installed before it, and a
// ScopedMessageBackend with nullptr switches back to the stderr fallback until it ends.
void TestMessages::backendsNestLikeScopes()
{
    QCOMPARE(Messages::backend(), nullptr);
    {
        ScriptedMessages outer;
        {
            ScriptedMessages inner;
            QCOMPARE(Messages::backend(), &inner);
            Messages::warning(u"inner"_s);
            QCOMPARE(inner.shown().size(), 1);
        }
        QCOMPARE(Messages::backend(), &outer);
        {
            ScopedMessageBackend none(nullptr);
            QCOMPARE(Messages::backend(), nullptr);
        }
        QCOMPARE(Messages::backend(), &outer);
        QVERIFY(outer.shown().isEmpty());
    }
    QCOMPARE(Messages::backend(), nullptr);
}

// Standard error is pointed at a temporary file with dup2 and restored afterwards. stderr is
// flushed before each swap so that buffered output reaches the right place.
void TestMessages::stderrWithoutBackend()
{
    QCOMPARE(Messages::backend(), nullptr);
    QTemporaryFile capture;
    QVERIFY(capture.open());
    std::fflush(stderr);
    // Keeps a copy of the original stderr descriptor so it can be put back.
    const int saved = ::dup(STDERR_FILENO);
    QVERIFY(::dup2(capture.handle(), STDERR_FILENO) >= 0);

    Messages::warning(u"Программа уже запущена! Возможно она свернута и находится на панели задач."_s);
    const Answer yes = Messages::question(u"Выйти?"_s, Answer::Yes);
    const Answer no = Messages::question(u"Удалить?"_s, Answer::No);
    bool ok = true;
    const QString input = Messages::inputText(u"Ввод"_s, u"Имя"_s, u"x"_s, &ok);
    const QString file = Messages::openFileName(u"Файл"_s);

    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);

    QCOMPARE(yes, Answer::Yes); // nobody to ask: the caller's default
    QCOMPARE(no, Answer::No);
    QVERIFY(!ok);
    QVERIFY(input.isEmpty());
    QVERIFY(file.isEmpty());
    QFile out(capture.fileName());
    QVERIFY(out.open(QIODevice::ReadOnly));
    const QString printed = QString::fromUtf8(out.readAll());
    // Only the start is compared, because the later calls may print more lines. Each line has the
    // form "caption: text".
    QVERIFY2(printed.startsWith(
                 u"Внимание!: Программа уже запущена! Возможно она свернута и находится на панели задач.\n"
                 "Подтверждение: Выйти?\n"_s),
             qPrintable(printed));
}

// "description|pattern" pairs become "description (pattern)" joined by ";;". "*.*" becomes "*",
// and ';' between patterns becomes a blank. A filter already in Qt's form passes through
// unchanged.
void TestMessages::fileFilters_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("qt");
    QTest::newRow("pairs") << u"(*.fdb) FireBird Database|*.fdb|(*.*) All Files|*.*"_s
                           << u"(*.fdb) FireBird Database (*.fdb);;(*.*) All Files (*)"_s;
    QTest::newRow("several patterns") << u"Картинки|*.jpg;*.bmp"_s << u"Картинки (*.jpg *.bmp)"_s;
    QTest::newRow("already Qt") << u"Text (*.txt);;All (*)"_s << u"Text (*.txt);;All (*)"_s;
    QTest::newRow("none") << QString() << QString();
}

void TestMessages::fileFilters()
{
    QFETCH(QString, given);
    QFETCH(QString, qt);
    QCOMPARE(toQtFileFilter(given), qt);
    // plainSuffix drops a leading "*." or "." and leaves a bare suffix as it is.
    for (const QString &s : {u"*.fdb"_s, u".fdb"_s, u"fdb"_s})
        QCOMPARE(plainSuffix(s), u"fdb"_s);
    QCOMPARE(plainSuffix(QString()), QString());
}

// No QApplication is created, so nothing here can show a widget.
QTEST_APPLESS_MAIN(TestMessages)
#include "test_messages.moc"
