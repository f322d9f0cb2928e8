#pragma once
// A user's first start: the demo database and the workstation settings that point at it,
// made by the program itself however it is started (menu, terminal, ./run.sh).

namespace kv::app {

// With no workstation settings and no database on the command line, makes the demo
// database in the user's data folder (KV_DEMO_DOCUMENTS documents, 3000 by default) while
// the splash says so, and writes the settings. True: go on starting (also when nothing
// was needed). False: it failed; the user was told and the engine's text is in the log.
bool prepareFirstStart();

} // namespace kv::app
