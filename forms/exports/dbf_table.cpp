// DBF tables on shapelib.
#include "dbf_table.h"

#include <core/base/fw_exceptions.h>

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <QTime>

#include <shapefil.h>

#include <filesystem>
#include <memory>

namespace {

// Writes rows of variants into DBF tables through shapelib: as a new table, as rows added to an
// existing one, or as an empty copy of a template's structure. All three work on the temporary
// file of a TDbfReplacement and finish with commit, which closes the table, checks its header and
// renames it over the target. An exception before that point leaves the target alone and removes
// the temporary. New tables store dates and times as text, while appended values follow the field
// types the table already has.
struct DbfCloser
{
    void operator()(DBFInfo *handle) const { DBFClose(handle); }
};
using DbfHandle = std::unique_ptr<DBFInfo, DbfCloser>;

QByteArray dbfEncoded(const QString &text)
{
    // Without a windows-1251 codec in Qt the text falls back to Latin-1, which cannot hold
    // Cyrillic letters.
    QStringEncoder encoder("windows-1251", QStringEncoder::Flag::Stateless);
    if (!encoder.isValid())
        return text.toLatin1();
    return encoder.encode(text);
}

EFWError dbfFailure(const QString &path)
{
    return EFWError(QStringLiteral("Не удалось записать таблицу ") + path);
}

// Times count as dates here because all three types become text of at most 19 characters, as in
// "15.03.2024 10:30:00".
bool isDbfDateType(int id)
{
    return id == QMetaType::QDate || id == QMetaType::QDateTime || id == QMetaType::QTime;
}

bool isDbfWholeType(int id)
{
    return id == QMetaType::Int || id == QMetaType::UInt || id == QMetaType::Short || id == QMetaType::UShort
        || id == QMetaType::Char || id == QMetaType::SChar || id == QMetaType::UChar;
}

bool isDbfBigType(int id)
{
    return id == QMetaType::LongLong || id == QMetaType::ULongLong || id == QMetaType::Long
        || id == QMetaType::ULong;
}

bool isDbfRealType(int id)
{
    return id == QMetaType::Double || id == QMetaType::Float;
}

bool isDbfNull(const QVariant &value)
{
    return !value.isValid() || value.isNull();
}

// Writes one value into a field by the field's own type.
bool writeDbfValue(DBFHandle dbf, int row, int field, const QVariant &value)
{
    if (isDbfNull(value))
        return DBFWriteNULLAttribute(dbf, row, field);
    switch (DBFGetNativeFieldType(dbf, field)) {
    case 'N':
    case 'F': {
        // Text that does not read as a number becomes null, so it cannot be mistaken for a real 0.
        bool ok = false;
        const double number = value.toDouble(&ok);
        if (!ok)
            return DBFWriteNULLAttribute(dbf, row, field);
        return DBFWriteDoubleAttribute(dbf, row, field, number);
    }
    case 'L':
        return DBFWriteLogicalAttribute(dbf, row, field, value.toBool() ? 'T' : 'F');
    case 'D': {
        // The time of day is dropped, and the digits are put together by arithmetic: 15 March 2024
        // gives 20240000 + 300 + 15 = 20240315.
        const QDate date = value.typeId() == QMetaType::QDateTime ? value.toDateTime().date() : value.toDate();
        if (!date.isValid())
            return DBFWriteNULLAttribute(dbf, row, field);
        // a date field takes its "YYYYMMDD" digits as a number
        return DBFWriteDoubleAttribute(dbf, row, field, date.year() * 10000.0 + date.month() * 100 + date.day());
    }
    default:
        return DBFWriteStringAttribute(dbf, row, field, dbfEncoded(DbfValueText(value)).constData());
    }
}

// Appends the rows to an open table. fields holds, for each column, the index of its table field,
// or a negative number for a column to skip; values beyond the end of fields are ignored.
void writeDbfRows(DBFHandle dbf, const QString &path, const TDbfExportData &data, const QList<int> &fields)
{
    for (const QVariantList &values : data.rows) {
        // Read again for every row: writing to the index just past the last record is what makes
        // shapelib append a new one.
        const int row = DBFGetRecordCount(dbf);
        // A record comes into being only when some attribute is written, and commit later expects
        // one record per row.
        bool written = false;
        for (int column = 0; column < fields.size() && column < values.size(); ++column) {
            if (fields.at(column) < 0)
                continue;
            if (!writeDbfValue(dbf, row, fields.at(column), values.at(column)))
                throw dbfFailure(path);
            written = true;
        }
        // a row without any matched column still counts as a row of the export
        if (!written && DBFGetFieldCount(dbf) > 0 && !DBFWriteNULLAttribute(dbf, row, 0))
            throw dbfFailure(path);
    }
}

// A table is written beside its file under a name of its own (ending ".dbf", as shapelib
// wants) and takes the file's place only when it is complete, so that a full disk or a failed
// row leaves the old table as it was.
class TDbfReplacement
{
public:
    explicit TDbfReplacement(const QString &path)
        : m_path(path)
    {
        const QFileInfo info(path);
        // "goods.dbf" is written as "goods.~new.dbf" in the same directory, which keeps the final
        // rename within one directory.
        m_temp = info.dir().filePath(info.completeBaseName() + QStringLiteral(".~new.dbf"));
        // Clears a leftover of an interrupted run; QFile::copy, used for appending, refuses to
        // overwrite an existing file.
        QFile::remove(m_temp);
    }
    ~TDbfReplacement()
    {
        // Also runs when an exception unwinds the caller, so a half-written temporary does not
        // stay behind.
        if (!m_done)
            QFile::remove(m_temp);
    }
    QString temp() const { return m_temp; }
    QByteArray tempName() const { return QFile::encodeName(m_temp); }

