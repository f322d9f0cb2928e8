/*
 * Builds the modal dialog for entering an addressee: two labelled multi-line fields tied by
 * limitText to the ADR and ADRESS columns of SP_ADRESAT, and OK and Отмена buttons wired to accept
 * and reject. The caller fills m_addressee and m_address, runs the dialog and reads them back
 * directly.
 */
#include "addressee_editor.h"

#include "text_limit.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

AddresseeEditor::AddresseeEditor(QWidget *owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Ввод адресата"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    // Each field gets its label above it and stretch 1, so the two edits share any extra height
    // equally. Tab moves focus instead of typing a tab, so the keyboard can reach the buttons.
    auto field = [this, layout](const QString &label, const QString &name) {
        layout->addWidget(new QLabel(label, this));
        auto *edit = new QPlainTextEdit(this);
        edit->setObjectName(name);
        edit->setTabChangesFocus(true);
        layout->addWidget(edit, 1);
        return edit;
    };
    m_addressee = field(QStringLiteral("Наименование адресата:"), QStringLiteral("edAdresat"));
    m_address = field(QStringLiteral("Адрес местонахождения:"), QStringLiteral("edAdress"));
    // The table, column and label passed here tie each field to its database column, with the
    // label as the field's human-readable name.
    kv::widgets::limitText(m_addressee, QStringLiteral("SP_ADRESAT"), QStringLiteral("ADR"),
                           QStringLiteral("Наименование адресата"));
    kv::widgets::limitText(m_address, QStringLiteral("SP_ADRESAT"), QStringLiteral("ADRESS"),
                           QStringLiteral("Адрес местонахождения"));
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(460, 260);
}
