// The check window of a report to an airline.
#include "scs_check_report.h"

#include <sales/model/scs_pd_sale_lines.h>
#include <sales/model/scs_sale.h>
#include <sales/model/scs_sp_account.h>
#include <sales/reports/scs_pd_report_to_airline.h>
#include <sales/reports/scs_pd_report_to_airline_kassir.h>

#include <finance/model/fin_pd_services.h>
#include <refbooks/sprstd_constants.h>

#include <forms/base/form_browser.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_folders.h>
#include <core/system/sys_pd_routines.h>

#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

namespace {

// A day of a date and time (the time of day left out).
double dayOf(TDateTime d)
{
    return std::floor(d.value);
}

// The payment lines of one sale: the date, then each payment in order.
void checkSale(TpdSale *sale, TDateTime begin, TDateTime end, QStringList &lines)
{
    const QString blank = ScsBlankText(sale->Num());
    // Both sides of the comparison are cut to whole days, so the bounds are inclusive: with a
    // period ending on day 45322, a sale at 45322.75 (18:00) counts as 45322 and is still inside.
    const double day = dayOf(sale->Dat());
    if (day < dayOf(begin) || day > dayOf(end))
        lines << QStringLiteral("Билет № ") + blank + QStringLiteral(" не попадает в период отчета.");
    // A sale without a blank number gets the period check only; its payments are not looked at.
    if (sale->Num() == 0)
        return;
    TpdPayList *pays = sale->GetPayList();
    bool unlinked = false;
    for (int i = 0; i < pays->Count(); ++i) {
        TpdPay *pay = pays->GetItem(i);
        // A payment may have no type. Its short name is then empty and it passes both tests below.
        TpdTypePay *type = pay->ScsTypePay();
        const QString shortName = type ? type->ShortName().trimmed() : QString();
        // Payments of these two types must carry a number as additional information: "12345"
        // passes, "12a45" is reported, and so is text of spaces alone, which is not empty but does
        // not parse.
        if (shortName == QLatin1String("EX") || shortName == QLatin1String("PT")) {
            const QString info = pay->AddInf().trimmed();
            bool number = false;
            info.toDouble(&number);
            if (pay->AddInf().isEmpty())
                lines << QStringLiteral("Не заполнена доп. информация для типа %1 в билете %2").arg(shortName, blank);
            else if (!number)
                lines << QStringLiteral("Доп. информация не может содержать символов. Ошибка в в билете %1 с типом %2.")
                             .arg(blank, shortName);
        }
        if (type && type->IsCreateInvoice() == 1) {
            // The lookup returns an object even when no invoice line belongs to the payment; a
            // missing ID is what tells that case.
            std::unique_ptr<TpdScsSpAccountLine> line(TpdScsSpAccountLine::CreateByPayID(sale->Session(), pay->GetID()));
            // a linked invoice payment ends the visit of the sale
            if (line->HasID())
                break;
            unlinked = true;
        }
        if (unlinked)
            lines << QStringLiteral("Ошибка закрытия отчета. Билет %1 не подвязан к счету").arg(blank);
    }
}

} // namespace

// Collects messages and never stops at the first one: the head's fields come first, then the
// report's own divergence check, then each sale in list order. An empty result means nothing was
// found.
QStringList ScsReportCheckLines(TpdScsReport *report)
{
    QStringList lines;
    if (report->KodAvia().isEmpty())
        lines << QStringLiteral("Не заполнен код авиакомпании");
    const TDateTime begin = report->DatBegin();
    const TDateTime end = report->DatEnd();
    // Both dates must be set, and a period of a single day, with equal dates, is valid.
    if (!(begin.value > 0 && end.value > 0 && begin <= end))
        lines << QStringLiteral("Период заполнен неверно");
    // A null ID is turned into zero first, so an organisation never chosen and a stored zero are
    // reported alike.
    if (ScsIdOrZero(report->OrgID()).toInt() == 0)
        lines << QStringLiteral("Организация не заполнена");
    // A report may end on the closing date itself; only an earlier end is reported.
    if (GetDateClose(report->GetSession()) > end)
        lines << QStringLiteral("Дата конца отчета меньше даты закрытия операций в базе");
    // Applies to cashier reports only; for another report class the cast gives null and the check
    // is skipped.
    if (auto *kassir = qobject_cast<TpdScsReportKassir *>(report); kassir && ScsIdOrZero(kassir->MolID()).toInt() == 0)
        lines << QStringLiteral("Не заполнен МОЛ");
    // Appends its findings to the same list, so they stand between the head's messages and those
    // of the sales.
    report->CheckDivergence(&lines);
    TpdSaleList *sales = report->GetLines();
    for (int i = 0; i < sales->Count(); ++i)
        checkSale(static_cast<TpdSale *>(sales->Item(i)), begin, end, lines);
    return lines;
}

