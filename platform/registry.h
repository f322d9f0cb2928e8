#pragma once
// The workstation's installation values (program folder, data folders), kept as one plain
// file per value: machine values in <system config folder>/Vestrel_Lite/<name>, user values
// in $XDG_CONFIG_HOME/Vestrel_Lite/<name>. The file holds the value as UTF-8 text; a
// trailing line break is ignored, so `echo /path > file` works.
// The installation and tests write these values; the program only reads them.
#include <QString>
#include <QStringList>

namespace kv::platform {

// The machine folders in search order: each entry of $XDG_CONFIG_DIRS (default /etc/xdg)
// with Vestrel_Lite appended. Values are written to the first.
QStringList machineValueDirs();
// $XDG_CONFIG_HOME (default ~/.config) with Vestrel_Lite appended.
QString userValueDir();

// The value, or the empty string when it is missing or unreadable, or the name is not a
// plain file name.
QString readMachineValue(const QString &name);
QString readUserValue(const QString &name);

// Store a value, creating the folder; false on a bad name or a file error.
bool writeMachineValue(const QString &name, const QString &value);
bool writeUserValue(const QString &name, const QString &value);

} // namespace kv::platform
