#include "platform/scanner.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QMutex>
#include <QThread>

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <cstring>

namespace kv::platform {

QString ScanDevice::title() const
{
    const QString what = (vendor + u' ' + model).trimmed();
    return what.isEmpty() ? name : what + QStringLiteral(" (") + name + u')';
}

namespace {

QMutex &saneLock()
{
    static QMutex lock;
    return lock;
}

// sane_init for a scope; sane_exit at its end, so that a changed configuration (another
// SANE_CONFIG_DIR, a scanner plugged in) is read by the next call.
class SaneScope {
public:
    SaneScope() { m_status = sane_init(nullptr, nullptr); }
    ~SaneScope()
    {
        if (m_status == SANE_STATUS_GOOD)
            sane_exit();
    }
    bool ok() const { return m_status == SANE_STATUS_GOOD; }
    QString error() const { return QString::fromLocal8Bit(sane_strstatus(m_status)); }

private:
    SANE_Status m_status;
};

class DeviceHandle {
public:
    explicit DeviceHandle(SANE_Handle h) : m_h(h) {}
    ~DeviceHandle()
    {
        if (m_h) {
            sane_cancel(m_h);
            sane_close(m_h);
        }
    }
    SANE_Handle get() const { return m_h; }

private:
    SANE_Handle m_h;
};

QString statusText(SANE_Status s) { return QString::fromLocal8Bit(sane_strstatus(s)); }

// Sets the named option when the device has it and it can be set; a word list or a string
// list takes the nearest allowed value only when the value is among them.
void setOption(SANE_Handle h, const QString &name, const QVariant &value)
{
    SANE_Int count = 0;
    if (sane_control_option(h, 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD)
        return;
    const QByteArray wanted = name.toLatin1();
    for (SANE_Int i = 1; i < count; ++i) {
        const SANE_Option_Descriptor *d = sane_get_option_descriptor(h, i);
        if (!d || !d->name || wanted != d->name || !SANE_OPTION_IS_SETTABLE(d->cap) || !SANE_OPTION_IS_ACTIVE(d->cap))
            continue;
        SANE_Int info = 0;
        switch (d->type) {
        case SANE_TYPE_BOOL: {
            SANE_Bool b = value.toBool() ? SANE_TRUE : SANE_FALSE;
            sane_control_option(h, i, SANE_ACTION_SET_VALUE, &b, &info);
            break;
        }
        case SANE_TYPE_INT: {
            SANE_Int v = value.toInt();
            sane_control_option(h, i, SANE_ACTION_SET_VALUE, &v, &info);
            break;
        }
        case SANE_TYPE_FIXED: {
            SANE_Fixed v = SANE_FIX(value.toDouble());
            sane_control_option(h, i, SANE_ACTION_SET_VALUE, &v, &info);
            break;
        }
        case SANE_TYPE_STRING: {
            QByteArray s = value.toString().toUtf8();
            s.resize(std::max<qsizetype>(s.size() + 1, d->size), '\0');
            sane_control_option(h, i, SANE_ACTION_SET_VALUE, s.data(), &info);
            break;
        }
        default:
            break;
        }
        return;
    }
}

// One frame's bytes with its parameters.
struct Frame {
    SANE_Parameters p{};
    QByteArray bytes;
    int lines() const
    {
        return p.bytes_per_line > 0 ? static_cast<int>(bytes.size() / p.bytes_per_line) : 0;
    }
};

// A sample of a row as 0..255: 1-bit (set is black), 8-bit, or 16-bit (machine order).
inline int sampleAt(const uchar *row, int depth, int index)
{
    switch (depth) {
    case 1:
        return (row[index / 8] & (0x80 >> (index % 8))) ? 0 : 255;
    case 16: {
        quint16 v;
        std::memcpy(&v, row + index * 2, 2);
        return v >> 8;
    }
    default:
        return row[index];
    }
}

} // namespace

QList<ScanDevice> Scanner::devices(QString *error)
{
    QMutexLocker locker(&saneLock());
    SaneScope sane;
    QList<ScanDevice> out;
    if (!sane.ok()) {
        if (error)
            *error = sane.error();
        return out;
    }
    const SANE_Device **list = nullptr;
    const SANE_Status s = sane_get_devices(&list, SANE_FALSE);
    if (s != SANE_STATUS_GOOD) {
        if (error)
            *error = statusText(s);
        return out;
    }
    for (int i = 0; list && list[i]; ++i)
        out.append({QString::fromLocal8Bit(list[i]->name), QString::fromLocal8Bit(list[i]->vendor),
                    QString::fromLocal8Bit(list[i]->model), QString::fromLocal8Bit(list[i]->type)});
    return out;
}

QImage Scanner::scanPage(const QString &device, const ScanSettings &settings, const std::atomic_bool *cancel,
                         QString *error)
{
    auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return QImage();
    };
    auto cancelled = [cancel] { return cancel && cancel->load(); };
    QMutexLocker locker(&saneLock());
    SaneScope sane;
    if (!sane.ok())
        return fail(sane.error());
    SANE_Handle raw = nullptr;
    SANE_Status s = sane_open(device.toLocal8Bit().constData(), &raw);
    if (s != SANE_STATUS_GOOD)
        return fail(QStringLiteral("Не удалось открыть сканер ") + device + QStringLiteral(": ") + statusText(s));
    DeviceHandle h(raw);
    setOption(h.get(), QStringLiteral(SANE_NAME_SCAN_MODE),
              settings.colour ? QStringLiteral(SANE_VALUE_SCAN_MODE_COLOR) : QStringLiteral(SANE_VALUE_SCAN_MODE_GRAY));
    setOption(h.get(), QStringLiteral(SANE_NAME_BIT_DEPTH), settings.depth);
    for (const auto &[name, value] : settings.options)
        setOption(h.get(), name, value);

