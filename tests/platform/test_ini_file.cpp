// The ini codec on real files: lookups without regard to case, trimming, writes that merge
// into the file byte for byte, the code page and line endings of files from Windows.
#include "platform/codepage.h"
#include "platform/ini_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace kv::platform;
using namespace Qt::StringLiterals;

using Enc = IniFile::Encoding;
using Eol = IniFile::LineEnding;

namespace {

// Replaces the file at path with exactly these bytes, creating it if absent. QVERIFY returns only
// from this helper, so a failed open is recorded as a failure and the calling test goes on to a
// comparison that then fails too.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Returns the whole file, or the marker "<missing>" when it cannot be opened, so a file that
// should exist never compares equal to an expected empty QByteArray.
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Each line of this text feeds one lookup row: a comment line that contains '=', a key above any
// section header, a value with a trailing blank, an empty value, a key given twice, a Cyrillic
// header padded with blanks, and tabs around '=' in [user].
const QByteArray kLookupText = R"(; comment=not a key
orphan=before any section
[BaseSetting]
Server = db.local 
DataBasePath=/srv/base.fdb
Empty=
Dup=first
Dup=second
[ Настройки ]
Ключ=Значение
Ёлка=ель
[user]
Login	=	SYSDBA
)"_ba;

} // namespace

// Every slot writes its own files under a temporary directory that init replaces before each run.
class TestIniFile : public QObject {
    Q_OBJECT
private slots:
    void init();
    void lookup_data();
    void lookup();
    void sectionsAndKeys();
    void numbersAndBooleans_data();
    void numbersAndBooleans();
    void mergeWriteKeepsTheRest();
    void eraseSectionAndDeleteKey();
    void windowsFileWithCrlfAndBlanks();
    void win1251RoundTrip();
    void encodingOfEachFile_data();
    void encodingOfEachFile();
    void lineEndingOfNewAndExistingFiles_data();
    void lineEndingOfNewAndExistingFiles();
    void inMemoryBlob();
    void twoObjectsOverOneFile();
    void namesThatCannotBeStored_data();
    void namesThatCannotBeStored();
    void unreadableFileIsNotReplaced();

private:
    // Builds a path inside the current temporary directory, so it is valid only after init has
    // run.
    QString file(const QString &name) const { return m_dir->filePath(name); }
    // Reassigned in init for every test function and data row, which removes the previous
    // directory and every file in it.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestIniFile::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// The expected column holds the value, or the marker "<default>" when the key must not be found.
// The test also derives the expected hasKey result from that marker.
void TestIniFile::lookup_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    const QString def = u"<default>"_s;
    QTest::newRow("key in other case, value trimmed") << u"basesetting"_s << u"SERVER"_s << u"db.local"_s;
    QTest::newRow("plain") << u"BASESETTING"_s << u"databasepath"_s << u"/srv/base.fdb"_s;
    // "Empty=" gives an empty string rather than the default, and because QString() differs from
    // the marker, hasKey must report the key as present.
    QTest::newRow("empty value is not missing") << u"BaseSetting"_s << u"Empty"_s << QString();
    QTest::newRow("missing key") << u"BaseSetting"_s << u"Missing"_s << def;
    QTest::newRow("missing section") << u"Nope"_s << u"Server"_s << def;
    // Dup has two lines in the fixture and the first one wins.
    QTest::newRow("first of two") << u"BaseSetting"_s << u"Dup"_s << u"first"_s;
    // Case folding has to cover Cyrillic, and the header "[ Настройки ]" must match without its
    // padding blanks.
    QTest::newRow("Cyrillic section and key") << u"НАСТРОЙКИ"_s << u"кЛЮЧ"_s << u"Значение"_s;
    QTest::newRow("Ё and ё") << u"настройки"_s << u"ёЛКА"_s << u"ель"_s;
    QTest::newRow("tabs around =") << u"USER"_s << u"login"_s << u"SYSDBA"_s;
    // Names given with surrounding blanks are trimmed before matching, just as names in the file
    // are.
    QTest::newRow("names given with blanks") << u" user "_s << u" Login "_s << u"SYSDBA"_s;
    // A line starting with ';' is a comment even though it contains '=', so "; comment" never
    // becomes a key.
    QTest::newRow("comment is no key") << u"BaseSetting"_s << u"; comment"_s << def;
    // A key above the first header belongs to no section, so an empty section name cannot reach
    // it.
    QTest::newRow("key before any section") << QString() << u"orphan"_s << def;
}

