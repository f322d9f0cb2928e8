#pragma once
// Ending the program when the system asks (SIGTERM, SIGINT, SIGHUP: a logout, a kill,
// Ctrl+C): the request is taken on the main thread, so the program can close its
// windows and its database connection the ordinary way.
#include <functional>

namespace kv::platform {

// Installs the handlers, replacing whatever was there (the embedded database engine
// installs its own, which do not end the process). Call on the main thread once the
// application object exists; a later call replaces the action.
void onTerminationRequest(std::function<void()> action);

} // namespace kv::platform
