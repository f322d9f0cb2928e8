#include "case_files_book.h"

#include "book_combo.h"
#include "case_file_editor.h"
#include "dataset/dataset.h"
#include "date_edit.h"
#include "name_keys.h"
#include "platform/messages.h"

#include <QLineEdit>
#include <QPlainTextEdit>

using kv::data::Dataset;
using kv::data::DataModule;

CaseFilesBook::CaseFilesBook(QWidget *owner, bool mdiChild)
    : ReferenceBook(owner, mdiChild, books::caseFiles, QStringLiteral("fSp_Delo"))
{
}

void CaseFilesBook::insertRow() { runEditor(false); }

void CaseFilesBook::editRow() { runEditor(true); }

void CaseFilesBook::deleteCurrent() { deleteCurrentByStatement(); }

void CaseFilesBook::runEditor(bool editing)
{
    Dataset *ds = dataset();
    if (!ds || (editing && (!ds->isActive() || ds->isEmpty())))
        return;
    if (!caseFileEditorSlot)
        caseFileEditorSlot = new CaseFileEditor(this);
    const auto release = qScopeGuard([] { delete caseFileEditorSlot.data(); });
    CaseFileEditor &ed = *caseFileEditorSlot;
    const QVariant id = editing ? ds->fieldValue(QStringLiteral("ID")) : QVariant();
    if (editing) {
        // By key: the navigator's statement need not bring the number's text.
        ed.m_nomenclatureNumber->setText(books::nameByKey(QStringLiteral("SP_NOMENKLATURE"), QStringLiteral("NOM"),
                                                          ds->fieldValue(QStringLiteral("ID_SP_NOMENKLATURE"))));
        ed.m_number->setText(ds->fieldValue(QStringLiteral("NOM")).toString());
        ed.m_title->setPlainText(ds->fieldValue(QStringLiteral("NAIM")).toString());
        ed.m_startDate->setValue(ds->fieldValue(QStringLiteral("D1")).toDate());
        ed.m_endDate->setValue(ds->fieldValue(QStringLiteral("D2")).toDate());
    }
    if (ed.exec() != QDialog::Accepted)
        return;
    try {
        const QVariant number = books::keyByExactName(QStringLiteral("SP_NOMENKLATURE"), QStringLiteral("NOM"),
                                                      ed.m_nomenclatureNumber->text());
        if (number.isNull()) {
            kv::platform::Messages::warning(QStringLiteral("Предупреждение! Номер подразделения не найден!"));
            return;
        }
        QVariantMap params{{QStringLiteral("ID_SP_NOMENKLATURE"), number},
                           {QStringLiteral("NOM"), ed.m_number->text()},
                           {QStringLiteral("NAIM"), ed.m_title->toPlainText()},
                           {QStringLiteral("D1"), ed.m_startDate->paramValue()},
                           {QStringLiteral("D2"), ed.m_endDate->paramValue()}};
        if (editing)
            params.insert(QStringLiteral("ID"), id);
        runWrite(editing ? ds->updateSql() : ds->insertSql(), params);
        reopenAtFirst();
        if (editing)
            ds->locate(QStringLiteral("ID"), id);
    } catch (const std::exception &e) {
        DataModule::showError(e);
    }
}
