// The currency conversion dialogs.
#include "fin_conv_dlgs.h"

#include <finance/model/fin_pd_money_doc.h>

#include <flow/flow_doc_datnum.h>
#include <flow/windows/flow_dlg_registry.h>

#include <refbooks/sprstd_currency.h>
#include <refbooks/sprstd_object_settings.h>
#include <refbooks/sprstd_org.h>
#include <refbooks/sprstd_staff.h>
#include <refbooks/windows/sprstd_book_numbers.h>

#include <forms/base/params_edit.h>
#include <forms/base/slot_edge.h>
#include <forms/controls/brx_controls.h>
#include <forms/controls/labeled_edits.h>
#include <forms/lists/brx_db_grid.h>
#include <forms/lists/nsi_select.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_messages.h>
#include <core/model/dmsession.h>
#include <core/model/pd_list_dataset.h>
#include <core/sql/sql_object.h>
#include <core/system/sys_pd_routines.h>

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>

#include <cmath>
#include <memory>

namespace {

constexpr int CurrencyBook = 6009;

const char *const NoCurrencies = "Валюты не заполнены.";
// Yes to this question means going back to the form, so Validate returns false on Yes and lets the
// negative remainder through on No.
const char *const NegativeRemainder = "Остаток в кассе отрицательный!\rВернуться к редактированю?";

// The name (or another text property) of the stored object of the class with the id; empty
// without one.
template<class T>
QString storedText(TDMSession *session, TObjectID id, const char *property)
{
    // A null id returns before any object is created, so an unset cashier or organization costs no
    // load.
    if (id.isNull())
        return QString();
    // The object lives just for this call; the property is turned into a QString before the
    // pointer frees it.
    std::unique_ptr<T> object(new T(session));
    object->Load(id);
    return object->HasID() ? object->property(property).toString() : QString();
}

// Rounds to five decimals so that floating-point noise does not count as a negative remainder:
// -0.000004 becomes -0.4, rounds to zero and fails a "< 0" test, while -0.00001 stays negative.
double roundTo5(double v)
{
    return std::round(v * 100000.0) / 100000.0;
}

// The edit belongs to the head panel and is bound to a field of the head dataset, so its text
// follows the dataset and needs no filling in ShowHead.
TbrxDBEditLabeled *placeDBEdit(TFormBaseDB *form, QWidget *head, const char *name, const QString &caption,
                               const QString &field, int left, int top, int width)
{
    auto *edit = new TbrxDBEditLabeled(head);
    edit->setObjectName(QLatin1String(name));
    edit->setGeometry(left, top, width, 22);
    edit->EditLabel()->setText(caption);
    edit->SetLabelPosition(TEditLabelLink::lpLeft);
    edit->SetDataSource(form->DatasetHead());
    edit->SetDataField(field);
    return edit;
}

// Unlike placeDBEdit, this edit is bound to no field: typing is blocked, the button's handler
// changes the value, and ShowHead has to set the text after each change.
TbrxButtonEdit *placeButtonEdit(QWidget *head, const char *name, const QString &caption, int left, int top, int width)
{
    auto *edit = new TbrxButtonEdit(head);
    edit->setObjectName(QLatin1String(name));
    edit->setGeometry(left, top, width, 22);
    edit->lineEdit()->setReadOnly(true);
    edit->addButton(QStringLiteral("..."), caption);
    auto *label = new QLabel(caption, head);
    // The label is named after the edit plus "Label"; the constructor and ShowOwnOrg find the
    // organization's label by that name, so both must change together.
    label->setObjectName(QLatin1String(name) + QLatin1String("Label"));
    // The label sits left of the edit with a 5 pixel gap: for left = 110 it covers 25 to 105.
    label->setGeometry(left - 85, top, 80, 22);
    return edit;
}

} // namespace

