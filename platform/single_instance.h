#pragma once
// One running program per workstation and name: a lock file in a folder of the user's
// own that is the same however the program was started (desktop, su, ssh, cron), held
// for the life of the process and released by the kernel when the process ends, however
// it ends.
#include <QString>

namespace kv::platform {

class SingleInstance {
public:
    // Takes the lock of the name for the rest of this process's life. False when another
    // process holds it. True when this process already holds it, for an empty name (which
    // names nothing to share), and when no lock can be made at all (unusable runtime
    // folder; a warning goes to stderr): a broken folder must not keep the user out.
    static bool acquire(const QString &name);

    // <lock folder>/korvest-<name>.lock with the name made a safe file name
    // (empty when there is no usable lock folder).
    static QString lockPath(const QString &name);

    // The lock folder: $KORVEST_LOCK_DIR when set (tests and installations that want
    // another place), else .local/state/korvest in the home folder the user database
    // gives for this user id (not $HOME, which su keeps from the caller). Created with
    // mode 0700 and refused unless it is a real folder owned by this user that no one
    // else may enter; empty when it is not usable.
    static QString lockDir();

    // $XDG_RUNTIME_DIR, else /tmp/korvest-<uid> (created with mode 0700, and refused
    // unless it is a real folder owned by this user); empty when neither is usable.
    static QString runtimeDir();
};

} // namespace kv::platform
