#pragma once
// The further addressees of an outgoing document (ISXOD_DOP_ADRESS), shown on the card's
// outgoing page with their three buttons, and the dialog in which one is typed or taken
// from the addressees book. Rows are written through the procedures ADD_, EDIT_ and
// DELETE_ISXOD_DOP_ADRESS, each in a unit of work of its own.
#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class QPlainTextEdit;
class QTableWidget;
class QToolButton;
class RegistrationCard;

namespace registration {

struct ExtraAddressee {
    int id = 0;
    QString text; // ADRESAT
};
// The rows of the document, in the order they were added.
QList<ExtraAddressee> readExtraAddressees(int documentKey);
void addExtraAddressee(int documentKey, const QString &text);
void changeExtraAddressee(int id, int documentKey, const QString &text);
void removeExtraAddressee(int id);

} // namespace registration

// "Ввод/редактирование доп. адресата": the text, with a button (also Ctrl+Down) that
// takes an addressee from the addressees book.
class ExtraAddresseeDialog : public QDialog {
    Q_OBJECT
public:
    explicit ExtraAddresseeDialog(const QString &text = {}, QWidget *owner = nullptr);
    QString text() const;
    void chooseFromBook();

    QPlainTextEdit *m_text;
    QToolButton *m_chooseFromBook;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// The grid of further addressees of the card's document with add, change and remove.
class ExtraAddresseesWindow : public QWidget {
    Q_OBJECT
public:
    ExtraAddresseesWindow(RegistrationCard *card, QWidget *parent);

    // Rereads the rows of the card's document (none for a document not stored yet).
    void reread();
    void addRow();
    void changeRow();
    void removeRow(); // at once, without a question
    int documentKey() const;

    QToolButton *m_add, *m_change, *m_remove;
    QTableWidget *m_grid;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Runs the dialog on text; the text entered, empty when cancelled or blank.
    QString ask(const QString &text);
    void afterCommand();
    QPointer<RegistrationCard> m_card;
    QList<registration::ExtraAddressee> m_rows;
};