// Finishes the current document and turns the same dialog to a new one. Returns false with nothing
// done in view mode or without a date-and-number document, false when validation or saving
// refuses, and true once the new document is stored and shown. The callback may be empty.
bool FinDialogNewDocument(TFormBaseDB *dialog, const std::function<void()> &prepareControls)
{
    TParamsEdit *params = dialog->EditParams();
    auto *doc = qobject_cast<TpdFlowDocDatNum *>(dialog->WorkingCopy());
    if (!params || !doc || params->Mode == TParamsEdit::mdView)
        return false;
    try {
        // An unmodified document skips validation and saving, but the commit below still runs.
        if (doc->GetModified()) {
            if (!dialog->Validate() || !dialog->ApplyChanges())
                return false;
        }
        // The commit comes before the id is cleared, so the finished document is closed off in its
        // own transaction and rolling back the next one cannot undo it.
        dialog->GetSession()->Commit();
        // the working copy becomes the next document: no id, no lines of the stored one, the
        // values of the object the dialog was opened with
        doc->FreeLines();
        doc->SetID(TObjectID());
        // When the caller's object is the working copy itself there is nothing to copy, and the
        // document keeps its present values.
        if (params->PDObject && params->PDObject != doc)
            doc->Assign(params->PDObject);
        // Cleared again after Assign, so that an id taken over from the source cannot make the
        // Save below address the stored document.
        doc->SetID(TObjectID());
        doc->SetModified(true);
        doc->Save();
        // The mode must change before LoadDetails, because the conversion dialogs fill in the
        // current cashier and own organization just in insert mode.
        dialog->SetEditMode(TParamsEdit::mdInsert);
        dialog->LoadDetails();
        // Set again after the save and reload, so that the next "new document" takes the
        // validate-and-save path even if the user typed nothing.
        doc->SetModified(true);
        if (auto *grid = qobject_cast<TFormBaseDBGrid *>(dialog))
            grid->LoadList();
        if (prepareControls)
            prepareControls();
    } catch (const std::exception &e) {
        // A failure at any step ends here as a message; if it comes after the commit, the previous
        // document stays stored.
        ShowMessage(QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

// --- Конвертация ---------------------------------------------------------------------------------

TFormFinMoneyConvDlg::TFormFinMoneyConvDlg(QWidget *owner, const QString &keySuffix)
    : TFormFlowDocCurDlg(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Конвертация"));
    // a conversion has no lines
    DBGrid()->hide();
    if (QTabBar *tabs = ListSet())
        tabs->hide();
    QWidget *head = PanelHead();
    head->setFixedHeight(300);
    // The edit and its label are separate widgets, so each has to be hidden.
    edpProcess->hide();
    edpProcess->EditLabel()->hide();
    edType->hide();
    edType->EditLabel()->hide();
    edNum->EditLabel()->setText(QStringLiteral("№"));
    edNum->setGeometry(110, 8, 140, 22);
    edDat->setGeometry(330, 8, 120, 22);
    edDat->EditLabel()->setText(QString());

    lbFrom = new QLabel(QStringLiteral("Из"), head);
    lbFrom->setObjectName(QStringLiteral("lbFrom"));
    lbFrom->setGeometry(10, 40, 100, 22);
    lbTo = new QLabel(QStringLiteral("В"), head);
    lbTo->setObjectName(QStringLiteral("lbTo"));
    lbTo->setGeometry(10, 100, 100, 22);
    // the side sold: currency, rate and sum; the side bought: currency, rate and sum
    edpCurrency->setGeometry(110, 66, 80, 22);
    edpCurrency->EditLabel()->setText(QString());
    edKurs->setGeometry(250, 66, 100, 22);
    edPsum = placeDBEdit(this, head, "edPsum", QStringLiteral("Сумма"), QStringLiteral("Psum"), 430, 66, 120);
    edCurrTo = placeButtonEdit(head, "edCurrTo", QStringLiteral("Валюта"), 110, 126, 80);
    edCourseTo = placeDBEdit(this, head, "edCourseTo", QStringLiteral("Курс"), QStringLiteral("CourseTo"), 250, 126, 100);
    // The sum bought is kept in PsumNds, the sum sold in Psum; SwapSides relies on this pair.
    edPsumTo = placeDBEdit(this, head, "edPsumTo", QStringLiteral("Сумма"), QStringLiteral("PsumNds"), 430, 126, 120);
    OrgName = placeButtonEdit(head, "OrgName", QStringLiteral("Кассир"), 110, 160, 280);
    edpSumInKassa = new QLineEdit(head);
    edpSumInKassa->setObjectName(QStringLiteral("edpSumInKassa"));
    edpSumInKassa->setReadOnly(true);
    edpSumInKassa->setGeometry(470, 160, 100, 22);
    auto *restLabel = new QLabel(QStringLiteral("Остаток"), head);
    restLabel->setGeometry(400, 160, 65, 22);
    edOrgSobstv = placeButtonEdit(head, "edOrgSobstv", QStringLiteral("Организация"), 110, 194, 280);
    // Hidden by default; a derived dialog that needs the own organization calls ShowOwnOrg.
    edOrgSobstv->hide();
    if (auto *label = head->findChild<QLabel *>(QStringLiteral("edOrgSobstvLabel")))
        label->hide();
    edRem = placeDBEdit(this, head, "edRem", QStringLiteral("Примечание"), QStringLiteral("Rem"), 110, 228, 460);

    btNewDoc = new QPushButton(QStringLiteral("Новый документ"), BottomPanel());
    btNewDoc->setObjectName(QStringLiteral("btNewDoc"));
    // Without this, Enter in the dialog could press the button and start a new document.
    btNewDoc->setAutoDefault(false);
    if (auto *layout = qobject_cast<QBoxLayout *>(BottomPanel()->layout()))
        layout->insertWidget(1, btNewDoc);
    connect(btNewDoc, &QPushButton::clicked, this, SlotEdge([this](bool) { NewDocClick(); }));
    connect(edCurrTo, &GridButtonEdit::buttonClicked, this, SlotEdge([this](int) { edCurrToButtonClick(); }));
    connect(OrgName, &GridButtonEdit::buttonClicked, this, SlotEdge([this](int) { OrgNameButtonClick(); }));
    // The edit's own exit step runs first, so PsumExit works after the edit has finished its part;
    // RunGuarded wraps both.
    edPsum->DBSupport()->OnExit = [this](QWidget *) {
        RunGuarded([this] {
            edPsum->DBSupport()->ExitStep();
            PsumExit();
        });
    };
    // Leaving either rate refreshes the head. The pointer is captured by value because the loop
    // variable is gone by the time the handler runs.
    for (TbrxDBEditLabeled *rate : {edCourseTo, edKurs}) {
        rate->DBSupport()->OnExit = [this, rate](QWidget *) {
            RunGuarded([this, rate] {
                rate->DBSupport()->ExitStep();
                refreshHead();
            });
        };
    }
    ClientArea()->setMinimumSize(620, 360);
}

// Null when the working copy is missing or of another class; callers test for it before use.
TpdFinMoneyConv *TFormFinMoneyConvDlg::Conv() const
{
    return qobject_cast<TpdFinMoneyConv *>(WorkingCopy());
}

void TFormFinMoneyConvDlg::SwapSides()
{
    // A second call would move the currency edits back while the sum fields stayed swapped, so the
    // exchange is done once.
    if (m_swapped)
        return;
    m_swapped = true;
    // the first side shows the currency and the sum bought, the second those sold
    const QRect first = edpCurrency->geometry();
    // The first rectangle was saved beforehand because this line overwrites it; with the
    // constructor's layout edpCurrency goes from y = 66 to 126 and edCurrTo from 126 to 66.
    edpCurrency->setGeometry(edCurrTo->geometry());
    edCurrTo->setGeometry(first);
    // The sum edits keep their places and exchange fields instead, so the exit handler of edPsum
    // now reacts to the sum bought.
    edPsum->SetDataField(QStringLiteral("PsumNds"));
    edPsumTo->SetDataField(QStringLiteral("Psum"));
}

void TFormFinMoneyConvDlg::ShowOwnOrg()
{
    // LoadDetails reads this flag to decide whether to fill in the current organization, so
    // ShowOwnOrg has to run before the details load; the derived constructor does that.
    m_ownOrg = true;
    edOrgSobstv->show();
    if (auto *label = PanelHead()->findChild<QLabel *>(QStringLiteral("edOrgSobstvLabel")))
        label->show();
}

void TFormFinMoneyConvDlg::LoadDetails()
{
    TFormFlowDocCurDlg::LoadDetails();
    TpdFinMoneyConv *doc = Conv();
    // Runs for a newly opened insert and again from FinDialogNewDocument, where these defaults
    // replace the cashier and organization copied from the caller's object. Without a current one
    // the document keeps its value.
    if (doc && GetEditMode() == TParamsEdit::mdInsert) {
        if (TpdMol *mol = GetCurrentMol(GetSession()); mol && mol->HasID())
            doc->SetMolSrcId(mol->GetID());
        if (m_ownOrg)
            if (TpdOrg *org = GetCurrentOrg(GetSession()); org && org->HasID())
                doc->SetOrgSobstvID(org->GetID());
    }
    // The ids above were set on the object directly, past the dataset, so the head has to be
    // refreshed last.
    refreshHead();
}

void TFormFinMoneyConvDlg::FormShow()
{
    TFormFlowDocCurDlg::FormShow();
    PrepareControls();
    ShowHead();
}

bool TFormFinMoneyConvDlg::FormKeyDown(QKeyEvent *event)
{
    // Page Down without modifiers acts as btNewDoc. The key counts as handled even when the new
    // document is refused, so the base class does not see it.
    if (event->key() == Qt::Key_PageDown && event->modifiers() == Qt::NoModifier) {
        RunGuarded([this] { NewDocClick(); });
        return true;
    }
    return TFormFlowDocCurDlg::FormKeyDown(event);
}

// Brings the dataset and the unbound edits in line with the document after it was changed in code.
void TFormFinMoneyConvDlg::refreshHead()
{
    TPDListDataset *ds = DatasetHead();
    if (ds->Active()) {
        ds->RowChanged(ds->CurrentRow());
        // A dataset in browse state is put back into edit so the user can go on typing; one
        // already editing or inserting is left alone, and view mode stays read-only.
        if (GetEditMode() != TParamsEdit::mdView && ds->State() == TPDListDataset::dsBrowse)
            ds->Edit();
    }
    ShowHead();
}

void TFormFinMoneyConvDlg::ShowHead()
{
    TpdFinMoneyConv *doc = Conv();
    if (!doc)
        return;
    TDMSession *session = GetSession();
    // The id is tested first, so CurrTo is not dereferenced for a document without a second
    // currency.
    edCurrTo->setText(doc->CurrToID().isNull() ? QString() : doc->CurrTo()->Kod());
    OrgName->setText(storedText<TpdMol>(session, doc->MolSrcId(), "Name"));
    edOrgSobstv->setText(storedText<TpdOrg>(session, doc->OrgSobstvID(), "Name"));
    // The remainder is recomputed at each refresh and shown with two decimals, while Validate
    // compares five: -0.004 reads as -0.00 here but still brings up the question there.
    doc->SumInKassa = doc->CalcSumInKassa();
    edpSumInKassa->setText(QString::number(doc->SumInKassa, 'f', 2));
}

void TFormFinMoneyConvDlg::edCurrToButtonClick()
{
    TpdFinMoneyConv *doc = Conv();
    if (!doc || IsReadOnly())
        return;
    // The current id goes in as the starting value; if the choice is cancelled, the document stays
    // as it was.
    QVariant value = QVariant::fromValue(doc->CurrToID());
    if (!SelectFromNsi(QStringLiteral("ID"), value, CurrencyBook))
        return;
    DatasetHead()->SetFieldValue(QStringLiteral("CurrToID"), QVariant::fromValue(VariantToObjectID(value)));
    refreshHead();
}

void TFormFinMoneyConvDlg::OrgNameButtonClick()
{
    TpdFinMoneyConv *doc = Conv();
    if (!doc || IsReadOnly())
        return;
    QVariant value = QVariant::fromValue(doc->MolSrcId());
    if (!SelectFromNsi(QStringLiteral("ID"), value, book_numbers::Mol))
        return;
    // Written through the dataset, like the bound fields; the refresh then shows the new name and
    // recomputes the remainder.
    DatasetHead()->SetFieldValue(QStringLiteral("MolSrcId"), QVariant::fromValue(VariantToObjectID(value)));
    refreshHead();
}

void TFormFinMoneyConvDlg::PsumExit()
{
    refreshHead();
}

// Missing currencies throw before the base checks run; the cash remainder comes last, so the user
// is asked about it just for a document that is otherwise accepted.
bool TFormFinMoneyConvDlg::Validate()
{
    TpdFinMoneyConv *doc = Conv();
    if (doc && (doc->CurrencyId().isNull() || doc->CurrToID().isNull()))
        throw EFWError(QString::fromUtf8(NoCurrencies));
    if (!TFormFlowDocCurDlg::Validate())
        return false;
    if (doc && GetEditMode() != TParamsEdit::mdView) {
        // Recomputed here instead of trusting the value from the last refresh, since the sums may
        // have changed since.
        doc->SumInKassa = doc->CalcSumInKassa();
        if (roundTo5(doc->SumInKassa) < 0 && AskYesNo(QString::fromUtf8(NegativeRemainder), TQuestionKind::Warning))
            return false;
    }
    return true;
}

void TFormFinMoneyConvDlg::NewDocClick()
{
    // The callback runs just on success; after a refusal or failure the form is left as it is.
    FinDialogNewDocument(this, [this] {
        PrepareControls();
        ShowHead();
    });
}

// --- Продажа валюты ------------------------------------------------------------------------------

TFormFinMoneyConvDlgOrg::TFormFinMoneyConvDlgOrg(QWidget *owner, const QString &keySuffix)
    : TFormFinMoneyConvDlg(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Продажа валюты"));
    lbFrom->setText(QStringLiteral("Продали"));
    lbTo->setText(QStringLiteral("Купили"));
    // Called from the constructor so that the flag is set before the first LoadDetails.
    ShowOwnOrg();
    connect(edOrgSobstv, &GridButtonEdit::buttonClicked, this, SlotEdge([this](int) { edOrgSobstvButtonClick(); }));
}

void TFormFinMoneyConvDlgOrg::LoadDetails()
{
    TFormFinMoneyConvDlg::LoadDetails();
}

void TFormFinMoneyConvDlgOrg::PsumExit()
{
    TpdFinMoneyConv *doc = Conv();
    if (doc && GetEditMode() != TParamsEdit::mdView) {
        TPDListDataset *ds = DatasetHead();
        // Pending input is posted first, so that Recalc works with the sum just typed.
        if (ds->State() == TPDListDataset::dsEdit || ds->State() == TPDListDataset::dsInsert)
            ds->Post();
        // The flag is read before Recalc and Save and merged back afterwards: if it was true and
        // Save cleared it, it becomes true again and the dialog still knows about the user's
        // changes.
        const bool modified = doc->GetModified();
        doc->Recalc();
        doc->Save();
        doc->SetModified(modified || doc->GetModified());
    }
    // The base step comes last: it shows the recalculated values and reopens the edit that Post
    // closed.
    TFormFinMoneyConvDlg::PsumExit();
}

void TFormFinMoneyConvDlgOrg::edOrgSobstvButtonClick()
{
    TpdFinMoneyConv *doc = Conv();
    if (!doc || IsReadOnly())
        return;
    TNsiChoice choice;
    choice.KeyFields = QStringLiteral("ID");
    choice.NodeNum = book_numbers::Org;
    // Limits the choice to organizations listed in main_org, that is, the ones allowed as own.
    choice.Condition = QStringLiteral(" org_id in (select org_id from main_org)");
    QVariant value = QVariant::fromValue(doc->OrgSobstvID());
    if (!SelectFromNsi(choice, value))
        return;
    DatasetHead()->SetFieldValue(QStringLiteral("OrgSobstvID"), QVariant::fromValue(VariantToObjectID(value)));
    // The organization's text is unbound, so showing the head again is enough and the dataset's
    // edit state is left untouched.
    ShowHead();
}

// --- Покупка валюты ------------------------------------------------------------------------------

TFormFinMoneyConvDlgOrgIn::TFormFinMoneyConvDlgOrgIn(QWidget *owner, const QString &keySuffix)
    : TFormFinMoneyConvDlgOrg(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Покупка валюты"));
    // The swap needs the edits the base constructors create, so it comes after them. Recalculation
    // on leaving edPsum is inherited and here follows entry of the sum bought.
    SwapSides();
}

void RegisterFinConvDialogs()
{
    const struct
    {
        TFormClass cls;
        const char *description;
    } dialogs[] = {{&TFormFinMoneyConvDlg::staticMetaObject, ""},
                   {&TFormFinMoneyConvDlgOrg::staticMetaObject, "Продажа валюты"},
                   {&TFormFinMoneyConvDlgOrgIn::staticMetaObject, ""}};
    // Classes already registered under their name are skipped, so calling this again adds no
    // duplicates.
    for (const auto &d : dialogs)
        if (!FindFlowDlgForm(QLatin1String(d.cls->className()), true))
            RegisterFlowDlgForm(d.cls, QString::fromUtf8(d.description));
}
