#pragma once
// Scanners through SANE: the list of devices and one page from a device. The device calls
// block, so ScanSession runs them on a thread of its own and reports by signals; the
// caller's thread stays free and can cancel a scan under way.
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include <atomic>
#include <functional>
#include <memory>

class QThread;

namespace kv::platform {

struct ScanDevice {
    QString name;   // what SANE opens ("test:0")
    QString vendor, model, type;
    QString title() const;
};

struct ScanSettings {
    bool colour = false; // "Color" mode, else "Gray"
    int depth = 8;       // bits per sample: 1, 8 or 16
    // Further device options by SANE name ("resolution", "three-pass" ...); options the
    // device does not have are left alone.
    QList<QPair<QString, QVariant>> options;
};

// Blocking calls; any thread, one at a time (a process-wide lock serialises them).
class Scanner {
public:
    // The devices SANE knows; *error set when SANE could not be started.
    static QList<ScanDevice> devices(QString *error = nullptr);
    // One page from the device: the first frame set of one sane_start (gray, RGB or the
    // three passes of a three-pass device), as an 8-bit gray or 32-bit RGB image.
    // Empty with *error set on failure, empty with *error empty when cancelled.
    static QImage scanPage(const QString &device, const ScanSettings &settings,
                           const std::atomic_bool *cancel, QString *error);
};

// Runs Scanner on a worker thread. At most one request at a time; a request while one
// runs is refused (busy()).
class ScanSession : public QObject {
    Q_OBJECT
public:
    explicit ScanSession(QObject *parent = nullptr);
    ~ScanSession() override; // cancels and waits for the worker

    bool busy() const { return m_busy; }
    void listDevices();
    void scan(const QString &device, const ScanSettings &settings);
    void cancel();

signals:
    void devicesListed(const QList<kv::platform::ScanDevice> &devices, const QString &error);
    void pageScanned(const QImage &page);
    void scanFailed(const QString &error);
    void scanCancelled();

private:
    void run(std::function<void()> job);
    QThread *m_thread = nullptr;
    QObject *m_worker = nullptr;
    std::shared_ptr<std::atomic_bool> m_cancel;
    bool m_busy = false;
};

} // namespace kv::platform

Q_DECLARE_METATYPE(kv::platform::ScanDevice)
