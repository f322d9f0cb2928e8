#include "platform/shell.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QRegularExpression>

namespace kv::platform {

QUrl shellUrl(const QString &pathOrUrl)
{
    const QString s = pathOrUrl.trimmed();
    if (s.isEmpty())
        return {};
    const QFileInfo file(s);
    if (file.exists())
        return QUrl::fromLocalFile(file.absoluteFilePath());
    // Two letters at least, so that a drive letter ("C:") is not taken for a scheme.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    if (scheme.match(s).hasMatch())
        return QUrl(s, QUrl::TolerantMode);
    if (s.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
        return QUrl(QStringLiteral("http://") + s, QUrl::TolerantMode);
    return QUrl::fromLocalFile(file.absoluteFilePath());
}

bool openWithDesktop(const QString &pathOrUrl)
{
    const QUrl url = shellUrl(pathOrUrl);
    return url.isValid() && QDesktopServices::openUrl(url);
}

} // namespace kv::platform