    // Frames until the last one: gray or RGB in one, red, green and blue in three passes.
    Frame gray, red, green, blue;
    bool any = false;
    for (;;) {
        if (cancelled())
            return fail({});
        s = sane_start(h.get());
        if (s != SANE_STATUS_GOOD)
            return fail(s == SANE_STATUS_CANCELLED ? QString() : QStringLiteral("Ошибка сканирования: ") + statusText(s));
        Frame f;
        if ((s = sane_get_parameters(h.get(), &f.p)) != SANE_STATUS_GOOD)
            return fail(QStringLiteral("Ошибка сканирования: ") + statusText(s));
        if (f.p.lines > 0 && f.p.bytes_per_line > 0)
            f.bytes.reserve(qsizetype(f.p.lines) * f.p.bytes_per_line);
        QByteArray chunk(64 * 1024, Qt::Uninitialized);
        for (;;) {
            if (cancelled()) {
                sane_cancel(h.get());
                return fail({});
            }
            SANE_Int got = 0;
            s = sane_read(h.get(), reinterpret_cast<SANE_Byte *>(chunk.data()), SANE_Int(chunk.size()), &got);
            if (s == SANE_STATUS_EOF)
                break;
            if (s != SANE_STATUS_GOOD)
                return fail(s == SANE_STATUS_CANCELLED ? QString()
                                                       : QStringLiteral("Ошибка сканирования: ") + statusText(s));
            f.bytes.append(chunk.constData(), got);
        }
        any = true;
        switch (f.p.format) {
        case SANE_FRAME_RED: red = f; break;
        case SANE_FRAME_GREEN: green = f; break;
        case SANE_FRAME_BLUE: blue = f; break;
        default: gray = f; break;
        }
        if (f.p.last_frame)
            break;
    }
    if (!any)
        return fail(QStringLiteral("Сканер не передал изображение."));

