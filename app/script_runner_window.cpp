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

TfTestDll::TfTestDll(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fTestDll"));
    setWindowTitle(QStringLiteral("Выполнение SQL скриптов над базой данных документов"));
    resize(760, 560);

    Pages = new QTabWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    tsScript = new QWidget;
    auto *sl = new QVBoxLayout(tsScript);
    sl->addWidget(new QLabel(QStringLiteral("Текст скрипта")));
    mScript = new QPlainTextEdit;
    mScript->setObjectName(QStringLiteral("mScript"));
    mScript->setLineWrapMode(QPlainTextEdit::NoWrap);
    sl->addWidget(mScript);
    auto *buttons = new QHBoxLayout;
    btnOpen = new QPushButton(QStringLiteral("1. Обзор..."));
    btnConnect = new QPushButton(QStringLiteral("2. Генерация подключение к БД"));
    btnRun = new QPushButton(QStringLiteral("3. Выполнить"));
    buttons->addWidget(btnOpen);
    buttons->addWidget(btnConnect);
    buttons->addWidget(btnRun);
    buttons->addStretch();
    sl->addLayout(buttons);
    Pages->addTab(tsScript, QStringLiteral("Сктипт БД"));

    tsOutput = new QWidget;
    tsOutput->setObjectName(QStringLiteral("tsOutput"));
    auto *ol = new QVBoxLayout(tsOutput);
    mLog = new QPlainTextEdit;
    mLog->setObjectName(QStringLiteral("mLog"));
    mLog->setReadOnly(true);
    mLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    ol->addWidget(mLog);
    Pages->addTab(tsOutput, QStringLiteral("Отчет"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Pages);

    connect(btnOpen, &QPushButton::clicked, this, &TfTestDll::btnOpenClick);
    connect(btnConnect, &QPushButton::clicked, this, &TfTestDll::btnConnectClick);
    connect(btnRun, &QPushButton::clicked, this, &TfTestDll::btnRunClick);
}

void TfTestDll::btnOpenClick()
{
    const QString startDir = QDir(kv::data::schemaDir()).filePath(QStringLiteral("upgrade"));
    const QString file = Messages::openFileName(QStringLiteral("Открыть"), startDir,
                                                QStringLiteral("(*.sql) InterBase SQL script files|*.sql|(*.*) All Files|*.*"),
                                                QStringLiteral("*.sql"));
    if (!file.isEmpty()) {
        WaitCursor wait;
        QString error;
        const QString text = kv::data::ScriptEngine::readScriptFile(file, &error);
        if (error.isEmpty())
            mScript->setPlainText(text);
        else
            Messages::error(error);
    }
    QDir::setCurrent(QCoreApplication::applicationDirPath());
}

void TfTestDll::btnConnectClick()
{
    const kv::data::WorkstationSettings s = kv::data::WorkstationSettings::load();
    // The password is not written into the visible text: the engine takes it from the
    // installation's stored credentials when a connect statement carries none.
    const QString lines = QStringLiteral("SET SQL DIALECT 3;\nSET NAMES WIN1251;\nconnect \"%1\" user 'SYSDBA';\n")
                              .arg(s.databaseName());
    QTextCursor c = mScript->textCursor();
    c.movePosition(QTextCursor::StartOfBlock);
    c.insertText(lines);
}

void TfTestDll::appendLog(const QString &text)
{
    mLog->appendPlainText(text);
}

void TfTestDll::btnRunClick()
{
    mLog->clear();
    if (mScript->toPlainText().trimmed().isEmpty()) {
        Messages::warning(QStringLiteral("Скрипт не загружен! Для загрузки воспользуйтесь кнопкой \"Обзор...\""));
        return;
    }
    Pages->setCurrentWidget(tsOutput);
    kv::data::ScriptEngine engine;
    const kv::data::StartupCredentials cred = kv::data::StartupCredentials::load();
    engine.setDefaultCredentials(cred.user, cred.password);
    kv::data::ScriptEngine::Callbacks cb;
    cb.error = [this](const QString &statement, const QString &error) {
        appendLog(QStringLiteral("------- STATEMENT --------"));
        appendLog(statement);
        appendLog(QStringLiteral("-------   ERROR   --------"));
        appendLog(error);
        return 0;
    };
    cb.before = [this](int, const QString &statement) {
        appendLog(statement);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return 0;
    };
    cb.after = [](int, bool ok) { return ok ? 0 : 1; };
    engine.setCallbacks(cb);
    {
        WaitCursor wait;
        engine.run(mScript->toPlainText());
    }
    Messages::information(QStringLiteral("Крипт успешно выполнен!"));
}
