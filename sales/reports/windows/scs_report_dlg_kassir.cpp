// The dialog of a cashier's daily report.
#include "scs_report_dlg_kassir.h"

#include <sales/importers/scs_ticket_functions.h>
#include <sales/model/scs_pd_common.h>
#include <sales/model/scs_pd_type_operation.h>
#include <sales/model/scs_sale.h>
#include <sales/model/scs_settings.h>
#include <sales/reports/scs_pd_money_kassir.h>
#include <sales/reports/scs_pd_report_to_airline_kassir.h>
#include <sales/reports/scs_report_kassir_side.h>

#include <fiscal/form_base_sales_register.h>
#include <fiscal/proc_oper_check.h>
#include <finance/model/fin_check_fiscal.h>
#include <finance/model/fin_settings.h>

#include <flow/flow_pd_process_in.h>
#include <flow/windows/flow_dlg_registry.h>

#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_currency.h>
#include <refbooks/sprstd_object_settings.h>
#include <refbooks/sprstd_pd_sequences.h>
#include <refbooks/sprstd_staff.h>

#include <forms/base/form_base_message.h>
#include <forms/base/localization_res.h>
#include <forms/base/param_dialogs.h>
#include <forms/base/params_edit.h>
#include <forms/controls/brx_controls.h>
#include <forms/controls/brx_db_controls.h>
#include <forms/controls/labeled_edits.h>
#include <forms/grid/data_grid.h>
#include <forms/lists/nsi_select.h>

#include <core/base/fw_decimal.h>
#include <core/base/fw_exceptions.h>
#include <core/base/fw_messages.h>
#include <core/model/dmsession.h>
#include <core/model/fw_list.h>
#include <core/model/pd_list_dataset.h>
#include <core/sql/fw_sql_file.h>
#include <core/sql/sd_query.h>
#include <core/sql/sd_query_model.h>
#include <core/sql/sql_object.h>
#include <core/system/sys_common.h>
#include <core/system/sys_common_rights.h>
#include <core/system/sys_pd_common.h>

#include <QAction>
#include <QBoxLayout>
#include <QEvent>
#include <QGroupBox>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>

#include <cmath>

