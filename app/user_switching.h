#pragma once
// The users window as the main window and the role menu open it.
class MainWindow;

namespace kv::app {

// Shows the users window modally (administrators only). The login may change on the
// way: the main window's query parameters follow the new login afterwards.
void showUsersWindow(MainWindow &frame);

} // namespace kv::app
