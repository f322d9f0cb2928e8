#include "mail_registration.h"

#include "addressee_picker.h"
#include "copy_store.h"
#include "core/data_module.h"
#include "fb/fb_statement.h"
#include "platform/messages.h"
#include "registration_card.h"
#include "text_recognition.h"
#include "wait_cursor.h"

#include <QFile>
#include <QBoxLayout>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>

using kv::data::DataModule;
using kv::data::UnitOfWork;
using kv::fb::Statement;
using kv::mail::Letter;
using kv::platform::Messages;

namespace registration {

namespace {

QString megabytes(qint64 bytes)
{
    return QString::number(bytes / 1048576.0, 'f', 1);
}

QString dateTimeText(const QDateTime &t)
{
    return t.isValid() ? t.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm")) : QString();
}

// The letter as a text file: its header lines, then its text.
QString letterText(const Letter &letter)
{
    QStringList lines;
    lines << QStringLiteral("От: ") + letter.from.display();
    QStringList to;
    for (const kv::mail::MailAddress &a : letter.to)
        to << a.display();
    if (!to.isEmpty())
        lines << QStringLiteral("Кому: ") + to.join(QStringLiteral(", "));
    if (letter.sent.isValid())
        lines << QStringLiteral("Дата: ") + dateTimeText(letter.sent);
    lines << QStringLiteral("Тема: ") + letter.subject;
    QStringList names;
    for (const kv::mail::LetterFile &f : letter.attachments)
        names << f.name;
    if (!names.isEmpty())
        lines << QStringLiteral("Вложения: ") + names.join(QStringLiteral(", "));
    lines << QString() << letter.text;
    return lines.join(u'\n');
}

std::optional<QString> firstValue(const QString &sql, const QString &param, const QString &value)
{
    DataModule *dm = DataModule::instance();
    return dm->guarded([&]() -> std::optional<QString> {
        Statement st(dm->db, sql);
        st.setParam(param, value);
        st.execute(dm->readTr());
        std::optional<QString> found;
        if (st.fetch() && !st.isNull(0))
            found = st.value(0).toString();
        st.close();
        dm->readTr().commitRetaining();
        return found;
    });
}

// The addressee of the sender's address, then of the sender's name.
std::optional<QString> knownAddressee(const LetterFill &fill)
{
    if (!fill.senderAddress.isEmpty()) {
        if (auto adr = firstValue(QStringLiteral("SELECT a.ADR FROM SP_ADRESAT_EMAIL e JOIN SP_ADRESAT a "
                                                 "ON a.ID = e.ID_ADRESAT WHERE e.EMAIL = :EMAIL"),
                                  QStringLiteral("EMAIL"), fill.senderAddress))
            return adr;
    }
    if (!fill.senderName.isEmpty()) {
        if (auto adr = firstValue(QStringLiteral("SELECT FIRST 1 ADR FROM SP_ADRESAT "
                                                 "WHERE UPPER(TRIM(ADR)) = UPPER(:NAME) "
                                                 "OR UPPER(TRIM(ADR_SMALL)) = UPPER(:NAME) ORDER BY ID"),
                                  QStringLiteral("NAME"), fill.senderName))
            return adr;
    }
    return std::nullopt;
}

// What the registration of a letter stores: its key, its copies, and the sender's address
// with the addressee the document names.
class LetterExtras final : public RegistrationExtras {
public:
    LetterExtras(LetterFill fill, std::function<void(int)> registered)
        : m_fill(std::move(fill)), m_registered(std::move(registered))
    {
    }

    void checkBeforeRegistration() override
    {
        if (const auto number = registeredLetterNumber(m_fill.key))
            throw std::runtime_error(alreadyRegisteredText(*number).toStdString());
    }

