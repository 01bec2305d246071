// Registration of the ticket office's windows.
#include "sales_office_windows.h"

#include "scs_report_details_base1.h"
#include "scs_report_details_kassir.h"
#include "scs_flights_timetable.h"
#include "scs_sp_parameter.h"
#include "scs_sp_sale_sabre_add_org.h"

#include <fiscal/windows/scs_sales_register.h>
#include <flow/windows/flow_dlg_registry.h>
#include <sales/office/scs_office_hooks.h>

#include <QMessageBox>

#include <memory>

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
    if (!FindFlowDlgForm(QLatin1String(TFormReportDetailsBase1::staticMetaObject.className()), true))
        RegisterFlowDlgForm(&TFormReportDetailsBase1::staticMetaObject, QStringLiteral("Аннулирование всех типов БСО"));
    // the cashier's money-operation dialogs
    RegisterReportDetailsKassirForms();
    // the flight timetable window
    RegisterFlightsTimeTableForm();
}

void UnregisterSalesOfficeWindows()
{
    UnregisterFlowDlgForm(&TFormReportDetailsBase1::staticMetaObject);
    // the cashier's money-operation dialogs
    UnregisterReportDetailsKassirForms();
}
