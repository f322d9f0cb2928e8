/*
 * Dialog that loads a SQL script into an editor and runs it through ScriptEngine against this
 * workstation's database. It can also put connect statements for that database at the cursor's
 * line. During a run, each statement and each error is written to a read-only report page. The
 * buttons are numbered 1 to 3 in the order open, generate connect, run. runScript sets the
 * engine's default credentials and callbacks before running, and switches to the report page so
 * output shows as it arrives.
 */
#include "script_runner_window.h"

#include "core/schema.h"
#include "core/workstation.h"
#include "platform/messages.h"
#include "script/script_engine.h"
#include "wait_cursor.h"

#include <QCoreApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBlock>
#include <QVBoxLayout>

using kv::platform::Messages;

ScriptRunnerWindow::ScriptRunnerWindow(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fTestDll"));
    setWindowTitle(QStringLiteral("Выполнение SQL скриптов над базой данных документов"));
    resize(760, 560);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("Pages"));
    m_scriptPage = new QWidget;
    auto *sl = new QVBoxLayout(m_scriptPage);
    sl->addWidget(new QLabel(QStringLiteral("Текст скрипта")));
    m_script = new QPlainTextEdit;
    m_script->setObjectName(QStringLiteral("mScript"));
    m_script->setLineWrapMode(QPlainTextEdit::NoWrap);
    sl->addWidget(m_script);
    auto *buttons = new QHBoxLayout;
    m_open = new QPushButton(QStringLiteral("1. Обзор..."));
    m_generateConnect = new QPushButton(QStringLiteral("2. Генерация подключение к БД"));
    m_run = new QPushButton(QStringLiteral("3. Выполнить"));
    buttons->addWidget(m_open);
    buttons->addWidget(m_generateConnect);
    buttons->addWidget(m_run);
    buttons->addStretch();
    sl->addLayout(buttons);
    m_pages->addTab(m_scriptPage, QStringLiteral("Скрипт БД"));

    m_outputPage = new QWidget;
    m_outputPage->setObjectName(QStringLiteral("tsOutput"));
    auto *ol = new QVBoxLayout(m_outputPage);
    m_log = new QPlainTextEdit;
    m_log->setObjectName(QStringLiteral("mLog"));
    m_log->setReadOnly(true);
    m_log->setLineWrapMode(QPlainTextEdit::NoWrap);
    ol->addWidget(m_log);
    m_pages->addTab(m_outputPage, QStringLiteral("Отчет"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);

    connect(m_open, &QPushButton::clicked, this, &ScriptRunnerWindow::openScript);
    connect(m_generateConnect, &QPushButton::clicked, this, &ScriptRunnerWindow::generateConnect);
    connect(m_run, &QPushButton::clicked, this, &ScriptRunnerWindow::runScript);
}

void ScriptRunnerWindow::openScript()
{
    // The file dialog starts in the upgrade folder under the schema directory.
    const QString startDir = QDir(kv::data::schemaDir()).filePath(QStringLiteral("upgrade"));
    const QString file = Messages::openFileName(QStringLiteral("Открыть"), startDir,
                                                QStringLiteral("(*.sql) InterBase SQL script files|*.sql|(*.*) All Files|*.*"),
                                                QStringLiteral("*.sql"));
    if (!file.isEmpty()) {
        WaitCursor wait;
        QString error;
        // A non-empty error is shown instead, and the editor keeps its text.
        const QString text = kv::data::ScriptEngine::readScriptFile(file, &error);
        if (error.isEmpty())
            m_script->setPlainText(text);
        else
            Messages::error(error);
    }
    // The working directory goes back to the application folder after every call, whether or not a
    // file was picked.
    QDir::setCurrent(QCoreApplication::applicationDirPath());
}

void ScriptRunnerWindow::generateConnect()
{
    const kv::data::WorkstationSettings s = kv::data::WorkstationSettings::load();
    // The password is not written into the visible text: the engine takes it from the
    // installation's stored credentials when a connect statement carries none.
    const QString lines = QStringLiteral("SET SQL DIALECT 3;\nSET NAMES WIN1251;\nconnect \"%1\" user 'SYSDBA';\n")
                              .arg(s.databaseName());
    // The statements go at the start of the cursor's current line, ahead of that line's text, not
    // at the start of the document.
    QTextCursor c = m_script->textCursor();
    c.movePosition(QTextCursor::StartOfBlock);
    c.insertText(lines);
}

void ScriptRunnerWindow::appendLog(const QString &text)
{
    m_log->appendPlainText(text);
}

void ScriptRunnerWindow::runScript()
{
    // The previous run's report is cleared even when the script then turns out empty.
    m_log->clear();
    // A script of only whitespace counts as not loaded.
    if (m_script->toPlainText().trimmed().isEmpty()) {
        Messages::warning(QStringLiteral("Скрипт не загружен! Для загрузки воспользуйтесь кнопкой \"Обзор...\""));
        return;
    }
    m_pages->setCurrentWidget(m_outputPage);
    kv::data::ScriptEngine engine;
    const kv::data::StartupCredentials cred = kv::data::StartupCredentials::load();
    // The stored password goes only to this workstation's database.
    engine.setDefaultCredentials(cred.user, cred.password, kv::data::WorkstationSettings::load().databaseName());
    kv::data::ScriptEngine::Callbacks cb;
    // Each error is logged between marker lines, with the failing statement above the message.
    cb.error = [this](const QString &statement, const QString &error) {
        appendLog(QStringLiteral("------- STATEMENT --------"));
        appendLog(statement);
        appendLog(QStringLiteral("-------   ERROR   --------"));
        appendLog(error);
        return 0;
    };
    cb.before = [this](int, const QString &statement) {
        appendLog(statement);
        // Lets the log repaint between statements while ignoring clicks and keys, so the script
        // cannot be edited or run again mid-way.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return 0;
    };
    // The after callback turns a failed statement into 1 and a successful one into 0.
    cb.after = [](int, bool ok) { return ok ? 0 : 1; };
    engine.setCallbacks(cb);
    {
        // The wait cursor lives only for the run, so it is gone before the final message box.
        WaitCursor wait;
        engine.run(m_script->toPlainText());
    }
    Messages::information(QStringLiteral("Скрипт успешно выполнен!"));
}
