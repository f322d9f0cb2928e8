#include "document_commands.h"

#include "core/data_module.h"
#include "dataset/dataset.h"
#include "list_window.h"
#include "platform/messages.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <map>

using kv::data::Dataset;
using kv::data::DataModule;

namespace {

std::map<DocumentWindow, DocumentWindowOpener> &openers()
{
    static std::map<DocumentWindow, DocumentWindowOpener> table;
    return table;
}

} // namespace

void setDocumentWindowOpener(DocumentWindow kind, DocumentWindowOpener opener)
{
    openers()[kind] = std::move(opener);
}

QString documentCommandText(DocumentWindow kind)
{
    switch (kind) {
    case DocumentWindow::ElectronicCopies: return QStringLiteral("Электронная копия документа");
    case DocumentWindow::Executors: return QStringLiteral("Исполнители документа");
    case DocumentWindow::Movement: return QStringLiteral("Сведения о движении документа");
    case DocumentWindow::IntermediateControl: return QStringLiteral("Промежуточный контроль документа");
    }
    return {};
}

void runDocumentCommand(ListWindow *list, DocumentWindow kind)
{
    DataModule *dm = DataModule::instance();
    Dataset *rows = list ? list->dataset() : nullptr;
    if (!dm || !rows || !rows->isActive() || rows->isEmpty())
        return;
    const int id = rows->fieldValue(QStringLiteral("ID")).toInt();
    if (id <= 0)
        return;
    const DocumentWindowOpener opener = openers().count(kind) ? openers()[kind] : DocumentWindowOpener();
    if (!opener) {
        kv::platform::Messages::information(QStringLiteral("Эта функция пока недоступна."));
        return;
    }
    // The detail follows the list's current row while the window is open; the guard gives
    // it back its usual master however the window ends.
    Dataset *detail = nullptr;
    switch (kind) {
    case DocumentWindow::ElectronicCopies: detail = dm->dFile_Doc; break;
    case DocumentWindow::Executors: detail = dm->dsIspoln_Doc; break;
    case DocumentWindow::Movement: detail = dm->dsVxod; break;
    case DocumentWindow::IntermediateControl: detail = dm->dKontrol; break;
    }
    if (!detail)
        return;
    Dataset::MasterGuard follow(*detail, rows, QStringLiteral("ID"), QStringLiteral("ID"));
    if (kind == DocumentWindow::Movement) {
        // Only a document with its incoming record has a movement.
        if (!detail->isActive() || detail->isEmpty() ||
            detail->fieldValue(QStringLiteral("ID_REG")).toInt() != id)
            return;
    }
    opener(list, id);
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

QAction *addDocumentCommand(ListWindow *list, DocumentWindow kind)
{
    auto *a = new QAction(documentCommandText(kind), list);
    QObject::connect(a, &QAction::triggered, list, [list, kind] {
        try {
            runDocumentCommand(list, kind);
        } catch (const std::exception &e) {
            DataModule::showError(e);
        }
    });
    list->m_functionsMenu->addAction(a);
    list->m_gridMenu->addAction(a);
    return a;
}
