// Registration of the ticket office's windows.
#include "sales_office_windows.h"

#include "scs_report_details_base1.h"
#include "scs_report_details_kassir.h"
#include "scs_report_details_ticket.h"
// the dialogs of baggage, cargo, ticket blanks and MCOs
#include "scs_report_details_bag_mco.h"
#include "scs_flights_timetable.h"
#include "scs_sp_parameter.h"
#include "scs_sp_sale_sabre.h"
#include "scs_sp_sale_sabre_afterprint.h"
#include "scs_sp_sale_sabre_dlg.h"
#include "scs_sp_sale_sabre_add_org.h"
// the short blank-entry dialogs and the refund certificates
#include "scs_sp_sale_dlg_shot.h"
#include "scs_sp_spravka.h"
// the ticket-loading and ticket printing settings
#include "scs_sabre_constants.h"
#include "scs_sp_constants.h"
// the sales reference-book forms and the sales module settings forms
#include "scs_book_forms.h"
#include "scs_constants_forms.h"
// the sale lists and the ticket search
#include "scs_sale_lists.h"
#include "scs_sale_search.h"
// the executive accounts
#include "scs_sp_account.h"
#include "scs_sp_account_dlg.h"
// agent invoices
#include "scs_sp_account_agent_dlg.h"
#include <sales/model/scs_sp_account_line_oplata.h>
#include "scs_sp_account_agent_lists.h"
// the credit checks and the cleared-cheque lists
#include "scs_agent_sp_list_check.h"
#include "scs_sp_credit_check.h"
// proformas
#include "scs_sp_proforma.h"

#include <sales/office/scs_office_web_exchange.h>

#include <forms/base/form_browser.h>

#include <fiscal/windows/scs_sales_register.h>
#include <flow/windows/flow_dlg_registry.h>
#include <sales/office/scs_office_hooks.h>
#include <sales/reports/windows/scs_office_widgets.h>
#include "scs_frame_sale.h"
// the blank-number dialog of the printed executive account
#include "scs_sp_account_num_bso.h"
#include <forms/base/params_edit.h>
#include <sales/model/scs_sp_account.h>
#include "scs_dlg_bso.h"

#include <sales/importers/bsp/bsp.h>
#include <sales/importers/bsp/bsp_import.h>
#include <sales/importers/scs_ticket_functions.h>
#include <sales/importers/ticket_blank.h>

#include <forms/base/form_base_choose.h>
#include <forms/base/param_dialogs.h>
#include <forms/base/window_host.h>
#include <forms/lists/nsi_select.h>

#include <QUrl>
#include <QUrlQuery>
#include <QFileDialog>
#include <QMainWindow>
#include <QMessageBox>
#include <QStringList>

#include <memory>

namespace {

// A filter of pairs "description|mask|…" as the file dialog takes it: "description (mask);;…".
QString dialogFilter(const QString &pairs)
{
    const QStringList parts = pairs.split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        filters << (parts[i].contains(parts[i + 1]) ? parts[i] : parts[i] + QStringLiteral(" (") + parts[i + 1] + u')');
    return filters.join(QStringLiteral(";;"));
}

// The hooks the ticket importers leave to the windows.
void registerImporterHooks()
{
    // The books of a loaded ticket (pay-type codes, airports, currency codes) opened as choosers
    // with the caption, the record to start on and the rows restriction the importers give.
    ScsChooseFromNsi() = [](const TScsNsiChoice &choice, QVariant &chosen) {
        TNsiChoice nsi;
        nsi.KeyFields = choice.KeyField;
        nsi.NodeNum = choice.Book;
        nsi.Caption = choice.Caption;
        nsi.Condition = choice.Condition;
        chosen = choice.Initial;
        return SelectFromNsi(nsi, chosen);
    };
    // A code of a settlement file missing from its book, asked in the choice dialog.
    BspAskHook() = [](const QString &text, int book, TObjectID &id) {
        return TFormBaseChoose::Execute(&TFormBaseChoose::staticMetaObject, text, book, id);
    };
    // The settlement file the writer makes, saved where the user chooses.
    BspSaveFileHook() = [](const QString &proposedName, const QString &filter, const QString &defaultExt) {
        QFileDialog dialog(WindowHostMainWindow(), QString(), QString(), dialogFilter(filter));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(defaultExt);
        if (!proposedName.isEmpty())
            dialog.selectFile(proposedName);
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                      : QString();
    };
    // The reason a paid ticket is annulled, asked in the one-value dialog.
    ScsAnnulReason() = [](const QString &prompt, QString &reason) {
        return InputParameterValue(prompt, reason) == QDialog::Accepted;
    };
}

} // namespace

