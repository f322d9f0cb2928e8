#include "report.h"

#include "dataset/dataset.h"
#include "data_module.h"
#include "platform/messages.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <deque>
#include <kainjow/mustache.hpp>
#include <unordered_map>
#include <vector>

namespace kv::data {

namespace {

namespace mstch = kainjow::mustache;
using Data = mstch::data;

// Text of a value: an empty one is false, so that {{#X}} skips it and {{^X}} shows.
Data textData(const QString &text)
{
    return text.isEmpty() ? Data(false) : Data(text.toStdString());
}

// HTML escaping of values; line breaks of multi-line text become <br>.
std::string escapeHtml(const std::string &s)
{
    std::string r;
    r.reserve(s.size() + s.size() / 8);
    for (size_t i = 0; i < s.size(); ++i) {
        switch (const char ch = s[i]) {
        case '&': r += "&amp;"; break;
        case '<': r += "&lt;"; break;
        case '>': r += "&gt;"; break;
        case '"': r += "&quot;"; break;
        case '\'': r += "&#39;"; break;
        case '\r':
            if (i + 1 < s.size() && s[i + 1] == '\n')
                break;
            r += "<br>";
            break;
        case '\n': r += "<br>"; break;
        default: r += ch;
        }
    }
    return r;
}

// The names a template sees while it renders: the stack of sections entered (innermost
// first), then the report data sources, read when a tag first names them. Entering a row
// of a data source makes that row current, so that its details follow it; a source whose
// section has been left goes back to the row it stood on before the report.
class RenderContext final : public mstch::basic_context<std::string> {
public:
    RenderContext(const Report::SourceResolver &resolver, const Data *root, QStringList &missing)
        : m_resolver(resolver), m_missing(missing)
    {
        m_items.push_back(root);
    }

    ~RenderContext() override
    {
        for (const Saved &s : m_saved) {
            try {
                if (s.ds && s.ds->currentRow() != s.row)
                    s.ds->setCurrentRow(s.row);
            } catch (...) {
                // A row that cannot be left stays current; the report is done anyway.
            }
        }
    }

    void push(const Data *data) override
    {
        m_items.insert(m_items.begin(), data);
        const auto it = m_rowOf.find(data);
        if (it == m_rowOf.end())
            return;
        Dataset *ds = it->second.ds;
        remember(ds);
        ds->setCurrentRow(it->second.row);
    }

    void pop() override { m_items.erase(m_items.begin()); }

    const Data *get(const std::string &name) const override
    {
        if (name == ".")
            return m_items.front();
        const QStringList parts = QString::fromStdString(name).split(u'.');
        for (const Data *item : m_items)
            if (const Data *var = walk(item, parts, 0))
                return var;
        if (const Source *src = source(parts.front())) {
            if (parts.size() == 1)
                return &src->rows;
            const int cur = src->ds->currentRow();
            const auto &rows = src->rows.list_value();
            if (cur >= 0 && cur < static_cast<int>(rows.size()))
                if (const Data *var = walk(&rows[static_cast<size_t>(cur)], parts, 1))
                    return var;
        }
        if (!m_missing.contains(QString::fromStdString(name)))
            m_missing.append(QString::fromStdString(name));
        return nullptr;
    }

    const Data *get_partial(const std::string &) const override { return nullptr; }

private:
    struct RowRef {
        Dataset *ds;
        int row;
    };
    struct Source {
        Dataset *ds;
        Data rows;
    };
    struct Saved {
        QPointer<Dataset> ds;
        int row;
    };

    static const Data *walk(const Data *var, const QStringList &parts, qsizetype from)
    {
        for (qsizetype i = from; var && i < parts.size(); ++i)
            var = var->get(parts[i].toStdString());
        return var;
    }

    void remember(Dataset *ds) const
    {
        for (const Saved &s : m_saved)
            if (s.ds == ds)
                return;
        m_saved.push_back({ds, ds->currentRow()});
    }

    bool entered(const Dataset *ds) const
    {
        for (const Data *item : m_items) {
            const auto it = m_rowOf.find(item);
            if (it != m_rowOf.end() && it->second.ds == ds)
                return true;
        }
        return false;
    }

