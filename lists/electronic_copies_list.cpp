#include "electronic_copies_list.h"

#include "core/data_module.h"
#include "data_grid.h"
#include "dataset/dataset.h"
#include "list_setup.h"
#include "platform/messages.h"
#include "platform/safe_file_name.h"
#include "platform/shell.h"
#include "wait_cursor.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>
#include <optional>

using kv::data::Dataset;
using kv::data::DataModule;
using kv::platform::Messages;

namespace {

const QString kFileName = QStringLiteral("FILE_NAME");
const QString kContents = QStringLiteral("CONTENTS_FILE");
const QString kIcon = QStringLiteral("ICON_FILE");
const QString kBadName = QStringLiteral("Имя файла \"%1\" не может быть именем файла на диске; файл не записан.");
const QString kWriteFailed = QStringLiteral("Ошибка записи файла \"%1\"!");

QString programFolder()
{
    DataModule *dm = DataModule::instance();
    return dm && !dm->RunPath.isEmpty() ? dm->RunPath : QCoreApplication::applicationDirPath();
}

} // namespace

ElectronicCopiesList::ElectronicCopiesList(QWidget *owner, bool mdiChild) : ListWindow(owner, mdiChild)
{
    initListWindow(this, QStringLiteral("fSpisok_Korresp_File"), QStringLiteral("Электронные копии документов"), QStringLiteral("Spisok_Korresp_File"),
                   &kv::data::DataCatalogue::dSpisok_Korresp_File);
    m_choose->setVisible(true);
    m_functionsButton->setEnabled(true);
    m_open = new QAction(QStringLiteral("Открыть"), this);
    m_saveToDisk = new QAction(QStringLiteral("Сохранить на диске"), this);
    // The card of a copy's document is opened from the card index; this item does nothing.
    m_registrationCard = new QAction(QStringLiteral("Рег. карточка документа"), this);
    for (QMenu *menu : {m_functionsMenu, m_gridMenu}) {
        menu->addActions({m_open, m_saveToDisk});
        menu->addSeparator();
        menu->addAction(m_registrationCard);
    }
    m_openFile = [](const QString &path) { return kv::platform::openWithDesktop(path); };
    connect(m_open, &QAction::triggered, this, [this] {
        try {
            openCopy();
        } catch (const std::exception &e) {
            DataModule::showError(e);
        }
    });
    connect(m_saveToDisk, &QAction::triggered, this, [this] {
        try {
            saveToDisk();
        } catch (const std::exception &e) {
            DataModule::showError(e);
        }
    });
    // The stored icon at the top of its cell, centred, on white; a null icon is an ordinary cell.
    m_grid->setCellPainter([this](QPainter *painter, const QRect &rect, int row, int field) {
        Dataset *ds = dataset();
        if (!ds || ds->field(field).name != kIcon)
            return false;
        const QVariant bytes = ds->value(row, field);
        if (bytes.isNull())
            return false;
        painter->fillRect(rect, Qt::white);
        QPixmap icon;
        if (icon.loadFromData(bytes.toByteArray())) {
            if (icon.height() > rect.height() || icon.width() > rect.width())
                icon = icon.scaled(rect.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
            painter->drawPixmap(rect.left() + (rect.width() - icon.width()) / 2, rect.top(), icon);
        }
        return true;
    });
}

QString ElectronicCopiesList::openCopy()
{
    Dataset *ds = dataset();
    if (!ds || !ds->isActive() || ds->isEmpty())
        return {};
    const QString storedName = ds->fieldValue(kFileName).toString();
    if (kv::platform::bareFileName(storedName).isEmpty()) {
        Messages::warning(kBadName.arg(storedName));
        return {};
    }
    QString path;
    {
        WaitCursor wait;
        const QString folder = kv::platform::privateTempDir();
        if (folder.isEmpty())
            throw kv::fb::Error::client(QStringLiteral("Ошибка создания временной папки для файлов документа!"));
        path = kv::platform::writeFileInto(folder, storedName, ds->fieldValue(kContents).toByteArray());
        if (path.isEmpty())
            throw kv::fb::Error::client(kWriteFailed.arg(storedName));
    }
    if (m_openFile)
        m_openFile(path);
    return path;
}

void ElectronicCopiesList::saveToDisk()
{
    Dataset *ds = dataset();
    if (!ds || !ds->isActive() || ds->isEmpty() || ds->fieldValue(kContents).isNull())
        return;
    if (m_grid->selectedCount() == 0) {
        const QString storedName = ds->fieldValue(kFileName).toString();
        const QString offered = QDir(programFolder()).filePath(kv::platform::bareFileName(storedName));
        const QString chosen = Messages::saveFileName(QStringLiteral("Сохранить на диске"), offered);
        if (chosen.isEmpty())
            return;
        const QFileInfo target(chosen);
        WaitCursor wait;
        if (kv::platform::writeFileInto(target.absolutePath(), target.fileName(), ds->fieldValue(kContents).toByteArray())
                .isEmpty())
            throw kv::fb::Error::client(kWriteFailed.arg(chosen));
        return;
    }
    const QString folder =
        Messages::existingDirectory(QStringLiteral("Выбор директории для записи выбранных файлов"), programFolder());
    if (folder.isEmpty())
        return;
    QStringList refused;
    {
        WaitCursor wait;
        const QList<Dataset::Bookmark> rows = m_grid->selectedRows();
        for (const Dataset::Bookmark b : rows) {
            if (!ds->gotoBookmark(b))
                continue;
            const QString storedName = ds->fieldValue(kFileName).toString();
            const QVariant contents = ds->fieldValue(kContents);
            if (contents.isNull())
                continue;
            if (kv::platform::writeFileInto(folder, storedName, contents.toByteArray()).isEmpty())
                refused << storedName;
        }
        m_grid->clearSelection();
        ds->first();
    }
    if (!refused.isEmpty())
        Messages::warning(QStringLiteral("Не записаны файлы:\n") + refused.join(u'\n'));
}