// Each row runs three ways: a read from a file, hasKey, and a read from the same text parsed with
// fromBytes, so file and memory parsing must agree.
void TestIniFile::lookup()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    writeBytes(file(u"setup.ini"_s), kLookupText);
    const IniFile ini(file(u"setup.ini"_s));
    QCOMPARE(ini.readString(section, key, u"<default>"_s), expected);
    // hasKey must be true exactly when a real value is expected. "<default>" never appears as a
    // value in the fixture, so the marker cannot be mistaken for one.
    QCOMPARE(ini.hasKey(section, key), expected != u"<default>");
    QCOMPARE(IniFile::fromBytes(kLookupText, Enc::Utf8).readString(section, key, u"<default>"_s), expected);
}

// Adding [USER] to a text that already has [user] checks that sections() lists a name once,
// spelled as its first header, and gives the padded Cyrillic header trimmed.
void TestIniFile::sectionsAndKeys()
{
    writeBytes(file(u"setup.ini"_s), kLookupText + "[USER]\nOther=1\n");
    const IniFile ini(file(u"setup.ini"_s));
    QCOMPARE(ini.sections(), (QStringList{u"BaseSetting"_s, u"Настройки"_s, u"user"_s}));
    // keys() gives each key once and in file order: Dup is listed once, the comment line is not a
    // key, and Other from the later [USER] block is not listed.
    QCOMPARE(ini.keys(u"basesetting"_s), (QStringList{u"Server"_s, u"DataBasePath"_s, u"Empty"_s, u"Dup"_s}));
    QCOMPARE(ini.keys(u"НАСТРОЙКИ"_s), (QStringList{u"Ключ"_s, u"Ёлка"_s}));
    QVERIFY(ini.hasSection(u"настройки"_s));
    QVERIFY(!ini.hasSection(u"Programm"_s));
    QVERIFY(ini.keys(u"Programm"_s).isEmpty());
    // A file that does not exist reads as having no sections rather than failing.
    QVERIFY(IniFile(file(u"absent.ini"_s)).sections().isEmpty());
}

// Each value is written, then read back as an integer and as a boolean. An integer of 7 means the
// parse failed and the default came back. A boolean of -1 means whichever default was passed is
// returned.
void TestIniFile::numbersAndBooleans_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("integer"); // 7 is the default passed in
    QTest::addColumn<int>("boolean"); // 1 true, 0 false, -1 the default
    QTest::newRow("500") << u"500"_s << 500 << 1;
    // Any integer other than zero is true, so -1 and 500 both count as true.
    QTest::newRow("-1 is true") << u"-1"_s << -1 << 1;
    QTest::newRow("1") << u"1"_s << 1 << 1;
    QTest::newRow("0") << u"0"_s << 0 << 0;
    QTest::newRow("blanks") << u" 42 "_s << 42 << 1;
    QTest::newRow("plus") << u"+3"_s << 3 << 1;
    QTest::newRow("hex 0x") << u"0x1F"_s << 31 << 1;
    QTest::newRow("hex $") << u"$ff"_s << 255 << 1;
    // A hex value is taken as a 32-bit pattern, so eight F digits give -1. The decimal "too big"
    // row does not fit in 32 bits and gives the default instead.
    QTest::newRow("hex all bits") << u"$FFFFFFFF"_s << -1 << 1;
    // The words true/yes/on and false/no/off are accepted in any case as booleans, but they are
    // not integers.
    QTest::newRow("true") << u"true"_s << 7 << 1;
    QTest::newRow("False") << u"False"_s << 7 << 0;
    QTest::newRow("YES") << u"YES"_s << 7 << 1;
    QTest::newRow("no") << u"no"_s << 7 << 0;
    QTest::newRow("on") << u"on"_s << 7 << 1;
    QTest::newRow("off") << u"off"_s << 7 << 0;
    QTest::newRow("word") << u"abc"_s << 7 << -1;
    QTest::newRow("empty") << QString() << 7 << -1;
    // A number followed by other characters is rejected as a whole; no partial parse is kept.
    QTest::newRow("trailing junk") << u"12abc"_s << 7 << -1;
    QTest::newRow("too big") << u"99999999999"_s << 7 << -1;
}