    // The rows of a data source as they stand now, after the sources whose sections
    // were left have gone back to their rows.
    const Source *source(const QString &userName) const
    {
        Dataset *ds = m_resolver ? m_resolver(userName) : nullptr;
        if (!ds)
            return nullptr;
        for (const Saved &s : m_saved)
            if (s.ds && s.ds->currentRow() != s.row && !entered(s.ds))
                s.ds->setCurrentRow(s.row);
        if (!ds->isActive())
            ds->open();
        ds->fetchRest();

        Data rows(Data::type::list);
        for (int row = 0; row < ds->recordCount(); ++row) {
            Data obj;
            for (int f = 0; f < ds->fieldCount(); ++f) {
                const Field &field = ds->field(f);
                if (!field.visible)
                    continue;
                obj.set(field.name.toStdString(), textData(field.displayText(ds->value(row, f))));
            }
            obj.set(Report::RowNumberField, Data(std::to_string(row + 1)));
            rows.push_back(obj);
        }
        m_sources.push_back({ds, std::move(rows)});
        const Source &src = m_sources.back();
        int row = 0;
        for (const Data &item : src.rows.list_value())
            m_rowOf[&item] = {ds, row++};
        return &src;
    }

    const Report::SourceResolver &m_resolver;
    QStringList &m_missing;
    std::vector<const Data *> m_items;
    mutable std::deque<Source> m_sources; // stable addresses: the rows are pushed by pointer
    mutable std::unordered_map<const Data *, RowRef> m_rowOf;
    mutable std::vector<Saved> m_saved;
};

} // namespace

const QStringList &Report::textObjectNames()
{
    static const QStringList names{QStringLiteral("Memo1"), QStringLiteral("Memo13"), QStringLiteral("Memo14"),
                                   QStringLiteral("Memo32")};
    return names;
}

void Report::clear()
{
    fileName.clear();
    templateText = QString();
    variables.clear();
    memos.clear();
    m_missing.clear();
}

bool Report::loadFromFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    clear();
    fileName = path;
    templateText = QString::fromUtf8(f.readAll());
    return true;
}

void Report::loadFromText(const QString &text)
{
    clear();
    templateText = text.isNull() ? QStringLiteral("") : text;
}

QString Report::renderHtml()
{
    if (!isLoaded())
        throw ReportError(QStringLiteral("Шаблон отчёта не загружен"));
    mstch::mustache tmpl(templateText.toStdString());
    if (!tmpl.is_valid())
        throw ReportError(QStringLiteral("Ошибка в шаблоне %1: %2")
                              .arg(QFileInfo(fileName).fileName(), QString::fromStdString(tmpl.error_message())));
    tmpl.set_custom_escape(escapeHtml);

    Data root;
    for (const QString &name : textObjectNames())
        root.set(name.toStdString(), Data(false));
    for (auto it = variables.cbegin(); it != variables.cend(); ++it)
        root.set(it.key().toStdString(), textData(it.value()));
    for (auto it = memos.cbegin(); it != memos.cend(); ++it)
        root.set(it.key().toStdString(), textData(it.value()));

    m_missing.clear();
    std::string html;
    {
        RenderContext ctx(m_resolver, &root, m_missing);
        html = tmpl.render(ctx);
    }
    if (!tmpl.is_valid())
        throw ReportError(QString::fromStdString(tmpl.error_message()));
    return QString::fromStdString(html);
}

bool DataModule::loadReport(const QString &templateParam)
{
    const QString value = programParameter(templateParam);
    const QString path = LocalDataPath + value;
    if (!QFileInfo(path).isFile()) {
        const QString lfcr = QStringLiteral("\n\r");
        platform::Messages::error(QStringLiteral("Не найден файл шаблона для печати документа!") + lfcr +
                                      QStringLiteral("Имя шаблона: ") + value + lfcr +
                                      QStringLiteral("Ошибочный путь к шаблону: ") + path + lfcr +
                                      QStringLiteral("Для исправления ошибки откорректируйте путь в режиме "
                                                     "\"Параметры программы\""),
                                  QStringLiteral("Ошибка"));
        return false;
    }
    if (!report.loadFromFile(path))
        throw ReportError(QStringLiteral("Не удалось прочитать файл шаблона ") + path);
    report.variables.insert(QStringLiteral("WPath"), DataPath);
    if (!report.sourceResolver())
        report.setSourceResolver([this](const QString &userName) { return reportDataSource(userName); });

    const QString inn = programParameter(QStringLiteral("INN"));
    const QString title = programParameter(QStringLiteral("Out_Doc_Title"));
    const QString version = programParameter(QStringLiteral("Ver_Prog"));
    const QString org = programParameter(QStringLiteral("Name_Org"));
    if (!version.isEmpty())
        report.memos.insert(QStringLiteral("Memo1"), title + QStringLiteral(", версия ") + version);
    if (!org.isEmpty())
        report.memos.insert(QStringLiteral("Memo32"), org + QStringLiteral("/(ИНН-") + inn + u')');
    return true;
}

} // namespace kv::data
