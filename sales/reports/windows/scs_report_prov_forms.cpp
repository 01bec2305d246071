// The inspector's report list.
#include "scs_report_prov_forms.h"

#include "scs_bsp_forms.h"

#include <sales/model/scs_pd_common.h>
#include <sales/reports/scs_pd_report_prov.h>

#include <forms/base/form_base_mdi.h>

#include <core/base/fw_exceptions.h>
#include <core/model/dmsession.h>
#include <core/system/sys_pd_routines.h>

#include <QAction>
#include <QMenu>
#include <QMessageBox>

TFormScsReportProv::TFormScsReportProv(QWidget *owner, const QString &keySuffix)
    : TFormScsReport(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Отчёт проверяющего"));
    pmMakeNums = new QAction(QStringLiteral("Сформировать номера"), this);
    pmMakeNums->setObjectName(QStringLiteral("pmMakeNums"));
    pmMainMenu()->addAction(pmMakeNums);
    connect(pmMakeNums, &QAction::triggered, this, [this] { RunGuarded([this] { MakeNumsExecute(); }); });
}

TFormScsReportProv::~TFormScsReportProv() = default;

void TFormScsReportProv::MakeNumsExecute()
{
    std::unique_ptr<TpdScsReport> loaded = LoadCurrentReport();
    auto *report = qobject_cast<TpdScsReportProv *>(loaded.get());
    if (!report)
        return;
    if (report->HasSalesWithoutReestr())
        throw EFWError(QString::fromUtf8(ScsProvNoReestrText));
    if (!report->HasUnnumberedSales()) {
        QMessageBox box(QMessageBox::Question, QStringLiteral("Вопрос"), QString::fromUtf8(ScsProvRenumberQuestion),
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
        box.setObjectName(QStringLiteral("RenumberQuestion"));
        if (box.exec() != QMessageBox::Yes)
            return;
    }
    report->UpdateNumPz();
    RefreshExecute(false);
}

void TFormScsReportProv::showBspExport(TpdScsReport *report)
{
    TFormBspExport form(this);
    form.Report = report;
    form.IsAsia = GetScsIsAsiaSaveBsp(GetSession());
    form.InspectorList = true;
    form.InspectorOrder = true;
    form.exec();
}

void RegisterScsReportProvForms()
{
    if (!LookupFormClass(QLatin1String(TFormScsReportProv::staticMetaObject.className())))
        RegisterFormClass(&TFormScsReportProv::staticMetaObject, QStringLiteral("Отчёт проверяющего"));
}

void UnregisterScsReportProvForms()
{
    UnregisterFormClass(&TFormScsReportProv::staticMetaObject);
}