// Writes through an object whose file does not exist yet, then reads the value back using
// lower-case names.
void TestIniFile::numbersAndBooleans()
{
    QFETCH(QString, value);
    QFETCH(int, integer);
    QFETCH(int, boolean);
    IniFile ini(file(u"n.ini"_s));
    QVERIFY(ini.writeString(u"S"_s, u"K"_s, value));
    QCOMPARE(ini.readInteger(u"s"_s, u"k"_s, 7), integer);
    // Turns the three-state column into the result expected for each default. The two reads differ
    // only when the value cannot be parsed as a boolean.
    const bool whenDefaultFalse = boolean == -1 ? false : boolean == 1;
    const bool whenDefaultTrue = boolean == -1 ? true : boolean == 1;
    QCOMPARE(ini.readBool(u"s"_s, u"k"_s, false), whenDefaultFalse);
    QCOMPARE(ini.readBool(u"s"_s, u"k"_s, true), whenDefaultTrue);
    QCOMPARE(ini.readInteger(u"s"_s, u"missing"_s, 7), 7);
    QCOMPARE(ini.readBool(u"s"_s, u"missing"_s, true), true);
}

// Five writes each update the same file, and the expected bytes show where each one lands.
void TestIniFile::mergeWriteKeepsTheRest()
{
    const QString path = file(u"setup.ini"_s);
    writeBytes(path,
               "; Workstation settings\r\n"
               "[BaseSetting]\r\n"
               "Server = old.host\r\n"
               "; the path on the server\r\n"
               "DataBasePath=/a.fdb\r\n"
               "\r\n"
               "[MainMenu]\r\n"
               "Visible=0\r\n");
    IniFile ini(path);
    QVERIFY(ini.writeString(u"basesetting"_s, u"server"_s, u"new.host"_s)); // in place, spelling kept
    QVERIFY(ini.writeString(u"BaseSetting"_s, u"RecordLimit"_s, u"500"_s)); // before the blank line
    QVERIFY(ini.writeString(u"Programm"_s, u"Sema"_s, u"Dolmar"_s)); // new section at the end
    QVERIFY(ini.writeInteger(u"mainmenu"_s, u"WindowState"_s, 2)); // section followed by another
    QVERIFY(ini.writeString(u"MainMenu"_s, u"Visible"_s, u"-1"_s));
    // The changed line is rewritten as key=value, without the blanks around '=' but with the
    // file's own spelling and CRLF. Comments and blank lines stay. A new key goes after the
    // section's last key line and before its trailing blank line. A new section is appended after
    // a blank separator line.
    QCOMPARE(readBytes(path),
             QByteArray("; Workstation settings\r\n"
                        "[BaseSetting]\r\n"
                        "Server=new.host\r\n"
                        "; the path on the server\r\n"
                        "DataBasePath=/a.fdb\r\n"
                        "RecordLimit=500\r\n"
                        "\r\n"
                        "[MainMenu]\r\n"
                        "Visible=-1\r\n"
                        "WindowState=2\r\n"
                        "\r\n"
                        "[Programm]\r\n"
                        "Sema=Dolmar\r\n"));
    // writeBool stores true as "1".
    QVERIFY(ini.writeBool(u"Programm"_s, u"Flag"_s, true));
    QCOMPARE(ini.readString(u"Programm"_s, u"Flag"_s), u"1"_s);
}