namespace {

// The card button and the search by typed cashier name use this book, while the chooser behind the
// edit's button opens MolBook. Both ways end in the report's MolID.
constexpr int EmployesBook = 6039;
constexpr int MolBook = 6003;
// The "Другие" command takes its tree node by this number instead of using the dialog's own
// TreeNode().
constexpr int SalesTreeNum = 10101;
// The chooser's filter kind of one field equal to a value.
constexpr int FilterKindEquals = 11;

// These are narrow literals with Cyrillic text, so their uses go through QString::fromUtf8. A
// QLatin1String conversion would turn them into garbage on screen.
const char *const BadHeadText = "Шапка отчета заполнена некорректно";
const char *const NoNumeratorText = "Не задан нумератор для отчета кассира.";
const char *const ZeroNumberText = "Номер из нумератора не присвоился";
const char *const RestsCaption = "Остатки наличных денежных средств";
const char *const NoCheckText = "Нет чека по билетам";
const char *const RestsNotZeroText = "Остатки наличных денежных средств не равны 0!";
const char *const CloseShiftText = "Будет закрыта смена. Вы уверены?";
const char *const ArmText = "Активировать кнопку аварийного закрытия смены? Вы уверены?";
const char *const ArmedCaption = "Закрыть смену аварийно";
// The trailing space matters: the reason typed by the user is appended directly to it. The same
// -801 is also passed to WriteLog as a separate argument, so the two have to be changed together.
const char *const EmergencyLogText = "-801 Аварийное закрытие смены. ";
const char *const RecalcTaxText = "Вы действительно хотите пересчитать таксы в выделенных билетах?";
const char *const AnnulSelectedText = "Вы действительно хотите аннулировать выделенные билеты?";
const char *const AnnulOneText = "Вы действительно хотите аннулировать билет";

// A question box of the dialog, Yes and No; true for Yes.
bool askBox(QWidget *parent, QMessageBox::Icon icon, const QString &caption, const QString &text, bool noByDefault)
{
    // Escape or closing the window makes Qt pick the No button, so it comes back as false just
    // like a plain No. The noByDefault flag only decides what the Enter key answers.
    QMessageBox box(icon, caption, text, QMessageBox::Yes | QMessageBox::No, parent);
    box.setDefaultButton(noByDefault ? QMessageBox::No : QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

// Yes is the default here, so Enter confirms. A question that should need a deliberate Yes goes to
// askBox with noByDefault set, as the closing of the shift does.
bool askWarning(QWidget *parent, const QString &text)
{
    return askBox(parent, QMessageBox::Warning, QStringLiteral("Предупреждение"), text, false);
}

// A process setting that names no process counts as none.
bool isProcess(const TpdProcessIn *process)
{
    // The order of the tests matters: a null pointer is caught first, and the id is read only
    // after HasID. An id of 0 counts as no process, the same as a missing one.
    return process && process->HasID() && process->GetID() != TObjectID::fromInt(0);
}

// A global text setting holding a process id: empty or "0" is none.
bool processSettingSet(TDMSession *session, const char *key)
{
    // Spaces are cut before the comparison, so " 0 " counts as unset just as an empty text does.
    const QString text = ScsReadText(session, {key, ScsScope::Global}).trimmed();
    return !text.isEmpty() && text != QLatin1String("0");
}

bool hasRows(TDMSession *session, const QMetaObject *cls, const QVariantList &values, const QStringList &names,
             const QString &name)
{
    // The rows are read and dropped; the caller learns only whether the named query returned at
    // least one.
    return !FiscalQueryRows(session, cls, values, names, name).isEmpty();
}

QString localized(const char *name, const char *builtIn)
{
    // With the localizer inactive the string stays null, and null selects the built-in text. An
    // entry that is translated to an empty but non-null string is kept and gives an empty caption.
    const QString translated = Localizer().Active ? Localizer().Translation(QLatin1String(name)) : QString();
    return translated.isNull() ? QString::fromUtf8(builtIn) : translated;
}

} // namespace

// --- TProcOperSCS -----------------------------------------------------------------------------------

TProcOperSCS::~TProcOperSCS()
{
    // The process loaded by GetProcessIn belongs to this object and not to the base class.
    // Deleting null is harmless when none was loaded.
    delete m_chosen;
}

// A process chosen by a cash button replaces the one the base would resolve, but only while adding
// and only with a non-zero ProcessInID; edit and view stay with the base.
TpdProcessIn *TProcOperSCS::GetProcessIn()
{
    if (Operation != FlowOp::Add || ProcessInID.isNull() || ProcessInID == TObjectID::fromInt(0))
        return TProcOperationsDoc::GetProcessIn();
    // The process is loaded once and then kept, so a ProcessInID changed after the first call has
    // no effect until FreeDoc drops the loaded object.
    if (!m_chosen) {
        m_chosen = new TpdProcessIn(session());
        m_chosen->Load(ProcessInID);
    }
    return m_chosen;
}

// Ties a newly made document to the report it is entered from. The base creates the document; this
// override fills in the report link and saves it at once, so that the link is already stored when
// the rest of the operation works with the document.
TPDObject *TProcOperSCS::GetDoc()
{
    // This has to be read before the base call, which fills m_doc. Afterwards a fresh document
    // could not be told from one returned a second time, and each later call would set the link
    // and save again.
    const bool made = !m_doc;
    TPDObject *doc = TProcOperationsDoc::GetDoc();
    if (!made || Operation != FlowOp::Add || !Report)
        return doc;
    // Sales take the report through their typed setter, and a TpdSaleSP also gets the report's
    // cashier. Other documents go to the branch below, which works by property name.
    if (auto *sale = qobject_cast<TpdSale *>(doc)) {
        sale->SetReportID(Report->GetID());
        if (qobject_cast<TpdSaleSP *>(sale))
            sale->SetMolID(Report->MolID());
        sale->Save();
    } else if (doc && doc->metaObject()->indexOfProperty("ReportID") >= 0) {
        // The property was looked up in the meta-object first because QObject::setProperty accepts
        // an unknown name too: it would only create a dynamic property on the object, and the link
        // would never be a declared one.
        doc->setProperty("ReportID", QVariant::fromValue(Report->GetID()));
        doc->Save();
    }
    return doc;
}

// Clearing the pointer is as important as the delete: GetProcessIn tests it to decide whether to
// load, and the destructor deletes it again.
void TProcOperSCS::FreeDoc()
{
    TProcOperationsDoc::FreeDoc();
    delete m_chosen;
    m_chosen = nullptr;
}

// --- TFormScsReportDlgKassirBase ----------------------------------------------------------------------

TFormScsReportDlgKassirBase::TFormScsReportDlgKassirBase(QWidget *owner, const QString &keySuffix)
    : TFormScsReportDlg(owner, keySuffix)
{
    setObjectName(QStringLiteral("FormScsReportDlgKassirBase"));
    setWindowTitle(QStringLiteral("Отчёт кассира"));

    // the cashier under the sub-division
    edKassir = new TbrxDBButtonEdit(gbAgent);
    edKassir->setObjectName(QStringLiteral("edKassir"));
    edKassir->setGeometry(8, 88, 206, 22);
    edKassir->SetDataSource(DatasetHead());
    // The edit shows the name reached through the report's cashier, while the value that is kept
    // is MolID. That is why the button and the exit handler set MolID and refresh the head instead
    // of relying on the text.
    edKassir->SetDataField(QStringLiteral("Mol.Name"));
    edKassir->setToolTip(QStringLiteral("Кассир"));
    edKassir->OnButtonClick = [this](TbrxDBButtonEdit *) { RunGuarded([this] { edKassirButtonClick(); }); };
    edKassir->DBSupport()->OnExit = [this](QWidget *) { RunGuarded([this] { edKassirExit(); }); };
    btKassirInfo = new QToolButton(gbAgent);
    btKassirInfo->setObjectName(QStringLiteral("btKassirInfo"));
    btKassirInfo->setText(QStringLiteral("..."));
    btKassirInfo->setGeometry(218, 88, 24, 22);
    connect(btKassirInfo, &QToolButton::clicked, this, [this] { RunGuarded([this] { btKassirInfoClick(); }); });

    // This panel and its layout must exist before the first addButton call, which makes the button
    // a child of the panel and adds it to the layout. At index 0 the panel stands before whatever
    // the bottom panel already holds.
    m_buttons = new QWidget(BottomPanel());
    m_buttons->setObjectName(QStringLiteral("pnKassirButtons"));
    auto *row = new QHBoxLayout(m_buttons);
    row->setContentsMargins(0, 0, 0, 0);
    if (auto *layout = qobject_cast<QBoxLayout *>(BottomPanel()->layout()))
        layout->insertWidget(0, m_buttons);

    using B = TFormScsReportDlgKassirBase;
    // These three get no slot because InsertLine takes arguments and a plain member pointer could
    // not pass the operation code; they are connected through lambdas below.
    btSale = addButton("btSale", QStringLiteral("Продажа"), nullptr);
    btRefund = addButton("btRefund", QStringLiteral("Возврат"), nullptr);
    btAnn = addButton("btAnn", QStringLiteral("Аннулирование"), nullptr);
    connect(btSale, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { InsertLine(lmInsert, TpdScsTypeOperation::CodeSale); }); });
    connect(btRefund, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { InsertLine(lmInsert, TpdScsTypeOperation::CodeRefund); }); });
    connect(btAnn, &QPushButton::clicked, this, [this] { RunGuarded([this] { InsertLine(lmInsert, 3); }); });
    btOut = addButton("btOut", QStringLiteral("Изъятие наличных"), &B::btOutClick);
    btIn = addButton("btIn", QStringLiteral("Внесение наличных"), &B::btInClick);
    btInc = addButton("btInc", QStringLiteral("Инкассация"), &B::btIncClick);
    btnIncRub = addButton("btnIncRub", QStringLiteral("Инкассация(руб)"), &B::btnIncRubClick);
    btShot = addButton("btShot", QStringLiteral("Упрощённый ввод бланка"), &B::btShotClick);
    btOther = addButton("btOther", QStringLiteral("Другие"), &B::btOtherClick);
    btRest = addButton("btRest", QStringLiteral("Остатки"), &B::btRestClick);
    btCreateSpravkaDoc = addButton("btCreateSpravkaDoc", QStringLiteral("Справка"), &B::btCreateSpravkaDocClick);
    // the copy into a range of blanks is not offered: hidden, with no command behind it
    btCopy = addButton("btCopy", QStringLiteral("Копирование"), nullptr);
    // The buttons are hidden rather than left out because LoadDetails, ApplyClosedShift and
    // Localize address them without a null test.
    for (QPushButton *hidden : {btnIncRub, btShot, btCopy})
        hidden->hide();

    QMenu *menu = pmMainMenu();
    btRefresh = new QAction(QStringLiteral("Обновлять по активизации"), this);
    btRefresh->setObjectName(QStringLiteral("btRefresh"));
    btRefresh->setCheckable(true);
    btRefresh->setChecked(true);
    btRefresh->setVisible(false);
    menu->addAction(btRefresh);
    pmAnn = new QAction(QStringLiteral("Аннулирование"), this);
    pmAnn->setObjectName(QStringLiteral("pmAnn"));
    menu->addAction(pmAnn);
    connect(pmAnn, &QAction::triggered, this, [this] { RunGuarded([this] { pmAnnClick(); }); });

    // the line commands follow the closed-shift rule and recount the cash rows
    SetActionHandler(QStringLiteral("aInsert"), [this] { InsertLine(lmInsert); });
    SetActionHandler(QStringLiteral("aCopy"), [this] { InsertLine(lmCopy); });
    SetActionHandler(QStringLiteral("aDelete"), [this] { DeleteLine(); });
    SetActionHandler(QStringLiteral("aEdit"), [this] { EditLine(); });
}

TFormScsReportDlgKassirBase::~TFormScsReportDlgKassirBase() = default;

// Buttons appear in the order of the calls, so those a derived class adds in its constructor come
// after the ones made here. A null slot leaves the connecting to the caller; otherwise the click
// runs the member function inside RunGuarded.
QPushButton *TFormScsReportDlgKassirBase::addButton(const char *name, const QString &caption,
                                                    void (TFormScsReportDlgKassirBase::*slot)())
{
    auto *button = new QPushButton(caption, m_buttons);
    button->setObjectName(QLatin1String(name));
    // In a QDialog an auto-default button can be triggered by Enter pressed in an edit field.
    // Switching it off keeps Enter from starting a sale or a cash document.
    button->setAutoDefault(false);
    m_buttons->layout()->addWidget(button);
    if (slot)
        connect(button, &QPushButton::clicked, this, [this, slot] { RunGuarded([this, slot] { (this->*slot)(); }); });
    return button;
}

