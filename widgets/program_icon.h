#pragma once
// The program's icon, painted rather than shipped as a picture, so every size is sharp:
// the window icon, the tray icon and the desktop menu's icons come from here.
#include <QIcon>
#include <QImage>

namespace kv::widgets {

// The icon at one size (square, transparent around the rounded tile).
QImage programIconImage(int size);
// The icon in the sizes a desktop asks for.
QIcon programIcon();

} // namespace kv::widgets
