#pragma once
// "Выбор Адресата из справочника": the addressees in one column with incremental search,
// opened by F4 in the card's addressee editors. OK or a double click puts the current
// addressee into the addressee of the page the card shows.
#include <QDialog>
#include <QStringList>

class QTableWidget;
class RegistrationCard;

class AddresseePicker : public QDialog {
    Q_OBJECT
public:
    explicit AddresseePicker(QWidget *owner = nullptr);
    // The current row's ADR; empty when there is none.
    QString currentAddressee() const;

    QTableWidget *m_grid;

private:
    QStringList m_names;
};

namespace registration {

// Puts the addressee into edAdresat when the card shows its incoming page, into edAdr_isx
// when it shows its outgoing page; on the first page nothing changes.
void putAddressee(RegistrationCard *card, const QString &addressee);
// Shows the picker modally and puts the choice; the focus goes back to editor.
void pickAddressee(RegistrationCard *card, QWidget *editor);
// F4 in the card's two addressee editors opens the picker.
void installAddresseePicker(RegistrationCard *card);

} // namespace registration
