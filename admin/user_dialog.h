#pragma once
// A user of the database server: his login, password and names.
#include "fb/fb_services.h"

#include <QDialog>
#include <functional>

class QLineEdit;
class QPushButton;

class UserDialog : public QDialog {
    Q_OBJECT
public:
    // Stores the user: adding is true for a new user. Errors of the service pass as they are.
    using Save = std::function<void(const kv::fb::ServiceUser &user, const QString &password, bool adding)>;
    explicit UserDialog(Save save, QWidget *parent = nullptr);

    // No user: every field empty, the login editable, OK adds. A user: his login read-only,
    // his names, both password fields empty, OK changes him.
    void displayUser(const kv::fb::ServiceUser *user);
    bool adding() const { return m_adding; }

    QLineEdit *m_user, *m_password, *m_confirmPassword, *m_firstName, *m_middleName, *m_lastName;
    QPushButton *m_ok, *m_cancel;

    // OK: the password checks, then the service. A refusal keeps the dialog open.
    void save();

protected:
    void showEvent(QShowEvent *event) override;

private:
    Save m_save;
    bool m_adding = true;
    void updateOk();
};
