#pragma once
// The report engine of the data module: a template with sections named by the
// report data sources, rendered to HTML for preview, printing and PDF.
//
// A template is HTML with mustache tags (reports/README.md describes the format):
//   {{#frxDBDataset8}} ... {{/frxDBDataset8}}  one pass per row of a data source;
//   {{NDOC}}                                   a field of the row, as the grid shows it;
//   {{#frxDBDataset9}} inside the section above: the detail rows of that master row;
//   {{frxDBDataset1.NDOC}}                     a field of a source's current row;
//   {{Memo1}}, {{WPath}}                       text objects and script variables.
// Fields hidden in their dataset (Field::visible false) are not offered to templates.
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <stdexcept>

namespace kv::data {

class Dataset;

// A template that cannot be read or parsed, or a render with no template loaded.
class ReportError : public std::runtime_error {
public:
    explicit ReportError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

class Report {
public:
    // The dataset behind a report data source's user name, or nullptr for none.
    using SourceResolver = std::function<Dataset *(const QString &userName)>;
    // Runs after the report has gone to a printer, with the template file printed.
    using AfterPrint = std::function<void(const QString &templateFile)>;

    // The template file loaded last (empty when none is loaded or it came from text).
    QString fileName;
    QString templateText;
    // Script variables (WPath) and named text objects (Memo1, Memo32, Memo13, Memo14).
    QMap<QString, QString> variables;
    QMap<QString, QString> memos;
    AfterPrint afterPrint;

    // The text objects every template may address; those left unset render empty.
    static const QStringList &textObjectNames();
    // A pseudo-field of every row: its number within its section, from 1.
    static constexpr const char *RowNumberField = "RecNo";

    bool isLoaded() const { return !templateText.isNull(); }
    // Forgets the template, its variables and text objects (not the resolver or the hook).
    void clear();
    // Loads a template file; false when it cannot be read (the report is then unchanged).
    bool loadFromFile(const QString &path);
    void loadFromText(const QString &text);

    void setSourceResolver(SourceResolver resolver) { m_resolver = std::move(resolver); }
    const SourceResolver &sourceResolver() const { return m_resolver; }

    // The report as HTML. Closed data sources are opened; every data source's current
    // row is what it was before. Throws ReportError on a template error or with none
    // loaded; database errors pass as they are.
    QString renderHtml();
    // Tags of the last render that named nothing (no field, source, object or variable).
    const QStringList &missingTags() const { return m_missing; }

private:
    SourceResolver m_resolver;
    QStringList m_missing;
};

} // namespace kv::data
