// The short check dialogs.
#include "fin_check_dlg_short.h"

#include <fiscal/fin_check_cash.h>
#include <fiscal/fin_check_xml.h>

#include <finance/model/fin_check.h>
#include <flow/flow_pd_process_in.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_currency.h>

#include <forms/lists/nsi_select.h>
#include <forms/base/params_edit.h>
#include <forms/base/slot_edge.h>

#include <core/base/fw_decimal.h>
#include <core/base/fw_exceptions.h>
#include <core/base/fw_messages.h>
#include <core/base/fw_tray.h>
#include <core/model/dmsession.h>
#include <core/model/fw_list.h>
#include <core/model/fw_pick_object.h>
#include <core/system/sys_common.h>
#include <core/system/sys_pd_tree.h>

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <memory>

namespace {

// Edits a check through its first line. LoadDetails fills the fields from the check, Validate
// writes currency and sum back into it, and saveCheck carries sum and description on into the line
// and stores both. Run starts with saveCheck, commits, prints or records the operation, writes an
// answer file if the constants ask for one, then reloads the check and accepts the dialog. The
// derived dialog keeps this path and replaces the printing by a plain record.
const char *const AutoLoadPrintCheckKey = "AUTO_LOAD_PRINT_CHECK";

// The user's own constant wins, and the common one is read only when the user's is blank. "true"
// in any letter case or "1" means yes, so a user's "0" gives no even when the common value is "1".
bool autoAnswer(TDMSession *session)
{
    const QString name = QLatin1String(AutoLoadPrintCheckKey);
    QString value = GetUserConstValue(session, name, ConstantsCurrentUserID()).trimmed();
    if (value.isEmpty())
        value = GetConstValue(session, name).trimmed();
    return value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || value == QLatin1String("1");
}

QString sumText(double v)
{
    return QString::number(v, 'f', 2);
}

} // namespace

TFormFinCheckShortDlg::TFormFinCheckShortDlg(QWidget *owner, const QString &keySuffix)
    : TFormBaseDB(owner, keySuffix)
    , m_currency(new QLineEdit(ClientArea()))
    , m_sum(new QLineEdit(ClientArea()))
    , edRemPay(new QLineEdit(ClientArea()))
    , m_reason(new QToolButton(ClientArea()))
    , btnPrintChk(new QPushButton(QStringLiteral("Пробить Чек"), ClientArea()))
{
    setWindowTitle(QStringLiteral("Квитанции"));
    m_currency->setObjectName(QStringLiteral("edCurrency"));
    m_sum->setObjectName(QStringLiteral("edSum"));
    edRemPay->setObjectName(QStringLiteral("edRemPay"));
    m_reason->setObjectName(QStringLiteral("btReason"));
    m_reason->setText(QStringLiteral("..."));
    btnPrintChk->setObjectName(QStringLiteral("btnPrintChk"));
    // An auto-default button can be pressed by Enter in a dialog, so Enter in a field could start
    // printing.
    btnPrintChk->setAutoDefault(false);
    auto *layout = new QFormLayout(ClientArea());
    layout->addRow(QStringLiteral("Валюта"), m_currency);
    layout->addRow(QStringLiteral("Сумма"), m_sum);
    auto *remark = new QHBoxLayout;
    remark->addWidget(edRemPay, 1);
    remark->addWidget(m_reason);
    layout->addRow(QStringLiteral("Описание"), remark);
    layout->addRow(btnPrintChk);
    connect(m_reason, &QToolButton::clicked, this, [this] { RunGuarded([this] { ChooseReason(); }); });
    // Run is virtual, so this one connection also serves the derived dialog, which connects
    // nothing itself.
    connect(btnPrintChk, &QPushButton::clicked, this, [this] { RunGuarded([this] { Run(); }); });
}

TpdFinCheck *TFormFinCheckShortDlg::Check() const
{
    return qobject_cast<TpdFinCheck *>(WorkingCopy());
}

void TFormFinCheckShortDlg::LoadDetails()
{
    TFormBaseDB::LoadDetails();
    TpdFinCheck *check = Check();
    if (!check)
        return;
    TDMSession *session = check->GetSession();
    // Defaults go only to a new check without lines. A check that has lines shows its first one,
    // and an edited check without lines gets neither, so sum and description stay blank.
    if (GetEditMode() == TParamsEdit::mdInsert && check->Lines()->Count() == 0) {
        check->SetCurrencyId(GetNdeCurrencyID(session));
        check->SetDat(GetDateWork(session));
        // A number is requested only when the operation is known; the operation's name then
        // becomes the initial description.
        if (!check->FlowProcessInID().isNull()) {
            check->SetNum(check->GetNextNum());
            if (TpdProcessIn *process = check->FlowProcessIn())
                edRemPay->setText(process->Name());
        }
        check->SetTypeOplIndex(0);
    } else if (check->Lines()->Count() > 0) {
        TpdFinCheckLine *line = check->Line(0);
        m_sum->setText(sumText(line->Psum()));
        edRemPay->setText(line->Name());
    }
    m_currency->setText(check->Currency() ? check->Currency()->Kod() : QString());
    // The derived dialog does not override LoadDetails, so its button needs fiscal mode too.
    const bool fiscal = FiscalMode() && GetEditMode() != TParamsEdit::mdView;
    btnPrintChk->setEnabled(fiscal);
}

