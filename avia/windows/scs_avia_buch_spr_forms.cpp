// The certificates of sales: their list, their dialog and the printed certificate.
#include "scs_avia_buch_spr_forms.h"

#include "scs_avia_forms_support.h"

#include <avia/agreements/scs_avia_pd_buch_spr_doc.h>
#include <avia/agreements/scs_avia_pd_buch_spr_line.h>

#include <sales/reports/scs_report.h>

#include <refbooks/sprstd_object_settings.h>
#include <refbooks/sprstd_org.h>

#include <forms/controls/brx_db_controls.h>
#include <forms/lists/brx_db_grid.h>
#include <forms/grid/data_grid.h>
#include <forms/controls/labeled_edits.h>
#include <forms/lists/nsi_select.h>
#include <forms/base/params_edit.h>

#include <core/base/fw_exceptions.h>
#include <core/model/pd_list_dataset.h>
#include <core/sql/sql_object.h>
#include <core/system/sys_pd_routines.h>

#include <QApplication>
#include <QKeyEvent>

namespace {

// Shows, edits and prints certificates of sales. In the dialog, choosers and handlers write ids
// and dates through the head and line datasets, while the checks read the working copy that
// Certificate() returns. LoadDetails keeps the id of the own organisation, and UpdatePdrVisible
// later compares the agent with it to show or hide the sub-division. ApplyChanges commits pending
// input before it checks the number and lets the base save. The list and the printed form extend
// their datasets with paths through references, which their columns and template read.
constexpr int PdrBook = 6002;

// The sums of a line: band caption, amount in the line's currency, national amount.
struct SumBand
{
    const char *caption;
    const char *amount;
    const char *national;
};

// The total is spelled "PSum", the other sums "Psum". The dialog's constructor finds the total by
// the exact text "PSumTotal", so a change of spelling here has to be made there too.
constexpr SumBand LineSums[] = {
    {"Тариф", "PsumTarif", "PsumTarifNde"},      {"Комиссия", "PsumKomis", "PsumKomisNde"},
    {"Округл", "PsumOkrugl", "PsumOkruglNde"},   {"Такса", "PsumTax", "PsumTaxNde"},
    {"Страх. сбор", "PsumStrah", "PsumStrahNde"}, {"Прочие сборы", "PsumOld", "PsumOldNde"},
    {"Штраф", "PsumFine", "PsumFineNde"},        {"ЦКС", "PsumCks", "PsumCksNde"},
    {"Итого", "PSumTotal", "PSumTotalNde"},
};

// These names are both the fields of the button columns and the keys by which the click handler
// and FormKeyDown recognise them, so the columns must be created from the same constants.
const QString CurrencyField = QStringLiteral("Currency.Kod");
const QString CarrierField = QStringLiteral("Org.KodParam");

// The master fields of the printed certificate read through its references.
const QStringList CertificatePaths {
    QStringLiteral("Org.Name"),          QStringLiteral("Org.WholeName"),      QStringLiteral("Org.UNN"),
    QStringLiteral("Org.OKPO"),          QStringLiteral("Org.MailAddress"),    QStringLiteral("Org.PhoneFax"),
    QStringLiteral("Org.KodAgent"),      QStringLiteral("Org.KodAgentStr"),    QStringLiteral("ScsReport.KolBso"),
    QStringLiteral("ScsReport.Num"),     QStringLiteral("ScsReport.DatBegin"), QStringLiteral("ScsReport.DatEnd"),
    QStringLiteral("ScsReport.DatReport"), QStringLiteral("Pdr.Name"),        QStringLiteral("Pdr.NameFull"),
    QStringLiteral("Pdr.Address"),       QStringLiteral("CurrencyNDE.Kod"),    QStringLiteral("CurrencyNDE.Name"),
    QStringLiteral("CurrencyNDE.Inword1"), QStringLiteral("CurrencyNDE.Inword3"), QStringLiteral("CurrencyNDE.Inword5"),
    QStringLiteral("CurrencyNDE.Inword1_100"), QStringLiteral("CurrencyNDE.Inword3_100"),
    QStringLiteral("CurrencyNDE.Inword5_100"),
};
// These paths start from a line, so Org here is the line's carrier, whereas Org in the list above
// is the certificate's organisation.
const QStringList LinePaths {QStringLiteral("Currency.Kod"), QStringLiteral("Currency.Name"), QStringLiteral("Org.Name"),
                             QStringLiteral("Org.Kod"), QStringLiteral("Org.KodParam"), QStringLiteral("Org.WholeName")};

} // namespace

