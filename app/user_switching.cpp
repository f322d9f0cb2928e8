#include "user_switching.h"

#include "core/data_module.h"
#include "login_dialog.h"
#include "main_window.h"
#include "platform/messages.h"
#include "server_login_dialog.h"
#include "users_window.h"

namespace kv::app {

void showUsersWindow(MainWindow &frame)
{
    kv::data::DataModule *dm = kv::data::DataModule::instance();
    if (!dm || !kv::data::DataModule::isAdministratorRole(dm->roleName)) {
        kv::platform::Messages::warning(kv::admin::kUsersAdministratorsOnlyText);
        return;
    }
    DialogServiceLogin login(&frame);
    {
        UsersWindow window(*dm, login, loginBeforeConnect(&frame), &frame);
        window.exec();
    }
    frame.rebuildQueryParameters();
}

} // namespace kv::app
