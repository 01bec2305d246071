// The cash book's list, dialog and report of a day.
#include "scs_kassa_book_forms.h"

#include <sales/reports/scs_pd_money_kassir.h>
#include <sales/reports/scs_pd_sp_money_kassa_book.h>

#include <flow/windows/flow_dlg_registry.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_currency.h>
#include <refbooks/windows/sprstd_grid_columns.h>
#include <reports/windows/form_base_report_period.h>

#include <forms/base/form_base_mdi.h>
#include <forms/base/params_edit.h>
#include <forms/controls/brx_controls.h>
#include <forms/controls/labeled_edits.h>
#include <forms/grid/data_grid.h>
#include <forms/lists/brx_db_grid.h>
#include <forms/lists/nsi_select.h>

#include <core/base/fw_exceptions.h>
#include <core/model/dmsession.h>
#include <core/model/pd_list_dataset.h>
#include <core/system/sys_common_rights.h>

#include <QBoxLayout>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace {

// Builds three windows over the cash book: a list of sheets, a dialog for one sheet and a grid
// report for one day and currency. In the dialog the lines are filled or released by the sheet
// object, after which afterLinesChanged redraws them and remembers the change, so that done can
// roll the session back when the dialog closes without OK. The report works in two steps:
// CheckParams accepts the date and currency and sets m_ready, and BuildReportData loads rows only
// when that flag is set. Registration puts the list and the report in one registry and the dialog
// in another.
constexpr int CurrencyBook = 6009;

// One grid column as plain literals. The field name is read as Latin-1 and the caption as UTF-8,
// so Cyrillic may stand only in the caption.
struct TBandColumn
{
    const char *field;
    const char *caption;
    GridColumnKind kind;
};

// The columns under their bands, each band given by its caption and its columns.
void addBands(DataGrid *grid, const QList<std::pair<QString, QList<TBandColumn>>> &bands)
{
    // Each band is created before its columns, because a column is tied to it by the index addBand
    // returns. Text columns are 160 wide, the others 90.
    for (const auto &[caption, columns] : bands) {
        const int band = grid->addBand(caption);
        for (const TBandColumn &c : columns)
            grid->setColumnBand(AddListColumn(grid, QLatin1String(c.field), QString::fromUtf8(c.caption), c.kind,
                                              c.kind == GridColumnKind::Text ? 160 : 90, true),
                                band);
    }
}

} // namespace

// --- the list ---------------------------------------------------------------------------------------

TFormScsSpKassaBook::TFormScsSpKassaBook(QWidget *owner, const QString &keySuffix)
    : TFormFlowDocNumDat(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Кассовая книга"));
    DataGrid *grid = DBGrid();
    // the document's own columns first, under "Документ"
    const int document = grid->addBand(QStringLiteral("Документ"));
    // At this point the grid holds only the columns made by the base class, so the loop gathers
    // exactly those. Run after the additions below, it would also pull the sum columns into this
    // band.
    for (int c = 0; c < grid->columnCount(); ++c)
        grid->setColumnBand(c, document);
    grid->setColumnBand(AddListColumn(grid, QStringLiteral("Currency.Kod"), QStringLiteral("Валюта"),
                                      GridColumnKind::Text, 60, true),
                        document);
    grid->setColumnBand(AddListColumn(grid, QStringLiteral("Course"), QStringLiteral("Курс"), GridColumnKind::Number,
                                      80, true),
                        document);
    using K = GridColumnKind;
    // The sums come in pairs, currency and national money, under one band per stage of the day;
    // the rate difference has a single column. The field names have to match the list's data,
    // since the columns are bound by name alone.
    addBands(grid, {{QStringLiteral("Остаток нач."), {{"PsumCurrIn", "Вал.", K::Currency}, {"PsumNdeIn", "Нде", K::Currency}}},
                    {QStringLiteral("Поступление"),
                     {{"PsumCurrOborotIn", "Вал.", K::Currency}, {"PsumNdeOborotIn", "НДЕ", K::Currency}}},
                    {QStringLiteral("Выбытие"),
                     {{"PsumCurrOborotOut", "Вал.", K::Currency}, {"PsumNdeOborotOut", "НДЕ", K::Currency}}},
                    {QStringLiteral("Остаток кон."), {{"PsumCurrOut", "Вал.", K::Currency}, {"PsumNdeOut", "НДЕ", K::Currency}}},
                    {QStringLiteral("Прочее"), {{"PsumCourseRazn", "Курс. разн.", K::Currency}}}});
}