// --- list ------------------------------------------------------------------------------------------

TFormScsAviaBuchSpr::TFormScsAviaBuchSpr(QWidget *owner, const QString &keySuffix)
    : TFormFlowDocNumDat(owner, keySuffix)
{
    DataGrid *grid = DBGrid();
    AddScsColumn(grid, QStringLiteral("Org.Name"), QStringLiteral("Агент/Представительство"), GridColumnKind::Text, 200);
    AddScsColumn(grid, QStringLiteral("Report"), QStringLiteral("По отчету"), GridColumnKind::Text, 200);
    AddScsColumn(grid, QStringLiteral("Pdr.Name"), QStringLiteral("Подразделение"), GridColumnKind::Text, 140);
}

void TFormScsAviaBuchSpr::LoadList()
{
    TFormFlowDocNumDat::LoadList();
    // The two dotted columns made in the constructor read through references, so a further column
    // of that kind needs its path added here as well.
    Dataset()->ExtendDefaultFields(GetPDClass(), {QStringLiteral("Org.Name"), QStringLiteral("Pdr.Name")});
}

// --- dialog ----------------------------------------------------------------------------------------

TFormScsAviaBuchSprDlg::TFormScsAviaBuchSprDlg(QWidget *owner, const QString &keySuffix)
    : TFormFlowDocNumDatDlg(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Справка по продаже"));
    // the process and type fields of the base are not shown here
    for (QWidget *hidden : {static_cast<QWidget *>(edpProcess), static_cast<QWidget *>(edType)})
        hidden->hide();
    // The labels need calls of their own because the loop above goes over the edits only.
    edpProcess->EditLabel()->hide();
    edType->EditLabel()->hide();
    edNum->EditLabel()->setText(QStringLiteral("Справка №"));
    edNum->move(110, 8);
    edDat->move(340, 8);
    QWidget *head = PanelHead();
    edReport = PlaceScsEdit<TbrxDBEditLabeled>(this, head, "edReport", QStringLiteral("По отчету"),
                                               QStringLiteral("Report"), 110, 34, 330);
    edReport->SetReadOnly(true);
    edReport->setProperty("KeepReadOnly", true);
    // The edit is read-only, yet leaving it is what starts the comparison of the certificate's
    // date with the report.
    edReport->DBSupport()->OnExit = [this](QWidget *) { RunGuarded([this] { edReportExit(); }); };
    edAgent = PlaceScsEdit<TbrxDBButtonEditLabeled>(this, head, "edAgent", QStringLiteral("Агент"),
                                                    QStringLiteral("Org.Name"), 110, 60, 330);
    edAgent->OnButtonClick = [this](TbrxDBButtonEdit *) { RunGuarded([this] { edAgentButtonClick(); }); };
    edAgent->DBSupport()->OnExit = [this](QWidget *) { RunGuarded([this] { edAgentExit(); }); };
    edPdr = PlaceScsEdit<TbrxDBButtonEditLabeled>(this, head, "edPdr", QStringLiteral("Подразделение"),
                                                  QStringLiteral("Pdr.Name"), 110, 86, 330);
    edPdr->OnButtonClick = [this](TbrxDBButtonEdit *) { RunGuarded([this] { edPdrButtonClick(); }); };
    edDatProv = PlaceScsEdit<TbrxDBDateEditLabeled>(this, head, "edDatProv", QStringLiteral("Дата проведения"),
                                                    QStringLiteral("DatProv"), 560, 8, 110);
    for (QWidget *edit : {static_cast<QWidget *>(edReport), static_cast<QWidget *>(edAgent),
                          static_cast<QWidget *>(edPdr), static_cast<QWidget *>(edDatProv)})
        edit->setProperty("Tag", 1);

    DataGrid *grid = DBGrid();
    AddScsColumn(grid, CurrencyField, QStringLiteral("Вал"), GridColumnKind::Button, 50, -1, false);
    AddScsColumn(grid, CarrierField, QStringLiteral("А/к перевозчик"), GridColumnKind::Button, 90, -1, false);
    for (const SumBand &sum : LineSums) {
        // One entry makes one band with two columns: "Тариф" holds PsumTarif under "Вал" and
        // PsumTarifNde under "НДЕ".
        const int band = grid->addBand(QString::fromUtf8(sum.caption));
        const bool total = QLatin1String(sum.amount) == QLatin1String("PSumTotal");
        const int amount = AddScsColumn(grid, QLatin1String(sum.amount), QStringLiteral("Вал"), GridColumnKind::Currency,
                                        80, band, total);
        const int national = AddScsColumn(grid, QLatin1String(sum.national), QStringLiteral("НДЕ"),
                                          GridColumnKind::Currency, 90, band, total);
        // the money formats: the line's currency, the national one
        GridColumn c = grid->column(amount);
        // The variable is a copy of the column, so the tag takes effect only once setColumn writes
        // it back.
        c.tag = 2;
        grid->setColumn(amount, c);
        c = grid->column(national);
        c.tag = 3;
        grid->setColumn(national, c);
    }
    grid->setBandsVisible(true);
    connect(grid, &DataGrid::buttonClicked, this, [this](int column, int, int) {
        // The index is turned into a field name at once, so the choice of handler does not depend
        // on the order of the columns.
        const QString field = DBGrid()->column(column).fieldName;
        RunGuarded([this, field] {
            if (field == CurrencyField)
                CurrencyButtonClick();
            else if (field == CarrierField)
                OrgButtonClick();
        });
    });
    ClientArea()->setMinimumSize(900, 420);
}

