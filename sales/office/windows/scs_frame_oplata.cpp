// The payment frame of the ticket dialogs.
#include "scs_frame_oplata.h"
#include "scs_office_books.h"

#include "scs_dlg_bso.h"
#include "scs_frame_tax.h"
#include "scs_sp_credit_card_dlg.h"

#include <finance/model/fin_pd_services.h>
#include <sales/model/scs_pd_sale_lines.h>
#include <sales/model/scs_pd_sp_credit_check.h>
#include <sales/model/scs_sale.h>

#include <forms/lists/brx_db_grid.h>
#include <forms/lists/nsi_select.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/model/dmsession.h>
#include <core/model/pd_list_dataset.h>
#include <core/sql/fw_sql_file.h>
#include <core/sql/sd_query.h>
#include <core/system/form_pd_base_nsi.h>

#include <refbooks/sprstd_constants.h>

#include <QAction>
#include <QApplication>
#include <QInputDialog>
#include <QMenu>

namespace {


// Edits the payment lines of a ticket in a grid bound to the ticket's own payment list. The
// constructor builds the columns and the dataset fields from one table and wraps or replaces the
// base grid's commands; SetSale then binds the list. From there the grid's signals drive the work:
// a button click is sent on by field name, entering "Инф." may open its editor, and a scroll or an
// open updates the tab stops and the credit check item. Some editors write through dataset fields,
// others set the TpdPay object directly, and the latter must report the change with RowChanged.
const char *const FieldType = "ScsTypePay.ShortName";
const char *const FieldInf = "AddInf";
const char *const FieldCheck = "NumCheck";

const QString BankChequePrompt = QStringLiteral("  Банковский чек № ");
const QString AddDocPrompt = QStringLiteral("  Доп. документ № ");

// A one-line input box; false when it was cancelled.
bool inputText(QWidget *parent, const QString &prompt, QString &text)
{
    bool ok = false;
    const QString typed = QInputDialog::getText(parent, QStringLiteral("Введите информацию"), prompt, QLineEdit::Normal, text, &ok);
    // The caller's text is replaced only on OK, so a cancelled box leaves it as it was.
    if (ok)
        text = typed;
    return ok;
}

} // namespace

