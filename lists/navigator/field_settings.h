#pragma once
// Field settings of the query navigator: one record per condition-grid row telling which
// field or expression the row stands for, its type, its column title and width and its
// value picker; and the ini format they are stored in (the ".pqr" files of saved settings,
// the GR column of SET_NAV, the working copies "tmpGr_Nastr.ini" and "error_PropQuery.err").
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

// Field data types by their standard codes; the codes are what the files and the type
// column of the condition grid stand for.
enum class StoredFieldType : std::uint8_t {
    ftUnknown = 0,
    ftString, ftSmallint, ftInteger, ftWord, ftBoolean, ftFloat, ftCurrency, ftBCD, ftDate,
    ftTime, ftDateTime, ftBytes, ftVarBytes, ftAutoInc, ftBlob, ftMemo, ftGraphic, ftFmtMemo,
    ftParadoxOle, ftDBaseOle, ftTypedBinary, ftCursor, ftFixedChar, ftWideString, ftLargeInt,
    ftADT, ftArray, ftReference, ftDataSet, ftOraBlob, ftOraClob, ftVariant, ftInterface,
    ftIDispatch,
};

// One condition row's field.
struct NavField {
    QString expression; // the expression written into the statement
    StoredFieldType type = StoredFieldType::ftUnknown;
    StoredFieldType savedType = StoredFieldType::ftUnknown; // type kept while an aggregate is applied
    QString title;
    bool added = false; // an added row (duplicate or formula)
    qint32 width = -1; // -1: none stored
    qint32 picker = -1; // value picker position 0..8, -1: typed by hand
};

// The field settings: record i belongs to row i + 1 of the condition grid.
class NavFieldSettings {
public:
    static constexpr int kMaxRecords = 255; // the files count records with one byte
    static constexpr int kPickerCount = 9; // picker positions 0..8

    NavFieldSettings() = default;
    NavFieldSettings(const NavFieldSettings &other);
    NavFieldSettings &operator=(const NavFieldSettings &other);
    NavFieldSettings(NavFieldSettings &&) noexcept = default;
    NavFieldSettings &operator=(NavFieldSettings &&) noexcept = default;

    // Disposes of every record and empties the array.
    void clear();
    // New slots are empty (null) until filled; at most kMaxRecords.
    void resize(int count);
    int count() const { return int(m_recs.size()); }
    // Null for an empty slot or a position outside the array.
    NavField *rec(int i);
    const NavField *rec(int i) const;

    // Fills the last slot with an added row: added is true whatever added says.
    void addColumn(const QString &expression, StoredFieldType type, const QString &title, bool added,
                     qint32 width, qint32 picker);
    // Appends a record as it is (used to build settings, e.g. from a list's source).
    void append(const NavField &r);
    // Moves the record at from to to, the ones between shift towards the gap.
    void moveRecord(int from, int to);

    static QString typeName(StoredFieldType type); // "" for ftUnknown
    static StoredFieldType typeFromName(const QString &name); // exact spelling, else ftUnknown
    // expression of the last record with that title; empty when none.
    QString expressionOfTitle(const QString &title) const;
    // Position of the last record with that expression; -1 when none.
    int indexOfExpression(const QString &expression) const;

    // Writes the settings into the file, merging with what it holds (other keys stay).
    bool saveToFile(const QString &fileName) const;
    // Replaces all records by those of the file. False (nothing changed) when the file
    // cannot be read; a file without a count gives no records.
    bool loadFromFile(const QString &fileName);

    // The same format in memory (the GR blob): WIN1251 bytes, CRLF lines.
    // toIniBytes(&ok): ok false when some text does not fit the code page.
    QByteArray toIniBytes(bool *ok = nullptr) const;
    bool loadFromIniBytes(const QByteArray &bytes);
    // Writes the keys into existing ini text, keeping everything else.
    QByteArray mergeIntoIniBytes(const QByteArray &existing, bool *ok = nullptr) const;

private:
    std::vector<std::unique_ptr<NavField>> m_recs;
};