TFormScsCheckReport::TFormScsCheckReport(QWidget *owner, const QString &keySuffix)
    : TFormBase(owner, keySuffix)
{
    setObjectName(QStringLiteral("FormScsCheckReport"));
    setWindowTitle(QStringLiteral("Проверка отчета"));
    auto *layout = new QVBoxLayout(this);
    gbFile = new QGroupBox(QStringLiteral("Сохранить лог как:"), this);
    gbFile->setObjectName(QStringLiteral("gbFile"));
    auto *fileLayout = new QHBoxLayout(gbFile);
    edpFileName = new QLineEdit(gbFile);
    edpFileName->setObjectName(QStringLiteral("edpFileName"));
    fileLayout->addWidget(edpFileName);
    layout->addWidget(gbFile);
    gbMessages = new QGroupBox(QStringLiteral("Информация о загрузке"), this);
    gbMessages->setObjectName(QStringLiteral("gbMessages"));
    auto *messagesLayout = new QVBoxLayout(gbMessages);
    mMessaged = new QPlainTextEdit(gbMessages);
    mMessaged->setObjectName(QStringLiteral("mMessaged"));
    // What SaveClick writes is read back from this memo, so it holds just what the last check
    // produced.
    mMessaged->setReadOnly(true);
    messagesLayout->addWidget(mMessaged);
    layout->addWidget(gbMessages, 1);
    auto *buttons = new QHBoxLayout;
    btCheck = new QPushButton(QStringLiteral("Запустить"), this);
    btCheck->setObjectName(QStringLiteral("btCheck"));
    btSave = new QPushButton(QStringLiteral("Сохранить"), this);
    btSave->setObjectName(QStringLiteral("btSave"));
    btCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    buttons->addWidget(btCheck);
    buttons->addWidget(btSave);
    buttons->addStretch(1);
    buttons->addWidget(btCancel);
    layout->addLayout(buttons);
    connect(btCheck, &QPushButton::clicked, this, [this] { RunGuarded([this] { CheckClick(); }); });
    connect(btSave, &QPushButton::clicked, this, [this] { RunGuarded([this] { SaveClick(); }); });
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(560, 420);
}

// The memo is emptied before the run, so messages of an earlier check can neither stay on screen
// nor be saved if this one finds nothing or throws.
void TFormScsCheckReport::CheckClick()
{
    mMessaged->clear();
    if (!Report)
        return;
    const QStringList lines = ScsReportCheckLines(Report);
    if (!lines.isEmpty())
        mMessaged->setPlainText(lines.join(QLatin1Char('\n')));
}

void TFormScsCheckReport::SaveClick()
{
    // The memo is the only store of the result, so when it is empty there is nothing to write and
    // no file is created.
    if (mMessaged->toPlainText().isEmpty())
        throw EFWError(QStringLiteral("Ошибок не выявлено."));
    const QString name = edpFileName->text().trimmed();
    if (name.isEmpty())
        throw EFWError(QStringLiteral("Файл не выбран"));
    // A relative name is resolved once, so the file written and the file opened afterwards are the
    // same.
    const QString path = QFileInfo(name).absoluteFilePath();
    // The memo separates lines with "\n"; the file gets "\r\n" after every line, the last
    // included. Two messages "a" and "b" become "a\r\nb\r\n", in UTF-8.
    const QStringList lines = mMessaged->toPlainText().split(QLatin1Char('\n'));
    WriteFileWhole(path, (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
    // the desktop's viewer, never a command line built from the name
    if (AskYesNo(QStringLiteral("Открыть сохраненный файл?"), TQuestionKind::Confirmation))
        OpenSavedFile(path);
}