TFrameOplata::TFrameOplata(QWidget *owner, const QString &name, bool guarded)
    : TFrameBaseGrid(owner, name)
{
    TbrxDBGrid *grid = DBGrid();
    const struct
    {
        const char *field, *caption;
        GridColumnKind kind;
        bool visible;
    } columns[] = {{FieldType, "Тип", GridColumnKind::Button, true},
                   {"Currency.Kod", "Вал.", GridColumnKind::Button, false},
                   {"Psum", "Сумма", GridColumnKind::Currency, true},
                   {"Kurs", "Курс", GridColumnKind::Number, false},
                   {"PSumFare", "Эквив.", GridColumnKind::Currency, false},
                   {FieldInf, "Инф.", GridColumnKind::Button, true},
                   {FieldCheck, "Чек", GridColumnKind::Number, true},
                   {"Reason", "Примечание", GridColumnKind::Button, true}};
    // These fields have no column, but the dataset must know them: the choosers and "Пересчитать"
    // write ids and AddNum by these names.
    QStringList fields {QStringLiteral("ID"), QStringLiteral("ScsTypePayID"), QStringLiteral("CurrencyID"),
                        QStringLiteral("AddNum"), QStringLiteral("ScsCreditCheckID"), QStringLiteral("AccountID")};
    for (const auto &c : columns) {
        GridColumn column;
        column.fieldName = QLatin1String(c.field);
        column.caption = QString::fromUtf8(c.caption);
        column.editor.kind = c.kind;
        column.visible = c.visible;
        // A button column is filled through its chooser only; "Reason" alone also takes typed
        // text.
        if (c.kind == GridColumnKind::Button)
            column.editor.textReadOnly = column.fieldName != QLatin1String("Reason");
        if (column.fieldName == QLatin1String(FieldCheck)) {
            column.readOnly = true;
            column.tabStop = false;
        }
        grid->addColumn(column);
        fields << column.fieldName;
    }
    FDataset()->ClearFields();
    FDataset()->AddPathFields(&TpdPay::staticMetaObject, fields);
    if (guarded)
        InstallScsAdminEditGuard(this);

    m_recalc = new QAction(QStringLiteral("Пересчитать"), this);
    m_recalc->setObjectName(QStringLiteral("aRecalc"));
    m_recalc->setShortcut(Qt::Key_F9);
    // F9 works while the focus is in the frame or in a widget inside it, such as an open cell
    // editor, and not elsewhere in the window.
    m_recalc->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(m_recalc);
    pmMainMenu()->addAction(m_recalc);
    connect(m_recalc, &QAction::triggered, this, [this] { RunGuarded([this] { RecalcExecute(); }); });
    m_creditCheck = new QAction(QStringLiteral("Сформировать кр. чек"), this);
    m_creditCheck->setObjectName(QStringLiteral("pmCreateCreditCheck"));
    m_creditCheck->setVisible(false);
    pmMainMenu()->addAction(m_creditCheck);
    connect(m_creditCheck, &QAction::triggered, this, [this] { RunGuarded([this] { CreateCreditCheckExecute(); }); });

    SetActionHandler(QStringLiteral("aDelete"), [this] { deleteExecute(); });
    // The base handler is fetched before it is replaced; fetched afterwards, the lambda would call
    // itself.
    const auto baseEdit = ActionHandler(QStringLiteral("aEdit"));
    SetActionHandler(QStringLiteral("aEdit"), [this, baseEdit] {
        const int type = ColumnOf(QLatin1String(FieldType));
        if (DBGrid()->currentColumn() == type && DBGrid()->column(type).readOnly)
            return;
        baseEdit();
    });
    const auto baseInsert = ActionHandler(QStringLiteral("aInsert"));
    SetActionHandler(QStringLiteral("aInsert"), [this, baseInsert] {
        // Insert runs only when the focus is on the grid or on a widget within it, for example a
        // cell editor. With no focus widget isAncestorOf gets null and answers false.
        if (DBGrid()->hasFocus() || DBGrid()->isAncestorOf(QApplication::focusWidget()))
            baseInsert();
    });
    connect(grid, &DataGrid::buttonClicked, this, &TFrameOplata::buttonClicked);
    connect(grid, &DataGrid::currentColumnChanged, this, &TFrameOplata::columnChanged);
    connect(FDataset(), &TPDListDataset::afterScroll, this, &TFrameOplata::afterScroll);
    // Opening runs the same update as a scroll, so the first row has its tab stops and menu item
    // set without a move.
    connect(FDataset(), &TPDListDataset::afterOpen, this, &TFrameOplata::afterScroll);
}

TFrameOplata::~TFrameOplata()
{
    // The list comes from the ticket, so the dataset lets go of it before the rest of the frame is
    // torn down.
    FDataset()->SetPDList(nullptr);
}

void TFrameOplata::SetSale(TpdSale *sale)
{
    m_sale = sale;
    // The old list is released even when the new ticket is null, which leaves the grid unbound.
    FDataset()->SetPDList(nullptr);
    if (!sale)
        return;
    FDataset()->SetPDList(sale->GetPayList());
    FDataset()->Open();
}

int TFrameOplata::ColumnOf(const QString &field) const
{
    return DBGrid()->columnByField(field);
}

TpdPay *TFrameOplata::currentPay() const
{
    // Null when the dataset is closed, has no current object or holds one of another class;
    // callers test for it.
    return qobject_cast<TpdPay *>(FDataset()->Active() ? FDataset()->GetCurrentObject() : nullptr);
}

bool TFrameOplata::printedRow(TpdPay *pay)
{
    // Both conditions are needed: check number 15 on a row whose type has TypeKassaCheck 0 does
    // not make it printed, and that row can still be deleted.
    return pay && pay->ScsTypePay() && pay->ScsTypePay()->TypeKassaCheck() != 0 && pay->NumCheck() != 0;
}

void TFrameOplata::saveRow()
{
    TPDListDataset *ds = FDataset();
    if (ds->State() != TPDListDataset::dsBrowse)
        ds->Post();
    else if (TpdPay *pay = currentPay()) {
        // In browse state there is no edit to post, so changes made straight on the object are
        // saved here and the grid is told about the row.
        pay->Save();
        ds->RowChanged(ds->CurrentRow());
    }
    if (m_sale)
        m_sale->SetModified(true);
}