// --- the dialog --------------------------------------------------------------------------------------

namespace {

// Puts a button into the form's bottom panel at the given layout position. If the panel has no box
// layout, the button is still its child and is freed with it, but nobody places it.
QPushButton *addBottomButton(TFormBaseDB *form, const char *name, const QString &caption, int at)
{
    auto *button = new QPushButton(caption, form->BottomPanel());
    button->setObjectName(QLatin1String(name));
    // In a dialog a push button is auto-default, so Enter in an input field could press it; here
    // that would rebuild or clear the lines by accident.
    button->setAutoDefault(false);
    if (auto *layout = qobject_cast<QBoxLayout *>(form->BottomPanel()->layout()))
        layout->insertWidget(at, button);
    return button;
}

// Makes a labelled edit of either kind at a fixed place in the head panel and binds it to a field
// of the head dataset. With a height of 22, the tops 8 and 34 used below leave a gap of 4 between
// the two edits (8 + 22 = 30).
template <class Edit>
Edit *placeHeadEdit(TFormBaseDB *form, QWidget *head, const char *name, const QString &caption, const QString &field,
                    int top)
{
    auto *edit = new Edit(head);
    edit->setObjectName(QLatin1String(name));
    edit->setGeometry(470, top, 100, 22);
    edit->EditLabel()->setText(caption);
    edit->SetLabelPosition(TEditLabelLink::lpLeft);
    edit->SetDataSource(form->DatasetHead());
    edit->SetDataField(field);
    edit->setProperty("Tag", 1);
    return edit;
}

} // namespace

TFormScsSpKassaBookDlg::TFormScsSpKassaBookDlg(QWidget *owner, const QString &keySuffix)
    : TFormFlowDocNumDatDlg(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Кассовая книга"));
    edpCurrency = placeHeadEdit<TbrxDBButtonEditLabeled>(this, PanelHead(), "edpCurrency", QStringLiteral("Валюта"),
                                                         QStringLiteral("Currency.Kod"), 8);
    // The edit shows the currency's code, but the value to be stored is the id; the refresh list
    // names both fields, so the shown code follows a changed id.
    edpCurrency->SetSelectFieldID(QStringLiteral("CurrencyId"));
    edpCurrency->SetSelectFieldRefresh(QStringLiteral("CurrencyId;Currency.Kod"));
    edpCurrency->OnButtonClick = [this](TbrxDBButtonEdit *) { RunGuarded([this] { edpCurrencyButtonClick(); }); };
    edCourse = placeHeadEdit<TbrxDBEditLabeled>(this, PanelHead(), "edCourse", QStringLiteral("Курс"),
                                                QStringLiteral("Course"), 34);
    // The positions count on this order: the first button goes in at 1, and the second at 2 lands
    // directly to its right.
    btGenerate = addBottomButton(this, "btGenerate", QStringLiteral("Сформировать"), 1);
    btnClear = addBottomButton(this, "btnClear", QStringLiteral("Очистить"), 2);
    connect(btGenerate, &QPushButton::clicked, this, [this] { RunGuarded([this] { btGenerateClick(); }); });
    connect(btnClear, &QPushButton::clicked, this, [this] { RunGuarded([this] { btnClearClick(); }); });

    // the lines change only through the two buttons
    DBGrid()->setReadOnly(true);
    // The read-only grid deals with its cells; the row actions are separate, so each of the four
    // is given an empty handler as well.
    for (const char *action : {"aInsert", "aCopy", "aEdit", "aDelete"})
        SetActionHandler(QLatin1String(action), {});
    DataGrid *grid = DBGrid();
    using K = GridColumnKind;
    addBands(grid, {{QStringLiteral("Билетные кассы"), {{"Mol.Name", "Мол", K::Text}, {"Mol.TabNum", "№ кассира", K::Text}}},
                    {QStringLiteral("Нач. сальдо"), {{"PSumCurrIn", "Вал.", K::Currency}, {"PSumNdeIn", "НДЕ", K::Currency}}},
                    {QStringLiteral("Приход"),
                     {{"PSumCurrOborotIn", "Вал.", K::Currency}, {"PSumNdeOborotIn", "НДЕ", K::Currency}}},
                    {QStringLiteral("Расход"),
                     {{"PSumCurrOborotOut", "Вал.", K::Currency}, {"PSumNdeOborotOut", "НДЕ", K::Currency}}},
                    {QStringLiteral("Кон. сальдо"), {{"PSumCurrOut", "Вал.", K::Currency}, {"PSumNdeOut", "НДЕ", K::Currency}}},
                    {QStringLiteral("Курсовая разница"), {{"PsumCourseRazn", "Курсовая разница", K::Currency}}}});
}

