#pragma once
// The one way windows show modal message boxes, questions, input boxes and file dialogs.
// Where they go is a backend: the widget dialogs installed by the application at start-up,
// a scripted backend in tests, and stderr (answering with defaults) when none is installed.
// Texts are shown exactly as given (never read as rich text).
#include <QString>
#include <QStringList>

namespace kv::platform {

class MessageBackend;

class Messages {
public:
    enum class Kind {
        Warning, // OK; refusals and notices that let the work go on
        Information, // OK; success
        Error, // OK; failures
        Question, // Yes and No
        WarningQuestion, // Yes and No with the warning sign (e.g. a lost connection)
        InputText,
        OpenFile,
        SaveFile,
        ExistingDirectory,
        OpenFiles, // several files at once; the backend gives them one per line
    };
    enum class Answer { No, Yes };

    // The caption each kind gets when the caller gives none.
    static QString defaultCaption(Kind kind);

    static void warning(const QString &text, const QString &caption = {});
    static void information(const QString &text, const QString &caption = {});
    static void error(const QString &text, const QString &caption = {});
    // defaultAnswer is the focused button (and the answer where nobody can be asked).
    static Answer question(const QString &text, Answer defaultAnswer = Answer::Yes,
                           const QString &caption = {});
    static Answer warningQuestion(const QString &text, Answer defaultAnswer = Answer::Yes,
                                  const QString &caption = {});
    // The text entered; on cancel an empty string and *ok false.
    static QString inputText(const QString &caption, const QString &prompt,
                             const QString &defaultText = {}, bool *ok = nullptr);
    // Filters may be written either way: "Text (*.txt);;All (*)" or "Text|*.txt|All|*.*".
    // defaultSuffix ("fdb", ".fdb" or "*.fdb") is added to a typed name without one.
    // An empty result means the user cancelled.
    static QString openFileName(const QString &caption, const QString &dir = {},
                                const QString &filter = {}, const QString &defaultSuffix = {});
    static QString saveFileName(const QString &caption, const QString &dir = {},
                                const QString &filter = {}, const QString &defaultSuffix = {});
    static QString existingDirectory(const QString &caption, const QString &dir = {});
    // Several existing files in the order the dialog gives them; empty when cancelled.
    static QStringList openFileNames(const QString &caption, const QString &dir = {},
                                     const QString &filter = {});

    // Installs a backend (nullptr: stderr) and returns the previous one. Not owned.
    static MessageBackend *setBackend(MessageBackend *backend);
    static MessageBackend *backend();
};

// What a backend does with each request; the facade has already chosen the caption.
class MessageBackend {
public:
    virtual ~MessageBackend() = default;
    // Warning, Information or Error.
    virtual void message(Messages::Kind kind, const QString &caption, const QString &text) = 0;
    // Question or WarningQuestion.
    virtual Messages::Answer question(Messages::Kind kind, const QString &caption,
                                      const QString &text, Messages::Answer defaultAnswer) = 0;
    virtual bool inputText(const QString &caption, const QString &prompt, QString &text) = 0;
    // OpenFile, SaveFile or ExistingDirectory; filter already in the "a (*.x);;b (*)" form and
    // suffix without dot. Empty when cancelled.
    virtual QString path(Messages::Kind kind, const QString &caption, const QString &dir,
                         const QString &filter, const QString &defaultSuffix) = 0;
};

// Installs a backend for the life of a scope and puts the previous one back.
class ScopedMessageBackend {
public:
    explicit ScopedMessageBackend(MessageBackend *backend);
    ~ScopedMessageBackend();
    ScopedMessageBackend(const ScopedMessageBackend &) = delete;
    ScopedMessageBackend &operator=(const ScopedMessageBackend &) = delete;

private:
    MessageBackend *m_previous;
};

// "(*.fdb) FireBird Database|*.fdb|(*.*) All Files|*.*" (description|pattern pairs) becomes
// "(*.fdb) FireBird Database (*.fdb);;(*.*) All Files (*)"; a filter without '|' is kept.
QString toQtFileFilter(const QString &filter);
// "*.fdb", ".fdb" and "fdb" all give "fdb".
QString plainSuffix(const QString &suffix);

} // namespace kv::platform
