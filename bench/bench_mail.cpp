// korvest-bench-mail: letters from e-mail.
//  - A 10 MB letter with five attachments read and put on a new registration card (the
//    letter parsed, the card's values and copies made, the card filled), embedded database;
//    the baseline is decoding the same letter's base64 bare.
//  - The list of a mailbox folder of 1,000 letters read by the mail window's call (connect,
//    log in, search, one fetch of every letter's header and structure) from a Dovecot server
//    of our own on loopback; the baseline is connecting and logging in alone.
// One line per measure, ending "ms=T goal<=G".
//
//   build/bench/korvest-bench-mail [--letters N] [--runs N]
#include "bench_environment.h"
#include "core/data_module.h"
#include "core/schema.h"
#include "core/workstation.h"
#include "mail/letter.h"
#include "mail/mailbox.h"
#include "mail_registration.h"
#include "mail_server.h"
#include "registration_card.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

using kv::data::DataModule;

namespace {

// Converts the timer's nanoseconds to milliseconds as a double, so sub-millisecond fractions
// survive.
double msSince(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// Prints one measure: the label padded to 62 columns, the baseline's name and time, then the
// measured time and its goal; the flush puts the line out before a later measure can throw and end
// the run.
void line(const char *what, const char *baseline, double bare, double ours, double goal)
{
    std::printf("%-62s %s %8.1f ms  ms=%.1f goal<=%g\n", what, baseline, bare, ours, goal);
    std::fflush(stdout);
}

// Encodes to base64 and breaks it into lines of 76 characters, each ending in CRLF, as a MIME body
// carries it.
QByteArray base64Lines(const QByteArray &bytes)
{
    const QByteArray b64 = bytes.toBase64();
    QByteArray out;
    // Room for one CRLF per full line plus one for the last: 3000 bytes give 4000 characters, 52
    // full lines and a short one, so 4000 + 104 + 2 = 4106, the exact size.
    out.reserve(b64.size() + b64.size() / 76 * 2 + 2);
    for (qsizetype i = 0; i < b64.size(); i += 76)
        out += b64.mid(i, 76) + "\r\n";
    return out;
}

// A letter of about mb megabytes: a text and five attachments of equal size.
QByteArray bigLetter(int mb, QList<QByteArray> *encoded)
{
    QByteArray letter = "Message-ID: <big-1@bench.example>\r\n"
                        "Date: Mon, 14 Dec 2026 17:05:00 +0300\r\n"
                        "From: =?UTF-8?B?0JjQstCw0L0g0J/QtdGC0YDQvtCy?= <ivan@bench.example>\r\n"
                        "To: office@org.local\r\n"
                        "Subject: =?UTF-8?B?0J7RgtGH0LXRgiDQt9CwINCz0L7QtA==?=\r\n"
                        "MIME-Version: 1.0\r\n"
                        "Content-Type: multipart/mixed; boundary=\"big\"\r\n\r\n"
                        "--big\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: 8bit\r\n\r\n";
    letter += QByteArray("Отчет за год во вложениях.\r\n").repeated(20);
    // Base64 grows bytes by 4/3, so taking 3/4 of the size keeps the five encoded parts together
    // near mb megabytes; for mb = 10 each part is 1,572,864 raw bytes.
    const qsizetype each = qsizetype(mb) * 1024 * 1024 * 3 / 4 / 5;
    for (int i = 0; i < 5; ++i) {
        QByteArray bytes(each, Qt::Uninitialized);
        // Each part's generator is seeded with 11 + i, so every run builds the same bytes;
        // fillRange writes each / 4 words of four bytes.
        QRandomGenerator(11 + i).fillRange(reinterpret_cast<quint32 *>(bytes.data()), each / 4);
        const QByteArray b64 = base64Lines(bytes);
        // The caller gets each part's exact encoded text, so the bare baseline decodes the same
        // input the parser does.
        encoded->append(b64);
        letter += "--big\r\nContent-Type: application/pdf; name=\"part" + QByteArray::number(i + 1) +
                  ".pdf\"\r\nContent-Disposition: attachment; filename=\"part" + QByteArray::number(i + 1) +
                  ".pdf\"\r\nContent-Transfer-Encoding: base64\r\n\r\n" + b64;
    }
    letter += "--big--\r\n";
    return letter;
}

// A small letter, one in three with an attachment.
QByteArray smallLetter(int n)
{
    QByteArray letter = "Message-ID: <list-" + QByteArray::number(n) +
                        "@bench.example>\r\nDate: Tue, 15 Dec 2026 10:00:00 +0300\r\n"
                        "From: =?UTF-8?B?0JzQuNC90LjRgdGC0LXRgNGB0YLQstC+?= <min" +
                        QByteArray::number(n % 37) +
                        "@bench.example>\r\nTo: office@org.local\r\nSubject: =?UTF-8?B?0J/QuNGB0YzQvNC+?= " +
                        QByteArray::number(n) + "\r\nMIME-Version: 1.0\r\n";
    // Letters whose number is not a multiple of three are plain text; numbers 0, 3, 6 and so on
    // get a multipart body with a 3000-byte attachment.
    if (n % 3) {
        letter += "Content-Type: text/plain; charset=utf-8\r\n\r\n" + QByteArray("Текст письма.\r\n").repeated(20);
        return letter;
    }
    letter += "Content-Type: multipart/mixed; boundary=\"s\"\r\n\r\n--s\r\nContent-Type: text/plain; "
              "charset=utf-8\r\n\r\nСм. вложение.\r\n--s\r\nContent-Type: application/pdf\r\n"
              "Content-Disposition: attachment; filename*=utf-8''%D0%90%D0%BA%D1%82.pdf\r\n"
              "Content-Transfer-Encoding: base64\r\n\r\n" +
              base64Lines(QByteArray(3000, 'x')) + "--s--\r\n";
    return letter;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir tmp;
    usePrivateEnvironment(tmp);
    // The card keeps its layout in setup.ini of the current folder when no local data
    // folder is set: the run's own.
    QDir::setCurrent(tmp.path());
    // Keeps a platform given by the caller and falls back to offscreen; it must be set before
    // QApplication is built.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QCommandLineParser cl;
    cl.addOption({"letters", "letters in the listed folder", "n", "1000"});
    cl.addOption({"runs", "runs of each measure (the fastest counts)", "n", "5"});
    cl.process(app);
    kv::data::ensurePrivateLockFolder();
    // A missing, non-numeric or negative value gives 0 or less from toInt, which becomes 1.
    const int runs = std::max(1, cl.value("runs").toInt());
    const int count = std::max(1, cl.value("letters").toInt());

    try {
        const QString path = tmp.path() + "/mail.fdb";
        kv::fb::ConnectParams p;
        p.database = path;
        p.user = "SYSDBA";
        kv::data::createDatabase(p);
        DataModule dm;
        dm.setDatabaseName(path);
        dm.connectDb();
        dm.openDatasets();

        QList<QByteArray> encoded;
        const QByteArray letter = bigLetter(10, &encoded);
        // Both start huge so the first run's time always becomes the minimum.
        double bare = 1e300, ours = 1e300;
        for (int run = 0; run < runs; ++run) {
            {
                QElapsedTimer t;
                t.start();
                qsizetype total = 0;
                for (const QByteArray &b64 : encoded)
                    total += QByteArray::fromBase64(b64).size();
                bare = std::min(bare, msSince(t));
                // Checking the decoded total keeps the decoding's result in use and fails the run
                // if nothing came out.
                if (total == 0)
                    throw std::runtime_error("nothing decoded");
            }
            QElapsedTimer t;
            t.start();
            // The timed span covers parsing, building the fill with 0 as its second argument,
            // creating the card and filling it; deleting the card falls outside it.
            const kv::mail::Letter parsed = kv::mail::parseLetter(letter);
            const registration::LetterFill fill = registration::letterFill(parsed, 0);
            RegistrationCard *card = registration::newDocument(nullptr);
            card->prepareNew(fill.card);
            ours = std::min(ours, msSince(t));
            // A run throws unless the fill holds exactly 7 copies.
            if (fill.copies.size() != 7)
                throw std::runtime_error("the letter's copies are not all there");
            delete card;
        }
        line("a 10 MB letter with 5 attachments read and put on the card", "bare base64", bare, ours, 300);

        kvtest::PrivateMailServer server;
        // A server that will not start ends the run with its last error as the message.
        if (!server.start(false))
            throw std::runtime_error(("no mail server: " + server.lastError()).toStdString());
        kv::mail::MailboxSettings s;
        s.host = "127.0.0.1";
        s.port = server.port();
        s.security = kv::mail::MailboxSettings::Security::None;
        s.login = server.user();
        s.password = server.password();
        {
            // The filling mailbox lives in its own scope, so it is gone before any timing starts.
            kv::mail::Mailbox box(s);
            for (int i = 0; i < count; ++i)
                box.append(smallLetter(i));
        }
        double open = 1e300, list = 1e300;
        // Each run times a connection alone, then a fresh mailbox's full listing, whose time
        // includes its own connection; the listing must return every appended letter.
        for (int run = 0; run < runs; ++run) {
            {
                QElapsedTimer t;
                t.start();
                kv::mail::Mailbox box(s);
                box.open();
                open = std::min(open, msSince(t));
            }
            QElapsedTimer t;
            t.start();
            kv::mail::Mailbox box(s);
            const QList<kv::mail::LetterSummary> letters = box.waitingLetters();
            list = std::min(list, msSince(t));
            if (letters.size() != count)
                throw std::runtime_error("the list is not whole");
        }
        // The label is built as bytes because line takes a C string.
        const QByteArray what = "a mailbox folder of " + QByteArray::number(count) + " letters listed";
        line(what.constData(), "log in   ", open, list, 2000);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "korvest-bench-mail: %s\n", e.what());
        return 1;
    }
    return 0;
}
