// The correction dialog of the fiscal operations.
#include "fin_sales_register_fiscal_operations_dlg.h"

#include <fiscal/form_base_sales_register.h>

#include <finance/model/fin_pd_fiscal_operations.h>
#include <finance/model/fin_pd_fiscal_rest.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_currency.h>

#include <core/base/fw_decimal.h>
#include <core/base/fw_exceptions.h>
#include <core/base/fw_messages.h>
#include <core/model/fw_pick_object.h>

#include <QComboBox>
#include <QDateTime>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Runs a named query of TpdFiscalRest and keeps the first column of each row, in the query's
// order. A row without columns gives an empty string.
QStringList firstColumn(TDMSession *session, const QString &name)
{
    QStringList out;
    for (const QVariantList &row :
         FiscalQueryRows(session, &TpdFiscalRest::staticMetaObject, {}, {}, name))
        out << row.value(0).toString();
    return out;
}

QString money(double v)
{
    return QString::number(v, 'f', 2);
}

} // namespace

// Fills the lists from the database, shows the totals and sets the starting values. The record is
// kept as a plain pointer and not owned, so it must outlive the dialog; the totals are only read
// here, into labels that do not change later.
TFormFiscalOperationsDlg::TFormFiscalOperationsDlg(TDMSession *session, TpdFiscalOperations *record,
                                                   const QString &frNum, const TFiscalTotals &totals, QWidget *owner)
    : QDialog(owner)
    , m_session(session)
    , m_record(record)
    , m_frNum(new QComboBox(this))
    , m_currency(new QComboBox(this))
    , m_typeOpl(new QComboBox(this))
    , m_typeOper(new QComboBox(this))
    , m_sum(new QLineEdit(this))
    , m_course(new QLineEdit(this))
    , m_sumNde(new QLineEdit(this))
    , m_date(new QDateTimeEdit(this))
{
    setObjectName(QStringLiteral("FormFiscalOperationsDlg"));
    setWindowTitle(QStringLiteral("Фискальная операция"));
    m_frNum->setObjectName(QStringLiteral("cbFrNum"));
    m_currency->setObjectName(QStringLiteral("cbCurrency"));
    m_typeOpl->setObjectName(QStringLiteral("cbTypeOpl"));
    m_typeOper->setObjectName(QStringLiteral("cbTypeOper"));
    m_sum->setObjectName(QStringLiteral("edSum"));
    m_course->setObjectName(QStringLiteral("edCourse"));
    m_sumNde->setObjectName(QStringLiteral("edSumNde"));
    m_date->setObjectName(QStringLiteral("edDate"));
    m_date->setDisplayFormat(QStringLiteral("dd.MM.yyyy HH:mm:ss"));

    m_frNum->addItems(firstColumn(session, QStringLiteral("CreateFRNumList")));
    m_currency->addItems(firstColumn(session, QStringLiteral("CreateFRCurList")));
    // Its rows carry the payment kind in the code's place (the third column).
    for (const QVariantList &row :
         FiscalQueryRows(session, &TpdFiscalRest::staticMetaObject, {}, {}, QStringLiteral("CreateFRTypeOplList")))
        m_typeOpl->addItem(row.value(2).toString());
    // The position in this list is what accept saves as the operation's value index, and it
    // refuses position 0, so the order of the names matters.
    m_typeOper->addItems(TpdFiscalOperations::OperationNames());

    auto *layout = new QVBoxLayout(this);
    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("ФР №"), m_frNum);
    fields->addRow(QStringLiteral("Валюта"), m_currency);
    fields->addRow(QStringLiteral("Тип оплаты"), m_typeOpl);
    fields->addRow(QStringLiteral("Тип операции"), m_typeOper);
    fields->addRow(QStringLiteral("Сумма"), m_sum);
    fields->addRow(QStringLiteral("Курс"), m_course);
    fields->addRow(QStringLiteral("Сумма в НДЕ"), m_sumNde);
    fields->addRow(QStringLiteral("Дата"), m_date);
    layout->addLayout(fields);
    // One group per source, registrar and database, each with its two totals, so the figures can
    // be compared while the correction is entered.
    const struct
    {
        const char *title;
        double one, two;
    } boxes[] = {{"По данным ФР", totals.fr1, totals.fr2}, {"По данным СКС", totals.db1, totals.db2}};
    for (const auto &b : boxes) {
        auto *box = new QGroupBox(QString::fromUtf8(b.title), this);
        auto *form = new QFormLayout(box);
        form->addRow(QStringLiteral("Сч. 1"), new QLabel(money(b.one), box));
        form->addRow(QStringLiteral("Сч. 2"), new QLabel(money(b.two), box));
        layout->addWidget(box);
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOk"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    // Goes to this class's accept, which closes the dialog only after a successful save.
    connect(buttons, &QDialogButtonBox::accepted, this, &TFormFiscalOperationsDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // A new record: the registrar passed in, now, rate 1, the first currency and payment kind.
    m_frNum->setCurrentIndex(qMax(0, m_frNum->findText(frNum)));
    m_date->setDateTime(QDateTime::currentDateTime());
    m_course->setText(QStringLiteral("1"));
    m_currency->setCurrentIndex(m_currency->count() ? 0 : -1);
    m_typeOpl->setCurrentIndex(m_typeOpl->count() ? 0 : -1);
    // Starts on the entry that accept refuses, so the user has to choose an operation.
    m_typeOper->setCurrentIndex(0);
    // Connected after the starting values are set, because currentIndexChanged also fires on
    // changes made by code. Opening the dialog therefore looks up no rate: it stays 1 and the
    // converted sum stays empty until the currency or the sum is changed.
    connect(m_currency, &QComboBox::currentIndexChanged, this, [this] { recompute(); });
    connect(m_sum, &QLineEdit::editingFinished, this, [this] { recompute(); });
}

// Takes the selected currency's rate at the present moment and converts the sum with it: 200 at a
// rate of 3.5 gives 700. Both result fields are overwritten, so a rate or converted sum typed by
// hand lasts only until the next change of currency or sum.
void TFormFiscalOperationsDlg::recompute()
{
    TpdCurrency *currency = TpdCurrency::CreateByKod(m_session, m_currency->currentText());
    const double course = currency->GetNdeCourse(2, TDateTime::now());
    double sum = 0;
    fwTextToFloat(m_sum->text().trimmed(), &sum);
    TpdCurrency *nde = TpdCurrency::CreateNde(m_session);
    m_course->setText(QString::number(course, 'g', 15));
    // The NDE currency's own rounding is applied to the product, not to the rate, which is shown
    // with up to 15 significant digits.
    m_sumNde->setText(QString::number(nde->RoundSum(sum * course), 'g', 15));
}

// Checks the operation type, copies the fields into the record and saves it. The rate and
// converted sum are taken as they stand in the fields, without recomputing, so manual corrections
// to them are saved.
void TFormFiscalOperationsDlg::accept()
{
    // Covers the first entry (0) and no selection (-1). Returning without calling the base accept
    // keeps the dialog open.
    if (m_typeOper->currentIndex() <= 0) {
        ShowMessage(QStringLiteral("Не указан тип операции"));
        return;
    }
    try {
        double sum = 0, course = 0, nde = 0;
        fwTextToFloat(m_sum->text().trimmed(), &sum);
        fwTextToFloat(m_course->text().trimmed(), &course);
        fwTextToFloat(m_sumNde->text().trimmed(), &nde);
        m_record->TypeOper()->SetValueIndex(m_typeOper->currentIndex());
        m_record->SetFrDat(TDateTime::now());
        m_record->SetCurrencyKod(m_currency->currentText());
        m_record->SetRegisterNum(m_frNum->currentText());
        // Saved by position counted from 1, not by text: the second entry is stored as 2. The row
        // order of the payment kind query therefore decides the value.
        m_record->SetTypeOpl(m_typeOpl->currentIndex() + 1);
        m_record->SetTypeRec(1);
        m_record->SetPSumm(sum);
        m_record->SetCourse(course);
        m_record->SetPSummNde(nde);
        m_record->Save();
    } catch (const EFWError &e) {
        ShowMessage(e.message());
        return;
    }
    // The base class is named explicitly, since a plain accept() would call this method again. It
    // is reached only once Save has returned, so an accepted result means the record was saved.
    QDialog::accept();
}
