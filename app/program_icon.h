#pragma once
// The program's picture: the main window, the tray and the About window show it.
#include <QIcon>

namespace kv::app {

QIcon programIcon();

} // namespace kv::app
