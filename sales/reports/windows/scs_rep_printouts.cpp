// The printed sales reports on report templates.
#include "scs_rep_printouts.h"

#include "scs_office_widgets.h"

#include <sales/model/scs_sale.h>
#include <sales/model/scs_sp_account.h>
#include <sales/model/scs_sp_proforma.h>
#include <sales/reports/scs_pd_money_kassir.h>
#include <sales/reports/scs_pd_money_kassir_rep.h>
#include <sales/reports/scs_pd_sp_money_kassa_book.h>

#include <flow/flow_pd_process_in.h>
#include <refbooks/sprstd_currency.h>
#include <refbooks/sprstd_org.h>
#include <refbooks/windows/sprstd_grid_columns.h>
#include <reports/engine/rpt_engine.h>
#include <reports/report_registry.h>
#include <reports/windows/reports_windows.h>

#include <forms/base/form_base_mdi.h>
#include <forms/controls/brx_controls.h>
#include <forms/grid/data_grid.h>
#include <forms/lists/nsi_select.h>

#include <core/base/fw_exceptions.h>
#include <core/model/dmsession.h>
#include <core/model/fw_list.h>
#include <core/model/pd_list_dataset.h>
#include <core/system/sys_common_rights.h>
#include <core/system/sys_pd_routines.h>

#include <QDate>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QVBoxLayout>

#include <memory>