// The result is null when there is no working copy or when it is of another class, which is what
// the null tests in the commands below catch. The pointer is borrowed from the form and must not
// be deleted.
TpdScsReportKassir *TFormScsReportDlgKassirBase::KassirReport() const
{
    return qobject_cast<TpdScsReportKassir *>(WorkingCopy());
}

int TFormScsReportDlgKassirBase::CountReportBlanks()
{
    TpdScsReportKassir *report = KassirReport();
    return report ? TpdScsReportKassirBase::CountBlanks(GetSession(), report->GetID()) : 0;
}

// Here a line is a sale of this very report, so the sale itself is deleted; no cashier report is
// taken out as in the airline dialog.
void TFormScsReportDlgKassirBase::DeleteReportLine(TpdSale *sale)
{
    sale->Delete();
}

bool TFormScsReportDlgKassirBase::KeepEditable(const QString &controlName)
{
    // the registrar number stays out of the read-only switching of a report no longer in work
    TpdScsReportKassir *report = KassirReport();
    // Status 1 leaves the decision to the base class. A report without a status is read as 0,
    // which is not 1, so the registrar number stays out of the switching for it too.
    if (controlName == QLatin1String("edFrNum") && report && ScsIdOrZero(report->ProcessStatusID()).toInt() != 1)
        return true;
    return TFormScsReportDlg::KeepEditable(controlName);
}

// For a new report this fills in day, cashier, number and airline code and stores them, then sets
// up the buttons for the mode. The fiscal dialog calls this first and afterwards replaces the
// number with one from its numerator.
void TFormScsReportDlgKassirBase::LoadDetails()
{
    TFormScsReportDlg::LoadDetails();
    TpdScsReportKassir *report = KassirReport();
    if (!report)
        return;
    TDMSession *session = GetSession();
    const int mode = GetEditMode();
    if (mode == TParamsEdit::mdInsert) {
        const TDateTime day = GetDateWork(session);
        report->SetDatBegin(day);
        // The cashier has to be set before CreatePrevious is called, because the earlier report is
        // searched with the report's MolID. Without a current cashier the field keeps its value,
        // and Validate later refuses a zero.
        if (TpdMol *mol = GetCurrentMol(session); mol && mol->HasID())
            report->SetMolID(mol->GetID());
        std::unique_ptr<TpdScsReportKassir> previous(
            TpdScsReportKassir::CreatePrevious(session, day, report->GetID(), report->MolID()));
        const bool found = previous && previous->HasID();
        // Numbering continues from the earlier report: after number 41 the new one gets 42. When
        // none is found it starts at 1, and the airline code below is left empty.
        report->SetNum(found ? previous->Num() + 1 : 1);
        report->SetDatBegin(day);
        report->SetDatEnd(report->DatBegin());
        report->SetKodAvia(found ? previous->KodAvia() : QString());
        report->SaveKeepModified();
        // The values were set on the object behind the head dataset, so the controls show them
        // only after a refresh, which also puts the head back into editing.
        refreshHeadForEdit();
    }
    // the controls, in order: view mode, fiscal mode and the settings
    if (mode == TParamsEdit::mdView)
        for (QPushButton *b : {btOut, btIn, btInc, btOther, btRest, btShot, btAnn, btCopy, btRefund, btSale})
            b->hide();
    if (!ScsGet<ScsFlag>(session, {"CHANGE_MOL", ScsScope::Global})) {
        // The "ReadOnly" property is more than a display matter: edKassirButtonClick and
        // edKassirExit test it and return, so without it the cashier could still be changed by the
        // button or by typing. Taking the focus away keeps the user out of the field altogether.
        for (QWidget *w : {static_cast<QWidget *>(edKassir), static_cast<QWidget *>(edpPdrName)}) {
            w->setProperty("ReadOnly", true);
            w->setFocusPolicy(Qt::NoFocus);
        }
        // The cashier's card can still be opened when the cashier may not be changed.
        btKassirInfo->setEnabled(true);
    }
}

void TFormScsReportDlgKassirBase::FormShow()
{
    // The base runs first, so the menu items and the tab bar get their final state here. The
    // fiscal dialog relies on the same order when it shows the tab bar again after calling this
    // method.
    TFormScsReportDlg::FormShow();
    for (const char *name : {"pmMultiSelect", "miExportObjects", "miImportObjects"})
        if (QAction *a = MenuItem(QLatin1String(name)))
            a->setVisible(true);
    ListSetLines()->hide();
}

// A non-zero FrDat marks the shift as closed; with zero nothing is touched. The buttons are only
// ever hidden here and not shown again, so the method can be repeated, as happens after a shift is
// closed while the dialog is open.
void TFormScsReportDlgKassirBase::ApplyClosedShift()
{
    TpdScsReportKassir *report = KassirReport();
    if (!report || report->FrDat().value == 0)
        return;
    for (QPushButton *b : {btRest, btShot, btAnn, btCopy, btRefund, btSale, btOut, btIn, btInc, btOther})
        b->hide();
}

// Returns false only when there is no report or the base refuses; a missing cashier and a second
// report for the same day and cashier are raised as errors, so the user sees the reason.
bool TFormScsReportDlgKassirBase::Validate()
{
    TpdScsReportKassir *report = KassirReport();
    if (!report)
        return false;
    // Text still being typed and an unposted head record are pushed into the report first. Without
    // these steps the checks below would judge the old cashier and the old date.
    commitPendingEdits();
    TPDListDataset *head = DatasetHead();
    if (head->Active() && (head->State() == TPDListDataset::dsEdit || head->State() == TPDListDataset::dsInsert))
        head->Post();
    if (ScsIdOrZero(report->MolID()).toInt() == 0)
        throw EFWError(QString::fromUtf8(BadHeadText));
    // Day, cashier and the report's own id go into the query, with a missing id passed as 0 for a
    // report not stored yet. One returned row is enough to refuse the report.
    if (hasRows(GetSession(), &TpdScsReportKassir::staticMetaObject,
                {ScsReportDay(report->DatBegin()), ScsIdValue(report->MolID()), ScsIdValue(ScsIdOrZero(report->GetID()))},
                {QStringLiteral("Dat"), QStringLiteral("MolID"), QStringLiteral("ID")}, QStringLiteral("CreateByDatMol")))
        throw EFWError(QStringLiteral("Отчет на ") + QLocale().toString(report->DatBegin().toDate(), QLocale::ShortFormat)
                       + QStringLiteral(" уже существует."));
    return TFormScsReportDlg::Validate();
}

void TFormScsReportDlgKassirBase::Localize()
{
    TFormScsReportDlg::Localize();
    // Under other locales the captions given in the constructor stay. Under 1033 each caption
    // comes from the localizer, or from the English text in the call when there is no translation.
    if (CurrentLocale() != 1033)
        return;
    btAnn->setText(localized("sScsReportKassirCancel", "Cancel"));
    pmAnn->setText(localized("sScsReportKassirCancel", "Cancel"));
    btOut->setText(localized("sScsReportKassirOut", "Cash withdrawal"));
    btIn->setText(localized("sScsReportKassirIn", "Cash addition"));
    btInc->setText(localized("sScsReportKassirInc", "Encashment"));
    btOther->setText(localized("sScsReportKassirOther", "Other"));
    btnIncRub->setText(localized("sScsReportKassirIncRub", "Encashment (rub)"));
    btCopy->setText(localized("sScsReportKassirCopy", "Copy"));
    btSale->setText(localized("sScsReportKassirSale", "Sale"));
    btRefund->setText(localized("sScsReportKassirRefund", "Refund"));
    btCreateSpravkaDoc->setText(localized("sScsReportKassirRefundDoc", "Refund doc"));
    btRest->setText(localized("sScsReportKassirRest", "Rest"));
    btShot->setText(localized("sScsReportKassirShot", "Simple adding"));
    btLog->setText(localized("sScsReportKassirLog", "Log"));
}

