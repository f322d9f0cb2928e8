#pragma once
// The scan preview: one page from a scanner (SANE device, gray or colour, 1, 8 or 16 bits),
// shown at true size or fitted, stored as a JPEG copy of the document. The device is read
// on a worker thread: the window stays responsive and the scan can be cancelled.
#include "platform/scanner.h"
#include "window_base.h"

#include <QImage>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QScrollArea;
class QToolBar;

class ScanWindow : public kv::windows::WindowBase {
    Q_OBJECT
public:
    explicit ScanWindow(QWidget *owner = nullptr);
    ~ScanWindow() override;

    static constexpr const char *kCaption = "Предварительный просмотр результатов сканирования";
    static inline const QString kNoScanner = QStringLiteral("Драйвер TWAIN не выбран в вашей системе.");
    static inline const QString kStored = QStringLiteral("Сохранение документа в БД успешно завершено.");

    void setDocument(int registrationKey) { m_documentKey = registrationKey; }
    // Device options beyond mode and depth, by SANE name.
    void setDeviceOptions(const QList<QPair<QString, QVariant>> &options) { m_options = options; }
    kv::platform::ScanSettings settings() const;
    const QImage &page() const { return m_page; }
    bool scanning() const { return m_scanning; }

    QToolBar *m_toolBar;
    QAction *m_scan, *m_store, *m_cancelScan, *m_close;
    QCheckBox *m_trueSize;
    QComboBox *m_device, *m_mode, *m_depth;
    QScrollArea *m_scroll;
    QLabel *m_picture, *m_status;

public slots:
    void startScan();
    void cancelScan();
    // Stores the page; true when a copy was stored (the window then closes).
    bool storePage();
    void setTrueSize(bool on);

signals:
    void devicesListed();
    void pageShown();
    void scanEnded(); // a page, a failure or a cancel

protected:
    void resizeEvent(QResizeEvent *event) override;
    void reject() override;

private:
    void showDevices(const QList<kv::platform::ScanDevice> &devices, const QString &error);
    void showPage(const QImage &page);
    void scanOver(const QString &status);
    void placePicture();
    kv::platform::ScanSession *m_session;
    QList<QPair<QString, QVariant>> m_options;
    QImage m_page;
    int m_documentKey = 0;
    bool m_listing = false, m_scanWanted = false, m_scanning = false, m_relisted = false;
};