// The working copy seen as a cash book sheet, or null when there is none or it is of another
// class. Callers test for null before they use it.
TpdScsMoneyKassaBook *TFormScsSpKassaBookDlg::Sheet() const
{
    return qobject_cast<TpdScsMoneyKassaBook *>(WorkingCopy());
}

// Opens the currency book on the sheet's present currency and stores the choice by one of two
// ways, depending on the state of the head dataset. Nothing happens without a sheet, with a locked
// head or when the chooser is cancelled.
void TFormScsSpKassaBookDlg::edpCurrencyButtonClick()
{
    TpdScsMoneyKassaBook *sheet = Sheet();
    if (!sheet || HeadLocked())
        return;
    QVariant value = QVariant::fromValue(sheet->CurrencyId());
    if (!SelectFromNsi(QStringLiteral("ID"), value, CurrencyBook))
        return;
    const QVariant id = QVariant::fromValue(VariantToObjectID(value));
    TPDListDataset *head = DatasetHead();
    // While the head is being edited, the new id goes through the dataset and joins the other
    // pending values. Otherwise it is set on the sheet itself, and the head row has to be told, or
    // the field would go on showing the old code.
    if (head->Active() && head->State() != TPDListDataset::dsBrowse) {
        head->SetFieldValue(QStringLiteral("CurrencyId"), id);
    } else {
        sheet->SetCurrencyId(VariantToObjectID(value));
        if (head->Active())
            head->RowChanged(head->CurrentRow());
    }
}

// The common end of both buttons: records that the lines differ from what was opened, reloads them
// and redraws the head, whose sums depend on them. The flag is set first, so done still rolls back
// if a later step here fails.
void TFormScsSpKassaBookDlg::afterLinesChanged()
{
    m_linesChanged = true;
    RefreshLines();
    TPDListDataset *head = DatasetHead();
    if (head->Active()) {
        head->RowChanged(head->CurrentRow());
        // Outside view mode the head is left in an edit state, even though the change came through
        // the sheet and not through a field.
        if (head->State() == TPDListDataset::dsBrowse && GetEditMode() != TParamsEdit::mdView)
            head->Edit();
    }
}

void TFormScsSpKassaBookDlg::btGenerateClick()
{
    TpdScsMoneyKassaBook *sheet = Sheet();
    if (!sheet || GetEditMode() == TParamsEdit::mdView)
        return;
    // Values still being typed in the head are committed before the build, which works on the
    // sheet and not on the edits.
    commitPendingEdits();
    // in the dialog's transaction: nothing is committed before OK
    sheet->Build();
    afterLinesChanged();
}

void TFormScsSpKassaBookDlg::btnClearClick()
{
    TpdScsMoneyKassaBook *sheet = Sheet();
    if (!sheet || GetEditMode() == TParamsEdit::mdView)
        return;
    // Pending edits are committed before the rows are released, in the same order as for a build.
    commitPendingEdits();
    sheet->ReleaseRows();
    afterLinesChanged();
}

