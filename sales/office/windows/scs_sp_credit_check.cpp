// "Кредитные чеки".
#include "scs_sp_credit_check.h"

#include <sales/model/scs_pd_sp_credit_check.h>

#include <refbooks/sprstd_constants.h>
#include <refbooks/windows/sprstd_grid_columns.h>

#include <forms/lists/list_row_edit.h>
#include <forms/base/form_base_mdi.h>
#include <forms/grid/data_grid.h>
#include <forms/lists/brx_db_grid.h>
#include <forms/lists/nsi_select.h>

#include <core/base/fw_exceptions.h>
#include <core/script/fw_functions.h>
#include <core/model/pd_list_dataset.h>
#include <core/sql/fw_sql_file.h>
#include <core/sql/sql_object.h>
#include <core/system/sys_pd_routines.h>

namespace {

// Presents card receipts as a grid edited in place, narrowed either by the user's work period or
// to one currency. GetFilterStr adds the period to the base condition, while for
// OpenByCurrencyListType CreateListByType builds the list itself from the currency id in the list
// parameter. LoadList then adds the currency code to the dataset for the button column.
// ChooseCurrency changes the current row through the dataset, so its edit meets the constructor's
// check when the row is posted.
constexpr int CurrencyBook = 6009;

} // namespace

TFormScsSpCreditCheck::TFormScsSpCreditCheck(QWidget *owner, const QString &keySuffix)
    : TFormBaseDBGrid(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Кредитные чеки"));
    DataGrid *grid = DBGrid();
    AddListColumn(grid, QStringLiteral("NumCreditCheck"), QStringLiteral("№ чека"), GridColumnKind::Text, 120);
    AddListColumn(grid, QStringLiteral("DatOper"), QStringLiteral("Дата операции"), GridColumnKind::Date, 100);
    AddListColumn(grid, QStringLiteral("PsumCurr"), QStringLiteral("Сумма"), GridColumnKind::Currency, 100);
    AddListColumn(grid, QStringLiteral("Currency.Kod"), QStringLiteral("Валюта"), GridColumnKind::Button, 70);
    AddListColumn(grid, QStringLiteral("Owner"), QStringLiteral("Владелец"), GridColumnKind::Text, 80, true);
    AddListColumn(grid, QStringLiteral("ChangeTime"), QStringLiteral("Изменено"), GridColumnKind::DateTime, 120, true);
    ListOnButtons(this, {{QStringLiteral("Currency.Kod"), [this] { ChooseCurrency(); }}});
    // a receipt without its date, number or currency stays in editing
    ListCheckBeforePost<TpdScsSpCreditCheck>(this, [](TpdScsSpCreditCheck *check) {
        // A number made only of spaces counts as empty. The exception is what keeps the row from
        // being posted; the sum is not part of this check.
        if (check->DatOper().isNull() || check->NumCreditCheck().trimmed().isEmpty() || check->CurrencyId().isNull())
            throw EFWError(QStringLiteral("Не все поля заполнены"));
    });
    // the receipts stay: payments refer to them
    SetActionHandler(QStringLiteral("aDelete"), [] { });
}

// Renders the SQL template FilterByPeriod into plain condition text. Values and names are matched
// by position, so begin must stay first beside DatBeg and end second beside DatEnd.
QString TFormScsSpCreditCheck::PeriodCondition(TDMSession *session, TDateTime begin, TDateTime end)
{
    QString sql;
    EvalSQLFileTemplate(SQLFilePath(session, &TpdScsSpCreditCheck::staticMetaObject, QStringLiteral("FilterByPeriod")),
                        sql, {}, QVariantList {QVariant::fromValue(begin), QVariant::fromValue(end)},
                        QVariantList {QStringLiteral("DatBeg"), QStringLiteral("DatEnd")});
    return sql.trimmed();
}

void TFormScsSpCreditCheck::GetFilterStr(QString &text)
{
    // The base condition has to come first, since the period is joined to it with "and". The
    // brackets keep an "or" inside the template from splitting the whole condition, and an empty
    // period leaves the base text as it was.
    TFormBaseDBGrid::GetFilterStr(text);
    TDMSession *session = GetSession();
    const QString period = PeriodCondition(session, GetDateWPeriodBegin(session), GetDateWPeriodEnd(session));
    if (!period.isEmpty())
        text += QStringLiteral(" and (") + period + QLatin1Char(')');
}

void TFormScsSpCreditCheck::CreateListByType()
{
    if (ListType != OpenByCurrencyListType) {
        TFormBaseDBGrid::CreateListByType();
        return;
    }
    SetList(TpdScsSpCreditCheckList::CreateWithRemainderByCurrency(GetSession(), VariantToObjectID(GetListParam())));
}

void TFormScsSpCreditCheck::LoadList()
{
    // The base load comes first because the extra field is added only to a dataset that is open.
    TFormBaseDBGrid::LoadList();
    if (Dataset()->Active())
        Dataset()->ExtendDefaultFields(GetPDClass(), {QStringLiteral("Currency.Kod")});
}

void TFormScsSpCreditCheck::ChooseCurrency()
{
    TPDListDataset *ds = Dataset();
    // A read-only list, a closed dataset or an empty list ends here, before the book is opened.
    if (ListReadOnly() || !ds->Active() || !ds->GetCurrentObject())
        return;
    auto *check = qobject_cast<TpdScsSpCreditCheck *>(ds->GetCurrentObject());
    // The variable works both ways: it carries the row's present currency into the selection and
    // the chosen ID out of it. A cancelled selection leaves the row untouched.
    QVariant value = QVariant::fromValue(check ? check->CurrencyId() : TObjectID());
    if (!SelectFromNsi(QStringLiteral("ID"), value, CurrencyBook))
        return;
    // Only a browsed row has to enter editing. A row already being edited or inserted keeps its
    // state and its unposted values.
    if (ds->State() == TPDListDataset::dsBrowse)
        ds->Edit();
    // The id field is written, not Currency.Kod, which only displays the code reached through that
    // id.
    ds->SetFieldValue(QStringLiteral("CurrencyId"), QVariant::fromValue(VariantToObjectID(value)));
    // the row shows the new currency's code
    ds->RowChanged(ds->CurrentRow());
}

void RegisterScsSpCreditCheckForm()
{
    // the list's period template calls the system's script helper FilterByPeriod (registering it
    // again changes nothing)
    RegisterFunctions();
    // The lookup makes a repeated call harmless: the class is registered once.
    if (!LookupFormClass(QLatin1String(TFormScsSpCreditCheck::staticMetaObject.className())))
        RegisterFormClass(&TFormScsSpCreditCheck::staticMetaObject, QStringLiteral("Кредитные чеки"));
}

void UnregisterScsSpCreditCheckForm()
{
    UnregisterFormClass(&TFormScsSpCreditCheck::staticMetaObject);
}