// --- the cashier -------------------------------------------------------------------------------------

void TFormScsReportDlgKassirBase::edKassirButtonClick()
{
    TpdScsReportKassir *report = KassirReport();
    if (!report || edKassir->property("ReadOnly").toBool())
        return;
    TNsiChoice choice;
    choice.KeyFields = QStringLiteral("ID");
    choice.NodeNum = MolBook;
    const TObjectID pdr = ScsIdOrZero(report->PdrID());
    // With a sub-division set, the chooser is narrowed to it: its id serves both as the filter
    // value and as the default for the PdrID field. Without one the list is not narrowed, and the
    // caption setting names the sub-division next to the cashier.
    if (pdr.toInt() != 0) {
        choice.DefaultField = QStringLiteral("PdrID");
        choice.DefaultValue = ScsIdValue(pdr);
        choice.ListParam = ScsIdValue(pdr);
        choice.ListType = FilterKindEquals;
    } else {
        choice.Caption = QStringLiteral("Mol.Name;Pdr.Name");
    }
    QVariant value = QVariant::fromValue(report->MolID());
    if (!SelectFromNsi(choice, value))
        return;
    // The chooser may give back a single value or a list. From a list only the first entry counts,
    // so a choice of 7 and 9 sets cashier 7.
    const QVariant first = value.typeId() == QMetaType::QVariantList && !value.toList().isEmpty() ? value.toList().first() : value;
    report->SetMolID(VariantToObjectID(first));
    // The setter is followed by an explicit modified mark, so that the head counts as changed when
    // it is next asked to save before a line is added.
    report->SetModified(true);
    DatasetHead()->Refresh();
}

void TFormScsReportDlgKassirBase::edKassirExit()
{
    TpdScsReportKassir *report = KassirReport();
    if (!report || GetEditMode() == TParamsEdit::mdView || edKassir->property("ReadOnly").toBool())
        return;
    const QString typed = edKassir->text().trimmed();
    // Leaving the field untouched must not start a search: the same name could match another
    // person, and the head would be marked as changed for nothing.
    if (typed == report->MolName())
        return;
    // An emptied field and a name that is not found both end as cashier 0, which Validate rejects
    // with the message about the head. The search also gets the report's sub-division.
    const TObjectID found = typed.isEmpty() ? TObjectID::fromInt(0)
                                            : FindNsiID(EmployesBook, -100, typed, false, typed,
                                                        ScsIdValue(report->PdrID()), TObjectID::fromInt(0));
    report->SetMolID(found.isNull() ? TObjectID::fromInt(0) : found);
    report->SetModified(true);
    DatasetHead()->Refresh();
}

void TFormScsReportDlgKassirBase::btKassirInfoClick()
{
    TpdScsReportKassir *report = KassirReport();
    if (report && ScsIdOrZero(report->MolID()).toInt() != 0)
        EditNsiRecordDlg(GetSession(), EmployesBook, QStringLiteral("TFormEmployesDlg"), report->MolID());
}

// --- cash documents -----------------------------------------------------------------------------------

void TFormScsReportDlgKassirBase::NewCashDocument(TpdProcessIn *process)
{
    // Runs a cash process for this report. The head is saved first, because GetDoc writes the
    // report's id and cashier into the new document, and both must be settled by then. If saving
    // is refused, no document is started.
    TpdScsReportKassir *report = KassirReport();
    if (!report || !SaveHeadBeforeLine())
        return;
    TDMSession *session = GetSession();
    TProcOperSCS ops;
    ops.Session = session;
    ops.Operation = FlowOp::Add;
    ops.TreeNode = TreeNode();
    ops.Master = report;
    ops.Report = report;
    // A null id here is meaningful: GetProcessIn then leaves the choice of the process to the base
    // class, so a button whose setting names no process still starts the operation.
    ops.ProcessInID = isProcess(process) ? process->GetID() : TObjectID();
    TObjectID made;
    // Three things are required, since an operation can end without error and yet be cancelled or
    // leave no document. The id is copied out because the document is reached through ops, while
    // the list is positioned by id.
    if (ops.Execute() && !ops.Cancelled && ops.CurrentDoc())
        made = ops.CurrentDoc()->GetID();
    if (!made.isNull())
        afterCashDocument(made);
    // Runs after a cancelled operation as well, so the blank count and the lock of the head match
    // the lines in either case.
    RecountAndLockHead();
}

void TFormScsReportDlgKassirBase::refreshHeadForEdit()
{
    DatasetHead()->Refresh();
    // After a refresh the dataset can be left in browse state, where the head's controls could not
    // be edited. In view mode it is meant to stay there.
    if (GetEditMode() != TParamsEdit::mdView && DatasetHead()->State() == TPDListDataset::dsBrowse)
        DatasetHead()->Edit();
}

// Stores the new document, rereads the report, recounts it, and shows the list with the new line
// current. The steps depend on each other: the totals are taken from the reloaded report, and the
// line can be located only after the list has been read again.
void TFormScsReportDlgKassirBase::afterCashDocument(TObjectID newDoc)
{
    TDMSession *session = GetSession();
    TpdScsReportKassir *report = KassirReport();
    // The document gets its own commit before the recount. If counting the blanks or the turnover
    // fails afterwards, the document itself is already kept.
    session->Commit();
    report->Load(report->GetID());
    refreshHeadForEdit();
    report->CalcKolBso();
    report->SetModified(true);
    report->CalcCashTurnover();
    report->SaveKeepModified();
    session->Commit();
    // The report caches its sales. They are dropped before the list is refreshed so that code
    // asking the report for its lines reads them anew and finds the added document.
    report->FreeLines();
    RefreshExecute();
    LocateLine(newDoc);
}

// The five cash commands here differ only in the process they take from the settings; everything
// from saving the head to positioning the list is done by NewCashDocument.
void TFormScsReportDlgKassirBase::btOutClick()
{
    NewCashDocument(GetScsFlowOut(GetSession()));
}

void TFormScsReportDlgKassirBase::btInClick()
{
    NewCashDocument(GetScsFlowIn(GetSession()));
}

void TFormScsReportDlgKassirBase::btIncClick()
{
    NewCashDocument(GetScsFlowInc(GetSession()));
}

void TFormScsReportDlgKassirBase::btnIncRubClick()
{
    NewCashDocument(GetScsFlowIncRub(GetSession()));
}

void TFormScsReportDlgKassirBase::btShotClick()
{
    NewCashDocument(GetScsFlowShot(GetSession()));
}