void TestIniFile::eraseSectionAndDeleteKey()
{
    const QString path = file(u"e.ini"_s);
    // Key x appears twice in [A], and section B appears as both [B] and [b], with a comment inside
    // the first.
    const QByteArray original = "[A]\nx=1\ny=2\nx=3\n\n[B]\n; about B\nz=1\n\n[C]\nw=1\n[b]\nz=2\n";
    writeBytes(path, original);
    IniFile ini(path);
    QVERIFY(ini.deleteKey(u"a"_s, u"X"_s)); // every line of the key
    QVERIFY(ini.eraseSection(u"b"_s)); // every section of the name, with its comments
    // The blank line after y=2 belongs to [A] and stays, while the blank line after [B]'s keys is
    // removed along with that block.
    QCOMPARE(readBytes(path), QByteArray("[A]\ny=2\n\n[C]\nw=1\n"));
    QCOMPARE(ini.sections(), (QStringList{u"A"_s, u"C"_s}));

    // Nothing to remove: success, and the file is left alone.
    QVERIFY(ini.deleteKey(u"A"_s, u"missing"_s));
    QVERIFY(ini.eraseSection(u"missing"_s));
    QCOMPARE(readBytes(path), QByteArray("[A]\ny=2\n\n[C]\nw=1\n"));
}

// The file is built with toWin1251 and CRLF, as a Windows program would write it, and is opened
// with Win1251 forced instead of detected.
void TestIniFile::windowsFileWithCrlfAndBlanks()
{
    const QString path = file(u"nav.ini"_s);
    // The text is split where the new key is expected to go: after the last key of [Main] and
    // before the blank line in front of the next section.
    const QByteArray head = toWin1251(u"[Main]\r\nKey1 = Value One \r\n\tIndented\t=\ttabbed\r\n"_s);
    const QByteArray tail = toWin1251(u"\r\n[Поле]\r\nИмя   =   Значение  \r\n"_s);
    writeBytes(path, head + tail);

    IniFile ini(path, Enc::Win1251);
    QCOMPARE(ini.readString(u"main"_s, u"key1"_s), u"Value One"_s);
    QCOMPARE(ini.readString(u"MAIN"_s, u"indented"_s), u"tabbed"_s);
    QCOMPARE(ini.readString(u"поле"_s, u"ИМЯ"_s), u"Значение"_s);

    // Every other byte stays as the Windows program wrote it.
    QVERIFY(ini.writeString(u"Main"_s, u"Key2"_s, u"x"_s));
    // Only the new line is inserted, and it uses the file's CRLF; the blanks and tabs on untouched
    // lines survive.
    QCOMPARE(readBytes(path), head + "Key2=x\r\n" + tail);
    // Writing the value a key already has keeps its line as it was.
    QVERIFY(ini.writeString(u"Main"_s, u"Key1"_s, u"Value One"_s));
    // The value is equal, so "Key1 = Value One " is not rewritten. Otherwise it would become
    // "Key1=Value One" and the bytes would differ.
    QCOMPARE(readBytes(path), head + "Key2=x\r\n" + tail);
}

// A new Win1251 file gets CRLF line endings, as the expected bytes show.
void TestIniFile::win1251RoundTrip()
{
    const QString path = file(u"q.pqr"_s);
    IniFile ini(path, Enc::Win1251);
    QVERIFY(ini.writeString(u"Поля"_s, u"Имя"_s, u"Дата № «1» — ё"_s));
    // The expected bytes are the single-byte code page form of section, key and value. The literal
    // is split after the \xAB escape so that the following '1' is not read as another hex digit of
    // that escape.
    QCOMPARE(readBytes(path), QByteArray("[\xCF\xEE\xEB\xFF]\r\n"
                                         "\xC8\xEC\xFF=\xC4\xE0\xF2\xE0 \xB9 \xAB" "1\xBB \x97 \xB8\r\n"));
    QCOMPARE(IniFile(path, Enc::Win1251).readString(u"ПОЛЯ"_s, u"имя"_s), u"Дата № «1» — ё"_s);

    // Text the code page cannot hold is refused, not stored as '?'.
    QVERIFY(!ini.writeString(u"Поля"_s, u"Имя"_s, u"中文"_s));
    QVERIFY(!ini.writeString(u"Поля"_s, u"Straße"_s, u"1"_s));
    // The earlier value is still returned, so the refused writes did not touch the stored text.
    QCOMPARE(ini.readString(u"Поля"_s, u"Имя"_s), u"Дата № «1» — ё"_s);
    // A UTF-8 file takes it.
    IniFile utf8(file(u"u.ini"_s));
    QVERIFY(utf8.writeString(u"Поля"_s, u"Имя"_s, u"中文"_s));
    // A new UTF-8 file gets LF line endings.
    QCOMPARE(readBytes(file(u"u.ini"_s)), (u"[Поля]\nИмя=中文\n"_s).toUtf8());
}

