#pragma once
// Pictures of the main window's commands, drawn so that they say what they do on any
// desktop (no icon theme needed).
#include <QIcon>

namespace kv::widgets {

enum class CommandPicture {
    CardIndex,      // a box of index cards
    Control,        // a clock
    PrintRegisters, // a printer
    About,          // "i" in a circle
};

QIcon commandIcon(CommandPicture picture);

} // namespace kv::widgets
