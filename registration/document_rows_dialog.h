#pragma once
// A modal window of document rows read by a fixed query, on one or more pages (tabs),
// in which a row is looked at or chosen: the incoming documents under control an
// outgoing document may answer, earlier incoming documents for a primary document, and
// the control dates of one document.
#include <QDialog>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

class QTabWidget;
class QTableWidget;
class QPushButton;

namespace registration {

// One page: its query (named parameters) and the columns shown, field and title.
struct RowsPage {
    QString title;
    QString sql;
    QVariantMap params;
    QList<QPair<QString, QString>> columns;
};

struct ChosenRow {
    int page = -1;
    QVariantMap values; // every column of the query, by upper-case name
};

class DocumentRowsDialog : public QDialog {
    Q_OBJECT
public:
    // choosing: "Выбрать" is offered (and a double click chooses).
    DocumentRowsDialog(const QString &caption, const QList<RowsPage> &pages, bool choosing, QWidget *owner = nullptr);

    QTabWidget *m_pages;
    QList<QTableWidget *> m_grids;
    QPushButton *m_choose, *m_close;

    // The row current on the current page, if any.
    std::optional<ChosenRow> currentRow() const;

private:
    QList<QList<QVariantMap>> m_rows;
};

// Shows the window modally; the row chosen, or nothing when closed without a choice.
std::optional<ChosenRow> chooseDocumentRow(const QString &caption, const QList<RowsPage> &pages, bool choosing,
                                           QWidget *owner);

} // namespace registration