void RegisterSalesOfficeWindows()
{
    TScsOfficeHooks &hooks = ScsOfficeHooks();
    hooks.CreateSaleRegister = [](TDMSession *session, QObject *owner) -> std::unique_ptr<TFinCheckRegister> {
        return std::make_unique<TFormScsSalesRegister>(session, qobject_cast<QWidget *>(owner));
    };
    hooks.LoadPay = [](TFinCheckRegister *window, TObjectID reportId, TObjectID payId) {
        if (auto *sales = dynamic_cast<TFormScsSalesRegister *>(window))
            sales->LoadPayment(reportId, payId);
    };
    hooks.Warning = [](const QString &text) { QMessageBox::warning(nullptr, QStringLiteral("Предупреждение"), text); };
    hooks.AskSum = [](const QString &caption, const QString &currency, QString &sum, double cost, const QString &remark) {
        return TFormScsSpParameter::AskSum(caption, currency, sum, cost, remark);
    };
    hooks.EditSaleDialog = [](const QMetaObject *dialogClass, TDMSession *session, TObjectID saleId,
                              const QVariantList &group, QObject *owner) {
        const QMetaObject *cls = dialogClass ? dialogClass : &TFormScsSpSaleSabreAddOrg::staticMetaObject;
        std::unique_ptr<QObject> made(cls->newInstance(Q_ARG(QWidget *, qobject_cast<QWidget *>(owner))));
        auto *dialog = qobject_cast<TFormScsSpSaleSabreAddOrg *>(made.get());
        if (!dialog)
            return false;
        dialog->Open(session, saleId, 1, group);
        return dialog->exec() == QDialog::Accepted;
    };
    registerImporterHooks();
    // the ticket office's widgets the sales reports' windows open
    ScsOfficeWidgets().SprstdChoose = [](const QString &text, int book) {
        TObjectID id;
        return TFormBaseChoose::Execute(&TFormSabreSprstdChoose::staticMetaObject, text, book, id);
    };
    // the type-operation filter of the pattern reports' settings pages
    ScsOfficeWidgets().TypeOperationFilter = [](QWidget *parent) { return new TFrameTypeOperationFilter(parent); };
    // the blank-number dialog of the printed executive account
    ScsOfficeWidgets().SpAccountNumBso = [](TpdScsSpAccount *account) {
        return TFormBaseDB::Execute(&TFormSpAccountNumBSO::staticMetaObject, account, TParamsEdit::mdEdit,
                                    account->GetSession())
            == TFormBase::mrOk;
    };
    // the sale-list frame of the inspector's report dialog
    ScsOfficeWidgets().SaleFrame = [](QWidget *owner, const QString &name) -> TFrameGridCommon * {
        return new TFrameScsSale(owner, name);
    };
    // the mail of the support archives opens a new message of the default mail program
    SetScsSupportMailHook([](const QString &address, const QString &subject) {
        QUrl url(QStringLiteral("mailto:") + address);
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("subject"), subject);
        url.setQuery(query);
        OpenInSystemBrowser(url);
    });
    RegisterScsSpSaleSabreForms();
    if (!FindFlowDlgForm(QLatin1String(TFormReportDetailsBase1::staticMetaObject.className()), true))
        RegisterFlowDlgForm(&TFormReportDetailsBase1::staticMetaObject, QStringLiteral("Аннулирование всех типов БСО"));
    // the cashier's money-operation dialogs
    RegisterReportDetailsKassirForms();
    // the dialog of a loaded ticket and its agent variant
    if (!FindFlowDlgForm(QLatin1String(TFormScsSpSaleSabreDlg::staticMetaObject.className()), true))
        RegisterFlowDlgForm(&TFormScsSpSaleSabreDlg::staticMetaObject, QStringLiteral("Билет Sabre"));
    if (!FindFlowDlgForm(QLatin1String(TFormScsSpSaleSabreDlgAgent::staticMetaObject.className()), true))
        RegisterFlowDlgForm(&TFormScsSpSaleSabreDlgAgent::staticMetaObject, QString());
    // the short blank-entry dialogs and the refund certificates
    RegisterScsSpSaleDlgShot();
    RegisterScsSpSpravkaForms();
    // the flight timetable window
    RegisterFlightsTimeTableForm();
    // the printed tickets
    RegisterScsSpSaleSabreAfterPrintForms();
    // the ticket-loading and ticket printing settings
    RegisterSabreConstantsForms();
    RegisterScsSpConstantsForms();
    // the passenger ticket, the TKT sale and refund, the joined blank
    RegisterReportDetailsTicketForms();
    // the sales reference-book forms and the sales module settings forms
    RegisterScsBookForms();
    RegisterScsConstantsForms();
    // the dialogs of baggage, cargo, ticket blanks and MCOs
    RegisterReportDetailsBagMcoForms();
    // the sale lists and the ticket search
    RegisterScsSaleListForms();
    RegisterScsSaleSearchForm();
    // the executive accounts and the dialog of an account transfer
    RegisterScsSpAccountForms();
    hooks.TransferAccount = [](TDMSession *session, TpdScsSpAccount *newAccount, TObjectID nextProcessId) {
        return ExecuteScsSpAccountTransferDlg(session, newAccount, nextProcessId);
    };
    // agent invoices
    RegisterScsSpAccountAgentForms();
    // the credit checks and the cleared-cheque lists
    RegisterScsSpCreditCheckForm();
    RegisterScsAgentSpListCheckForms();
    // a financial report's new payment line is entered in the agent invoices' payment dialog
    TFormScsAgentSpListPayDlg::PaymentDialog() = [](QWidget *, TpdScsAgentSpAccountLineOplata *line) {
        return TFormBaseDB::Execute(&TFormScsSpAccountDlgAgentDlgDlg::staticMetaObject, line, TParamsEdit::mdInsert,
                                    line->GetSession())
               == TFormBase::mrOk;
    };
    // proformas
    RegisterScsSpProformaForms();
}