    // The written table holds its records whole: its header's count and lengths fit its size.
    void commit(DbfHandle &dbf, int records)
    {
        // Closing writes out the last record and the header. DBFClose returns no result, so a
        // failure there shows only in the file itself, which is why it is read back below.
        dbf.reset();
        QFile file(m_temp);
        if (!file.open(QIODevice::ReadOnly))
            throw dbfFailure(m_path);
        const QByteArray head = file.read(12);
        const auto *b = reinterpret_cast<const uchar *>(head.constData());
        if (head.size() < 12)
            throw dbfFailure(m_path);
        const quint64 count = quint64(b[4]) | quint64(b[5]) << 8 | quint64(b[6]) << 16 | quint64(b[7]) << 24;
        // The header stores its numbers low byte first. With 3 records, a 97-byte header and 31
        // bytes per record, the file must have at least 97 + 3 * 31 = 190 bytes.
        const quint64 need = (quint64(b[8]) | quint64(b[9]) << 8) + count * (quint64(b[10]) | quint64(b[11]) << 8);
        if (count != quint64(records) || quint64(file.size()) < need)
            throw dbfFailure(m_path);
        file.close();
        std::error_code failed;
        // This rename replaces an existing target, which QFile::rename refuses to do. The
        // error-code form lets a failure be reported as an EFWError like the others.
        std::filesystem::rename(std::filesystem::path(m_temp.toStdU16String()),
                                std::filesystem::path(QFileInfo(m_path).absoluteFilePath().toStdU16String()), failed);
        if (failed)
            throw dbfFailure(m_path);
        m_done = true;
    }

private:
    QString m_path;
    QString m_temp;
    bool m_done = false;
};

} // namespace

QString DbfValueText(const QVariant &value)
{
    if (isDbfNull(value))
        return QString();
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("hh:mm:ss"));
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        // Midnight is taken as no time given: 15 March 2024 00:00 becomes "15.03.2024", while
        // 10:30 that day becomes "15.03.2024 10:30:00".
        if (dt.time() == QTime(0, 0))
            return dt.date().toString(QStringLiteral("dd.MM.yyyy"));
        return dt.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    }
    default:
        return value.toString();
    }
}