namespace {

// Numbers of the reference books in the navigation tree. chooseFromBook checks them with
// FindTreeNodeByNum, and the choosers of both grid reports hand them to SelectFromNsi.
constexpr int OrgBook = 6001;
constexpr int CurrencyBook = 6009;
constexpr int ProcessBook = 6032;

// Reduces the report's document ids to one: a list holding 17 and 18 gives 17, an empty list gives
// an invalid variant, and a value that is not a list comes back unchanged.
QVariant docIdOf(const QVariant &docIds)
{
    return docIds.metaType().id() == QMetaType::QVariantList ? docIds.toList().value(0) : docIds;
}

// A date value of zero or below counts as unset and gives an empty string, so the period macros
// built from it show a blank instead of a meaningless date.
QString dateText(TDateTime date)
{
    return date.value > 0 ? date.toDate().toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

// One grid column. The pointers are not copied, so the rows are written from string literals;
// field must be Latin-1, while caption is read as UTF-8 because it holds Cyrillic text.
struct TReportColumn
{
    const char *field;
    const char *caption;
    GridColumnKind kind;
};

// The grid page's columns, read-only.
void addReportColumns(TFormBaseReport *form, std::initializer_list<TReportColumn> columns)
{
    for (const TReportColumn &c : columns)
        AddListColumn(form->Grid(), QLatin1String(c.field), QString::fromUtf8(c.caption), c.kind,
                      c.kind == GridColumnKind::Text ? 150 : 90, true);
}

// Reuses the vertical layout that the settings page already has, so the groups of the derived
// forms join what the base form placed there; a layout is created when no vertical one is found.
QVBoxLayout *settingsLayout(TFormBaseReport *form)
{
    auto *layout = qobject_cast<QVBoxLayout *>(form->SettingsPage()->layout());
    return layout ? layout : new QVBoxLayout(form->SettingsPage());
}

// A reference field of a settings page: its caption, its text and its choose button.
TbrxButtonEdit *addReferenceEdit(QFormLayout *form, QWidget *parent, const char *name, const QString &caption)
{
    // Two object names are given: for "edOrg" the composite edit gets "edOrg" and its inner line
    // edit "edOrgText", so a lookup by name can tell the two widgets apart.
    auto *edit = new TbrxButtonEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->lineEdit()->setObjectName(QLatin1String(name) + QStringLiteral("Text"));
    form->addRow(caption, edit);
    return edit;
}

// The chooser of a book by its number; a missing book is told in a message box with an empty
// caption, and nothing is chosen.
bool chooseFromBook(QWidget *parent, int book, const QString &missing, const QString &keys, QVariant &value,
                    const QString &condition = QString(), const QVariant &listParam = QVariant(), int listType = -100)
{
    // The book is looked up before the chooser opens, so that its absence gives the caller's own
    // message. The false returned here looks the same to callers as a cancelled choice: they leave
    // their fields as they were.
    if (!FindTreeNodeByNum(book, QString())) {
        QMessageBox::information(parent, QString(), missing);
        return false;
    }
    // value works both ways: it carries the current choice in and the new one out, shaped by keys.
    // With "id;kod" it is a two-item list in that order.
    return SelectFromNsi(keys, value, book, QString(), condition, nullptr, false, QString(), false, false, listParam,
                         listType);
}

} // namespace

// --- the cashier's money printout -----------------------------------------------------------------

TFormRepMoneyKassir::TFormRepMoneyKassir(QWidget *owner, const QString &keySuffix)
    : TFormBaseReport(owner, keySuffix)
{
    // The detail dataset is registered with the engine under the name by which a template
    // addresses it, so the string has to be the same here, in the destructor and in the templates.
    setWindowTitle(QStringLiteral("Отчёт кассира"));
    m_detail = new TPDListDataset(this);
    Engine()->setDataset(QStringLiteral("DetailDataSet"), m_detail);
    // Moving to another document in the master dataset reloads the detail rows. RunGuarded wraps
    // the work because an exception must not travel out of a slot through Qt's signal code.
    connect(Dataset(), &TPDListDataset::currentRowChanged, this, [this] { RunGuarded([this] { followDocument(); }); });
}

// Runs before the base destructor, while the engine and the master documents can still be reached.
// The engine is made to forget the detail dataset first, then the dataset lets go of the
// document's rows; the dataset object itself is deleted later as a child of the form.
TFormRepMoneyKassir::~TFormRepMoneyKassir()
{
    Engine()->setDataset(QStringLiteral("DetailDataSet"), nullptr);
    m_detail->Close();
    m_detail->SetPDList(nullptr);
}

// The base check is run for its effects and its result is not used. Setting mode 1 is what lets
// BuildReportData go on, as it returns at once in other modes.
bool TFormRepMoneyKassir::CheckParams()
{
    TFormBaseReport::CheckParams();
    ReportMode = 1;
    return true;
}

int TFormRepMoneyKassir::GetPageFlags() const
{
    return FlagTemplate;
}

void TFormRepMoneyKassir::BuildReportData()
{
    if (ReportMode != 1)
        return;
    // The unique_ptr owns the list until SetDataList takes it over, so an exception while the
    // report document is being created does not leak it.
    auto list = std::make_unique<TPDList>(GetSession());
    list->SetPDClass(&TpdMoneyKassirRepDoc::staticMetaObject);
    TpdMoneyKassirRepDoc::CreateForReport(list.get(), VariantToObjectID(docIdOf(DocIds)));
    SetDataList(list.release());
}

// The detail rows belong to a document of the current data list, so they are detached before the
// base rebuilds that list; otherwise the detail dataset could point at rows of a replaced
// document.
void TFormRepMoneyKassir::BuildData()
{
    m_detail->Close();
    m_detail->SetPDList(nullptr);
    TFormBaseReport::BuildData();
    // The dotted paths become dataset fields, which reach through the document to its report
    // header. There is nothing to extend while the dataset is closed.
    if (Dataset()->Active())
        Dataset()->ExtendDefaultFields(&TpdMoneyKassirRepDoc::staticMetaObject,
                                       {QStringLiteral("Report.MolName"), QStringLiteral("Report.DatEnd"),
                                        QStringLiteral("Report.Num"), QStringLiteral("Cur1"), QStringLiteral("Cur2"),
                                        QStringLiteral("Cur3"), QStringLiteral("Cur4"), QStringLiteral("Cur5")});
    // Called directly so that the detail matches the first document even if the rebuild did not
    // report a row change.
    followDocument();
}

// Makes the detail dataset show the rows of the current master document. It is emptied first, so
// with no open dataset, no current row or an object of another class it stays closed instead of
// keeping the previous document's rows.
void TFormRepMoneyKassir::followDocument()
{
    m_detail->Close();
    m_detail->SetPDList(nullptr);
    auto *doc = qobject_cast<TpdMoneyKassirRepDoc *>(Dataset()->Active() ? Dataset()->GetCurrentObject() : nullptr);
    if (!doc)
        return;
    // The list must be set before Open, and the fields are extended on the opened dataset, the
    // same order as for the master dataset in BuildData.
    m_detail->SetPDList(doc->GetRows());
    m_detail->Open();
    m_detail->ExtendDefaultFields(&TpdMoneyKassirRep::staticMetaObject,
                                  {QStringLiteral("Caption"), QStringLiteral("PSum1"), QStringLiteral("PSum2"),
                                   QStringLiteral("PSum3"), QStringLiteral("PSum4"), QStringLiteral("PSum5"),
                                   QStringLiteral("Into"), QStringLiteral("Nal"), QStringLiteral("Kol")});
}

// --- the documents of an organisation ----------------------------------------------------------------

TFormScsRepOrgDoc::TFormScsRepOrgDoc(QWidget *owner, const QString &keySuffix)
    : TFormFlowReportNumDat(owner, keySuffix)
{
}

// Accepts the parameters whatever the base check returned and switches the report to mode 1.
bool TFormScsRepOrgDoc::CheckParams()
{
    TFormFlowReportNumDat::CheckParams();
    ReportMode = 1;
    return true;
}

// Null while the dataset is closed or has no current row. The object still belongs to the data
// list, so callers must test the pointer and not delete it.
TPDObject *TFormScsRepOrgDoc::CurrentDocument() const
{
    return Dataset()->Active() ? Dataset()->GetCurrentObject() : nullptr;
}

// The prefix ORGSRC or ORGTGT has six letters and one separator follows, so the parameter code
// starts at position 7: "ORGSRC_inn" gives "INN". A missing or unsaved organisation, or a name
// with nothing after the separator, gives an empty string.
QString TFormScsRepOrgDoc::OrgParamOf(TpdOrg *org, const QString &variable)
{
    const QString code = variable.mid(7).toUpper();
    if (!org || !org->HasID() || code.isEmpty())
        return QString();
    return org->GetParamValue(code);
}

// Adds the organisation variables to those of the base, matching the prefixes without regard to
// case. The base is asked first, and its answer stands for names with neither prefix.
bool TFormScsRepOrgDoc::frReportGetValue(const QString &name, QVariant &value)
{
    const bool known = TFormFlowReportNumDat::frReportGetValue(name, value);
    const bool source = name.startsWith(QLatin1String("ORGSRC"), Qt::CaseInsensitive);
    const bool target = name.startsWith(QLatin1String("ORGTGT"), Qt::CaseInsensitive);
    if (!source && !target)
        return known;
    // The organisation is read through the Qt property system, so one method serves both proforma
    // and account documents: ORGSRC reads the property Org, ORGTGT reads OrgCurrent. A document
    // lacking the property leaves org null.
    TPDObject *doc = CurrentDocument();
    TpdOrg *org = nullptr;
    if (doc)
        org = qvariant_cast<TpdOrg *>(doc->property(source ? "Org" : "OrgCurrent"));
    // The variable counts as known even when no organisation or parameter was found, so the
    // template gets an empty string rather than an unresolved name.
    value = OrgParamOf(org, name);
    return true;
}

TFormScsRepProforma::TFormScsRepProforma(QWidget *owner, const QString &keySuffix)
    : TFormScsRepOrgDoc(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Печать проформы"));
}

// The base opens the dataset; the names of both organisations and the currency code are added
// afterwards, because they lie on referenced objects and not on the proforma itself.
void TFormScsRepProforma::BuildData()
{
    TFormScsRepOrgDoc::BuildData();
    if (Dataset()->Active())
        Dataset()->ExtendDefaultFields(&TpdScsSpProforma::staticMetaObject,
                                       {QStringLiteral("Org.Name"), QStringLiteral("OrgCurrent.Name"),
                                        QStringLiteral("Currency.Kod")});
}

TFormRepScsSpAccount::TFormRepScsSpAccount(QWidget *owner, const QString &keySuffix)
    : TFormScsRepOrgDoc(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Печать исполнительного счета"));
}

// Same order as in the proforma: the base builds the data, then the referenced names, the currency
// code and the blank number are added as fields.
void TFormRepScsSpAccount::BuildData()
{
    TFormScsRepOrgDoc::BuildData();
    if (Dataset()->Active())
        Dataset()->ExtendDefaultFields(&TpdScsSpAccount::staticMetaObject,
                                       {QStringLiteral("Org.Name"), QStringLiteral("OrgCurrent.Name"),
                                        QStringLiteral("Currency.Kod"), QStringLiteral("NumBso")});
}

// Gives the template the number of the form blank the account is printed on, asking the user for
// it. The first call returns 0 without asking; a later one needs a current account and a completed
// dialog, and raises EFWError otherwise, so the account is not printed without a confirmed blank.
QVariant TFormRepScsSpAccount::SetBso()
{
    // the engine evaluates the template once before it prints: that pass asks nothing
    if (!std::exchange(m_bsoAsked, true))
        return 0;
    auto *account = qobject_cast<TpdScsSpAccount *>(CurrentDocument());
    if (!account)
        throw EFWError(QString::fromUtf8(ScsNumBsoRequiredText));
    // An account that already has a number was printed before, so a new blank is used only after
    // the user agrees. Refusing raises the same error as having no number; the old number is not
    // reused.
    if (!account->NumBso().isEmpty()) {
        const QString question = QStringLiteral("\r\nСчет-фактура была паспечатана на бланке № ") + account->NumBso()
            + QStringLiteral(".") + QStringLiteral("\r") + QStringLiteral("\n")
            + QStringLiteral("  Вы хотите распечатать ее на новом бланке?");
        if (!AskYesNo(question, TQuestionKind::Confirmation))
            throw EFWError(QString::fromUtf8(ScsNumBsoRequiredText));
    }
    // The dialog is a replaceable hook that may be unset. An unset hook and a cancelled dialog are
    // treated alike: the error is raised before Save, so nothing is stored.
    const auto &dialog = ScsOfficeWidgets().SpAccountNumBso;
    if (!dialog || !dialog(account))
        throw EFWError(QString::fromUtf8(ScsNumBsoRequiredText));
    // the blank is used: its number is stored at once
    account->Save();
    // Committed here and not after printing: the number stays stored even if the rest of the print
    // run fails or is cancelled.
    GetSession()->Commit();
    const QString number = account->NumBso();
    // the lines again, on the account as it now stands
    DetailDataset()->Close();
    // The detail dataset was closed before its list is replaced, and is opened again so that the
    // following bands read the account's present lines.
    DetailDataset()->SetPDList(account->GetLines());
    DetailDataset()->Open();
    return number;
}

// Handles the two functions that the account template may call, in any letter case, and passes
// other names to the base. Returning true tells the engine that value holds the result.
bool TFormRepScsSpAccount::frReportUserFunction(const QString &name, const QVariantList &args, QVariant &value)
{
    const QString upper = name.toUpper();
    if (upper == QLatin1String("SETBSO")) {
        value = SetBso();
        return true;
    }
    // Writes an amount in words in the account's currency. Without an account, a currency id or a
    // currency that was really found, the result is an empty string; a call without arguments is
    // taken as the sum 0, since value(0) then yields an invalid variant.
    if (upper == QLatin1String("TOTEXT")) {
        auto *account = qobject_cast<TpdScsSpAccount *>(CurrentDocument());
        TpdCurrency *currency = account && !account->CurrencyId().isNull() ? account->Currency() : nullptr;
        value = currency && currency->HasID()
            ? currency->SumToText(true, false, args.value(0).toDouble(), QStringLiteral(" "), false)
            : QString();
        return true;
    }
    return TFormScsRepOrgDoc::frReportUserFunction(name, args, value);
}

// --- the cash-book sheet -------------------------------------------------------------------------------

TFormScsSpRepMoneyKassir::TFormScsSpRepMoneyKassir(QWidget *owner, const QString &keySuffix)
    : TFormFlowReportNumDat(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Кассовая книга"));
}

// As in the other template reports, the base check's result is not used and mode 1 is set for the
// build.
bool TFormScsSpRepMoneyKassir::CheckParams()
{
    TFormFlowReportNumDat::CheckParams();
    ReportMode = 1;
    return true;
}

// Orders the lines of each cash-book sheet by the cashier's name. This is done on the objects
// after the base has created them, so the datasets take the lines already sorted; a null list and
// items of other classes are passed over.
void TFormScsSpRepMoneyKassir::BuildReportData()
{
    TFormFlowReportNumDat::BuildReportData();
    if (TPDList *list = DataList())
        for (int i = 0; i < list->Count(); ++i)
            if (auto *sheet = qobject_cast<TpdScsMoneyKassaBook *>(list->GetItem(i)))
                sheet->GetLines()->Sort(QStringLiteral("Mol.Name"), false);
}

// Master and detail are tested separately, since a sheet dataset can be open while the detail has
// nothing to show. The sheet gets its currency fields, the lines their sums and the cashier's
// number and name.
void TFormScsSpRepMoneyKassir::BuildData()
{
    TFormFlowReportNumDat::BuildData();
    if (Dataset()->Active())
        Dataset()->ExtendDefaultFields(&TpdScsMoneyKassaBook::staticMetaObject,
                                       {QStringLiteral("Currency.Name"), QStringLiteral("Currency.Kod")});
    if (DetailDataset()->Active())
        DetailDataset()->ExtendDefaultFields(
            &TpdScsMoneyKassir::staticMetaObject,
            {QStringLiteral("PSumCurrIn"), QStringLiteral("PSumNdeIn"), QStringLiteral("PSumCurrOborotIn"),
             QStringLiteral("PSumNdeOborotIn"), QStringLiteral("PSumCurrOborotOut"), QStringLiteral("PSumNdeOborotOut"),
             QStringLiteral("PSumCurrOut"), QStringLiteral("PSumNdeOut"), QStringLiteral("PsumCourseRazn"),
             QStringLiteral("Mol.TabNum"), QStringLiteral("Mol.Name")});
}

// --- the operations without a blank ---------------------------------------------------------------------

TFormRepSale::TFormRepSale(QWidget *owner, const QString &keySuffix)
    : TFormBaseReportPeriodDat(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Отчет по операциям без бланка"));
    ReportMode = 1;
    auto *group = new QGroupBox(QStringLiteral("Параметры"), SettingsPage());
    auto *form = new QFormLayout(group);
    // The edits hold just the visible text. The choice itself lives in CurrencyId and ProcessId,
    // and those are what the query uses, so text and id have to be changed together.
    edCurrency = addReferenceEdit(form, group, "edCurrency", QStringLiteral("Валюта"));
    edProcess = addReferenceEdit(form, group, "edProcess", QStringLiteral("Операция"));
    // Index 1 places the group second in the settings page, after the layout's first item.
    settingsLayout(this)->insertWidget(1, group);
    connect(edCurrency, &GridButtonEdit::buttonClicked, this, [this](int) { RunGuarded([this] { ChooseCurrency(); }); });
    connect(edProcess, &GridButtonEdit::buttonClicked, this, [this](int) { RunGuarded([this] { ChooseProcess(); }); });
    // The currency can also be typed. editingFinished comes on Enter and on loss of focus, and
    // CurrencyExit then turns the code into an id. The operation has no such handler and is set
    // through its button.
    connect(edCurrency->lineEdit(), &QLineEdit::editingFinished, this, [this] { RunGuarded([this] { CurrencyExit(); }); });
    using K = GridColumnKind;
    addReportColumns(this, {{"Dat", "Дата", K::Date}, {"Num", "Номер", K::Number}, {"Mol.Name", "Кассир", K::Text},
                            {"CurFare.Kod", "Вал.", K::Text}, {"PsumTotal", "Сумма", K::Currency},
                            {"Rem", "Примечание", K::Text}, {"Owner", "Автор", K::Text},
                            {"ChangeTime", "Изменено", K::Date}});
}

// The period is checked first, then the operation, which is required. The currency is optional and
// is not checked.
bool TFormRepSale::CheckParams()
{
    if (!TFormBaseReportPeriodDat::CheckParams())
        return false;
    // refused as the raised error, shown where the page change asked for the check
    if (ProcessId.isNull())
        return RunGuarded([] { throw EFWError(QString::fromUtf8(ScsNoOperationText)); });
    return true;
}

int TFormRepSale::GetPageFlags() const
{
    return FlagGrid;
}

// Repeats the conditions of CheckParams, because a build may be requested before the check has run
// or after it has failed; in that case the data list is left alone.
void TFormRepSale::BuildReportData()
{
    // nothing before the parameters passed their check
    if (PeriodState != PeriodValid || ProcessId.isNull())
        return;
    SetDataList(TpdSaleList::CreateKassirReportedOfPeriod(GetSession(), ProcessId, CurrencyId, GetDateBegin(),
                                                          GetDateEnd()));
}

// The eight fields added here are those named by the grid columns in the constructor. A new column
// needs its field in both places.
void TFormRepSale::BuildData()
{
    TFormBaseReportPeriodDat::BuildData();
    if (Dataset()->Active())
        Dataset()->ExtendDefaultFields(&TpdSale::staticMetaObject,
                                       {QStringLiteral("Owner"), QStringLiteral("ChangeTime"), QStringLiteral("Dat"),
                                        QStringLiteral("Num"), QStringLiteral("CurFare.Kod"), QStringLiteral("PsumTotal"),
                                        QStringLiteral("Rem"), QStringLiteral("Mol.Name")});
}

// Fills the title macros after the base, so these three names win over a base value. With the
// currency USD chosen, CUR gives ", в валюте USD"; with none it is empty, so the title reads on
// without a gap.
void TFormRepSale::GetMacroValue(const QString &name, QString &value)
{
    TFormBaseReportPeriodDat::GetMacroValue(name, value);
    if (name.compare(QLatin1String("CUR"), Qt::CaseInsensitive) == 0)
        value = CurrencyId.isNull() ? QString() : QStringLiteral(", в валюте ") + edCurrency->text();
    else if (name.compare(QLatin1String("Period"), Qt::CaseInsensitive) == 0)
        value = QStringLiteral(" c ") + dateText(GetDateBegin()) + QStringLiteral(" по ") + dateText(GetDateEnd());
    else if (name.compare(QLatin1String("business"), Qt::CaseInsensitive) == 0)
        value = edProcess->text();
}

// Passes the current id and code in the order of the keys "id;kod" and reads them back by the same
// positions. A cancelled choice returns before anything is changed or marked for refresh.
void TFormRepSale::ChooseCurrency()
{
    QVariant value = QVariantList {QVariant::fromValue(CurrencyId), edCurrency->text()};
    if (!chooseFromBook(this, CurrencyBook, QStringLiteral("Не доступен справочник валют № 6009"),
                        QStringLiteral("id;kod"), value))
        return;
    const QVariantList chosen = value.toList();
    const TObjectID id = VariantToObjectID(chosen.value(0));
    if (id != CurrencyId) {
        CurrencyId = id;
        edCurrency->setText(chosen.value(1).toString());
    }
    NeedsRefresh = true;
}

// Works like ChooseCurrency, with the name in place of the code. The condition narrows the book to
// the processes with the given tree_num.
void TFormRepSale::ChooseProcess()
{
    QVariant value = QVariantList {QVariant::fromValue(ProcessId), edProcess->text()};
    if (!chooseFromBook(this, ProcessBook, QStringLiteral("Не доступен справочник бизнес-процессов № 6032"),
                        QStringLiteral("id;Name"), value, QStringLiteral(" tree_num=10101")))
        return;
    const QVariantList chosen = value.toList();
    const TObjectID id = VariantToObjectID(chosen.value(0));
    if (id != ProcessId) {
        ProcessId = id;
        edProcess->setText(chosen.value(1).toString());
    }
    NeedsRefresh = true;
}

// Resolves a typed currency code. An empty or unknown code ends as a null id and an empty edit,
// that is, no currency chosen. A refresh is requested only when the id differs, so leaving the
// edit untouched does not cause a rebuild.
void TFormRepSale::CurrencyExit()
{
    const QString code = edCurrency->text().trimmed();
    // CreateByKod may hand back an object without an id when the code is not found, so both the
    // pointer and HasID are tested before the id is taken. The object is needed just for this
    // lookup and is freed on return.
    std::unique_ptr<TpdCurrency> currency(code.isEmpty() ? nullptr : TpdCurrency::CreateByKod(GetSession(), code));
    const TObjectID id = currency && currency->HasID() ? currency->GetID() : TObjectID();
    if (id.isNull())
        edCurrency->setText(QString());
    if (id != CurrencyId) {
        CurrencyId = id;
        NeedsRefresh = true;
    }
}

// --- the sales by bank transfer ---------------------------------------------------------------------------

TFormRepSpInvoice::TFormRepSpInvoice(QWidget *owner, const QString &keySuffix)
    : TFormBaseReport(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Продажа по безналичному расчёту"));
    ReportMode = 1;
    auto *period = new QGroupBox(QStringLiteral("Период"), SettingsPage());
    auto *dates = new QHBoxLayout(period);
    edDatBeg = new TReportDateEdit(period);
    edDatBeg->setObjectName(QStringLiteral("edDatBeg"));
    edDatEnd = new TReportDateEdit(period);
    edDatEnd->setObjectName(QStringLiteral("edDatEnd"));
    dates->addWidget(new QLabel(QStringLiteral("С"), period));
    dates->addWidget(edDatBeg);
    dates->addWidget(new QLabel(QStringLiteral("по"), period));
    dates->addWidget(edDatEnd);
    dates->addStretch(1);
    auto *group = new QGroupBox(QStringLiteral("Параметры"), SettingsPage());
    auto *form = new QFormLayout(group);
    edOrg = addReferenceEdit(form, group, "edOrg", QStringLiteral("Организация"));
    edProcess = addReferenceEdit(form, group, "edProcess", QStringLiteral("Бизнес процесс"));
    edCurrency = addReferenceEdit(form, group, "edCurrency", QStringLiteral("Валюта"));
    QVBoxLayout *layout = settingsLayout(this);
    layout->insertWidget(0, period);
    layout->insertWidget(1, group);
    layout->addStretch(1);
    // A change in either date makes the built data stale. The form owns these two edits, so it has
    // to request the refresh itself.
    for (TReportDateEdit *date : {edDatBeg, edDatEnd})
        connect(date, &QLineEdit::textChanged, this, [this] { NeedsRefresh = true; });
    connect(edOrg, &GridButtonEdit::buttonClicked, this, [this](int) { RunGuarded([this] { ChooseOrg(); }); });
    connect(edProcess, &GridButtonEdit::buttonClicked, this, [this](int) { RunGuarded([this] { ChooseProcess(); }); });
    connect(edCurrency, &GridButtonEdit::buttonClicked, this, [this](int) { RunGuarded([this] { ChooseCurrency(); }); });
    // Unlike the report without a blank, an unknown code is not erased: CurrencyExit returns false
    // and the focus goes back to the edit, so the user can correct the text.
    connect(edCurrency->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        RunGuarded([this] {
            if (!CurrencyExit())
                edCurrency->lineEdit()->setFocus();
        });
    });
    using K = GridColumnKind;
    addReportColumns(this, {{"DocNum", "Счет №", K::Number}, {"DocDat", "Дата", K::Date},
                            {"OrgName", "Организация", K::Text}, {"ProcessName", "Бизнес процесс", K::Text},
                            {"ScsPay.ScsSale.FioPass", "Пассажир", K::Text}, {"ScsPay.ScsSale.OrigDist", "Маршрут", K::Text},
                            {"LinesAccounts", "Билет", K::Text}, {"CurrencyKod", "Вал.", K::Text},
                            {"Sum.PSum", "Без НДС", K::Currency}, {"Sum.Nds", "% НДС", K::Number},
                            {"Sum.PSumNds", "НДС", K::Currency}, {"Sum.PSumWithNds", "С НДС", K::Currency},
                            {"Sum.ScsPSum", "Сумма продажи", K::Currency}});
    // Delete empties a reference field and forgets its choice
    const struct
    {
        // Pairs an edit with the form's field that holds its id, so that the loop below clears
        // both together.
        TbrxButtonEdit *edit;
        TObjectID *id;
    } clearable[] = {{edOrg, &OrgId}, {edProcess, &ProcessId}, {edCurrency, &CurrencyId}};
    // The lambda copies c, which is just two pointers, because the local array is gone by the time
    // the key is pressed. The pointers lead to the form's own edits and fields and stay valid as
    // long as the form does.
    for (const auto &c : clearable)
        c.edit->ClearOnDeleteKey([this, c] {
            c.edit->setText(QString());
            *c.id = TObjectID();
            NeedsRefresh = true;
        });
}