TFormScsAviaBuchSprDlg::~TFormScsAviaBuchSprDlg()
{
    // The exit handlers capture this, and the child widgets are destroyed only later, by the base
    // destructors. Clearing the handlers first keeps a late loss of focus from calling into a
    // dialog whose own part is already gone.
    ClearExitHandlers(this);
}

TpdScsAviaBuchSprDoc *TFormScsAviaBuchSprDlg::Certificate() const
{
    // The result is null when there is no working copy or it is of another class, so callers have
    // to test it.
    return qobject_cast<TpdScsAviaBuchSprDoc *>(WorkingCopy());
}

void TFormScsAviaBuchSprDlg::LoadDetails()
{
    TFormFlowDocNumDatDlg::LoadDetails();
    TpdOrg *own = GetCurrentOrg(GetSession());
    // Without a current organisation the id stays null, and UpdatePdrVisible then hides the
    // sub-division for every agent.
    m_ownOrgId = own ? own->GetID() : TObjectID();
}

void TFormScsAviaBuchSprDlg::FormShow()
{
    TFormFlowDocNumDatDlg::FormShow();
    UpdatePdrVisible();
}

bool TFormScsAviaBuchSprDlg::ApplyChanges()
{
    // Input still sitting in an editor has to reach the working copy before the number check reads
    // it.
    commitPendingEdits();
    // The result of the check is not looked at, so only an exception from it can stop the base
    // from saving. View mode skips it, as nothing is to be stored.
    if (TpdScsAviaBuchSprDoc *doc = Certificate(); doc && GetEditMode() != TParamsEdit::mdView)
        TpdScsAviaBuchSprDoc::CheckNumUnique(doc);
    return TFormFlowDocNumDatDlg::ApplyChanges();
}

