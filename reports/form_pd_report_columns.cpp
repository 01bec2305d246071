// Grid settings kept in text lists: columns (.column), bands (.band), vertical rows (.vcolumn).
#include "form_pd_report_columns.h"

#include "report_fields.h"

using namespace reportfields;

namespace {

const QStringList &columnTypeNames()
{
    static const QStringList names{QString(), QStringLiteral("CurrencyColumn"), QStringLiteral("ImageColumn"),
                                   QStringLiteral("CheckColumn"), QStringLiteral("BlobColumn"),
                                   QStringLiteral("TimeColumn")};
    return names;
}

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
    static const QStringList names = [] {
        QStringList n{QString()};
        for (int i = 1; i <= 10; ++i)
            n << QStringLiteral("Detail View ") + QString::number(i);
        return n;
    }();
    return pick(m_columnViewType, this, names);
}

void TpdReportColumn::GetTextLine(QString &line) const
{
    line = JoinFields({m_name, m_fieldName, IntText(m_width), m_band, IntText(m_group), IntText(m_num),
                       IntText(ColumnType()->ValueIndex()), IntText(m_onlyAdmin), IntText(m_findCol), m_sumColumn,
                       m_sumFormat, IntText(m_sumGroup), IntText(m_hideColumn), IntText(m_previewColumn),
                       IntText(m_previewLines), IntText(m_addToPivot), IntText(m_showInPivot),
                       IntText(PivotColumnType()->ValueIndex()), m_pdName, IntText(m_readOnlyColumn),
                       IntText(ColumnViewType()->ValueIndex())});
}

void TpdReportColumn::LoadFromFields(const QStringList &f)
{
    if (Has(f, 1))
        SetName(f.at(1));
    if (Has(f, 2))
        SetFieldName(f.at(2));
    if (Has(f, 3))
        SetWidth(IntOr(f.at(3), 0));
    if (Has(f, 4))
        SetBand(f.at(4));
    if (Has(f, 5))
        SetGroup(StrictInt(f.at(5)));
    if (Has(f, 6))
        SetNum(StrictInt(f.at(6)));
    if (Has(f, 7))
        ColumnType()->SetValueIndex(StrictInt(f.at(7)));
    if (Has(f, 8))
        SetOnlyAdmin(IntOr(f.at(8), 0));
    if (Has(f, 9))
        SetFindCol(IntOr(f.at(9), 0));
    if (Has(f, 10))
        SetSumColumn(f.at(10));
    if (Has(f, 11))
        SetSumFormat(f.at(11));
    if (Has(f, 12))
        SetSumGroup(StrictInt(f.at(12)));
    if (Has(f, 13))
        SetHideColumn(IntOr(f.at(13), 0));
    if (Has(f, 14))
        SetPreviewColumn(IntOr(f.at(14), 0));
    if (Has(f, 15))
        SetPreviewLines(IntOr(f.at(15), 2));
    if (Has(f, 16))
        SetAddToPivot(IntOr(f.at(16), 0));
    if (Has(f, 17))
        SetShowInPivot(IntOr(f.at(17), 0));
    if (Has(f, 18))
        PivotColumnType()->SetValueIndex(StrictInt(f.at(18)));
    if (Has(f, 19))
        SetPDName(f.at(19));
    if (Has(f, 20))
        SetReadOnlyColumn(IntOr(f.at(20), 0));
    if (Has(f, 21))
        ColumnViewType()->SetValueIndex(StrictInt(f.at(21)));
}

// --- TpdReportBand -------------------------------------------------------------------------

TpdReportBand::TpdReportBand(TFWObject *owner)
    : TpdObjectTxt(owner)
{
}

void TpdReportBand::GetTextLine(QString &line) const
{
    line = JoinFields({m_name, IntText(m_notVisible)});
}

void TpdReportBand::LoadFromFields(const QStringList &f)
{
    if (Has(f, 1))
        SetName(f.at(1));
    if (Has(f, 2))
        SetNotVisible(IntOr(f.at(2), 0));
}

// --- TpdReportVColumn ----------------------------------------------------------------------

TpdReportVColumn::TpdReportVColumn(TFWObject *owner)
    : TpdObjectTxt(owner)
{
}

TPickObject *TpdReportVColumn::ColumnType() const
{
    static const QStringList names = columnTypeNames().mid(0, 5);
    return pick(m_columnType, this, names);
}

void TpdReportVColumn::GetTextLine(QString &line) const
{
    line = JoinFields({m_name, m_fieldName, IntText(m_group), IntText(m_num), IntText(ColumnType()->ValueIndex()),
                       IntText(m_onlyAdmin), IntText(m_hideColumn)});
}

void TpdReportVColumn::LoadFromFields(const QStringList &f)
{
    if (Has(f, 1))
        SetName(f.at(1));
    if (Has(f, 2))
        SetFieldName(f.at(2));
    if (Has(f, 3))
        SetGroup(StrictInt(f.at(3)));
    if (Has(f, 4))
        SetNum(StrictInt(f.at(4)));
    if (Has(f, 5))
        ColumnType()->SetValueIndex(StrictInt(f.at(5)));
    if (Has(f, 6))
        SetOnlyAdmin(IntOr(f.at(6), 0));
    if (Has(f, 7))
        SetHideColumn(IntOr(f.at(7), 0));
}

// --- lists ---------------------------------------------------------------------------------

ZELMAR_TXT_LIST_ACCESSORS(TpdReportColumnList, TpdReportColumn)
ZELMAR_TXT_LIST_ACCESSORS(TpdReportBandList, TpdReportBand)
ZELMAR_TXT_LIST_ACCESSORS(TpdReportVColumnList, TpdReportVColumn)

void TpdReportColumnList::SortByNum()
{
    Sort(QStringLiteral("Num"), false);
}

void TpdReportVColumnList::SortByNum()
{
    Sort(QStringLiteral("Num"), false);
}