// The form answers no to the base's period and supplies its own: GetDateBegin and GetDateEnd read
// the two date edits it created.
bool TFormRepSpInvoice::HasPeriod() const
{
    return false;
}

TDateTime TFormRepSpInvoice::GetDateBegin() const
{
    return edDatBeg->Date();
}

TDateTime TFormRepSpInvoice::GetDateEnd() const
{
    return edDatEnd->Date();
}

// Refuses a negative date or a beginning later than the end; equal dates pass and mean a single
// day. For example, 45001 to 45000 is refused, 45000 to 45000 is accepted. The outcome is kept in
// PeriodState, which BuildReportData consults.
bool TFormRepSpInvoice::CheckParams()
{
    TFormBaseReport::CheckParams();
    const TDateTime begin = GetDateBegin();
    const TDateTime end = GetDateEnd();
    if (begin.value < 0 || end.value < 0 || begin.value > end.value) {
        PeriodState = PeriodReversed;
        QMessageBox::critical(this, QStringLiteral("Ошибка"), QString::fromUtf8(ScsBadPeriodText));
        edDatBeg->setFocus();
        return false;
    }
    PeriodState = PeriodValid;
    return true;
}

int TFormRepSpInvoice::GetPageFlags() const
{
    return FlagGrid;
}

// Builds nothing until CheckParams has accepted the period. Organisation, currency and process are
// optional here, and their ids are passed on even when null.
void TFormRepSpInvoice::BuildReportData()
{
    if (PeriodState != PeriodValid)
        return;
    SetDataList(TpdScsSpAccountLineList::CreateByPeriod(GetSession(), GetDateBegin(), GetDateEnd(), OrgId, CurrencyId,
                                                        ProcessId));
}

