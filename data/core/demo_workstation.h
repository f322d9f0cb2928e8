#pragma once
// A user's first start: with no workstation settings yet, the program makes a demo
// database in the user's data folder and points the settings at it (korvest-demo
// --setup writes the same settings for a database of its own).
#include "schema.h"

#include <QString>

namespace kv::data {

// Where a first start puts the demo: $XDG_DATA_HOME/korvest (default ~/.local/share/korvest).
QString defaultLocalDataFolder();
// The local data folder of a first start: LocalDataPath when the user has one, else the default.
QString firstStartFolder();
// Whether this user has workstation settings: the user value LocalDataPath names a folder
// whose setup.ini gives a database.
bool hasWorkstationSettings();
// Writes the connection (Server, DataBasePath) into setup.ini of folder, the user value
// LocalDataPath, and the shipped report templates the folder lacks. False when a file
// cannot be written.
bool writeWorkstationSettings(const QString &folder, const QString &server, const QString &databasePath);
// <folder>/demo.fdb with the reference books and `documents` documents, made once (a file
// already there is kept; a half-made one never takes its name), then the settings that
// point at it. Returns the database's path. Throws fb::Error.
QString makeDemoWorkstation(const QString &folder, int documents, const ProgressLog &log = {});

} // namespace kv::data