void TestIniFile::encodingOfEachFile_data()
{
    QTest::addColumn<QByteArray>("before"); // "<none>": no file
    QTest::addColumn<Enc>("found");
    QTest::addColumn<QString>("sema"); // [programm] sema as read
    QTest::addColumn<QString>("written"); // Programm/Operator after the write
    QTest::addColumn<QByteArray>("after");
    const QByteArray none = "<none>";
    // setup.ini of a workstation that wrote it in the Windows code page.
    const QByteArray windows = "[basesetting]\r\nserver=srv\r\nrecordlimit=300\r\n\r\n"
                               "[programm]\r\nsema=\xC4\xEE\xEB\xEC\xE0\xF0\r\n";
    QTest::newRow("WIN1251 from a workstation")
        << windows << Enc::Win1251 << u"Долмар"_s << u"Пётр №1"_s
        << windows + "Operator=\xCF\xB8\xF2\xF0 \xB9" "1\r\n";
    QTest::newRow("UTF-8") << (u"[Programm]\nSema=Долмар\n"_s).toUtf8() << Enc::Utf8 << u"Долмар"_s
                           << u"Пётр №1"_s << (u"[Programm]\nSema=Долмар\nOperator=Пётр №1\n"_s).toUtf8();
    QTest::newRow("UTF-8 with byte order mark")
        << QByteArray("\xEF\xBB\xBF") + (u"[Programm]\r\nSema=Долмар\r\n"_s).toUtf8() << Enc::Utf8 << u"Долмар"_s
        << u"Пётр"_s << QByteArray("\xEF\xBB\xBF") + (u"[Programm]\r\nSema=Долмар\r\nOperator=Пётр\r\n"_s).toUtf8();
    // A file of plain ASCII is reported as UTF-8, so a Cyrillic write goes in as UTF-8 bytes while
    // the file keeps its CRLF.
    QTest::newRow("ASCII only") << QByteArray("[Programm]\r\nSema=Other\r\n") << Enc::Utf8 << u"Other"_s << u"Пётр"_s
                                << QByteArray("[Programm]\r\nSema=Other\r\n") + (u"Operator=Пётр\r\n"_s).toUtf8();
    // With no file the result is reported as UTF-8, and the new file uses LF.
    QTest::newRow("no file") << none << Enc::Utf8 << QString() << u"Пётр"_s << (u"[Programm]\nOperator=Пётр\n"_s).toUtf8();
    // The code page has no such letters: nothing is written, the file stays as it was.
    QTest::newRow("WIN1251 refuses what it cannot hold")
        << windows << Enc::Win1251 << u"Долмар"_s << u"中文"_s << windows;
}

