#pragma once
// "Дополнительные сведения документа": what the control window's row detail panel shows
// of the document under control: the sender's number and date, the summary, the sender,
// the note and the document's executors. Read-only.
#include <QDate>
#include <QWidget>

class QLabel;
class QListWidget;

class ControlDetails : public QWidget {
    Q_OBJECT
public:
    explicit ControlDetails(QWidget *parent = nullptr);

    struct Values {
        int document = 0; // registration key
        QString senderNumber, summary, sender, note;
        QDate senderDate;
    };
    // Shows a control row's document; its executors are read from the database.
    void showDocument(const Values &values);

    QLabel *m_senderNumber, *m_senderDate, *m_summary, *m_sender, *m_note;
    QListWidget *m_executors;
};
