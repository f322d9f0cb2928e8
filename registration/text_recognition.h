#pragma once
// The text of a stored copy, for finding a document by a word of it: printed text of a
// scanned page or an image (Tesseract, Russian and English), the text layer of a PDF file
// (Poppler). Recognition runs on a worker thread after a copy is stored; its text is
// written to FILE_DOC.COPY_TEXT. It never holds the user up and never undoes a store.
#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QString>

class QThread;

namespace registration {

// Blocking; any thread.
QString recognizeImageText(const QImage &image);
QString extractPdfText(const QByteArray &pdf);
// By content: a PDF's text layer, an image's recognised text, "" for anything else.
QString copyTextOf(const QString &name, const QByteArray &bytes);

// The program's one recognition worker. Jobs run one after another on its thread; the
// text is stored on the main thread when a job ends.
class CopyTextRecognizer : public QObject {
    Q_OBJECT
public:
    static CopyTextRecognizer *instance();
    ~CopyTextRecognizer() override;

    // Queues the copy; returns at once.
    void recognize(int copyId, const QString &name, const QByteArray &bytes);
    // Jobs queued or running.
    int pending() const { return m_pending; }

signals:
    // The copy's text was stored (text may be empty: nothing recognisable).
    void textStored(int copyId, const QString &text);

private:
    CopyTextRecognizer();
    QThread *m_thread;
    QObject *m_worker;
    int m_pending = 0;
};

} // namespace registration