// No encoding is passed, so encoding() reports the request, Detect, while textEncoding() reports
// what was found in the bytes.
void TestIniFile::encodingOfEachFile()
{
    QFETCH(QByteArray, before);
    QFETCH(Enc, found);
    QFETCH(QString, sema);
    QFETCH(QString, written);
    QFETCH(QByteArray, after);
    const QString path = file(u"setup.ini"_s);
    if (before != "<none>")
        writeBytes(path, before);
    IniFile ini(path); // the encoding is found per file
    QCOMPARE(ini.encoding(), Enc::Detect);
    QCOMPARE(ini.textEncoding(), found);
    QCOMPARE(ini.readString(u"Programm"_s, u"Sema"_s), sema);
    // The expected result comes from whether the bytes should change; only the refusal row has
    // after equal to before.
    QCOMPARE(ini.writeString(u"Programm"_s, u"Operator"_s, written), after != before);
    QCOMPARE(readBytes(path), after);
    if (after != before)
        QCOMPARE(IniFile(path).readString(u"PROGRAMM"_s, u"operator"_s), written);
    // A fresh object over the written file detects the same encoding, so the write did not change
    // how the file is read.
    QCOMPARE(IniFile(path).textEncoding(), found);
    if (found == Enc::Win1251) // keys and numbers whatever the letter case
        QCOMPARE(ini.readInteger(u"BaseSetting"_s, u"RecordLimit"_s), 300);

    // The same bytes in memory are read the same way.
    const IniFile blob = IniFile::fromBytes(readBytes(path), Enc::Detect);
    QCOMPARE(blob.textEncoding(), found);
    QCOMPARE(blob.toBytes(), after);
}

// The requested line ending applies only when there is no file or the file is empty. An existing
// file keeps its own ending whatever was asked.
void TestIniFile::lineEndingOfNewAndExistingFiles_data()
{
    QTest::addColumn<Enc>("encoding");
    QTest::addColumn<Eol>("newFileEnding");
    QTest::addColumn<QByteArray>("before"); // "<none>": no file
    QTest::addColumn<QByteArray>("after");
    const QByteArray none = "<none>";
    QTest::newRow("new UTF-8") << Enc::Utf8 << Eol::ByEncoding << none << QByteArray("[S]\nK=v\n");
    QTest::newRow("new WIN1251") << Enc::Win1251 << Eol::ByEncoding << none << QByteArray("[S]\r\nK=v\r\n");
    QTest::newRow("new UTF-8, CRLF asked") << Enc::Utf8 << Eol::CrLf << none << QByteArray("[S]\r\nK=v\r\n");
    QTest::newRow("new WIN1251, LF asked") << Enc::Win1251 << Eol::Lf << none << QByteArray("[S]\nK=v\n");
    QTest::newRow("empty file") << Enc::Win1251 << Eol::ByEncoding << QByteArray() << QByteArray("[S]\r\nK=v\r\n");
    QTest::newRow("UTF-8 file with CRLF") << Enc::Utf8 << Eol::Lf << QByteArray("[A]\r\nx=1\r\n")
                                          << QByteArray("[A]\r\nx=1\r\n\r\n[S]\r\nK=v\r\n");
    QTest::newRow("WIN1251 file with LF") << Enc::Win1251 << Eol::CrLf << QByteArray("[A]\nx=1\n")
                                          << QByteArray("[A]\nx=1\n\n[S]\nK=v\n");
    QTest::newRow("byte order mark kept") << Enc::Utf8 << Eol::ByEncoding << QByteArray("\xEF\xBB\xBF[S]\nK=old\n")
                                          << QByteArray("\xEF\xBB\xBF[S]\nK=v\n");
    // The rewritten last line gets the CRLF the file already uses, so the file gains a final line
    // break.
    QTest::newRow("no final line break") << Enc::Utf8 << Eol::ByEncoding << QByteArray("[S]\r\nK=old")
                                         << QByteArray("[S]\r\nK=v\r\n");
}

void TestIniFile::lineEndingOfNewAndExistingFiles()
{
    QFETCH(Enc, encoding);
    QFETCH(Eol, newFileEnding);
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    const QString path = file(u"sub/folder/f.ini"_s); // folders are made as needed
    if (before != "<none>") {
        QVERIFY(QDir().mkpath(file(u"sub/folder"_s)));
        writeBytes(path, before);
    }
    IniFile ini(path, encoding, newFileEnding);
    QVERIFY(ini.writeString(u"S"_s, u"K"_s, u"v"_s));
    QCOMPARE(readBytes(path), after);
}

