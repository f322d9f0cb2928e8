#pragma once
// The employee linked to the login, as the role menu and the About window show him.
#include <QString>

namespace kv::data {
class DataModule;
}

namespace kv::app {

struct LinkedEmployee {
    int id = 0;         // 0: no employee is linked to the login
    QString name;       // the employee's full name as the server gives it
    QString department; // empty when unknown
};

// Asks the server for the employee linked to the login (GET_USER_ISPOLN on the read
// transaction) and finds his department in the shared employees book, which is opened
// when closed; the book's current row stays where it was. A failing call reads as no
// employee.
LinkedEmployee linkedEmployee(kv::data::DataModule &dm);

} // namespace kv::app
