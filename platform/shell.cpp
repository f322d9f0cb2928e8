#include "platform/shell.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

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
    if (!url.isValid())
        return false;
    // The desktop's opener is started and not asked how it went: it may find nothing for
    // the file (exit code 3 or 4) while the start itself succeeded. It is run here and
    // given a moment; an opener still running by then has found a program (some wait
    // for it to end) and is left to it.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        return QDesktopServices::openUrl(url);
    auto *process = new QProcess;
    process->setProgram(opener);
    process->setArguments({url.isLocalFile() ? url.toLocalFile() : url.toString()});
    process->setStandardInputFile(QProcess::nullDevice());
    process->start();
    if (!process->waitForStarted(5000)) {
        delete process;
        return false;
    }
    if (process->waitForFinished(3000)) {
        const bool opened = process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
        delete process;
        return opened;
    }
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    return true;
}

} // namespace kv::platform
