// Grid settings kept in text lists: columns (.column), bands (.band), vertical rows (.vcolumn).
#include "form_pd_report_columns.h"

#include "report_fields.h"


namespace {

// Implements the records for grid columns, bands and vertical rows, together with their lists.
// Fields with a fixed choice of values are pick objects created on first access, mostly from name
// tables built once and shared by all records. Macros supply the repetitive text-line and list
// accessor code.
const QStringList &columnTypeNames()
{
    // Vertical rows take the first five names by position, so a new type must go after them.
    static const QStringList names{QString(), QStringLiteral("CurrencyColumn"), QStringLiteral("ImageColumn"),
                                   QStringLiteral("CheckColumn"), QStringLiteral("BlobColumn"),
                                   QStringLiteral("TimeColumn")};
    return names;
}

// The field is taken by reference so that the new object is stored in the caller's member and
// returned again next time. The names matter only on that first call. The const_cast lets const
// getters pass their record as owner.
TPickObject *pick(TPickObject *&field, const TFWObject *owner, const QStringList &names)
{
    if (!field)
        field = new TPickObject(const_cast<TFWObject *>(owner), names);
    return field;
}

} // namespace

// --- TpdReportColumn -----------------------------------------------------------------------

TpdReportColumn::TpdReportColumn(TFWObject *owner)
    : TpdObjectTxt(owner)
{
}

TPickObject *TpdReportColumn::ColumnType() const
{
    return pick(m_columnType, this, columnTypeNames());
}

TPickObject *TpdReportColumn::PivotColumnType() const
{
    static const QStringList names{QString(), QStringLiteral("Column Area"), QStringLiteral("Row Area"),
                                   QStringLiteral("Filter Area"), QStringLiteral("Data Area")};
    return pick(m_pivotColumnType, this, names);
}

TPickObject *TpdReportColumn::ColumnViewType() const
{
    // Built once: the empty name takes index 0, so index 1 is "Detail View 1" and index 10 is
    // "Detail View 10".
    static const QStringList names = [] {
        QStringList n{QString()};
        for (int i = 1; i <= 10; ++i)
            n << QStringLiteral("Detail View ") + QString::number(i);
        return n;
    }();
    return pick(m_columnViewType, this, names);
}

ZELMAR_TXT_FIELDS(TpdReportColumn)

// --- TpdReportBand -------------------------------------------------------------------------

TpdReportBand::TpdReportBand(TFWObject *owner)
    : TpdObjectTxt(owner)
{
}

ZELMAR_TXT_FIELDS(TpdReportBand)

// --- TpdReportVColumn ----------------------------------------------------------------------

TpdReportVColumn::TpdReportVColumn(TFWObject *owner)
    : TpdObjectTxt(owner)
{
}

TPickObject *TpdReportVColumn::ColumnType() const
{
    // Keeps indexes 0 to 4 and drops "TimeColumn", which stands at index 5.
    static const QStringList names = columnTypeNames().mid(0, 5);
    return pick(m_columnType, this, names);
}

ZELMAR_TXT_FIELDS(TpdReportVColumn)

// --- lists ---------------------------------------------------------------------------------

ZELMAR_TXT_LIST_ACCESSORS(TpdReportColumnList, TpdReportColumn)
ZELMAR_TXT_LIST_ACCESSORS(TpdReportBandList, TpdReportBand)
ZELMAR_TXT_LIST_ACCESSORS(TpdReportVColumnList, TpdReportVColumn)

void TpdReportColumnList::SortByNum()
{
    // The key is given as a string matching the Num property, so the compiler will not catch a
    // rename.
    Sort(QStringLiteral("Num"), false);
}

void TpdReportVColumnList::SortByNum()
{
    Sort(QStringLiteral("Num"), false);
}
