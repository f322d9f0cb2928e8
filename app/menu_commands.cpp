#include "menu_commands.h"

#include "core/backup.h"
#include "core/data_module.h"
#include "main_window.h"
#include "params_window.h"
#include "wait_cursor.h"
#include "platform/messages.h"
#include "platform/shell.h"
#include "script_runner_window.h"
#include "server_login_dialog.h"
#include "service_output_window.h"
#include "user_switching.h"

#include <QDir>
#include <QScopeGuard>

using kv::data::DataModule;
using kv::platform::Messages;

namespace kv::app {

const QString kNotAvailableText = QStringLiteral("Эта функция ещё не доступна.");
const QString kAdministratorsOnlyText = QStringLiteral("Эта функция доступна только администратору.");
const QString kRegistrarsOnlyText = QStringLiteral("Эта функция доступна только администратору и делопроизводителю.");

namespace {

DataModule &dataModule()
{
    DataModule *dm = DataModule::instance();
    if (!dm)
        throw kv::fb::Error::client(QStringLiteral("Нет соединения с БД!"));
    return *dm;
}

void backupDatabase(MainWindow &frame)
{
    DialogServiceLogin login(&frame);
    ServiceOutputWindow progress(&frame);
    kv::data::BackupDB(dataModule(), {login, progress});
}

// The connection is closed for the restore and opened again afterwards, also when the
// restore was cancelled or failed.
void restoreDatabase(MainWindow &frame)
{
    DataModule &dm = dataModule();
    dm.disconnectDb();
    const auto reconnect = qScopeGuard([&dm] {
        try {
            if (!dm.connected())
                dm.connectDb();
            dm.openDatasets();
        } catch (const std::exception &e) {
            DataModule::showError(e);
        }
    });
    DialogServiceLogin login(&frame);
    ServiceOutputWindow progress(&frame);
    kv::data::RestoreDB(dm, {login, progress});
}

void runScripts(MainWindow &frame)
{
    ScriptRunnerWindow runner(&frame);
    runner.exec();
}

// The report templates are files of the local data folder; their editor is the one
// the desktop has for them.
void editReportTemplate(MainWindow &)
{
    const DataModule &dm = dataModule();
    QString folder = dm.LocalDataPath + QStringLiteral("/reports");
    if (!QDir(folder).exists())
        folder = dm.LocalDataPath;
    const QString path = Messages::openFileName(QStringLiteral("Редактор шаблонов документов для печати"), folder,
                                                QStringLiteral("Шаблоны документов (*.html *.htm);;Все файлы (*)"));
    if (path.isEmpty())
        return;
    if (!kv::platform::openWithDesktop(path))
        Messages::warning(QStringLiteral("Не удалось открыть шаблон ") + path);
}

// The parameters window, at most one; its row-limit button runs the main window's dialog.
void openProgramParameters(MainWindow &frame)
{
    if (kv::admin::ParamsWindow *open = kv::admin::ParamsWindow::openWindow()) {
        Messages::warning(kv::admin::kParamsAlreadyOpenText);
        open->activateWindow();
        return;
    }
    WaitCursor wait;
    auto *w = new kv::admin::ParamsWindow(&frame, true, [&frame] { frame.askRowLimit(); });
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
}

using A = CommandAccess;

// The item texts are stored in MENU rows: they stay exactly as they are.
const std::vector<MenuCommand> kCommands = {
    // the registration card
    {"Регистрация нового документа", A::Everyone, [](MainWindow &f) { f.newDocument(); }},
    {"Картотека документов", A::Everyone, [](MainWindow &f) { f.openCardIndex(); }},
    {"Входящие документы - контроль(Ответственные исполнители)", A::Everyone,
     [](MainWindow &f) { f.openIncomingList(); }},
    {"Входящие документы (Сведения о движении документов)", A::Everyone,
     [](MainWindow &f) { f.openIncomingStateList(); }},
    {"Входящие документы - контроль(Дополнительные сроки)", A::Everyone,
     [](MainWindow &f) { f.openIncomingExtraControlList(); }},
    {"Входящие документы - контроль(Все сроки)", A::Everyone, [](MainWindow &f) { f.openDeadlinesList(); }},
    {"Исходящие документы", A::Everyone, [](MainWindow &f) { f.openOutgoingList(); }},
    {"Электронные копии документов", A::Everyone, [](MainWindow &f) { f.openElectronicCopiesList(); }},
    // the control window, first kind of control
    {"Контроль за исполнением входящих документов", A::Everyone, [](MainWindow &f) { f.openControl(0); }},
    {"Нарушение срока ознакомления с документами", A::Everyone, [](MainWindow &f) { f.openAcquaintanceJournal(); }},
    {"Журнал входящих документов", A::Everyone, [](MainWindow &f) { f.openIncomingJournal(); }},
    {"Журнал исходящих документов", A::Everyone, [](MainWindow &f) { f.openOutgoingJournal(); }},
    // the register window, incoming and outgoing
    {"Реестры входящих документов", A::Everyone, [](MainWindow &f) { f.openRegisters(0, true); }},
    {"Реестры исходящих документов", A::Everyone, [](MainWindow &f) { f.openRegisters(1, true); }},
    {"Вид корреспонденции", A::Everyone, [](MainWindow &f) { f.openCorrespondenceKinds(); }},
    {"Вид документов", A::Everyone, [](MainWindow &f) { f.openDocumentKinds(); }},
    {"Должности", A::Everyone, [](MainWindow &f) { f.openPositions(); }},
    {"Структурные подразделения и службы", A::Everyone, [](MainWindow &f) { f.openDepartments(); }},
    {"Ответственные и исполнители документов", A::Everyone, [](MainWindow &f) { f.openEmployees(); }},
    {"Адресаты", A::Everyone, [](MainWindow &f) { f.openAddressees(); }},
    {"Марки для почтовых конвертов", A::Everyone, [](MainWindow &f) { f.openMarks(); }},
    {"Номера подразделений", A::Everyone, [](MainWindow &f) { f.openNomenclatureNumbers(); }},
    {"Номера дел", A::Everyone, [](MainWindow &f) { f.openCaseFiles(); }},
    // the organisation structure and the nomenclature tree
    {"Ответственные и исполнители по подразделениям", A::Everyone, [](MainWindow &f) { f.openStructure(); }},
    {"Номера дел по подразделениям", A::Everyone, [](MainWindow &f) { f.openNomenclature(); }},
    // the current registration counters
    {"Рег.номер входящего документа", A::Registrars, [](MainWindow &f) { f.m_editIncomingCounter->trigger(); }},
    {"Рег.номер исходящего документа", A::Registrars, [](MainWindow &f) { f.m_editOutgoingCounter->trigger(); }},
    // users and roles, program parameters
    {"Пользователи и роли", A::Administrators, showUsersWindow},
    {"Параметры программы", A::Administrators, openProgramParameters},
    {"Архивирование БД", A::Administrators, backupDatabase},
    {"Восстановление БД из архива", A::Administrators, restoreDatabase},
    {"Выполнение SQL скриптов", A::Administrators, runScripts},
    {"Редактор шаблонов документов для печати", A::Administrators, editReportTemplate},
    {"Производственный календарь", A::Administrators, [](MainWindow &f) { f.openNonWorkingDays(); }},
    {"Журнал изменений", A::Administrators, [](MainWindow &f) { f.openChangeHistory(); }},
};

} // namespace

const std::vector<MenuCommand> &menuCommands() { return kCommands; }

const MenuCommand *findMenuCommand(const QString &text)
{
    for (const MenuCommand &c : kCommands)
        if (text == QString::fromUtf8(c.text))
            return &c;
    return nullptr;
}

bool mayRun(CommandAccess access, const QString &roleKey)
{
    const QString role = roleKey.trimmed().toUpper();
    const bool administrator = kv::data::DataModule::isAdministratorRole(role);
    switch (access) {
    case CommandAccess::Everyone:
        return true;
    case CommandAccess::Registrars:
        return administrator || role == QLatin1String("SECRETAR");
    case CommandAccess::Administrators:
        return administrator;
    }
    return false;
}

CommandOutcome runMenuCommand(MainWindow &frame, const QString &text)
{
    const MenuCommand *command = findMenuCommand(text);
    if (!command)
        return CommandOutcome::Unknown;
    const DataModule *dm = DataModule::instance();
    if (!mayRun(command->access, dm ? dm->roleName : QString())) {
        Messages::warning(command->access == CommandAccess::Registrars ? kRegistrarsOnlyText
                                                                        : kAdministratorsOnlyText);
        return CommandOutcome::Refused;
    }
    if (!command->run) {
        Messages::information(kNotAvailableText);
        return CommandOutcome::NotAvailable;
    }
    command->run(frame);
    return CommandOutcome::Ran;
}

} // namespace kv::app
