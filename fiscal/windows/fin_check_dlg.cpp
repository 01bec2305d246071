// The full dialog of a payment check.
#include "fin_check_dlg.h"

#include "fin_check_dlg_short.h"

#include <finance/model/fin_check.h>
#include <finance/model/fin_check_fiscal.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_currency.h>

#include <forms/lists/brx_db_grid.h>
#include <forms/grid/data_grid.h>
#include <forms/lists/nsi_select.h>
#include <forms/base/params_edit.h>
#include <forms/base/slot_edge.h>

#include <core/base/fw_ids.h>
#include <core/base/fw_messages.h>
#include <core/model/dmsession.h>
#include <core/model/fw_list.h>
#include <core/model/fw_pick_object.h>
#include <core/model/pd_list_dataset.h>
#include <core/system/form_pd_base_nsi.h>
#include <core/system/sys_common.h>
#include <core/system/sys_pd_tree.h>

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

namespace {

QString amount(double v)
{
    return QString::number(v, 'f', 2);
}

} // namespace

TFormFinCheckDlg::TFormFinCheckDlg(QWidget *owner, const QString &keySuffix)
    : TFormFlowDocCurDlg(owner, keySuffix)
    , edFinCheckType(new QLineEdit(PanelHead()))
    , cbTypeOpl(new QComboBox(PanelHead()))
    , edCurrencyPay(new QLineEdit(PanelHead()))
    , edSum(new QLabel(PanelHead()))
    , edSumPay(new QLabel(PanelHead()))
    , btCheck(new QPushButton(QStringLiteral("Пробить Чек"), PanelHead()))
    , btCheckCopy(new QPushButton(QStringLiteral("Копия Чека"), PanelHead()))
{
    setWindowTitle(QStringLiteral("Квитанция на оплату"));
    ClientArea()->setMinimumWidth(1000);
    QWidget *head = PanelHead();
    const struct
    {
        QWidget *widget;
        const char *name;
        const char *caption;
        int left, top, width;
    } places[] = {{edFinCheckType, "edFinCheckType", "Тип операции", 690, 8, 160},
                  {cbTypeOpl, "cbTypeOpl", "Вид оплаты", 690, 34, 160},
                  {edCurrencyPay, "edCurrencyPay", "Валюта оплаты", 690, 60, 80},
                  {edSum, "edSum", "Сумма", 690, 86, 100},
                  {edSumPay, "edSumPay", "К оплате", 690, 112, 100}};
    for (const auto &p : places) {
        p.widget->setObjectName(QLatin1String(p.name));
        auto *label = new QLabel(QString::fromUtf8(p.caption), head);
        label->setGeometry(p.left - 110, p.top, 105, 22);
        p.widget->setGeometry(p.left, p.top, p.width, 22);
    }
    edFinCheckType->setReadOnly(true);
    cbTypeOpl->addItems({QStringLiteral("CA"), QStringLiteral("CC")});
    btCheck->setObjectName(QStringLiteral("btCheck"));
    btCheckCopy->setObjectName(QStringLiteral("btCheckCopy"));
    btCheck->setGeometry(870, 8, 110, 26);
    btCheckCopy->setGeometry(870, 38, 110, 26);
    for (QPushButton *b : {btCheck, btCheckCopy})
        b->setAutoDefault(false);

    DataGrid *grid = DBGrid();
    const struct
    {
        const char *field, *caption;
        GridColumnKind kind;
        int width;
    } columns[] = {{"Name", "Наименование", GridColumnKind::Button, 160}, {"Psum", "Стоимость", GridColumnKind::Currency, 90},
                   {"PsumPay", "К оплате", GridColumnKind::Currency, 90}, {"Dat", "Дата", GridColumnKind::Date, 90},
                   {"Num", "Номер", GridColumnKind::Text, 90}, {"Info1", "Содержание", GridColumnKind::Text, 140},
                   {"Info2", "Описание", GridColumnKind::Text, 140}};
    for (const auto &c : columns)
        grid->addColumn(QLatin1String(c.field), QString::fromUtf8(c.caption), c.kind, c.width);
    connect(grid, &DataGrid::buttonClicked, this, [this, grid](int column, int, int) {
        if (column == grid->columnByName(QStringLiteral("Name")))
            RunGuarded([this] { ChooseLineName(); });
    });
    connect(cbTypeOpl, &QComboBox::activated, this, [this](int index) {
        RunGuarded([this, index] {
            if (TpdFinCheck *c = check())
                c->SetTypeOplIndex(index);
        });
    });
    connect(edCurrencyPay, &QLineEdit::editingFinished, this, [this] {
        RunGuarded([this] {
            TpdFinCheck *c = check();
            TpdCurrency *currency = TpdCurrency::CreateByKod(c->GetSession(), edCurrencyPay->text().trimmed());
            if (!currency->HasID())
                throw EFWError(QStringLiteral("Не найдена валюта ") + edCurrencyPay->text().trimmed());
            c->SetCurrencyPayId(currency->GetID());
            RatesLeft();
        });
    });
    connect(btCheck, &QPushButton::clicked, this, [this] { RunGuarded([this] { PrintCheck(); }); });
    connect(btCheckCopy, &QPushButton::clicked, this, [this] { RunGuarded([this] { PrintCheckCopy(); }); });
}