// Checks and transfers in one pass: currency and sum land in the working copy, where saveCheck
// picks the sum up as PSumLine.
bool TFormFinCheckShortDlg::Validate()
{
    TpdFinCheck *check = Check();
    const QString code = m_currency->text().trimmed();
    TpdCurrency *currency = code.isEmpty() ? nullptr : TpdCurrency::CreateByKod(check->GetSession(), code);
    if (!currency || !currency->HasID()) {
        ShowMessage(QStringLiteral("Не заполнена валюта"));
        return false;
    }
    check->SetCurrencyId(currency->GetID());
    double sum = 0;
    // A blank sum skips the parsing and is accepted as 0; only text that does not parse is
    // refused.
    if (!m_sum->text().trimmed().isEmpty() && !fwTextToFloat(m_sum->text().trimmed(), &sum)) {
        ShowMessage(QStringLiteral("Сумма указана неверно"));
        return false;
    }
    check->SetPSumLine(sum);
    return TFormBaseDB::Validate();
}

// When saveCheck fails, the base step is not run and the dialog's changes are not applied.
bool TFormFinCheckShortDlg::ApplyChanges()
{
    return saveCheck() && TFormBaseDB::ApplyChanges();
}

bool TFormFinCheckShortDlg::saveCheck()
{
    TpdFinCheck *check = Check();
    if (!Validate())
        return false;
    check->SetInfoLine(edRemPay->text());
    // The check itself is stored before its first line is added. On a later call the line is
    // already there and is reused, so repeated attempts still leave one line.
    if (check->Lines()->Count() == 0) {
        check->Save();
        check->Lines()->AddNew();
    }
    TpdFinCheckLine *line = check->Line(0);
    line->SetPsum(check->PSumLine());
    line->SetName(check->InfoLine());
    line->SetDat(check->Dat());
    check->Save();
    return true;
}

bool SelectCheckReason(TDMSession *session, QString *name)
{
    // The node only proves that the book exists and is freed on return; the chooser gets the
    // number again. On either false return *name is left untouched.
    std::unique_ptr<TpdTree> node(TpdTree::CreateByNum(session, 12014));
    if (!node || !node->HasID()) {
        ShowMessage(QStringLiteral("Не могу найти справочник оснований - 12014"));
        return false;
    }
    QVariant value;
    if (!SelectFromNsi(QStringLiteral("Name"), value, 12014))
        return false;
    *name = value.toString();
    return true;
}

void TFormFinCheckShortDlg::ChooseReason()
{
    QString name;
    if (!SelectCheckReason(Check()->GetSession(), &name))
        return;
    // The reason goes in front with one space: "Аванс" before "за июль" gives "Аванс за июль". A
    // second choice lands in front of the first.
    edRemPay->setText(name + QLatin1Char(' ') + edRemPay->text());
    // The cursor goes to the end so that typing continues after the text.
    edRemPay->setCursorPosition(int(edRemPay->text().size()));
}

void TFormFinCheckShortDlg::Run()
{
    TpdFinCheck *check = Check();
    TDMSession *session = check->GetSession();
    if (!saveCheck())
        return;
    // The check stays saved when the registrar refuses, so that a second try finds it stored.
    session->Commit();
    PrintCashInOutCheck(session, this, check, edRemPay->text());
    // Reached only when printing did not throw. An exception above skips the answer file, the
    // reload and done, so the dialog is not accepted.
    if (autoAnswer(session))
        WriteCheckAnswerFile(session, check);
    check->Load(check->GetID());
    done(QDialog::Accepted);
}

TFormFinCheckShortNotCheckDlg::TFormFinCheckShortNotCheckDlg(QWidget *owner, const QString &keySuffix)
    : TFormFinCheckShortDlg(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Квитанции без чека"));
    btnPrintChk->setText(QStringLiteral("Провести"));
}

// Same order as in the base class. The description is not passed separately here, since saveCheck
// has already put it into the check and its line.
void TFormFinCheckShortNotCheckDlg::Run()
{
    TpdFinCheck *check = Check();
    TDMSession *session = check->GetSession();
    if (!saveCheck())
        return;
    // The check stays saved when the registrar refuses, so that a second try finds it stored.
    session->Commit();
    RecordCheckWithoutReceipt(session, this, check);
    if (autoAnswer(session))
        WriteCheckAnswerFile(session, check);
    check->Load(check->GetID());
    done(QDialog::Accepted);
    // Shown last, so the hint appears only after the record, the optional answer file and the
    // reload have all gone through.
    ShowTrayHint(QStringLiteral("Зелмар"), QStringLiteral("Сделана запись в фискальную таблицу"), TBalloonIcon::Info);
}
