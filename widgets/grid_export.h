#pragma once
// Exporting a list to a spreadsheet: an .xlsx file in a private temporary folder,
// opened with whatever the desktop has registered for it, or saved where the user
// chooses when nothing opens it.
#include <QList>
#include <QString>
#include <functional>
#include <stdexcept>

namespace kv::data {
class Dataset;
}

namespace kv::widgets {

// A file that could not be written; the text is ready to show to the user.
class ExportError : public std::runtime_error {
public:
    explicit ExportError(const QString &text) : std::runtime_error(text.toStdString()) {}
    QString text() const { return QString::fromStdString(what()); }
};

// The two spreadsheet layouts of a list and the commands that write and open them.
class GridExport {
public:
    // The texts of the Excel layout.
    struct ExcelTexts {
        QString settingName; // into A1: the name of the current search setting
        QString outDocTitle; // right footer, before ", версия "
        QString version;     // right footer, after ", версия "
    };
    // Opens a written file; false when nothing can open it.
    using Opener = std::function<bool(const QString &path)>;

    // The per-user folder (mode 0700) the files go to; created when missing. Empty when
    // there is no usable one.
    static QString exportFolder();

    // Excel layout: sheet "Результат запроса", the setting name in A1, the titles of
    // `columns` (field indexes in grid order; empty: the visible fields in field order) in
    // row 2, the rows below; page layout view, page numbers in the right header, the
    // document title and version in the right footer. Every row is fetched first; the
    // current row is left alone. Returns the path of a new file; throws ExportError.
    static QString writeExcel(data::Dataset &ds, const ExcelTexts &texts, const QList<int> &columns = {});

    // Office-suite layout: the first sheet, no titles, every field of the dataset in field
    // order (hidden ones too), record k and field f (both from 0) in row k + 1 and column
    // f + 1, so that the data starts at B2. Returns the path of a new file; throws ExportError.
    static QString writeOfficeSheet(data::Dataset &ds);

    // The commands: the wait cursor while writing, the file opened with `open`, the
    // dataset's current row on its first row afterwards; failures shown as messages.
    // When nothing opens the file, a save dialog (caption noHandlerCaption(), starting in
    // savingFolder() with the name "Результат запроса.xlsx") offers to keep it, since the
    // temporary folder is emptied at logout; the temporary file goes either way.
    // True when the file was written and then opened or saved.
    static bool exportToExcel(data::Dataset &ds, const ExcelTexts &texts, const QList<int> &columns = {},
                              const Opener &open = {});
    static bool exportToOfficeSheet(data::Dataset &ds, const Opener &open = {});

    // "Не найдена программа для открытия таблицы. Сохранить таблицу в файл"
    static QString noHandlerCaption();
    // The user's documents folder, or the home folder when there is none.
    static QString savingFolder();
};

} // namespace kv::widgets