void TFormScsReportDlgKassirBase::btOtherClick()
{
    TpdScsReportKassir *report = KassirReport();
    if (!report)
        return;
    TDMSession *session = GetSession();
    TProcOperSCS ops;
    ops.Session = session;
    ops.Operation = FlowOp::Add;
    // No ProcessInID is set for this command, so the process is resolved by the base class. The
    // tree node is the general one of SalesTreeNum, not the node the dialog was opened from.
    ops.TreeNode = FindTreeNodeByNum(SalesTreeNum, QString());
    ops.Master = report;
    ops.Report = report;
    if (ops.Execute() && !ops.Cancelled && ops.CurrentDoc()) {
        // The id is taken before the list is reread, and the new line is then found by it.
        const TObjectID made = ops.CurrentDoc()->GetID();
        session->Commit();
        report->FreeLines();
        RefreshExecute();
        LocateLine(made);
    }
    report->SetModified(true);
}

// --- rests --------------------------------------------------------------------------------------------

QString TFormScsReportDlgKassirBase::RestSummaryText()
{
    TpdScsReportKassir *report = KassirReport();
    // Opening balances come first, then the turnover, so that the closing sums read below reflect
    // both. The counting is done on the report of the dialog, not on a copy.
    report->FillOpeningBalances();
    report->CalcCashTurnover();
    QString text;
    TpdScsMoneyKassirList *rows = report->MoneyKassirList();
    for (int i = 0; i < rows->Count(); ++i) {
        TpdScsMoneyKassir *row = rows->GetItem(i);
        // A row without a currency is still listed, with an empty code before the space, so no
        // closing sum disappears from the text. A normal row gives its currency code, a space and
        // the sum.
        TpdCurrency *currency = row->CurrencyId().isNull() ? nullptr : row->GetCurrency();
        const QString code = currency ? currency->property("Kod").toString() : QString();
        text += code + QLatin1Char(' ') + fwFloatToText(row->PSumCurrOut()) + QStringLiteral("\r\n");
    }
    return text;
}

void TFormScsReportDlgKassirBase::btRestClick()
{
    ShowMessage(RestSummaryText());
}

void TFormScsReportDlgKassirBase::btCreateSpravkaDocClick()
{
    TpdScsReportKassir *report = KassirReport();
    if (!report || LineCount() == 0)
        return;
    // the selected lines in the order of the selection, else the current one
    QList<TObjectID> ids;
    // The selection consists of row numbers of the list as it stands now. They are turned into
    // sale ids here, because after RefreshExecute the same number may point to another sale.
    for (int row : cxGrid()->selectedSourceRows())
        ids << VariantToObjectID(Lines()->Value(row, QStringLiteral("ID")));
    if (ids.isEmpty())
        ids << CurrentLineID();
    // Remembered before the reread, which can move the current row; LocateLine then puts the user
    // back on the same sale.
    const TObjectID current = CurrentLineID();
    ScsCreateRefundCertificates(report, ids);
    report->FreeLines();
    RefreshExecute();
    LocateLine(current);
}

// --- lines --------------------------------------------------------------------------------------------

void TFormScsReportDlgKassirBase::InsertLine(int mode, int typeOperationCode)
{
    // Once the report is fiscal, a new line is dropped without a message. The sale, refund and
    // annulment buttons as well as the insert and copy actions come through here, so this one test
    // covers them.
    if (IsReportFiscal(KassirReport()))
        return;
    AddReportLine(mode, typeOperationCode);
}

void TFormScsReportDlgKassirBase::DeleteLine()
{
    TpdScsReportKassir *report = KassirReport();
    if (!report || IsReportFiscal(report) || LineCount() == 0)
        return;
    TpdSale sale(GetSession());
    sale.Load(CurrentLineID());
    // A line counts as numbered when it has a blank number or a ticket number other than "0". For
    // example, Num 0 with a ticket number of " 0 " is not numbered, while Num 0 with any other
    // text is.
    const bool numbered = sale.Num() != 0 || !(sale.SabreNum().trimmed().isEmpty() || sale.SabreNum().trimmed() == QLatin1String("0"));
    if (numbered && !IsAdministrator() && ScsGet<ScsFlag>(GetSession(), {"CAN_DELETE_SALE", ScsScope::Global}))
        return;
    // DeleteLineExecute returns nothing, so the row count tells whether a line went away: 5 before
    // and 4 after means the turnover is counted again and committed, while a declined deletion
    // leaves 5 and changes nothing.
    const int before = LineCount();
    DeleteLineExecute();
    if (LineCount() != before) {
        report->CalcCashTurnover();
        GetSession()->Commit();
    }
}

void TFormScsReportDlgKassirBase::EditLine()
{
    // RunLineOperation gives no result back, so after it the turnover is recounted even if the
    // user left the sale unchanged. In view mode the report is not touched.
    RunLineOperation(FlowOp::Edit);
    if (TpdScsReportKassir *report = KassirReport(); report && GetEditMode() != TParamsEdit::mdView) {
        report->CalcCashTurnover();
        GetSession()->Commit();
    }
}

void TFormScsReportDlgKassirBase::pmAnnClick()
{
    if (LineCount() == 0)
        return;
    TDMSession *session = GetSession();
    TpdScsReportKassir *report = KassirReport();
    QAction *multi = MenuItem(QStringLiteral("pmMultiSelect"));
    QList<int> rows = cxGrid()->selectedSourceRows();
    QString question;
    // With multi-select on, the question speaks of the selected tickets in general. With it off,
    // the current sale is loaded just to name it: an electronic ticket by its ticket number alone,
    // another one by its blank number as well.
    if (multi && multi->isChecked()) {
        question = QString::fromUtf8(AnnulSelectedText);
    } else {
        TpdSale sale(session);
        sale.Load(CurrentLineID());
        if (sale.ETicket() != 0)
            question = QString::fromUtf8(AnnulOneText) + QLatin1Char(' ') + sale.SabreNum() + QLatin1Char('?');
        else
            question = QString::fromUtf8(AnnulOneText) + QStringLiteral("\r\nс номером БСО ") + fwFloatToText(sale.Num())
                       + QStringLiteral(" и номером билета ") + sale.SabreNum() + QLatin1Char('?');
        // Grid rows may be selected even when multi-select is off. Dropping them makes the list of
        // ids fall back to the current line, the very ticket that the question named.
        rows.clear();
    }
    if (!askWarning(this, question))
        return;
    const TObjectID current = CurrentLineID();
    QList<TObjectID> ids;
    for (int row : rows)
        ids << VariantToObjectID(Lines()->Value(row, QStringLiteral("ID")));
    if (ids.isEmpty())
        ids << current;
    // The commit here comes after the loop and the recount, so an error on the third of three
    // tickets rolls back the uncommitted work on the first two. The error is passed on as an
    // EFWError carrying the same message.
    try {
        for (const TObjectID &id : ids) {
            TpdSale sale(session);
            // Each sale is loaded afresh by id into an object of its own, so the report's cached
            // lines are not changed by the annulment and are dropped afterwards.
            sale.Load(id);
            AnnulSale(session, &sale, report->GetID());
        }
        report->CalcCashTurnover();
        session->Commit();
        report->FreeLines();
        RefreshExecute();
        LocateLine(current);
    } catch (const std::exception &e) {
        session->Rollback();
        throw EFWError(ExceptionMessage(e));
    }
}

// --- TFormScsReportDlgKassir ----------------------------------------------------------------------------