// These thirteen fields are the ones the constructor's grid columns name, some reached through the
// payment to its sale. Keep both lists in step.
void TFormRepSpInvoice::BuildData()
{
    TFormBaseReport::BuildData();
    if (Dataset()->Active())
        Dataset()->ExtendDefaultFields(
            &TpdScsSpAccountLine::staticMetaObject,
            {QStringLiteral("LinesAccounts"), QStringLiteral("Sum.PSum"), QStringLiteral("Sum.Nds"),
             QStringLiteral("Sum.PSumNds"), QStringLiteral("Sum.PSumWithNds"), QStringLiteral("Sum.ScsPSum"),
             QStringLiteral("CurrencyKod"), QStringLiteral("ProcessName"), QStringLiteral("OrgName"),
             QStringLiteral("ScsPay.ScsSale.OrigDist"), QStringLiteral("ScsPay.ScsSale.FioPass"),
             QStringLiteral("DocNum"), QStringLiteral("DocDat")});
}

void TFormRepSpInvoice::GetMacroValue(const QString &name, QString &value)
{
    TFormBaseReport::GetMacroValue(name, value);
    if (name.compare(QLatin1String("DatBeg"), Qt::CaseInsensitive) == 0)
        value = dateText(GetDateBegin());
    else if (name.compare(QLatin1String("DatEnd"), Qt::CaseInsensitive) == 0)
        value = dateText(GetDateEnd());
}