    void store(int docId, UnitOfWork &work) override
    {
        DataModule *dm = DataModule::instance();
        Statement key(dm->db, QStringLiteral("EXECUTE PROCEDURE ADD_MAIL_DOC(:ID_REG, :MESSAGE_ID)"));
        key.setParam(QStringLiteral("ID_REG"), docId);
        key.setParam(QStringLiteral("MESSAGE_ID"), m_fill.key);
        work.exec(key);
        m_stored.clear();
        for (const LetterCopy &copy : m_fill.copies) {
            const StoredCopy stored = addCopy(work, docId, copy.name, copy.bytes, fileTypeIcon(copy.name));
            if (!copy.text.isEmpty()) {
                Statement text(dm->db, QStringLiteral("EXECUTE PROCEDURE SET_FILE_DOC_TEXT(:ID, :COPY_TEXT)"));
                text.setParam(QStringLiteral("ID"), stored.id);
                text.setParam(QStringLiteral("COPY_TEXT"), copy.text);
                work.exec(text);
            } else {
                m_stored.append(stored);
            }
        }
        if (m_fill.senderAddress.isEmpty())
            return;
        // The address goes with the addressee the clerk left on the card, when the book has it.
        Statement addressee(dm->db, QStringLiteral("SELECT FIRST 1 a.ID FROM REGISTR r JOIN SP_ADRESAT a "
                                                   "ON UPPER(TRIM(a.ADR)) = UPPER(TRIM(r.ADRESAT)) "
                                                   "WHERE r.ID = :ID ORDER BY a.ID"));
        addressee.setParam(QStringLiteral("ID"), docId);
        work.exec(addressee);
        const QVariant id = addressee.fetch() ? addressee.value(0) : QVariant();
        addressee.close();
        if (id.isNull() || !id.isValid())
            return;
        Statement keep(dm->db, QStringLiteral("EXECUTE PROCEDURE SET_ADRESAT_EMAIL(:ID_ADRESAT, :EMAIL)"));
        keep.setParam(QStringLiteral("ID_ADRESAT"), id);
        keep.setParam(QStringLiteral("EMAIL"), m_fill.senderAddress);
        work.exec(keep);
    }