void UnregisterSalesOfficeWindows()
{
    UnregisterFlowDlgForm(&TFormReportDetailsBase1::staticMetaObject);
    // the cashier's money-operation dialogs
    UnregisterReportDetailsKassirForms();
    UnregisterScsSpSaleSabreForms();
    // the dialog of a loaded ticket and its agent variant
    UnregisterFlowDlgForm(&TFormScsSpSaleSabreDlg::staticMetaObject);
    UnregisterFlowDlgForm(&TFormScsSpSaleSabreDlgAgent::staticMetaObject);
    // the short blank-entry dialogs and the refund certificates
    UnregisterScsSpSaleDlgShot();
    UnregisterScsSpSpravkaForms();
    // the printed tickets
    UnregisterScsSpSaleSabreAfterPrintForms();
    // the ticket-loading and ticket printing settings
    UnregisterSabreConstantsForms();
    UnregisterScsSpConstantsForms();
    // the passenger ticket, the TKT sale and refund, the joined blank
    UnregisterReportDetailsTicketForms();
    // the dialogs of baggage, cargo, ticket blanks and MCOs
    UnregisterReportDetailsBagMcoForms();
    // the sale lists and the ticket search
    UnregisterScsSaleListForms();
    UnregisterScsSaleSearchForm();
    // the executive accounts
    UnregisterScsSpAccountForms();
    // agent invoices
    UnregisterScsSpAccountAgentForms();
    // the credit checks and the cleared-cheque lists
    UnregisterScsSpCreditCheckForm();
    UnregisterScsAgentSpListCheckForms();
    TFormScsAgentSpListPayDlg::PaymentDialog() = nullptr;
    // proformas
    UnregisterScsSpProformaForms();
    ScsOfficeWidgets() = TScsOfficeWidgets();
}
