// The tax frames and the administrator guard.
#include "scs_frame_tax.h"

#include <sales/model/scs_pd_common.h>
#include <sales/model/scs_pd_sale_lines.h>
#include <sales/model/scs_sale.h>

#include <forms/lists/brx_db_grid.h>
#include <forms/lists/nsi_select.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_messages.h>
#include <core/model/dmsession.h>
#include <core/model/pd_list_dataset.h>
#include <core/system/sys_pd_common.h>

namespace {

// Shows a ticket's taxes or its tax breakdown in a grid, with one shared constructor serving both
// through a flag that picks captions, field names and the line class. SetSale binds the dataset to
// the matching list of the sale; the column buttons then write chosen ids into the current row,
// and a post is refused while the tax type is empty. The optional guard listens to the same
// dataset signals and must be connected ahead of that check. The derived frames differ in the
// flags they pass.
constexpr int TaxBookCurrency = 6009;
constexpr int TaxBookTypeTax = 6036;

} // namespace

bool ScsEditDisabledForUser()
{
    // With the setting off, the left side ends the test and the administrator check is not made.
    return GetScsIsDisableEdit(MainSession()) && !IsAdministrator();
}

void InstallScsAdminEditGuard(TFrameGridCommon *frame)
{
    TPDListDataset *ds = frame->FDataset();
    auto guard = [ds] {
        if (!ScsEditDisabledForUser())
            return;
        // A row with unposted changes is rolled back before the message opens. In browse state, or
        // in an edit or insert without changes, there is nothing to cancel.
        if ((ds->State() == TPDListDataset::dsEdit || ds->State() == TPDListDataset::dsInsert) && ds->IsModified())
            ds->Cancel();
        ShowMessage(QStringLiteral("Редактирование запрещено администратором"));
        ds->AbortOperation();
    };
    // Connected first, so that the frame's own checks run after it.
    QObject::connect(ds, &TPDListDataset::beforeInsert, frame, guard);
    QObject::connect(ds, &TPDListDataset::beforeDelete, frame, guard);
    // The start of an edit is not hooked: a change to an existing row is refused when it is
    // posted, and the Cancel in the guard then discards it.
    QObject::connect(ds, &TPDListDataset::beforePost, frame, guard);
}

TFrameScsTaxCommon::TFrameScsTaxCommon(QWidget *owner, const QString &name, bool breakdown, bool guarded)
    : TFrameBaseGrid(owner, name)
    , m_breakdown(breakdown)
    , m_typeField(breakdown ? QStringLiteral("TypeTaxId") : QStringLiteral("TypeTaxID"))
    , m_currencyField(breakdown ? QStringLiteral("CurrencyId") : QStringLiteral("CurrencyID"))
{
    TbrxDBGrid *grid = DBGrid();
    const struct
    {
        const char *field, *caption, *detailCaption;
        GridColumnKind kind;
        bool detailReadOnly;
    } columns[] = {{"TypeTax.ShortName", "Тип", "Тип", GridColumnKind::Button, false},
                   {"Currency.Kod", "Валюта", "Вал.", GridColumnKind::Button, false},
                   {"PSum", "Сумма в валюте", "Сумма в вал.", GridColumnKind::Currency, false},
                   {"Kurs", "Курс", "Курс", GridColumnKind::Number, true},
                   {"PSumFare", "Сумма", "Сумма", GridColumnKind::Currency, false},
                   {"PD", "PD", "PD", GridColumnKind::Check, false}};
    // These three ids get no column but must be dataset fields: the choosers write the type and
    // currency ids. With the six columns below, the dataset is given nine paths.
    QStringList fields {QStringLiteral("ID"), m_typeField, m_currencyField};
    for (const auto &c : columns) {
        QString field = QLatin1String(c.field);
        // The breakdown line spells this field differently. The name is swapped before it goes to
        // both the column and the field list, so the two agree.
        if (breakdown && field == QLatin1String("PSum"))
            field = QStringLiteral("Psum");
        GridColumn column;
        column.fieldName = field;
        column.caption = QString::fromUtf8(breakdown ? c.detailCaption : c.caption);
        column.editor.kind = c.kind;
        column.readOnly = breakdown && c.detailReadOnly;
        // Chooser columns refuse typed text; their value comes through the button.
        if (c.kind == GridColumnKind::Button)
            column.editor.textReadOnly = true;
        grid->addColumn(column);
        fields << field;
    }
    FDataset()->ClearFields();
    FDataset()->AddPathFields(breakdown ? &TpdTaxDetail::staticMetaObject : &TpdTax::staticMetaObject, fields);
    connect(grid, &DataGrid::buttonClicked, this, &TFrameScsTaxCommon::buttonClicked);
    if (guarded)
        InstallScsAdminEditGuard(this);
    connect(FDataset(), &TPDListDataset::beforePost, this, &TFrameScsTaxCommon::checkTypeBeforePost);
}