// The chooser returns just the id, so the organisation is loaded briefly to show its name and then
// freed. If it cannot be found, the edit is left empty. Cancelling leaves both id and text as they
// were.
void TFormRepSpInvoice::ChooseOrg()
{
    QVariant value = QVariant::fromValue(OrgId);
    if (!SelectFromNsi(QStringLiteral("ID"), value, OrgBook))
        return;
    OrgId = VariantToObjectID(value);
    std::unique_ptr<TpdOrg> org(static_cast<TpdOrg *>(TPDObject::CreateById(&TpdOrg::staticMetaObject, GetSession(), OrgId)));
    edOrg->setText(org->HasID() ? org->Name() : QString());
    NeedsRefresh = true;
}

// Same steps as ChooseOrg, but the book is opened with a list parameter and a list type that
// decide which processes it offers.
void TFormRepSpInvoice::ChooseProcess()
{
    QVariant value = QVariant::fromValue(ProcessId);
    if (!SelectFromNsi(QStringLiteral("ID"), value, ProcessBook, QString(), QString(), nullptr, false, QString(), false,
                       false, 11003, 13))
        return;
    ProcessId = VariantToObjectID(value);
    std::unique_ptr<TpdProcessIn> process(
        static_cast<TpdProcessIn *>(TPDObject::CreateById(&TpdProcessIn::staticMetaObject, GetSession(), ProcessId)));
    edProcess->setText(process->HasID() ? process->Name() : QString());
    NeedsRefresh = true;
}