// Lets the base class close the dialog first and only then decides whether the session must be
// rolled back. A dialog that is still visible was refused its closing: the change flag then stays
// set for the next attempt.
void TFormScsSpKassaBookDlg::done(int result)
{
    TFormFlowDocNumDatDlg::done(result);
    if (isVisible())
        return;
    // Closed other than by OK after a build or a clear: the booked rows, and a sheet stored for
    // them, go back with the dialog's transaction, whoever opened it. The dialog's own result
    // counts: a Cancel whose save question was answered Yes closed it through OK.
    if (std::exchange(m_linesChanged, false) && QDialog::result() != mrOk) {
        GetSession()->Rollback();
        // After the rollback the lines in memory no longer match the base, so they are dropped.
        // The sheet is asked for again here because there may be none by this time.
        if (TpdScsMoneyKassaBook *sheet = Sheet())
            sheet->FreeLines();
    }
}

// --- the report of a day ---------------------------------------------------------------------------------

TFormScsSpKassaBuck::TFormScsSpKassaBuck(QWidget *owner, const QString &keySuffix)
    : TFormBaseReport(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Кассовая книга"));
    ReportMode = 1;
    auto *group = new QGroupBox(QStringLiteral("Параметры"), SettingsPage());
    auto *form = new QFormLayout(group);
    edpDat = new TReportDateEdit(group);
    edpDat->setObjectName(QStringLiteral("edpDat"));
    form->addRow(QStringLiteral("Дата"), edpDat);
    edpCurrency = new TbrxButtonEdit(group);
    edpCurrency->setObjectName(QStringLiteral("edpCurrency"));
    form->addRow(QStringLiteral("Валюта"), edpCurrency);
    // The settings page may already have a vertical layout from the base class; a second one can't
    // be set on the same widget, so a new one is made only when none is found.
    auto *layout = qobject_cast<QVBoxLayout *>(SettingsPage()->layout());
    if (!layout)
        layout = new QVBoxLayout(SettingsPage());
    layout->insertWidget(0, group);
    layout->addStretch(1);
    // The working date is filled in before textChanged is connected, so this first value does not
    // count as a change by the user.
    edpDat->SetDate(GetDateWork(GetSession()));
    connect(edpDat, &QLineEdit::textChanged, this, [this] { NeedsRefresh = true; });
    connect(edpCurrency, &GridButtonEdit::buttonClicked, this,
            [this](int) { RunGuarded([this] { edpCurrencyButtonClick(); }); });
    // A code that can't be found sends the focus back to the field, so the user stays there until
    // the code is known or chosen by the button.
    connect(edpCurrency->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        RunGuarded([this] {
            if (!edpCurrencyExit())
                edpCurrency->lineEdit()->setFocus();
        });
    });
    Grid()->setReadOnly(true);
    const struct
    {
        const char *field;
        const char *caption;
        GridColumnKind kind;
    } columns[] = {{"MolName", "Билетные кассы", GridColumnKind::Text},
                   {"MolNum", "№ кассира", GridColumnKind::Text},
                   {"PSumCurrIn", "На начало", GridColumnKind::Currency},
                   {"PSumCurrOborotIn", "Приход", GridColumnKind::Currency},
                   {"PSumCurrOborotOut", "Расход", GridColumnKind::Currency},
                   {"PSumCurrOut", "На конец", GridColumnKind::Currency}};
    for (const auto &c : columns)
        AddListColumn(Grid(), QLatin1String(c.field), QString::fromUtf8(c.caption), c.kind,
                      c.kind == GridColumnKind::Text ? 180 : 100, true);
}

TFormScsSpKassaBuck::~TFormScsSpKassaBuck() = default;

// Callers get an object in every case, made on the form's session; whether a currency has been
// picked is told by HasID, not by a null pointer.
TpdCurrency *TFormScsSpKassaBuck::Currency()
{
    if (!m_currency)
        m_currency = std::make_unique<TpdCurrency>(GetSession());
    return m_currency.get();
}

bool TFormScsSpKassaBuck::CheckParams()
{
    TFormBaseReport::CheckParams();
    // Cleared before the test, so an earlier success can't let BuildReportData run with values
    // that are now refused.
    m_ready = false;
    // refused as the raised error, shown where the page change asked for the check
    if (!Currency()->HasID() || edpDat->Date().value <= 0)
        return RunGuarded([] { throw EFWError(QString::fromUtf8(ScsBuckNoParamsText)); });
    m_ready = true;
    return true;
}

