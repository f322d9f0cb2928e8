#pragma once
#include <QDialog>

class QListWidget;

// The choice of a computer for the login dialog's server field: the database servers
// this workstation has connected to, the local computer and this host.
class ComputerBrowser : public QDialog {
    Q_OBJECT
public:
    explicit ComputerBrowser(const QStringList &hosts, QWidget *parent = nullptr);
    QListWidget *m_hosts;
    // The chosen computer; empty when none is selected.
    QString chosenHost() const;
};