void TFormRepSpInvoice::ChooseCurrency()
{
    QVariant value = QVariant::fromValue(CurrencyId);
    if (!SelectFromNsi(QStringLiteral("ID"), value, CurrencyBook))
        return;
    CurrencyId = VariantToObjectID(value);
    std::unique_ptr<TpdCurrency> currency(
        static_cast<TpdCurrency *>(TPDObject::CreateById(&TpdCurrency::staticMetaObject, GetSession(), CurrencyId)));
    edCurrency->setText(currency->HasID() ? currency->Kod() : QString());
    NeedsRefresh = true;
}

// Returns false only for a non-empty code that is not found, leaving CurrencyId at its previous
// value; the caller then moves the focus back. An empty edit is accepted and means no currency.
bool TFormRepSpInvoice::CurrencyExit()
{
    const QString code = edCurrency->text().trimmed();
    if (code.isEmpty()) {
        CurrencyId = TObjectID();
        return true;
    }
    std::unique_ptr<TpdCurrency> currency(TpdCurrency::CreateByKod(GetSession(), code));
    if (!currency->HasID())
        return false;
    if (currency->GetID() != CurrencyId) {
        CurrencyId = currency->GetID();
        NeedsRefresh = true;
    }
    return true;
}

// --- registration ----------------------------------------------------------------------------------------