TFrameScsTaxCommon::~TFrameScsTaxCommon()
{
    FDataset()->SetPDList(nullptr);
}

void TFrameScsTaxCommon::SetSale(TpdSale *sale)
{
    m_sale = sale;
    // The old list is detached first, so a null sale leaves the dataset without a list and returns
    // before Open.
    FDataset()->SetPDList(nullptr);
    if (!sale)
        return;
    // The two getters return different list types; casting one to the common base gives the
    // conditional expression a single type.
    FDataset()->SetPDList(m_breakdown ? static_cast<TPDList *>(sale->GetTaxDetailList()) : sale->GetTaxList());
    FDataset()->Open();
}

int TFrameScsTaxCommon::ColumnOf(const QString &field) const
{
    return DBGrid()->columnByField(field);
}

void TFrameScsTaxCommon::buttonClicked(int column, int, int)
{
    RunGuarded([&] {
        TPDListDataset *ds = FDataset();
        // Columns are matched by the position looked up from the field name, so the test does not
        // depend on the order in which they were added.
        if (column == ColumnOf(QStringLiteral("TypeTax.ShortName"))) {
            SelectNsiIntoField(ds, TaxBookTypeTax, m_typeField, false, QString(), QString(), -100,
                               QStringLiteral("TypeTax.ShortName"));
        } else if (column == ColumnOf(QStringLiteral("Currency.Kod"))) {
            SelectNsiIntoField(ds, TaxBookCurrency, m_currencyField, false, QString(), QString(), -100,
                               QStringLiteral("Currency.Kod"));
            // The line's own setter takes the ticket's payment currency and recalculates.
            if (ds->State() != TPDListDataset::dsBrowse)
                ds->SetFieldValue(m_currencyField, ds->FieldValue(m_currencyField));
        }
    });
}

void TFrameScsTaxCommon::checkTypeBeforePost()
{
    TPDObject *line = FDataset()->GetCurrentObject();
    // The id is read by property name, so one check serves both line classes with their different
    // spellings. Without a current line the post is not stopped here.
    if (line && line->property(m_typeField.toLatin1().constData()).value<TObjectID>().isNull()) {
        ShowMessage(QStringLiteral("Тип такс не выбран"));
        FDataset()->AbortOperation();
    }
}

TFrameScsTax::TFrameScsTax(QWidget *owner, const QString &name, bool guarded)
    : TFrameScsTaxCommon(owner, name, false, guarded)
{
}

TFrameScsTaxSabre::TFrameScsTaxSabre(QWidget *owner, const QString &name)
    : TFrameScsTax(owner, name, true)
{
}

TFrameScsTaxDetail::TFrameScsTaxDetail(QWidget *owner, const QString &name, bool guarded)
    : TFrameScsTaxCommon(owner, name, true, guarded)
{
}

TFrameScsTaxDetailSabre::TFrameScsTaxDetailSabre(QWidget *owner, const QString &name)
    : TFrameScsTaxDetail(owner, name, true)
{
}