int TFormScsSpKassaBuck::GetPageFlags() const
{
    return FlagGrid;
}

void TFormScsSpKassaBuck::BuildReportData()
{
    if (!m_ready)
        return;
    // Date and currency are read from the form at this moment; no copies from CheckParams are
    // kept.
    SetDataList(TpdScsMoneyKassirList::CreateByDateCurrency(GetSession(), edpDat->Date(), Currency()->GetID()));
}

void TFormScsSpKassaBuck::GetMacroValue(const QString &name, QString &value)
{
    TFormBaseReport::GetMacroValue(name, value);
    // The base class answers first, and this form then overrides only the macro "Dat", in any
    // letter case: 7 March 2024 gives "07.03.2024", and a date of zero or less gives an empty
    // text.
    if (name.compare(QLatin1String("Dat"), Qt::CaseInsensitive) == 0) {
        const TDateTime date = edpDat->Date();
        value = date.value > 0 ? date.toDate().toString(QStringLiteral("dd.MM.yyyy")) : QString();
    }
}

void TFormScsSpKassaBuck::edpCurrencyButtonClick()
{
    // The book's node is looked up before the chooser is opened, so a missing book is reported
    // with its own message.
    if (!FindTreeNodeByNum(CurrencyBook, QString())) {
        QMessageBox::critical(this, QStringLiteral("Ошибка"), QString::fromUtf8(ScsBuckNoCurrencyBookText),
                              QMessageBox::Ok);
        return;
    }
    QVariant value = QVariant::fromValue(Currency()->GetID());
    if (!SelectFromNsi(QStringLiteral("ID"), value, CurrencyBook))
        return;
    // The same object is loaded anew, which keeps pointers from Currency() valid. An answer
    // without a stored currency empties the field.
    Currency()->Load(VariantToObjectID(value));
    edpCurrency->setText(Currency()->HasID() ? Currency()->Kod() : QString());
    NeedsRefresh = true;
}

bool TFormScsSpKassaBuck::edpCurrencyExit()
{
    const QString code = edpCurrency->text().trimmed();
    // A code equal to the loaded one, whatever its letter case, needs no query and leaves
    // NeedsRefresh alone; leaving an unchanged field is therefore no change.
    if (Currency()->HasID() && code.compare(Currency()->Kod(), Qt::CaseInsensitive) == 0)
        return true;
    // The lookup returns an object owned here, even for an unknown code; HasID tells the two
    // apart. On failure the currency loaded before is kept, and on success the field takes the
    // code as stored in the book.
    std::unique_ptr<TpdCurrency> found(TpdCurrency::CreateByKod(GetSession(), code));
    if (!found->HasID())
        return false;
    Currency()->Load(found->GetID());
    edpCurrency->setText(Currency()->Kod());
    NeedsRefresh = true;
    return true;
}

// --- registration ----------------------------------------------------------------------------------------

void RegisterScsKassaBookForms()
{
    // Classes already present under their name are skipped, so a repeated call registers nothing
    // twice.
    for (const QMetaObject *cls : {&TFormScsSpKassaBook::staticMetaObject, &TFormScsSpKassaBuck::staticMetaObject})
        if (!LookupFormClass(QLatin1String(cls->className())))
            RegisterFormClass(cls, QStringLiteral("Кассовая книга"));
    if (!FindFlowDlgForm(QLatin1String(TFormScsSpKassaBookDlg::staticMetaObject.className()), true))
        RegisterFlowDlgForm(&TFormScsSpKassaBookDlg::staticMetaObject, QStringLiteral("Кассовая книга"));
}

void UnregisterScsKassaBookForms()
{
    UnregisterFormClass(&TFormScsSpKassaBook::staticMetaObject);
    UnregisterFormClass(&TFormScsSpKassaBuck::staticMetaObject);
    UnregisterFlowDlgForm(&TFormScsSpKassaBookDlg::staticMetaObject);
}