void WriteDbfTable(const QString &path, const TDbfExportData &data)
{
    TDbfReplacement table(path);
    // Declared after the replacement and so destroyed before it: on an exception the file is
    // closed first and removed afterwards.
    DbfHandle dbf(DBFCreateEx(table.tempName().constData(), DbfCodePage));
    if (!dbf)
        throw dbfFailure(path);
    QList<int> fields;
    for (int column = 0; column < data.names.size(); ++column) {
        // A column without a declared type is written as text.
        const int type = column < data.types.size() ? data.types.at(column).id() : QMetaType::QString;
        // The cut is made on encoded bytes, since the limit applies to what is stored;
        // AppendDbfRows repeats it to find such a field again.
        const QByteArray name = dbfEncoded(data.names.at(column)).left(XBASE_FLDNAME_LEN_WRITE);
        int field = -1;
        if (type == QMetaType::Bool) {
            field = DBFAddField(dbf.get(), name.constData(), FTLogical, 1, 0);
        } else if (isDbfWholeType(type)) {
            // Eleven characters hold the longest 32-bit value, -2147483648, with its sign.
            field = DBFAddField(dbf.get(), name.constData(), FTInteger, 11, 0);
        } else if (isDbfBigType(type)) {
            // Twenty characters hold -9223372036854775808 with its sign.
            field = DBFAddField(dbf.get(), name.constData(), FTDouble, 20, 0);
        } else if (isDbfRealType(type)) {
            // A missing or zero count of decimals gives 4 places, and a count of 18 is cut to 15.
            const int places = column < data.decimals.size() && data.decimals.at(column) > 0
                ? qMin(data.decimals.at(column), 15)
                : 4;
            field = DBFAddField(dbf.get(), name.constData(), FTDouble, 20, places);
        } else {
            // text, and dates and times as text: as wide as the longest value (at least the
            // dates' own width and the declared length), at most 254 bytes
            int width = isDbfDateType(type) ? 19 : 1;
            if (column < data.lengths.size() && data.lengths.at(column) > 0 && !isDbfDateType(type))
                width = qMax(width, data.lengths.at(column));
            for (const QVariantList &values : data.rows)
                if (column < values.size())
                    width = qMax(width, int(dbfEncoded(DbfValueText(values.at(column))).size()));
            // A declared length of 20 and a longest value of 35 bytes give a width of 35; a
            // 300-byte value gives 254.
            field = DBFAddField(dbf.get(), name.constData(), FTString, qMin(width, 254), 0);
        }
        if (field < 0)
            throw EFWError(QStringLiteral("Не удалось создать поле ") + data.names.at(column)
                           + QStringLiteral(" таблицы ") + path);
        fields.append(field);
    }
    writeDbfRows(dbf.get(), path, data, fields);
    table.commit(dbf, int(data.rows.size()));
}

void AppendDbfRows(const QString &path, const TDbfExportData &data)
{
    // the rows go to a copy of the table
    TDbfReplacement table(path);
    if (!QFileInfo(path).isFile() || !QFile::copy(path, table.temp()))
        throw dbfFailure(path);
    DbfHandle dbf(DBFOpen(table.tempName().constData(), "rb+"));
    if (!dbf)
        throw dbfFailure(path);
    // Taken before any row is added, because commit checks the old and new records together.
    const int before = DBFGetRecordCount(dbf.get());
    QList<int> fields;
    for (const QString &name : data.names) {
        const QByteArray encoded = dbfEncoded(name);
        int field = DBFGetFieldIndex(dbf.get(), encoded.left(XBASE_FLDNAME_LEN_READ).constData());
        // a long column name matches the field it would have been cut to
        if (field < 0 && encoded.size() > XBASE_FLDNAME_LEN_WRITE)
            field = DBFGetFieldIndex(dbf.get(), encoded.left(XBASE_FLDNAME_LEN_WRITE).constData());
        // An unmatched name is kept as a negative index, so positions still agree with the row's
        // values and writeDbfRows skips that column.
        fields.append(field);
    }
    writeDbfRows(dbf.get(), path, data, fields);
    table.commit(dbf, before + int(data.rows.size()));
}

void CloneDbfStructure(const QString &templatePath, const QString &path)
{
    DbfHandle source(DBFOpen(QFile::encodeName(templatePath).constData(), "rb"));
    if (!source)
        throw EFWError(QStringLiteral("Не удалось открыть таблицу ") + templatePath);
    TDbfReplacement table(path);
    DbfHandle made(DBFCloneEmpty(source.get(), table.tempName().constData()));
    if (!made)
        throw dbfFailure(path);
    // Zero is the expected record count: only the field structure is copied, so a clone holding
    // records is refused.
    table.commit(made, 0);
}
