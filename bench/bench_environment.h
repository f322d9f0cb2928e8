// What every benchmark does first: settings, registry values and runtime files go to
// a private folder that lives as long as the run, never to the user's own.
#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

inline void usePrivateEnvironment(const QTemporaryDir &tmp)
{
    for (const char *d : {"config", "xdg", "runtime"})
        QDir().mkpath(tmp.path() + "/" + d);
    QFile::setPermissions(tmp.path() + "/runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_CONFIG_HOME", (tmp.path() + "/config").toUtf8());
    qputenv("XDG_CONFIG_DIRS", (tmp.path() + "/xdg").toUtf8());
    qputenv("XDG_RUNTIME_DIR", (tmp.path() + "/runtime").toUtf8());
}
