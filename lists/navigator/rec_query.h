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
enum class TFieldType : std::uint8_t {
    ftUnknown = 0,
    ftString, ftSmallint, ftInteger, ftWord, ftBoolean, ftFloat, ftCurrency, ftBCD, ftDate,
    ftTime, ftDateTime, ftBytes, ftVarBytes, ftAutoInc, ftBlob, ftMemo, ftGraphic, ftFmtMemo,
    ftParadoxOle, ftDBaseOle, ftTypedBinary, ftCursor, ftFixedChar, ftWideString, ftLargeInt,
    ftADT, ftArray, ftReference, ftDataSet, ftOraBlob, ftOraClob, ftVariant, ftInterface,
    ftIDispatch,
};

// One condition row's field.
struct TRecQuery {
    QString Naim; // the expression written into the statement
    TFieldType tip = TFieldType::ftUnknown;
    TFieldType vOld_RecQuery_tip = TFieldType::ftUnknown; // type kept while an aggregate is applied
    QString title;
    bool grColumn = false; // an added row (duplicate or formula)
    qint32 grColumnWidth = -1; // -1: none stored
    qint32 grColumnNav = -1; // value picker position 0..8, -1: typed by hand
};

// The field settings: record i belongs to row i + 1 of the condition grid.
class TPropQuery {
public:
    static constexpr int kMaxRecords = 255; // the files count records with one byte
    static constexpr int kPickerCount = 9; // picker positions 0..8

    TPropQuery() = default; // CreatePropQuery
    TPropQuery(const TPropQuery &other);
    TPropQuery &operator=(const TPropQuery &other);
    TPropQuery(TPropQuery &&) noexcept = default;
    TPropQuery &operator=(TPropQuery &&) noexcept = default;

    // Disposes of every record and empties the array.
    void Destroy();
    // New slots are empty (null) until filled; at most kMaxRecords.
    void SetLengthRecQuery(int Cnt);
    int count() const { return int(m_recs.size()); }
    // Null for an empty slot or a position outside the array.
    TRecQuery *rec(int i);
    const TRecQuery *rec(int i) const;

    // Fills the last slot with an added row: grColumn is true whatever vVgrColumn says.
    void AddRecQuery(const QString &vNaim, TFieldType vTip, const QString &vTitle, bool vVgrColumn,
                     qint32 vGrColumnWidth, qint32 vgrColumnNav);
    // Appends a record as it is (used to build settings, e.g. from a list's source).
    void append(const TRecQuery &r);
    // Moves the record at FromIndex to ToIndex, the ones between shift towards the gap.
    void MovedRecQuery(int FromIndex, int ToIndex);

    static QString getRecQuery_Tip(TFieldType tip); // "" for ftUnknown
    static TFieldType SetRecQuery_Tip(const QString &name); // exact spelling, else ftUnknown
    // Naim of the last record with that title; empty when none.
    QString FindRecQuery_name(const QString &title) const;
    // Position of the last record with that Naim; -1 when none.
    int FindRecQuery_ID(const QString &Name) const;

    // Writes the settings into the file, merging with what it holds (other keys stay).
    bool SaveToFileRecQuery(const QString &FileName) const;
    // Replaces all records by those of the file. False (nothing changed) when the file
    // cannot be read; a file without a count gives no records.
    bool LoadFromFileRecQuery(const QString &FileName);

    // The same format in memory (the GR blob): WIN1251 bytes, CRLF lines.
    // toIniBytes(&ok): ok false when some text does not fit the code page.
    QByteArray toIniBytes(bool *ok = nullptr) const;
    bool loadFromIniBytes(const QByteArray &bytes);
    // Writes the keys into existing ini text, keeping everything else.
    QByteArray mergeIntoIniBytes(const QByteArray &existing, bool *ok = nullptr) const;

private:
    std::vector<std::unique_ptr<TRecQuery>> m_recs;
};