namespace {

// The forms registered as template reports; registering and unregistering both walk this table, so
// a new printout is added here once. TFormRepSpInvoice also appears in the form classes below, as
// it is registered in both ways.
const struct
{
    const QMetaObject *cls;
    const char *description;
} PrintForms[] = {
    {&TFormRepMoneyKassir::staticMetaObject, "Отчет кассира"},
    {&TFormScsRepProforma::staticMetaObject, "Проформа SCS"},
    {&TFormRepScsSpAccount::staticMetaObject, "Исполнительный счет."},
    {&TFormScsSpRepMoneyKassir::staticMetaObject, "Отчет кассира."},
    {&TFormRepSpInvoice::staticMetaObject, ""},
};

} // namespace

// Can be called repeatedly: classes already known by name are skipped. The report windows are
// registered first, since the printouts derive from their base forms.
void RegisterScsRepPrintouts()
{
    RegisterReportsWindows();
    for (const auto &f : PrintForms)
        if (!LookupReportClass(QLatin1String(f.cls->className())))
            RegisterTemplateReport(f.cls, QString::fromUtf8(f.description));
    for (const QMetaObject *cls : {&TFormRepSale::staticMetaObject, &TFormRepSpInvoice::staticMetaObject})
        if (!LookupFormClass(QLatin1String(cls->className())))
            RegisterFormClass(cls, QString());
}

// Mirrors the registration: the table's reports, then the two grid forms. What
// RegisterReportsWindows registered is left in place here.
void UnregisterScsRepPrintouts()
{
    for (const auto &f : PrintForms)
        UnregisterReportForm(f.cls);
    UnregisterFormClass(&TFormRepSale::staticMetaObject);
    UnregisterFormClass(&TFormRepSpInvoice::staticMetaObject);
}