TFormScsReportDlgKassir::TFormScsReportDlgKassir(QWidget *owner, const QString &keySuffix)
    : TFormScsReportDlgKassirBase(owner, keySuffix)
{
    setObjectName(QStringLiteral("FormScsReportDlgKassir"));
    gbFiscalRegister = new QGroupBox(QStringLiteral("Фискальные отчеты"), PanelHead());
    gbFiscalRegister->setObjectName(QStringLiteral("gbFiscalRegister"));
    gbFiscalRegister->setGeometry(900, 2, 330, 118);
    // Slots are pointers to members of this class, which addButton of the base could not accept;
    // the lambda repeats its guarded connection and places the button in the fiscal group at fixed
    // coordinates.
    const auto fiscalButton = [this](const char *name, const QString &caption, int left, int top,
                                     void (TFormScsReportDlgKassir::*slot)()) {
        auto *button = new QPushButton(caption, gbFiscalRegister);
        button->setObjectName(QLatin1String(name));
        button->setAutoDefault(false);
        button->setGeometry(left, top, 100, 24);
        connect(button, &QPushButton::clicked, this, [this, slot] { RunGuarded([this, slot] { (this->*slot)(); }); });
        return button;
    };
    btFiscalRest = fiscalButton("btFiscalRest", QStringLiteral("Остатки"), 8, 20, &TFormScsReportDlgKassir::btFiscalRestClick);
    btCheckPrintX = fiscalButton("btCheckPrintX", QStringLiteral("X - отчет"), 8, 48, &TFormScsReportDlgKassir::btCheckPrintXClick);
    btCheckPrint = fiscalButton("btCheckPrint", QStringLiteral("Z- отчет"), 8, 76, &TFormScsReportDlgKassir::btCheckPrintClick);
    // The parameter is generic because the fields are of two control types. The fields are display
    // only: their values come from the shift operations, not from typing.
    const auto frField = [this](auto *edit, const char *name, const QString &caption, const QString &field, int top) {
        edit->setParent(gbFiscalRegister);
        edit->setObjectName(QLatin1String(name));
        edit->setGeometry(220, top, 100, 22);
        edit->SetDataSource(DatasetHead());
        edit->SetDataField(field);
        edit->EditLabel()->setText(caption);
        edit->SetLabelPosition(TEditLabelLink::lpLeft);
        edit->setProperty("ReadOnly", true);
        return edit;
    };
    edFrNum = frField(new TbrxDBEditLabeled, "edFrNum", QStringLiteral("Регистратор №"), QStringLiteral("FrNum"), 20);
    edFrOpenDat = frField(new TbrxDBDateEditLabeled, "edFrOpenDat", QStringLiteral("Смена открыта"),
                          QStringLiteral("FrOpenDat"), 48);
    edFrDat = frField(new TbrxDBDateEditLabeled, "edFrDat", QStringLiteral("Смена закрыта"), QStringLiteral("FrDat"), 76);

    btCloseFr = addButton("btCloseFr", QStringLiteral("Аварийное закрытие"), nullptr);
    btCloseFr->setToolTip(QStringLiteral("Аварийное закрытие смены (правый клик для активации)"));
    // Tag is the state of the emergency button: 0 means a click does nothing, 1 means it closes
    // the shift. EmergencyArmed reads it, and only ArmEmergencyClose sets it to 1.
    btCloseFr->setProperty("Tag", 0);
    QPalette red = btCloseFr->palette();
    red.setColor(QPalette::ButtonText, Qt::red);
    btCloseFr->setPalette(red);
    // A QPushButton gives no clicked signal for the right button, so the arming is caught in
    // eventFilter.
    btCloseFr->installEventFilter(this);
    // Hidden from the start; LoadDetails shows it when fiscal mode is on and the user administers
    // the registrar.
    btCloseFr->hide();
    connect(btCloseFr, &QPushButton::clicked, this, [this] { RunGuarded([this] { btCloseFrClick(); }); });
    btPKO = addButton("btPKO", QStringLiteral("ПКО"), nullptr);
    btRKO = addButton("btRKO", QStringLiteral("РКО"), nullptr);
    connect(btPKO, &QPushButton::clicked, this, [this] { RunGuarded([this] { btPKOClick(); }); });
    connect(btRKO, &QPushButton::clicked, this, [this] { RunGuarded([this] { btRKOClick(); }); });

    pmAnn->setText(QStringLiteral("Аннулировать"));
    pmAnn->setToolTip(QStringLiteral("Аннулировать текущий билет"));
    QMenu *menu = pmMainMenu();
    pmLoadAssist = new QAction(QStringLiteral("Загрузить номера кредитных карт"), this);
    pmLoadAssist->setObjectName(QStringLiteral("pmLoadAssist"));
    pmLoadAssist->setVisible(false);
    menu->addAction(pmLoadAssist);
    connect(pmLoadAssist, &QAction::triggered, this, [this] { RunGuarded([this] { pmLoadAssistClick(); }); });
    QAction *admin = MenuItem(QStringLiteral("miAdministrator"));
    // Without an administrator submenu the two items go into the main menu. In either place their
    // visibility depends on the user's administrator right.
    QMenu *adminMenu = admin && admin->menu() ? admin->menu() : menu;
    pmDelCheck = new QAction(QStringLiteral("Удалить чек"), this);
    pmDelCheck->setObjectName(QStringLiteral("pmDelCheck"));
    pmRecalcTax = new QAction(QStringLiteral("Пересчет такс"), this);
    pmRecalcTax->setObjectName(QStringLiteral("pmRecalcTax"));
    for (QAction *a : {pmDelCheck, pmRecalcTax}) {
        adminMenu->addAction(a);
        a->setVisible(IsAdministrator());
    }
    connect(pmDelCheck, &QAction::triggered, this, [this] { RunGuarded([this] { pmDelCheckClick(); }); });
    connect(pmRecalcTax, &QAction::triggered, this, [this] { RunGuarded([this] { pmRecalcTaxClick(); }); });
}

TFormScsReportDlgKassir::~TFormScsReportDlgKassir() = default;

bool TFormScsReportDlgKassir::EmergencyArmed() const
{
    return btCloseFr && btCloseFr->property("Tag").toInt() == 1;
}

// Gives a new report its number from the numerator and then decides which fiscal and cash controls
// are available. The later steps narrow what the earlier ones allow, so their order has to be
// kept.
void TFormScsReportDlgKassir::LoadDetails()
{
    TFormScsReportDlgKassirBase::LoadDetails();
    TpdScsReportKassir *report = KassirReport();
    if (!report)
        return;
    TDMSession *session = GetSession();
    const int mode = GetEditMode();
    if (mode == TParamsEdit::mdInsert) {
        // A missing numerator and one with a blank name are treated alike. Throwing here stops
        // before a number is drawn, so there is nothing to give back.
        TpdSequences *numerator = GetScsKassirNumSequence(session);
        if (!numerator || numerator->Name().trimmed().isEmpty())
            throw EFWError(QString::fromUtf8(NoNumeratorText));
        const double num = session->GetGeneratorValue(numerator->Name(), 1).toDouble();
        if (num == 0)
            throw EFWError(QString::fromUtf8(ZeroNumberText));
        // Name and value are kept for FormCloseQuery, which returns the number if the new report
        // is abandoned. They are set before the save below so that the draw is already on record
        // if saving fails.
        m_numerator = numerator->Name();
        m_drawnNum = num;
        // Replaces the number that the base derived from the previous report, so the base's
        // "previous plus one" does not remain in this dialog.
        report->SetNum(num);
        report->SaveKeepModified();
        refreshHeadForEdit();
    }
    // the fiscal group, the emergency close and the cash buttons
    const bool fiscal = FiscalMode();
    gbFiscalRegister->setVisible(fiscal);
    if (!fiscal)
        edInfo->move(gbFiscalRegister->x(), edInfo->y());
    btCloseFr->setVisible(fiscal && IsFRAdministrator());
    // This must follow the two setVisible calls above: with the setting on, the fiscal group and
    // the emergency button are hidden again even if fiscal mode has just shown them.
    if (GetScsUseKassa(session))
        for (QWidget *w : {static_cast<QWidget *>(gbFiscalRegister), static_cast<QWidget *>(btOut),
                           static_cast<QWidget *>(btIn), static_cast<QWidget *>(btInc),
                           static_cast<QWidget *>(btOther), static_cast<QWidget *>(btCloseFr)})
            w->hide();
    edFrDat->setVisible(IsAdministrator());
    // The caption is a widget of its own, so it is switched together with the edit; otherwise it
    // would be left standing beside an empty place.
    edFrDat->EditLabel()->setVisible(IsAdministrator());
    btRKO->setVisible(processSettingSet(session, "FLOW_RKO"));
    btPKO->setVisible(processSettingSet(session, "FLOW_PKO"));
    if (mode == TParamsEdit::mdView)
        for (QPushButton *b : {btCheckPrintX, btCheckPrint, btCloseFr})
            b->setEnabled(false);
    // Runs last, so that a closed shift has the final word over the button states set above.
    ApplyClosedShift();
}

