#pragma once
// Opening a file or a link with whatever the desktop has registered for it.
#include <QString>
#include <QUrl>

namespace kv::platform {

// A link with a scheme ("https:", "mailto:", "file:") or starting with "www." as a URL;
// anything else as a local path (relative to the current folder). An existing file
// always counts as a file, even if its name looks like a link.
QUrl shellUrl(const QString &pathOrUrl);

// Opens it with the desktop's handler; false when there is none, it failed to start, or
// the desktop's opener (xdg-open) reported that nothing could open it.
bool openWithDesktop(const QString &pathOrUrl);

} // namespace kv::platform