void TFrameOplata::buttonClicked(int column, int, int button)
{
    RunGuarded([&] {
        const QString field = DBGrid()->column(column).fieldName;
        if (field == QLatin1String(FieldType))
            typeExecute();
        else if (field == QLatin1String("Currency.Kod"))
            SelectNsiIntoField(FDataset(), ScsOfficeBooks::Currency, QStringLiteral("CurrencyID"), false, QString(), QString(), -100,
                               QStringLiteral("Currency.Kod"));
        else if (field == QLatin1String(FieldInf) && button == 0)
            InfExecute();
        else if (field == QLatin1String("Reason"))
            ReasonExecute();
    });
}

void TFrameOplata::typeExecute()
{
    TPDListDataset *ds = FDataset();
    TpdPay *pay = currentPay();
    const bool editing = ds->State() != TPDListDataset::dsBrowse;
    // An invoice payment leaves its invoice before it changes its type.
    if (pay && editing && pay->KreditType() == QLatin1String("IN")) {
        ds->SetFieldValue(QStringLiteral("AccountID"), QVariant::fromValue(TObjectID()));
        ds->SetFieldValue(QLatin1String(FieldInf), QString());
        ds->SetFieldValue(QStringLiteral("AddNum"), QString());
    }
    SelectNsiIntoField(ds, ScsOfficeBooks::TypePay, QStringLiteral("ScsTypePayID"), false, QString(), QString(), -100,
                       QLatin1String(FieldType));
}

// TypeAddInf of the pay type picks the editor. A case that returns leaves the row unsaved; one
// that breaks goes on to RowChanged and saveRow. A row without a pay type has no editor.
void TFrameOplata::InfExecute()
{
    TpdPay *pay = currentPay();
    if (!pay || !pay->ScsTypePay())
        return;
    TPDListDataset *ds = FDataset();
    switch (int(pay->ScsTypePay()->TypeAddInf())) {
    case 1: {
        // The dialog leaves all its fields empty for a text under 18 characters, so a shorter
        // number is padded: 13 characters of code and number get five blanks, one for the check
        // digit and four for the coupons.
        QString blank = pay->AddNum().leftJustified(18, QLatin1Char(' '));
        if (AskBsoNumber(blank, this) == 1) {
            QString info;
            pay->SetExchangeDocument(blank, info);
        }
        break;
    }
    case 2: {
        if (pay->KreditType() != QLatin1String("IN"))
            return;
        // The invoice chooser gets the row's currency and the ticket's date, or an empty date when
        // no ticket is set.
        const QVariantList param {QVariant::fromValue(pay->CurrencyID()),
                                  QVariant::fromValue(m_sale ? m_sale->Dat() : TDateTime())};
        SelectBaseNsiIntoField(ds, ScsOfficeBooks::Accounts, QStringLiteral("AccountID"), false, QString(), param, 2,
                               QLatin1String(FieldInf));
        break;
    }
    case 3: {
        TFormScsSpCreditCardDlg dialog(this);
        dialog.SetPay(pay, 1);
        if (dialog.exec() != QDialog::Accepted)
            return;
        TFormScsSpCreditCardDlg::ApplyCardNumberRule(pay);
        break;
    }
    case 4: {
        QString text = pay->AddNum();
        if (!inputText(this, BankChequePrompt, text))
            return;
        // AddNum keeps the bare text and AddInf the text with its label: "123" is stored as "123"
        // and "  Банковский чек № 123". The next edit starts from AddNum, so the label is not
        // doubled.
        pay->SetAddNum(text);
        pay->SetAddInf(BankChequePrompt + text);
        break;
    }
    case 5: {
        QString text = pay->AddNum();
        // Asks again until the text parses as a number; cancelling is the other way out. A refused
        // "12a" stays in the box to be corrected, since inputText has already put it into text.
        for (;;) {
            if (!inputText(this, AddDocPrompt, text))
                return;
            bool number = false;
            text.trimmed().toDouble(&number);
            if (number)
                break;
        }
        pay->SetAddNum(text);
        pay->SetAddInf(text);
        break;
    }
    default:
        return;
    }
    // The setters above bypass the dataset, so the row is reported as changed before it is saved.
    ds->RowChanged(ds->CurrentRow());
    saveRow();
}