// In "Знак=>=" only the first '=' splits key from value, so ">=" is the value.
void TestIniFile::inMemoryBlob()
{
    const QByteArray blob = toWin1251(u"[Условие]\r\nПоле = REGISTR.NDOC\r\n; note\r\nЗнак=>=\r\n"_s);
    IniFile ini = IniFile::fromBytes(blob, Enc::Win1251);
    QVERIFY(ini.path().isEmpty());
    QCOMPARE(ini.readString(u"условие"_s, u"ПОЛЕ"_s), u"REGISTR.NDOC"_s);
    QCOMPARE(ini.readString(u"условие"_s, u"знак"_s), u">="_s);
    bool ok = false;
    // toBytes sets ok to true when the text could be encoded.
    QCOMPARE(ini.toBytes(&ok), blob); // an unchanged text comes back byte for byte
    QVERIFY(ok);

    QVERIFY(ini.writeString(u"Условие"_s, u"Значение"_s, u"5"_s));
    // A write to an in-memory object changes only its bytes: the new line is appended with CRLF
    // and nothing is written to disk, since path() is empty.
    QCOMPARE(ini.toBytes(), blob + toWin1251(u"Значение=5\r\n"_s));
    // An empty blob gives back an empty blob.
    QCOMPARE(IniFile::fromBytes(QByteArray(), Enc::Utf8).toBytes(), QByteArray());
}

// The second write keeps A=1 and the first object reads B=2, so neither object can be working from
// a copy of the file taken when it was built.
void TestIniFile::twoObjectsOverOneFile()
{
    const QString path = file(u"setup.ini"_s);
    IniFile first(path);
    IniFile second(path);
    QVERIFY(first.writeString(u"S"_s, u"A"_s, u"1"_s));
    QVERIFY(second.writeString(u"S"_s, u"B"_s, u"2"_s));
    QCOMPARE(first.readString(u"S"_s, u"B"_s), u"2"_s);
    QCOMPARE(readBytes(path), QByteArray("[S]\nA=1\nB=2\n"));
}

// Each row gives a name that cannot be written as a single line: a key that is empty once trimmed,
// a key with '=', a key starting like a header or a comment, a key with a line break, or a section
// with ']' or a line break.
void TestIniFile::namesThatCannotBeStored_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::newRow("empty key") << u"S"_s << u" "_s;
    QTest::newRow("= in key") << u"S"_s << u"a=b"_s;
    QTest::newRow("key like a section") << u"S"_s << u"[x"_s;
    QTest::newRow("key like a comment") << u"S"_s << u";x"_s;
    QTest::newRow("line break in key") << u"S"_s << u"a\nb"_s;
    QTest::newRow("] in section") << u"a]b"_s << u"K"_s;
    QTest::newRow("line break in section") << u"a\r\nb"_s << u"K"_s;
}

// A refused write must not even create the file.
void TestIniFile::namesThatCannotBeStored()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    IniFile ini(file(u"bad.ini"_s));
    QVERIFY(!ini.writeString(section, key, u"v"_s));
    QVERIFY(!QFile::exists(ini.path()));
    // A line break in a value cannot split the line.
    QVERIFY(ini.writeString(u"S"_s, u"K"_s, u"one\r\ntwo"_s));
    // Each of the two break characters turns into one blank, so "\r\n" gives two blanks between
    // the words.
    QCOMPARE(ini.readString(u"S"_s, u"K"_s), u"one  two"_s);
}

// Without permission to read, the existing text cannot be merged, so the write must be refused
// rather than replacing the file with only the new key.
void TestIniFile::unreadableFileIsNotReplaced()
{
    // Permission bits do not stop root from reading, so the test would prove nothing there.
    if (::geteuid() == 0)
        QSKIP("root reads every file");
    const QString path = file(u"locked.ini"_s);
    writeBytes(path, "[S]\nK=1\n");
    QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
    IniFile ini(path);
    QVERIFY(!ini.writeString(u"S"_s, u"Other"_s, u"2"_s));
    // Read permission is restored so that readBytes can check that the content is unchanged.
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QCOMPARE(readBytes(path), QByteArray("[S]\nK=1\n"));
}

// No QApplication is created, since the ini code needs none.
QTEST_APPLESS_MAIN(TestIniFile)
#include "test_ini_file.moc"
