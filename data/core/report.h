#pragma once
// The report engine of the data module: a template with sections named by the
// report data sources, rendered to HTML for preview, printing and PDF.
#include <QMap>
#include <QString>
#include <QVariant>

namespace kv::data {

class TDM;

class TReport {
public:
    // The template file loaded last (empty when none is loaded).
    QString fileName;
    QString templateText;
    // Script variables (WPath) and named text objects (Memo1, Memo32, ...).
    QMap<QString, QVariant> variables;
    QMap<QString, QString> memos;

    bool isLoaded() const { return !templateText.isNull(); }
    void clear();
    bool loadFromFile(const QString &path);
};

} // namespace kv::data