void TFrameOplata::columnChanged(int column, int previous)
{
    if (m_inColumnChange || column != ColumnOf(QLatin1String(FieldInf)))
        return;
    TpdPay *pay = currentPay();
    // Once a row has a pay type its "Инф." is read-only in the cell and changes through
    // InfExecute; a row without a type can be typed into.
    const bool typed = pay && !pay->ScsTypePayID().isNull();
    DBGrid()->setColumnReadOnly(column, typed);
    if (!typed || !pay->AddInf().isEmpty())
        return;
    // The move into an empty "Инф." of a typed row opens its editor instead.
    m_inColumnChange = true;
    // Going back to the previous column can raise this same signal; the flag makes the nested call
    // return at once. It is cleared before the editor opens, so later moves are handled again.
    DBGrid()->setCurrentSourceRow(DBGrid()->currentSourceRow(), previous);
    m_inColumnChange = false;
    RunGuarded([this] { InfExecute(); });
}

void TFrameOplata::afterScroll()
{
    const bool printed = printedRow(currentPay());
    TbrxDBGrid *grid = DBGrid();
    for (int i = 0; i < grid->columnCount(); ++i) {
        GridColumn column = grid->column(i);
        // The check number is never a tab stop and "Инф." always is; the other columns are stops
        // only while the row is not printed. On a printed row Tab therefore finds "Инф." alone.
        const bool stop = column.fieldName == QLatin1String(FieldCheck) ? false
                        : column.fieldName == QLatin1String(FieldInf)   ? true
                                                                        : !printed;
        // The column is written back only when its stop really changes, which spares the grid
        // needless updates on each scroll.
        if (column.tabStop != stop) {
            column.tabStop = stop;
            grid->setColumn(i, column);
        }
    }
    if (!ReadOnly)
        SetFrameGridReadOnly(false);
    updateCreditCheckItem();
}

void TFrameOplata::deleteExecute()
{
    RunGuarded([this] {
        TPDListDataset *ds = FDataset();
        if (!currentPay())
            return;
        // A pending edit is closed and posted first, so the printed test and the delete work on a
        // row in browse state.
        if (ds->State() != TPDListDataset::dsBrowse) {
            DBGrid()->closeCurrentEditor(true);
            ds->Post();
        }
        if (printedRow(currentPay()))
            return;
        DeleteExecute();
        // The remaining payments are recalculated before the refresh, so that the grid shows the
        // new amounts.
        if (m_sale)
            m_sale->GetPayList()->RecalcAll();
        ds->Refresh();
    });
}

void TFrameOplata::RecalcExecute()
{
    // The ticket's whole sum goes onto one line, so the command needs exactly one row. Here a
    // non-zero check number alone stops it, whatever the pay type.
    TPDListDataset *ds = FDataset();
    if (!m_sale || !ds->Active() || ds->RecordCount() != 1)
        return;
    TpdPay *pay = currentPay();
    if (!pay || pay->NumCheck() != 0)
        return;
    // An edit opened here is also posted here; one the user had already begun stays open, and only
    // the row's display is brought up to date.
    const bool editing = ds->State() != TPDListDataset::dsBrowse;
    if (!editing)
        ds->Edit();
    // With PsumTotal 100 and PSumOtherCharges 5, both Psum and PSumFare become 105; the rate is 1
    // because the row takes the ticket's own CurFareID.
    const double sum = m_sale->PsumTotal() + m_sale->PSumOtherCharges();
    ds->SetFieldValue(QStringLiteral("CurrencyID"), QVariant::fromValue(m_sale->CurFareID()));
    ds->SetFieldValue(QStringLiteral("Psum"), sum);
    ds->SetFieldValue(QStringLiteral("Kurs"), 1.0);
    ds->SetFieldValue(QStringLiteral("PSumFare"), sum);
    if (!editing)
        ds->Post();
    else
        ds->RowChanged(ds->CurrentRow());
}