void TFormScsAviaBuchSprDlg::UpdatePdrVisible()
{
    TpdScsAviaBuchSprDoc *doc = Certificate();
    // The null test matters: with no agent chosen and no own organisation known, both ids are null
    // and would compare as equal.
    const bool own = doc && !doc->OrgId().isNull() && doc->OrgId() == m_ownOrgId;
    edPdr->setVisible(own);
    edPdr->EditLabel()->setVisible(own);
}

void TFormScsAviaBuchSprDlg::edAgentExit()
{
    // Visibility is brought up to date before it is tested, so the focus jumps to the sub-division
    // only when the agent just entered is the own organisation.
    UpdatePdrVisible();
    if (edPdr->isVisible())
        edPdr->setFocus();
}

void TFormScsAviaBuchSprDlg::edAgentButtonClick()
{
    TpdScsAviaBuchSprDoc *doc = Certificate();
    // The head locks once there are lines, so the agent cannot be exchanged under existing sums.
    if (!doc || GetEditMode() == TParamsEdit::mdView || HeadLocked())
        return;
    RequireOrgBook();
    // The variant goes in as the present choice and comes back as the chosen id; a cancelled
    // selection returns before the head is touched.
    QVariant value = QVariant::fromValue(doc->OrgId());
    if (!SelectFromNsi(QStringLiteral("id"), value, scs_avia_books::Org))
        return;
    TPDListDataset *head = DatasetHead();
    head->Edit();
    head->SetFieldValue(QStringLiteral("OrgId"), QVariant::fromValue(VariantToObjectID(value)));
    // The edit is bound to Org.Name while OrgId was written, so it is told to show its value
    // again. The sub-division is updated here too, without waiting for the agent field to be left.
    edAgent->DBSupport()->ShowValue();
    UpdatePdrVisible();
}

void TFormScsAviaBuchSprDlg::edPdrButtonClick()
{
    // The chooser writes the id field PdrId, although the edit is bound to Pdr.Name. The button
    // does nothing in view mode or with a locked head.
    if (GetEditMode() != TParamsEdit::mdView && !HeadLocked())
        SelectNsiIntoField(DatasetHead(), PdrBook, QStringLiteral("PdrId"), false, QString(), QString(), -100,
                           QStringLiteral("1"));
}

void TFormScsAviaBuchSprDlg::edReportExit()
{
    // The report is reached only after its id proves not null, because the end date is read
    // through the reference.
    TpdScsAviaBuchSprDoc *doc = Certificate();
    if (!doc || doc->ScsReportId().isNull() || GetEditMode() == TParamsEdit::mdView)
        return;
    const TDateTime end = doc->ScsReport()->DatEnd();
    // A report without an end date, or one ending on the certificate's own date, raises no
    // question.
    if (end.isNull() || doc->Dat() == end)
        return;
    // With a report ending on day 10 and a certificate dated day 12, end is the smaller one and
    // the first text is asked; Yes sets the certificate to day 10. A certificate dated day 8 gets
    // the second text, and Yes moves it forward to day 10.
    const QString question = end < doc->Dat()
        ? QStringLiteral("Дата справки больше даты отчета о продаже.\r\nИзменить дату отправки?")
        : QStringLiteral("Дата справки меньше даты отчета о продаже.\r\nИзменить дату отправки?");
    if (AskYesNo(question, TQuestionKind::Confirmation)) {
        TPDListDataset *head = DatasetHead();
        head->Edit();
        head->SetFieldValue(QStringLiteral("Dat"), QVariant::fromValue(end));
    }
    // The new date was written through the dataset and not typed into edDat, so the edit has to be
    // refreshed.
    edDat->DBSupport()->ShowValue();
}

