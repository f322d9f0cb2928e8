#include "report.h"

#include <QFile>

namespace kv::data {

void TReport::clear()
{
    fileName.clear();
    templateText = QString();
    variables.clear();
    memos.clear();
}

bool TReport::loadFromFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    clear();
    fileName = path;
    templateText = QString::fromUtf8(f.readAll());
    return true;
}

} // namespace kv::data

#include "dm.h"

namespace kv::data {

bool TDM::init_Report(const QString &templateParam)
{
    const QString value = qFind_Params(templateParam);
    return frxReport1.loadFromFile(LocalDataPath + value);
}

} // namespace kv::data