QString TFrameOplata::ReasonCondition(const QString &kodAvia)
{
    // The airline's own texts are found by a bound query; the condition holds only their ids.
    QStringList ids;
    if (!kodAvia.isEmpty()) {
        TSDQuery *rows = OpenSQLFile(MainSession(), &TpdFormBaseNsi::staticMetaObject, nullptr,
                                     QVariantList {QStringLiteral("SCS_TYPE_PAY_REASON"), kodAvia},
                                     QVariantList {QStringLiteral("TableName"), QStringLiteral("KodAvia")},
                                     QStringLiteral("CreateReasonIdsByKodAvia"));
        // Each id passes through a number on its way into the text, so only ids reach the
        // condition.
        for (; rows && !rows->Eof(); rows->Next())
            ids << IDToStr(TObjectID::fromDouble(rows->FieldValue(0).toDouble()));
        if (rows)
            rows->Close();
    }
    QString condition = QStringLiteral(" nsi_filter_1=''");
    // Ids 12 and 15 give " nsi_filter_1='' or base_nsi_id in (12,15)". Without ids the second part
    // is left out, as an empty "in ()" is not valid in standard SQL.
    if (!ids.isEmpty())
        condition += QStringLiteral(" or base_nsi_id in (") + ids.join(QLatin1Char(',')) + QLatin1Char(')');
    return condition;
}

void TFrameOplata::ReasonExecute()
{
    TPDListDataset *ds = FDataset();
    if (!currentPay())
        return;
    TNsiChoice choice;
    choice.KeyFields = QStringLiteral("Name");
    choice.NodeNum = ScsOfficeBooks::Texts;
    choice.Condition = ReasonCondition(m_sale ? m_sale->KodAvia() : QString());
    choice.Caption = QStringLiteral("TYPE OF PAY");
    choice.ListParam = QStringLiteral("SCS_TYPE_PAY_REASON");
    choice.ListType = 1;
    // The value goes in as the row's present text and comes back as the chosen one; the row stores
    // that text, not an id.
    QVariant value = ds->FieldValue(QStringLiteral("Reason"));
    if (!SelectFromNsi(choice, value))
        return;
    // A row in browse state is put into edit first. The edit stays open afterwards: this method
    // does not post it.
    if (ds->State() == TPDListDataset::dsBrowse)
        ds->Edit();
    ds->SetFieldValue(QStringLiteral("Reason"), value.toString());
}

void TFrameOplata::updateCreditCheckItem()
{
    TpdPay *pay = currentPay();
    bool shown = false;
    // The item is offered for a row that has a pay type and no linked credit check yet, when the
    // type equals either of the two constants. The first match ends the constant lookups.
    if (pay && !pay->ScsTypePayID().isNull() && pay->ScsCreditCheckID().isNull()) {
        TDMSession *session = pay->GetSession() ? pay->GetSession() : MainSession();
        for (const char *key : {"SCS_PAY_TO_REPORT_TYPE_INET", "SCS_PAY_TO_REPORT_TYPE_INET2"})
            shown = shown || StrToID(GetConstValue(session, QLatin1String(key))) == pay->ScsTypePayID();
    }
    m_creditCheck->setVisible(shown);
    m_creditCheck->setEnabled(shown);
}

void TFrameOplata::MenuAboutToPopup()
{
    TFrameBaseGrid::MenuAboutToPopup();
    // The row may have changed since the last scroll, so the item is worked out again each time
    // the menu opens.
    updateCreditCheckItem();
}

void TFrameOplata::CreateCreditCheckExecute()
{
    TpdPay *pay = currentPay();
    // The state is refreshed before it is tested, so a row that already has its credit check does
    // not get a second one.
    updateCreditCheckItem();
    if (!pay || !m_creditCheck->isEnabled())
        return;
    TpdScsSpCreditCheck check(pay->GetSession());
    check.SetNumCreditCheck(pay->AddNum());
    check.SetBillNumber(pay->Reason());
    check.SetDatOper(m_sale ? m_sale->Dat() : TDateTime());
    // The sign is turned: a payment of 250 gives a check with -250 in both sums.
    check.SetPsumCurr(-pay->Psum());
    check.SetPsumOstCurr(-pay->Psum());
    check.SetTransactionType(4);
    check.SetCurrencyId(pay->CurrencyID());
    // The check is saved before its id goes into the row, so the row links to a stored record. The
    // last update then hides the item, because the link is set.
    check.Save();
    pay->SetScsCreditCheckID(check.GetID());
    saveRow();
    updateCreditCheckItem();
}
