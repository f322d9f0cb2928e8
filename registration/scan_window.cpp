#include "scan_window.h"

#include "copy_store.h"
#include "core/data_module.h"
#include "platform/messages.h"
#include "platform/private_files.h"
#include "platform/safe_file_name.h"
#include "text_recognition.h"
#include "wait_cursor.h"

#include <QAction>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QLabel>
#include <QScrollArea>
#include <QToolBar>
#include <QVBoxLayout>

using kv::data::DataModule;
using kv::platform::Messages;
using kv::platform::ScanDevice;

namespace {

const QString kSaveTitle = QStringLiteral("Сохранение результата сканирования в БД");
const QString kSaveFailed = QStringLiteral("Ошибка сохранения файла!");
const QString kRemoveFailed = QStringLiteral("Ошибка удаления временного файла сканированного документа!");
const QString kScanFolder = QStringLiteral("scan");

} // namespace

ScanWindow::ScanWindow(QWidget *owner) : WindowBase(owner)
{
    setObjectName(QStringLiteral("Preview_Scan"));
    setWindowTitle(QString::fromUtf8(kCaption));
    setStorageSection(QStringLiteral("TfPreview_Scan"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_toolBar = new QToolBar(this);
    auto add = [this](const QString &text, const QString &hint) {
        QAction *a = m_toolBar->addAction(text);
        a->setToolTip(hint);
        return a;
    };
    m_scan = add(QStringLiteral("Сканировать"), QStringLiteral("Начать сканирование"));
    m_cancelScan = add(QStringLiteral("Прервать"), QStringLiteral("Прервать сканирование"));
    m_store = add(QStringLiteral("Сохранить"), QStringLiteral("Сохранить в БД"));
    m_close = add(QStringLiteral("Закрыть"), QStringLiteral("Отмена (закрыть)"));
    // The scanner's settings on a row of their own: every control is shown whole.
    auto *settings = new QToolBar(this);
    settings->setObjectName(QStringLiteral("ScanSettings"));
    m_device = new QComboBox(settings);
    m_device->setToolTip(QStringLiteral("Сканер"));
    m_device->setMinimumContentsLength(24);
    m_mode = new QComboBox(settings);
    m_mode->addItems({QStringLiteral("Серый"), QStringLiteral("Цветной")});
    m_mode->setToolTip(QStringLiteral("Режим сканирования"));
    m_depth = new QComboBox(settings);
    m_depth->addItem(QStringLiteral("1 бит"), 1);
    m_depth->addItem(QStringLiteral("8 бит"), 8);
    m_depth->addItem(QStringLiteral("16 бит"), 16);
    m_depth->setCurrentIndex(1);
    m_depth->setToolTip(QStringLiteral("Глубина цвета"));
    m_trueSize = new QCheckBox(QStringLiteral("Истинный размер"), settings);
    for (QWidget *w : std::initializer_list<QWidget *>{m_device, m_mode, m_depth, m_trueSize})
        settings->addWidget(w);
    layout->addWidget(m_toolBar);
    layout->addWidget(settings);

    m_scroll = new QScrollArea(this);
    m_picture = new QLabel;
    m_picture->setAlignment(Qt::AlignCenter);
    m_scroll->setWidget(m_picture);
    m_scroll->setWidgetResizable(true);
    m_scroll->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_scroll, 1);
    m_status = new QLabel(this);
    layout->addWidget(m_status);

    m_store->setEnabled(false);
    m_cancelScan->setEnabled(false);
    connect(m_scan, &QAction::triggered, this, &ScanWindow::startScan);
    connect(m_cancelScan, &QAction::triggered, this, &ScanWindow::cancelScan);
    connect(m_store, &QAction::triggered, this, &ScanWindow::storePage);
    connect(m_close, &QAction::triggered, this, &ScanWindow::reject);
    connect(m_trueSize, &QCheckBox::toggled, this, &ScanWindow::setTrueSize);

    m_session = new kv::platform::ScanSession(this);
    connect(m_session, &kv::platform::ScanSession::devicesListed, this, &ScanWindow::showDevices);
    connect(m_session, &kv::platform::ScanSession::pageScanned, this, &ScanWindow::showPage);
    connect(m_session, &kv::platform::ScanSession::scanFailed, this, [this](const QString &error) {
        scanOver(QStringLiteral("Ошибка сканирования"));
        Messages::error(error);
    });
    connect(m_session, &kv::platform::ScanSession::scanCancelled, this,
            [this] { scanOver(QStringLiteral("Сканирование прервано")); });
    resize(800, 600);
    finishCreation();

    // The device list is read at once, off this thread.
    m_listing = true;
    m_status->setText(QStringLiteral("Поиск сканеров..."));
    m_session->listDevices();
}

ScanWindow::~ScanWindow() = default;

kv::platform::ScanSettings ScanWindow::settings() const
{
    kv::platform::ScanSettings s;
    s.colour = m_mode->currentIndex() == 1;
    s.depth = m_depth->currentData().toInt();
    s.options = m_options;
    return s;
}

void ScanWindow::showDevices(const QList<ScanDevice> &devices, const QString &error)
{
    m_listing = false;
    const QString chosen = m_device->currentData().toString();
    m_device->clear();
    for (const ScanDevice &d : devices)
        m_device->addItem(d.title(), d.name);
    const int again = m_device->findData(chosen);
    if (again >= 0)
        m_device->setCurrentIndex(again);
    m_status->setText(devices.isEmpty() ? (error.isEmpty() ? QStringLiteral("Сканеры не найдены") : error)
                                        : QStringLiteral("Сканеров: %1").arg(devices.size()));
    emit devicesListed();
    if (m_scanWanted) {
        m_scanWanted = false;
        startScan();
    }
}

void ScanWindow::startScan()
{
    if (m_scanning)
        return;
    if (m_listing || m_session->busy()) {
        m_scanWanted = true;
        return;
    }
    if (m_device->count() == 0 || m_device->currentIndex() < 0) {
        // A scanner may have come since the window opened: the list is read again once.
        if (!m_relisted) {
            m_relisted = true;
            m_scanWanted = true;
            m_listing = true;
            m_session->listDevices();
            return;
        }
        m_relisted = false;
        Messages::warning(kNoScanner);
        return;
    }
    m_relisted = false;
    m_scanning = true;
    m_scan->setEnabled(false);
    m_cancelScan->setEnabled(true);
    m_status->setText(QStringLiteral("Сканирование..."));
    m_session->scan(m_device->currentData().toString(), settings());
}

void ScanWindow::cancelScan()
{
    if (m_scanning)
        m_session->cancel();
}

void ScanWindow::scanOver(const QString &status)
{
    m_scanning = false;
    m_scan->setEnabled(true);
    m_cancelScan->setEnabled(false);
    m_status->setText(status);
    emit scanEnded();
}

void ScanWindow::showPage(const QImage &page)
{
    // A later scan replaces the earlier page.
    m_page = page;
    m_store->setEnabled(!m_page.isNull());
    placePicture();
    scanOver(QStringLiteral("Страница %1 x %2").arg(page.width()).arg(page.height()));
    raise();
    activateWindow();
    emit pageShown();
}

void ScanWindow::placePicture()
{
    if (m_page.isNull()) {
        m_picture->clear();
        return;
    }
    const QPixmap pixmap = QPixmap::fromImage(m_page);
    if (m_trueSize->isChecked()) {
        m_scroll->setWidgetResizable(false);
        m_picture->setPixmap(pixmap);
        m_picture->resize(pixmap.size());
    } else {
        m_scroll->setWidgetResizable(true);
        const QSize room = m_scroll->viewport()->size();
        m_picture->setPixmap(pixmap.scaled(room.boundedTo(pixmap.size() * 4), Qt::KeepAspectRatio,
                                           Qt::SmoothTransformation));
    }
}

void ScanWindow::setTrueSize(bool on)
{
    if (m_trueSize->isChecked() != on)
        m_trueSize->setChecked(on);
    placePicture();
}

void ScanWindow::resizeEvent(QResizeEvent *event)
{
    WindowBase::resizeEvent(event);
    if (!m_trueSize->isChecked())
        placePicture();
}

bool ScanWindow::storePage()
{
    if (m_page.isNull() || m_documentKey <= 0)
        return false;
    QByteArray jpeg;
    {
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpg");
        if (!writer.write(m_page)) {
            Messages::error(kSaveFailed);
            return false;
        }
    }
    // The dialog only names the copy: the page is written to the private folder for its
    // icon and read back from there, and nothing is left in the folder the dialog showed.
    const QString chosen = Messages::saveFileName(kSaveTitle, QDir::tempPath(), QStringLiteral("(*.jpeg)|*.jpg"),
                                                  QStringLiteral("jpg"));
    if (chosen.isEmpty())
        return false;
    QString name = kv::platform::bareFileName(QFileInfo(chosen).fileName());
    if (name.isEmpty()) {
        Messages::error(kSaveFailed);
        return false;
    }
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".jpg");
    QString error;
    const QString path = kv::platform::writePrivateFile(kv::platform::privateSubDir(kScanFolder), name, jpeg, &error);
    if (path.isEmpty()) {
        Messages::error(kSaveFailed + u'\n' + error);
        return false;
    }
    registration::StoredCopy copy;
    bool stored = false;
    try {
        WaitCursor wait;
        QFile file(path);
        const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        file.close();
        if (bytes != jpeg)
            throw std::runtime_error("the scanned page could not be read back");
        copy = registration::addCopy(m_documentKey, name, bytes, registration::fileTypeIcon(path));
        stored = true;
    } catch (const registration::CopyRefused &e) {
        Messages::warning(e.text());
    } catch (const std::exception &e) {
        DataModule::showError(e);
        Messages::error(registration::kCopyAddFailed);
    }
    if (QFile::exists(path) && !QFile::remove(path))
        Messages::error(kRemoveFailed);
    if (!stored)
        return false;
    registration::CopyTextRecognizer::instance()->recognize(copy.id, copy.name, copy.bytes);
    Messages::information(kStored);
    accept();
    return true;
}

void ScanWindow::reject()
{
    if (m_scanning)
        m_session->cancel();
    WindowBase::reject();
}