TpdFinCheck *TFormFinCheckDlg::check() const
{
    return qobject_cast<TpdFinCheck *>(WorkingCopy());
}

void TFormFinCheckDlg::LoadDetails()
{
    TFormFlowDocCurDlg::LoadDetails();
    TpdFinCheck *c = check();
    if (!c)
        return;
    TDMSession *session = c->GetSession();
    if (GetEditMode() == TParamsEdit::mdInsert && c->Lines()->Count() == 0) {
        if (c->CurrencyId().isNull())
            c->SetCurrencyId(GetNdeCurrencyID(session));
        if (TpdProcessIn *process = c->FlowProcessIn()) {
            TpdFormBaseNsi type(session);
            if (!process->Kod().isEmpty() && type.LoadByFilter({QStringLiteral("Kod")}, {process->Kod()}))
                c->SetFinCheckTypeId(type.GetID());
        }
    }
    edFinCheckType->setText(c->FinCheckType() && c->FinCheckType()->HasID() ? c->FinCheckType()->Name() : QString());
    cbTypeOpl->setCurrentIndex(c->TypeOpl()->ValueIndex());
    edCurrencyPay->setText(c->CurrencyPay() && c->CurrencyPay()->HasID() ? c->CurrencyPay()->Kod() : QString());
    const bool view = GetEditMode() == TParamsEdit::mdView;
    btCheck->setEnabled(FiscalMode() && !view);
    btCheckCopy->setEnabled(FiscalMode() && view);
    btCheck->setVisible(!view);
    btCheckCopy->setVisible(view);
    m_crossOnEntry = c->CrossCourse();
    lockTypeWithLines();
    RecalcTotals();
}

void TFormFinCheckDlg::lockTypeWithLines()
{
    TpdFinCheck *c = check();
    const bool locked = c && c->Lines()->Count() > 0;
    cbTypeOpl->setEnabled(!locked);
    edFinCheckType->setEnabled(!locked);
}

void TFormFinCheckDlg::SetOperationType(TObjectID typeId)
{
    TpdFinCheck *c = check();
    TDMSession *session = c->GetSession();
    c->SetFinCheckTypeId(typeId);
    for (const char *key : {"FIN_CHECK_REF_TYPE", "FIN_CHECK_SALE_TYPE", "FIN_CHECK_SALE_TOUR_PROC", "FIN_CHECK_REF_TOUR_PROC"}) {
        const TObjectID fixed = StrToID(GetConstValue(session, QLatin1String(key)).trimmed());
        if (fixed.isNull() || fixed != typeId)
            continue;
        const QString name = c->FinCheckType() ? c->FinCheckType()->Name() : QString();
        c->SetFinCheckTypeId(TObjectID());
        edFinCheckType->clear();
        edFinCheckType->setFocus();
        ShowMessage(QStringLiteral("Тип операции \"") + name + QStringLiteral("\" в ручном режиме недоступен"));
        return;
    }
    edFinCheckType->setText(c->FinCheckType() ? c->FinCheckType()->Name() : QString());
}

void TFormFinCheckDlg::ChooseLineName()
{
    QString name;
    if (!SelectCheckReason(check()->GetSession(), &name))
        return;
    auto *line = qobject_cast<TpdFinCheckLine *>(Dataset()->GetCurrentObject());
    if (!line)
        return;
    line->SetName(name);
    Dataset()->ReloadCurrent();
}

void TFormFinCheckDlg::RatesLeft()
{
    TpdFinCheck *c = check();
    if (c->CrossCourse() == m_crossOnEntry)
        return;
    m_crossOnEntry = c->CrossCourse();
    const int row = Dataset()->CurrentRow();
    c->RecalcLines();
    for (int i = 0; i < c->Lines()->Count(); ++i)
        c->Line(i)->Save();
    RefreshLines();
    Dataset()->SetCurrentRow(row);
    RecalcTotals();
}

void TFormFinCheckDlg::RecalcTotals()
{
    TpdFinCheck *c = check();
    double sum = 0, pay = 0;
    for (int i = 0; c && i < c->Lines()->Count(); ++i) {
        sum += c->Line(i)->Psum();
        pay += c->Line(i)->PsumPay();
    }
    edSum->setText(amount(sum));
    edSumPay->setText(amount(pay));
}

void TFormFinCheckDlg::PrintCheck()
{
    TpdFinCheck *c = check();
    if (!Validate() || !ApplyChanges())
        return;
    TDMSession *session = c->GetSession();
    c->Save();
    session->Commit();
    PrintFinCheckFiscal(session, this, false, c->GetID());
    c->Load(c->GetID());
    done(QDialog::Accepted);
}

void TFormFinCheckDlg::PrintCheckCopy()
{
    PrintFinCheckCopyFiscal(check()->GetSession(), this, check()->GetID());
}