void TFormScsReportDlgKassir::FormShow()
{
    TFormScsReportDlgKassirBase::FormShow();
    if (ScsGet<ScsFlag>(GetSession(), {"SCS_PAY_TO_REPORT_INET", ScsScope::User})) {
        ListSetLines()->show();
        pmLoadAssist->setVisible(true);
    }
}

void TFormScsReportDlgKassir::ApplyClosedShift()
{
    TFormScsReportDlgKassirBase::ApplyClosedShift();
    TpdScsReportKassir *report = KassirReport();
    if (!report || report->FrDat().value == 0)
        return;
    // The base hides the sale and cash buttons; the shift buttons stay visible but disabled. A
    // disabled emergency button can't be armed either, since ArmEmergencyClose tests for that.
    for (QPushButton *b : {btCheckPrintX, btCheckPrint, btCloseFr})
        b->setEnabled(false);
}

bool TFormScsReportDlgKassir::FormCloseQuery(int &result)
{
    // Read before the base call, which gets the result by reference and may change it.
    const bool cancelling = result != mrOk;
    // The number goes back only once the base has agreed to close. If closing is refused, the
    // report stays open and still uses it.
    if (!TFormScsReportDlgKassirBase::FormCloseQuery(result))
        return false;
    // a new report left other than with OK gives its number back, unless another one drew since
    if (cancelling && GetEditMode() == TParamsEdit::mdInsert && m_drawnNum != 0) {
        GetSession()->ReturnGeneratorValue(m_numerator, 1, TObjectID::fromInt(qint64(m_drawnNum)));
        // Zero marks the number as given back, so a second close query can't return it again.
        m_drawnNum = 0;
    }
    return true;
}

void TFormScsReportDlgKassir::Localize()
{
    TFormScsReportDlgKassirBase::Localize();
}

bool TFormScsReportDlgKassir::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == btCloseFr && event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent *>(event)->button() == Qt::RightButton) {
        RunGuarded([this] { ArmEmergencyClose(); });
        // The press is consumed here and does not reach the button. Left clicks pass through and
        // arrive as the ordinary clicked signal.
        return true;
    }
    return TFormScsReportDlgKassirBase::eventFilter(watched, event);
}

// --- the registrar ------------------------------------------------------------------------------------

std::unique_ptr<TFormBaseSalesRegister> TFormScsReportDlgKassir::NewRegisterClient()
{
    // Every operation gets a client of its own, with the server address read at that moment. The
    // caller owns it, and results such as ShiftCloseTime must be read before it is released.
    auto client = std::make_unique<TFormBaseSalesRegister>(GetSession());
    client->SetServer(FinFiscalServer().host, FinFiscalServer().port);
    client->ShowError = [](const QString &text) { ShowMessage(text); };
    return client;
}

QString TFormScsReportDlgKassir::FiscalRestsText()
{
    TpdScsReportKassir *report = KassirReport();
    // The opening balances and turnover are brought up to date first, as in RestSummaryText, so
    // the text is not built from the sums of an earlier state.
    report->FillOpeningBalances();
    report->CalcCashTurnover();
    std::unique_ptr<TFormBaseSalesRegister> client = NewRegisterClient();
    client->FrNumber = report->FrNum();
    return client->BuildRestsText(report->FrNum(), report->MolName(), report->GetID(), report->DatBegin());
}

void TFormScsReportDlgKassir::showFiscalRests()
{
    const QString text = FiscalRestsText();
    TFormBaseMessage window(this);
    window.setObjectName(QStringLiteral("FormFiscalRests"));
    window.setWindowTitle(QString::fromUtf8(RestsCaption));
    // The text is built with CR LF line ends, while the text field takes plain line feeds. The
    // replacement works on a copy, since QString::replace changes the string it is called on.
    window.mText()->setPlainText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    window.exec();
}

void TFormScsReportDlgKassir::btFiscalRestClick()
{
    showFiscalRests();
}

void TFormScsReportDlgKassir::btCheckPrintXClick()
{
    // The rests are shown in a modal window first; the shift report is sent once the user has
    // closed it.
    showFiscalRests();
    ShiftReport(false);
}

// Shared by the X and Z reports: rests are printed first, then the shift report. Outside fiscal
// mode it does nothing, and the caller is not told so.
void TFormScsReportDlgKassir::ShiftReport(bool z)
{
    if (!FiscalMode())
        return;
    TDMSession *session = GetSession();
    TpdScsReportKassir *report = KassirReport();
    std::unique_ptr<TFormBaseSalesRegister> client = NewRegisterClient();
    // Asked before anything is printed, because FrNumber of the client is used for the rests and,
    // with a Z report, is stored in the report.
    client->GetRegisterNum();
    client->PrintRests(client->FrNumber, report->MolName(), report->GetID(), report->DatBegin());
    TpdMol *mol = GetCurrentMol(session);
    client->ShiftReport(mol ? mol->GetName() : QString(), report->GetID(), z);
    // Only a Z report changes the cashier report. The close time stored in FrDat is what
    // ApplyClosedShift later reads as a closed shift; an X report leaves it alone, so work can go
    // on.
    if (z) {
        report->SetFrDat(client->ShiftCloseTime);
        report->SetFrNum(client->FrNumber);
        report->SaveKeepModified();
    }
    session->Commit();
}

