#include "case_file_editor.h"

#include "book_chooser.h"
#include "book_combo.h"
#include "date_edit.h"
#include "dataset/dataset.h"
#include "name_keys.h"
#include "nomenclature_numbers_book.h"
#include "text_limit.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using kv::data::Dataset;
using kv::data::DataModule;
using kv::widgets::BookCombo;
using kv::widgets::DateEdit;

CaseFileEditor::CaseFileEditor(QWidget *owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Добавление номера дела"));
    setModal(true);
    auto *form = new QFormLayout(this);
    m_nomenclatureNumber = new BookCombo(this);
    m_nomenclatureNumber->setObjectName(QStringLiteral("cbNomenklature"));
    form->addRow(QStringLiteral("Номер подразделения"), m_nomenclatureNumber);
    m_number = new QLineEdit(this);
    m_number->setObjectName(QStringLiteral("edNomDelo"));
    form->addRow(QStringLiteral("Номер дела"), m_number);
    m_title = new QPlainTextEdit(this);
    m_title->setObjectName(QStringLiteral("edNaimDelo"));
    m_title->setTabChangesFocus(true);
    m_title->setFixedHeight(fontMetrics().height() * 3 + 12);
    form->addRow(QStringLiteral("Наименование дела"), m_title);
    kv::widgets::limitText(m_number, QStringLiteral("SP_DELO"), QStringLiteral("NOM"), QStringLiteral("Номер дела"));
    kv::widgets::limitText(m_title, QStringLiteral("SP_DELO"), QStringLiteral("NAIM"), QStringLiteral("Наименование дела"));
    m_startDate = new DateEdit(this);
    m_startDate->setObjectName(QStringLiteral("edDat_nach"));
    form->addRow(QStringLiteral("Дата начала действия"), m_startDate);
    m_endDate = new DateEdit(this);
    m_endDate->setObjectName(QStringLiteral("edDat_Kon"));
    form->addRow(QStringLiteral("Дата окончания действия"), m_endDate);
    auto *buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    m_cancel = buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
    connect(m_nomenclatureNumber, &BookCombo::bookRequested, this, &CaseFileEditor::chooseNumber);
    try {
        fillNumbers();
    } catch (const std::exception &e) {
        DataModule::showError(e);
    }
}

void CaseFileEditor::fillNumbers()
{
    if (DataModule *dm = DataModule::instance())
        m_nomenclatureNumber->setItems(books::columnValues(dm->dSp_Nomenklature, QStringLiteral("NOM")));
}

void CaseFileEditor::chooseNumber()
{
    try {
        if (const auto number = books::chooseName(nomenclatureNumbersBookSlot, this, QStringLiteral("NOM"))) {
            fillNumbers();
            m_nomenclatureNumber->setText(*number);
        }
    } catch (const std::exception &e) {
        DataModule::showError(e);
    }
}
