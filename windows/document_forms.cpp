#include "document_forms.h"

#include "core/data_module.h"
#include "platform/messages.h"
#include "report_window.h"
#include "wait_cursor.h"

namespace kv::windows {

const QList<DocumentFormCommand> &documentFormCommands()
{
    // The movement form's failure reads as the resolution's: both are "the resolution" to
    // the records office.
    static const QList<DocumentFormCommand> commands{
        {DocumentForm::RegistrationCard, QStringLiteral("Регистрационная карточка входящего документа"),
         QStringLiteral("Print_Reg_Card"),
         QStringLiteral("Ошибка печати рег. карточки документа!!! Обратитесь к администратору!!!")},
        {DocumentForm::Resolution, QStringLiteral("Резолюция документа"), QStringLiteral("Print_Resolucy"),
         QStringLiteral("Ошибка печати резолюции документа!!! Обратитесь к администратору!!!")},
        {DocumentForm::Movement, QStringLiteral("Сведения о движении документа"), QStringLiteral("Print_Move"),
         QStringLiteral("Ошибка печати резолюции документа!!! Обратитесь к администратору!!!")},
    };
    return commands;
}

const DocumentFormCommand &documentFormCommand(DocumentForm form)
{
    for (const DocumentFormCommand &c : documentFormCommands())
        if (c.form == form)
            return c;
    return documentFormCommands().front();
}

ReportWindow *printDocumentForm(DocumentForm form, int documentKey, QWidget *parent)
{
    using kv::data::DataModule;
    const DocumentFormCommand &command = documentFormCommand(form);
    DataModule *dm = DataModule::instance();
    if (!dm)
        return nullptr;
    try {
        WaitCursor wait;
        // The card row is read anew for every print, so a change saved in between shows.
        if (dm->dReg_Card->isActive())
            dm->dReg_Card->close();
        dm->dReg_Card->setParam(QStringLiteral("P_ID"), documentKey);
        dm->dReg_Card->open();
        // A missing template has been reported: the template loaded before (another
        // form) is not printed in its place.
        if (!dm->loadReport(command.templateParam))
            return nullptr;
        ReportWindow *w = ReportWindow::showReport(dm->report, parent);
        // These forms mark nothing when printed.
        w->setAfterPrint(nullptr);
        return w;
    } catch (const kv::fb::Error &e) {
        if (e.connectionLost())
            return nullptr;
        kv::platform::Messages::error(command.errorText);
    } catch (const std::exception &) {
        kv::platform::Messages::error(command.errorText);
    }
    return nullptr;
}

} // namespace kv::windows