    const bool threePass = !red.bytes.isEmpty() || !green.bytes.isEmpty() || !blue.bytes.isEmpty();
    const Frame &base = threePass ? (red.bytes.isEmpty() ? (green.bytes.isEmpty() ? blue : green) : red) : gray;
    const int width = base.p.pixels_per_line;
    int height = base.lines();
    if (threePass)
        height = std::min({red.lines(), green.lines(), blue.lines()});
    if (width <= 0 || height <= 0)
        return fail(QStringLiteral("Сканер передал пустое изображение."));
    const int depth = base.p.depth;
    if (!threePass && base.p.format == SANE_FRAME_GRAY) {
        QImage img(width, height, QImage::Format_Grayscale8);
        for (int y = 0; y < height; ++y) {
            const auto *row = reinterpret_cast<const uchar *>(base.bytes.constData()) + qsizetype(y) * base.p.bytes_per_line;
            uchar *out = img.scanLine(y);
            for (int x = 0; x < width; ++x)
                out[x] = uchar(sampleAt(row, depth, x));
        }
        return img;
    }
    QImage img(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto *out = reinterpret_cast<QRgb *>(img.scanLine(y));
        if (threePass) {
            auto rowOf = [y](const Frame &f) {
                return reinterpret_cast<const uchar *>(f.bytes.constData()) + qsizetype(y) * f.p.bytes_per_line;
            };
            const uchar *r = rowOf(red), *g = rowOf(green), *b = rowOf(blue);
            for (int x = 0; x < width; ++x)
                out[x] = qRgb(sampleAt(r, depth, x), sampleAt(g, depth, x), sampleAt(b, depth, x));
        } else {
            const auto *row = reinterpret_cast<const uchar *>(base.bytes.constData()) + qsizetype(y) * base.p.bytes_per_line;
            for (int x = 0; x < width; ++x)
                out[x] = qRgb(sampleAt(row, depth, 3 * x), sampleAt(row, depth, 3 * x + 1),
                              sampleAt(row, depth, 3 * x + 2));
        }
    }
    return img;
}

ScanSession::ScanSession(QObject *parent)
    : QObject(parent), m_cancel(std::make_shared<std::atomic_bool>(false))
{
    qRegisterMetaType<QList<kv::platform::ScanDevice>>();
    m_thread = new QThread(this);
    m_worker = new QObject;
    m_worker->moveToThread(m_thread);
    connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread->start();
}

ScanSession::~ScanSession()
{
    cancel();
    m_thread->quit();
    m_thread->wait();
}

void ScanSession::run(std::function<void()> job)
{
    m_busy = true;
    QMetaObject::invokeMethod(m_worker, std::move(job), Qt::QueuedConnection);
}

void ScanSession::listDevices()
{
    if (m_busy)
        return;
    QPointer<ScanSession> self(this);
    run([self] {
        QString error;
        const QList<ScanDevice> found = Scanner::devices(&error);
        QMetaObject::invokeMethod(
            qApp, [self, found, error] {
                if (!self)
                    return;
                self->m_busy = false;
                emit self->devicesListed(found, error);
            },
            Qt::QueuedConnection);
    });
}

void ScanSession::scan(const QString &device, const ScanSettings &settings)
{
    if (m_busy)
        return;
    m_cancel->store(false);
    QPointer<ScanSession> self(this);
    std::shared_ptr<std::atomic_bool> cancel = m_cancel;
    run([self, cancel, device, settings] {
        QString error;
        const QImage page = Scanner::scanPage(device, settings, cancel.get(), &error);
        QMetaObject::invokeMethod(
            qApp, [self, page, error] {
                if (!self)
                    return;
                self->m_busy = false;
                if (!page.isNull())
                    emit self->pageScanned(page);
                else if (error.isEmpty())
                    emit self->scanCancelled();
                else
                    emit self->scanFailed(error);
            },
            Qt::QueuedConnection);
    });
}

void ScanSession::cancel() { m_cancel->store(true); }

} // namespace kv::platform