    void registered(int docId) override
    {
        for (const StoredCopy &c : std::as_const(m_stored))
            CopyTextRecognizer::instance()->recognize(c.id, c.name, c.bytes);
        m_stored.clear();
        if (m_registered)
            m_registered(docId);
    }

private:
    LetterFill m_fill;
    std::function<void(int)> m_registered;
    QList<StoredCopy> m_stored; // copies whose text is to be recognised
};

} // namespace

LetterFill letterFill(const Letter &letter, qint64 sizeLimit, const QDate &today)
{
    LetterFill fill;
    fill.key = letter.key();
    fill.senderAddress = letter.from.address.trimmed().toLower();
    fill.senderName = letter.from.name.trimmed();
    NewDocumentFill &card = fill.card;
    card.kind = 0;
    card.correspondenceKind = kMailCorrespondenceKind;
    const QDate received = letter.received.isValid() ? letter.received.toLocalTime().date() : QDate();
    card.documentDate = received.isValid() && received <= today ? received : today;
    if (letter.sent.isValid())
        card.senderDate = letter.sent.toLocalTime().date();
    card.addressee = fill.senderName.isEmpty() ? fill.senderAddress : fill.senderName;
    card.summary = letter.subject;
    QString note = QStringLiteral("Получено по электронной почте");
    if (!letter.from.isEmpty())
        note += QStringLiteral(" от ") + letter.from.display();
    if (letter.sent.isValid())
        note += QStringLiteral(", отправлено ") + dateTimeText(letter.sent);
    card.note = note + u'.';

    const auto fits = [&](const QString &name, qint64 size) {
        if (sizeLimit > 0 && size > sizeLimit) {
            fill.leftOut << QStringLiteral("«%1» (%2 МБ) больше допустимого размера электронной копии (%3 МБ)")
                                .arg(name, megabytes(size), megabytes(sizeLimit));
            return false;
        }
        return true;
    };
    const QString text = letterText(letter);
    const QByteArray textBytes = text.toUtf8();
    if (fits(kLetterTextCopyName, textBytes.size()))
        fill.copies.append({kLetterTextCopyName, textBytes, text});
    if (fits(kLetterCopyName, letter.raw.size()))
        fill.copies.append({kLetterCopyName, letter.raw, {}});
    for (const kv::mail::LetterFile &f : letter.attachments)
        if (fits(f.name, f.bytes.size()))
            fill.copies.append({f.name, f.bytes, {}});
    return fill;
}

QStringList describeLetterFill(const LetterFill &fill)
{
    const NewDocumentFill &c = fill.card;
    const auto date = [](const QDate &d) { return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString(); };
    QStringList lines;
    lines << QStringLiteral("Вид корреспонденции: ") + c.correspondenceKind
          << QStringLiteral("Классификация корреспонденции: ") +
                 (c.kind == 0 ? QStringLiteral("Входящий") : QStringLiteral("Исходящий"))
          << QStringLiteral("Дата поступления/отправления: ") + date(c.documentDate)
          << QStringLiteral("Дата создания документа: ") + date(c.senderDate)
          << QStringLiteral("Адресат: ") + c.addressee
          << QStringLiteral("Адрес электронной почты: ") + fill.senderAddress
          << QStringLiteral("Наименование документа: ") + c.summary
          << QStringLiteral("Дополнительная информация: ") + c.note
          << QStringLiteral("Ключ письма: ") + fill.key;
    for (const LetterCopy &copy : fill.copies)
        lines << QStringLiteral("Электронная копия: %1 (%2 байт)").arg(copy.name).arg(copy.bytes.size());
    for (const QString &out : fill.leftOut)
        lines << QStringLiteral("Не сохраняется: ") + out;
    return lines;
}

std::optional<QString> registeredLetterNumber(const QString &key)
{
    return firstValue(QStringLiteral("SELECT COALESCE(CAST(r.NDOC AS VARCHAR(20)), '') FROM MAIL_DOC m "
                                     "JOIN REGISTR r ON r.ID = m.ID_REG WHERE m.MESSAGE_ID = :MESSAGE_ID"),
                      QStringLiteral("MESSAGE_ID"), key);
}

QString alreadyRegisteredText(const QString &number)
{
    return QStringLiteral("Письмо уже зарегистрировано: рег. № %1.").arg(number);
}

bool mayRegisterLetters()
{
    const DataModule *dm = DataModule::instance();
    return dm && (DataModule::isAdministratorRole(dm->roleName) ||
                  dm->roleName.trimmed().compare(QLatin1String("Secretar"), Qt::CaseInsensitive) == 0);
}

bool checkMayRegisterLetters()
{
    if (mayRegisterLetters())
        return true;
    Messages::warning(QStringLiteral("Эта функция доступна только администратору и делопроизводителю."));
    return false;
}

RegistrationCard *registerLetter(QWidget *owner, const Letter &letter, std::function<void(int)> registered)
{
    if (!checkMayRegisterLetters())
        return nullptr;
    // The open card may hold a clerk's unsaved work: it is finished first.
    if (registrationCardSlot) {
        Messages::warning(QStringLiteral("Окно регистрации нового документа уже открыто!"));
        return nullptr;
    }
    LetterFill fill;
    bool known = false;
    try {
        WaitCursor wait;
        fill = letterFill(letter, copySizeLimit());
        if (const auto number = registeredLetterNumber(fill.key)) {
            Messages::warning(alreadyRegisteredText(*number));
            return nullptr;
        }
        if (const auto adr = knownAddressee(fill)) {
            fill.card.addressee = *adr;
            known = true;
        }
    } catch (const std::exception &e) {
        DataModule::showError(e);
        return nullptr;
    }
    if (!known && !letter.from.isEmpty()) {
        AddresseePicker picker(owner);
        // The clerk sees whose letter it is.
        if (auto *layout = qobject_cast<QBoxLayout *>(picker.layout())) {
            auto *sender = new QLabel(QStringLiteral("Отправитель письма «%1» не найден в справочнике адресатов: "
                                                     "выберите адресата.")
                                          .arg(letter.from.display()),
                                      &picker);
            sender->setObjectName(QStringLiteral("letterSender"));
            sender->setWordWrap(true);
            sender->setTextFormat(Qt::PlainText);
            layout->insertWidget(0, sender);
        }
        if (picker.exec() == QDialog::Accepted && !picker.currentAddressee().isEmpty())
            fill.card.addressee = picker.currentAddressee();
    }
    if (!fill.leftOut.isEmpty())
        Messages::warning(QStringLiteral("Не будут сохранены как электронные копии:\n") + fill.leftOut.join(u'\n'));
    fill.card.extras = std::make_shared<LetterExtras>(fill, std::move(registered));
    RegistrationCard *card = newDocument(owner);
    if (card)
        card->prepareNew(fill.card);
    return card;
}

RegistrationCard *registerLetterFile(QWidget *owner, const QString &path)
{
    if (!checkMayRegisterLetters())
        return nullptr;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Messages::error(QStringLiteral("Ошибка открытия файла! %1: %2").arg(path, file.errorString()));
        return nullptr;
    }
    Letter letter;
    try {
        letter = kv::mail::parseLetter(file.readAll());
    } catch (const kv::mail::LetterUnreadable &e) {
        Messages::error(QStringLiteral("Письмо «%1» не прочитано. %2").arg(QFileInfo(path).fileName(), e.text()));
        return nullptr;
    }
    return registerLetter(owner, letter);
}

RegistrationCard *registerLetterFromFile(QWidget *owner)
{
    if (!checkMayRegisterLetters())
        return nullptr;
    const QString path = Messages::openFileName(QStringLiteral("Выберите письмо"), QString(),
                                                QStringLiteral("Письма (*.eml)|*.eml|Все файлы (*.*)|*.*"));
    if (path.isEmpty())
        return nullptr;
    return registerLetterFile(owner, path);
}

} // namespace registration