// Closes the shift after a chain of conditions: the status check passes, no sale comes back as
// lacking a check, the report is not fiscal yet, the rests are zero where the setting demands it,
// and the user says yes. A report that is already fiscal only has its head refreshed.
void TFormScsReportDlgKassir::btCheckPrintClick()
{
    TDMSession *session = GetSession();
    TpdScsReportKassir *report = KassirReport();
    if (!report)
        return;
    if (!CheckStatusForReportKassir(session, report->Owner(), report->GetID()))
        throw EFWError(QString::fromUtf8(ScsKassirNotAllText));
    std::unique_ptr<TPDList> unchecked(TPDList::CreateBySQLFile(
        &TpdSaleList::staticMetaObject, session, &TpdSale::staticMetaObject, {QVariant::fromValue(report->GetID())},
        {QStringLiteral("ReportID")}, QStringLiteral("CreateCashByReport")));
    // One such sale is enough to stop the closing. The message lists the ticket numbers, one per
    // line, so the cashier can find them.
    if (unchecked->Count() > 0) {
        QString text = QString::fromUtf8(NoCheckText) + QLatin1Char('\r');
        for (int i = 0; i < unchecked->Count(); ++i)
            text += static_cast<TpdSale *>(unchecked->GetItem(i))->SabreNum() + QLatin1Char('\r');
        ShowMessage(text);
        return;
    }
    if (!IsReportFiscal(report)) {
        // The rests are shown before the zero check and before the question, so the cashier knows
        // the sums behind the error or the decision.
        showFiscalRests();
        if (FinCheckReportFlag(session, ScsCheckMoneyRestKey, false) && !CheckMoneyRest(session, report->GetID()))
            throw EFWError(QString::fromUtf8(RestsNotZeroText));
        // No is the default here, unlike in the other questions of the dialog, so a stray Enter
        // does not close the shift.
        if (askBox(this, QMessageBox::Question, QStringLiteral("Вопрос"), QString::fromUtf8(CloseShiftText), true)) {
            ShiftReport(true);
            // Needed after the Z report because LoadDetails applied the rule while the shift was
            // still open. If the report was not sent, FrDat is still zero and the call changes
            // nothing.
            ApplyClosedShift();
        }
    }
    refreshHeadForEdit();
}

void TFormScsReportDlgKassir::ArmEmergencyClose()
{
    // Arming works once and lasts as long as the dialog: nothing sets the tag back, and a second
    // right click returns here without asking again.
    if (!btCloseFr->isEnabled() || EmergencyArmed())
        return;
    if (!askWarning(this, QString::fromUtf8(ArmText)))
        return;
    btCloseFr->setProperty("Tag", 1);
    btCloseFr->setText(QString::fromUtf8(ArmedCaption));
}

void TFormScsReportDlgKassir::btCloseFrClick()
{
    TpdScsReportKassir *report = KassirReport();
    // An ordinary click on the unarmed button ends here silently; the tooltip tells the user to
    // right-click first.
    if (!report || !EmergencyArmed())
        return;
    TDMSession *session = GetSession();
    std::unique_ptr<TFormBaseSalesRegister> client = NewRegisterClient();
    QString reason;
    // A blank reason stops the command just as leaving the input does. Up to this point nothing
    // has been changed, so no rollback is needed.
    if (InputParameterValue(QStringLiteral("Укажите причину"), reason) != 1 || reason.trimmed().isEmpty())
        return;
    try {
        // The registrar number comes from the report, not from GetRegisterNum as in the ordinary
        // closing, so this path does not ask for it first.
        client->FrNumber = report->FrNum();
        client->EmergencyCloseRests(report->GetID());
        report->SetFrDat(client->ShiftCloseTime);
        report->SaveKeepModified();
        report->WriteLog(1, QString::fromUtf8(EmergencyLogText) + reason.trimmed(), QStringLiteral("-801"), 1);
        session->Commit();
    } catch (...) {
        // Close time and log entry are committed together or not at all. The bare throw keeps the
        // type of the original error for the caller.
        session->Rollback();
        throw;
    }
    refreshHeadForEdit();
    ApplyClosedShift();
}

// --- the administrator's items --------------------------------------------------------------------------

void TFormScsReportDlgKassir::pmDelCheckClick()
{
    // the command itself is the administrators' (its menu item is only shown to them)
    if (!IsAdministrator() || LineCount() == 0)
        return;
    TDMSession *session = GetSession();
    // The script is run for the sale of the current line only, whatever is selected in the grid,
    // and the change is committed at once.
    OpenSQLFile(session, &TpdSale::staticMetaObject, nullptr, {QVariant::fromValue(CurrentLineID())},
                {QStringLiteral("SaleID")}, QStringLiteral("ClearCheck"));
    session->Commit();
}

void TFormScsReportDlgKassir::pmRecalcTaxClick()
{
    // what the taxes should be recalculated from is not settled: the question only
    askWarning(this, QString::fromUtf8(RecalcTaxText));
}

// --- the side commands -----------------------------------------------------------------------------------

void TFormScsReportDlgKassir::runCashOrder(bool outgoing)
{
    TpdScsReportKassir *report = KassirReport();
    if (!report)
        return;
    // Acceptance and the order id are separate results: acceptance marks the report as changed,
    // while the id, if there is one, positions the list. The list is reread in either case.
    const TScsCashOrderResult result = ScsCreateCashOrder(report, outgoing);
    if (result.Accepted)
        report->SetModified(true);
    report->FreeLines();
    RefreshExecute();
    if (!result.OrderId.isNull())
        LocateLine(result.OrderId);
}

void TFormScsReportDlgKassir::btPKOClick()
{
    runCashOrder(false);
}

void TFormScsReportDlgKassir::btRKOClick()
{
    runCashOrder(true);
}

void TFormScsReportDlgKassir::pmLoadAssistClick()
{
    TpdScsReportKassir *report = KassirReport();
    if (!report)
        return;
    TScsCardNumbersHooks hooks;
    hooks.ChooseFile = [](const QString &filter) {
        // "caption|pattern" in the form of the program's open dialog: "caption (pattern)"
        const QStringList parts = filter.split(u'|');
        // A filter of exactly one pair is rewritten, for example "Text|*.txt" becomes "Text
        // (*.txt)". A text with no bar or with several pairs splits into another number of parts
        // and is passed on as it is.
        const QString dialogFilter = parts.size() == 2 ? parts[0] + QStringLiteral(" (") + parts[1] + u')' : filter;
        // Without an installed open dialog the result is an empty file name, the same value a
        // caller would get when nothing is chosen.
        return FileDialogs().open ? FileDialogs().open(dialogFilter) : QString();
    };
    hooks.ShowMessage = [this](const QString &caption, const QString &text) {
        TFormBaseMessage window(this);
        window.setWindowTitle(caption);
        window.mText()->setPlainText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        window.exec();
    };
    // The hook holds a plain pointer to the dialog's report and the dialog itself, so it may be
    // called only while both live; here it is handed to a command that runs within this method.
    hooks.RefreshLines = [this, report] {
        report->FreeLines();
        RefreshExecute();
    };
    ScsLoadCardNumbersCommand(report, hooks);
}

// --- registration -----------------------------------------------------------------------------------------

void RegisterScsReportDlgKassirForms()
{
    // The lookup by class name makes a repeated call harmless: a form that is already registered
    // is not registered a second time. The two forms are tested separately, so one being present
    // does not hold back the other.
    if (!FindFlowDlgForm(QLatin1String(TFormScsReportDlgKassirBase::staticMetaObject.className()), true))
        RegisterFlowDlgForm(&TFormScsReportDlgKassirBase::staticMetaObject, QStringLiteral("Базовая форма отчета кассира"));
    if (!FindFlowDlgForm(QLatin1String(TFormScsReportDlgKassir::staticMetaObject.className()), true))
        RegisterFlowDlgForm(&TFormScsReportDlgKassir::staticMetaObject, QStringLiteral("Отчет кассира"));
}

void UnregisterScsReportDlgKassirForms()
{
    // Removed in the reverse order of registration, the derived form before its base.
    UnregisterFlowDlgForm(&TFormScsReportDlgKassir::staticMetaObject);
    UnregisterFlowDlgForm(&TFormScsReportDlgKassirBase::staticMetaObject);
}