void TFormScsAviaBuchSprDlg::CurrencyButtonClick()
{
    TPDListDataset *lines = Dataset();
    if (!lines->Active() || !lines->GetCurrentObject() || GetEditMode() == TParamsEdit::mdView)
        return;
    // Only a browsed line is switched to editing; one already being inserted or edited keeps its
    // state.
    if (lines->State() == TPDListDataset::dsBrowse)
        lines->Edit();
    SelectNsiIntoField(lines, scs_avia_books::Currency, QStringLiteral("CurrencyId"), false, QString(), QString(), -100,
                       QStringLiteral("1"));
}

void TFormScsAviaBuchSprDlg::OrgButtonClick()
{
    TPDListDataset *lines = Dataset();
    // Both a closed dataset and a missing current line end up as null here, so one test below
    // covers them.
    auto *line = lines->Active() ? qobject_cast<TpdScsAviaBuchSprLine *>(lines->GetCurrentObject()) : nullptr;
    RequireOrgBook();
    if (!line || GetEditMode() == TParamsEdit::mdView)
        return;
    QVariant value = QVariant::fromValue(line->OrgId());
    if (!SelectFromNsi(QStringLiteral("id"), value, scs_avia_books::Org))
        return;
    // Editing starts after the selection, so a cancelled choice leaves the line in browse state.
    // CurrencyButtonClick differs: its chooser writes the field itself and needs the line in
    // editing beforehand.
    if (lines->State() == TPDListDataset::dsBrowse)
        lines->Edit();
    lines->SetFieldValue(QStringLiteral("OrgId"), QVariant::fromValue(VariantToObjectID(value)));
    // The column shows Org.KodParam, which depends on the OrgId just written, so the whole row is
    // reported as changed.
    lines->RowChanged(lines->CurrentRow());
}

void TFormScsAviaBuchSprDlg::RecountCurrentLine()
{
    TPDListDataset *lines = Dataset();
    auto *line = lines->Active() ? qobject_cast<TpdScsAviaBuchSprLine *>(lines->GetCurrentObject()) : nullptr;
    if (!line)
        return;
    // The recount works on the line object directly and bypasses the dataset, which therefore has
    // to be told about the row afterwards.
    line->Recount();
    lines->RowChanged(lines->CurrentRow());
}

bool TFormScsAviaBuchSprDlg::FormKeyDown(QKeyEvent *event)
{
    // The Enter key of the numeric pad carries KeypadModifier, so that flag is masked out.
    // Shift+Enter or Ctrl+Enter does not count.
    const bool enter = (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    // Column and focus are recorded before the base handles the key, since that handling may move
    // either of them.
    const int column = DBGrid()->currentColumn();
    const bool inCurrency = column >= 0 && DBGrid()->column(column).fieldName == CurrencyField;
    QWidget *focus = QApplication::focusWidget();
    // An in-place cell editor is a descendant of the grid; the grid itself needs the separate
    // comparison because isAncestorOf is false for the widget itself.
    const bool inGrid = focus && (focus == DBGrid() || DBGrid()->isAncestorOf(focus));
    const bool taken = TFormFlowDocNumDatDlg::FormKeyDown(event);
    // The recount follows the base handling and does not affect the returned value, which stays
    // the base's answer.
    if (enter && inCurrency && inGrid)
        RunGuarded([this] { RecountCurrentLine(); });
    return taken;
}

// --- printed certificate ---------------------------------------------------------------------------

TFormScsAviaBuchSprReport::TFormScsAviaBuchSprReport(QWidget *owner, const QString &keySuffix)
    : TFormFlowReportNumDat(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Отчет по бухгалтерской справке"));
}

void TFormScsAviaBuchSprReport::BuildData()
{
    // The base has to build the datasets before their fields can be extended.
    TFormFlowReportNumDat::BuildData();
    Dataset()->ExtendDefaultFields(GetPDClass(), CertificatePaths);
    TPDListDataset *detail = DetailDataset();
    // The detail dataset holds lines, not certificates, so the line class is named instead of
    // GetPDClass(). An inactive one is left alone.
    if (detail->Active())
        detail->ExtendDefaultFields(&TpdScsAviaBuchSprLine::staticMetaObject, LinePaths);
}
