#include "text_recognition.h"

#include "copy_store.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThread>

#include <poppler-document.h>
#include <poppler-page.h>
#include <tesseract/baseapi.h>

#include <memory>
#include <omp.h>

namespace registration {

namespace {

// Small pages are enlarged so that text of a low-resolution scan reaches the size the
// recogniser reads well.
QImage preparedForRecognition(const QImage &image)
{
    QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    if (gray.height() < 800)
        gray = gray.scaledToHeight(gray.height() * 2, Qt::SmoothTransformation);
    return gray;
}

} // namespace

QString recognizeImageText(const QImage &image)
{
    if (image.isNull())
        return {};
    // One recogniser per thread: Tesseract's engine is not shared between threads.
    thread_local std::unique_ptr<tesseract::TessBaseAPI> api;
    thread_local bool failed = false;
    if (!api && !failed) {
        // The recogniser's parallel loops run on this thread alone: on a busy workstation
        // a team of threads per loop makes recognition a hundred times slower.
        omp_set_num_threads(1);
        api = std::make_unique<tesseract::TessBaseAPI>();
        if (api->Init(nullptr, "rus+eng") != 0) {
            qWarning("Text recognition is not available (Tesseract languages rus+eng)");
            api.reset();
            failed = true;
        }
    }
    if (!api)
        return {};
    const QImage gray = preparedForRecognition(image);
    api->SetImage(gray.constBits(), gray.width(), gray.height(), 1, int(gray.bytesPerLine()));
    api->SetSourceResolution(300);
    std::unique_ptr<char[]> text(api->GetUTF8Text());
    api->Clear();
    return text ? QString::fromUtf8(text.get()).trimmed() : QString();
}

QString extractPdfText(const QByteArray &pdf)
{
    if (pdf.isEmpty())
        return {};
    std::unique_ptr<poppler::document> doc(
        poppler::document::load_from_raw_data(pdf.constData(), int(pdf.size())));
    if (!doc || doc->is_locked())
        return {};
    QStringList pages;
    for (int i = 0; i < doc->pages(); ++i) {
        std::unique_ptr<poppler::page> page(doc->create_page(i));
        if (!page)
            continue;
        const poppler::byte_array utf8 = page->text().to_utf8();
        pages << QString::fromUtf8(utf8.data(), qsizetype(utf8.size())).trimmed();
    }
    return pages.join(QStringLiteral("\n\n")).trimmed();
}

QString copyTextOf(const QString &name, const QByteArray &bytes)
{
    Q_UNUSED(name);
    if (bytes.startsWith("%PDF"))
        return extractPdfText(bytes);
    const QImage image = QImage::fromData(bytes);
    if (!image.isNull())
        return recognizeImageText(image);
    return {};
}

CopyTextRecognizer *CopyTextRecognizer::instance()
{
    static QPointer<CopyTextRecognizer> one;
    if (!one) {
        one = new CopyTextRecognizer;
        // Ends with the application, which waits for a job still running.
        one->setParent(QCoreApplication::instance());
    }
    return one;
}

CopyTextRecognizer::CopyTextRecognizer()
{
    m_thread = new QThread(this);
    m_thread->setObjectName(QStringLiteral("copy text"));
    m_worker = new QObject;
    m_worker->moveToThread(m_thread);
    // Freed on its own thread as that ends (~CopyTextRecognizer waits for it). A deferred
    // delete posted then would never be delivered: the thread's event loop has ended.
    connect(m_thread, &QThread::finished, m_thread, [worker = m_worker] { delete worker; }, Qt::DirectConnection);
    m_thread->start(QThread::LowPriority);
}

CopyTextRecognizer::~CopyTextRecognizer()
{
    m_thread->quit();
    m_thread->wait();
}

void CopyTextRecognizer::recognize(int copyId, const QString &name, const QByteArray &bytes)
{
    if (copyId <= 0)
        return;
    ++m_pending;
    QPointer<CopyTextRecognizer> self(this);
    QMetaObject::invokeMethod(
        m_worker,
        [self, copyId, name, bytes] {
            QString text;
            try {
                text = copyTextOf(name, bytes);
            } catch (const std::exception &e) {
                qWarning("Text of copy %d not recognised: %s", copyId, e.what());
            }
            QMetaObject::invokeMethod(
                qApp,
                [self, copyId, text] {
                    if (!self)
                        return;
                    --self->m_pending;
                    if (text.isEmpty() || storeCopyText(copyId, text))
                        emit self->textStored(copyId, text);
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

} // namespace registration
