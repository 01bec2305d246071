// The direction list and the countries dialog of a direction.
#include "avia_direction_forms.h"

#include "avia_list_support.h"

#include <avia/avia_airport.h>
#include <avia/avia_direction.h>

#include <refbooks/sprstd_country.h>

#include <forms/lists/brx_db_grid.h>
#include <forms/grid/data_grid.h>
#include <forms/lists/nsi_select.h>
#include <forms/base/params_edit.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/model/dmsession.h>
#include <core/model/fw_list.h>
#include <core/model/pd_list_dataset.h>
#include <core/system/sys_pd_routines.h>

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>

#include <algorithm>

namespace {

// Lists flight directions with their airports and lets the user edit the countries each one
// crosses. A grid column maps to an airport position through this array, so its order is the
// position order, with the departure at 0. Airport changes go through putAirport, and the
// beforePost handler checks the whole row. The countries dialog holds two lists, the countries
// outside and inside the direction, and moves objects between them in memory. Its ApplyChanges
// rewrites the stored country rows and the summary text, after which EditCountries refreshes the
// row in the list.
const char *const AirportFields[TpdNaprRoute::StoredPositions] = {
    "AirportOutName", "AirportIn1Name", "AirportIn2Name", "AirportIn3Name", "AirportIn4Name",
    "AirportIn5Name", "AirportIn6Name", "AirportIn7Name", "AirportIn8Name", "AirportIn9Name"};

// The distance in the shortest general form with the workstation's decimal separator.
QString distanceText(double km)
{
    // Group separators are left out, so 1250 stays 1250 in every locale, and 350.5 becomes 350,5
    // where the comma is the decimal separator.
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(km, 'g', 15);
}

// The positions must be filled from the departure on without a gap.
void checkNoGaps(TpdNaprRoute *direction)
{
    // For each empty position any later filled one is an error. With positions 0, 1 and 3 filled,
    // p = 2 is empty and 3 is found, so it throws. Trailing empty positions pass, and so does a
    // direction with no airports at all.
    for (int p = 0; p < TpdNaprRoute::Positions - 1; ++p) {
        if (!direction->GetAirportID(p).isNull())
            continue;
        for (int later = p + 1; later < TpdNaprRoute::Positions; ++later)
            if (!direction->GetAirportID(later).isNull())
                throw EFWError(QStringLiteral("Аэропорта заполнены некоректно."));
    }
}

} // namespace

// --- directions -----------------------------------------------------------------------------------

TFormNaprRoute::TFormNaprRoute(QWidget *owner, const QString &keySuffix)
    : TFormAviaLinkedList(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Направления"));
    DataGrid *grid = DBGrid();
    const int number = grid->addRowNumberColumn();
    GridColumn n = grid->column(number);
    // The column is taken as a copy, so the change takes effect only through setColumn.
    n.tabStop = false;
    grid->setColumn(number, n);
    grid->addColumn(QStringLiteral("Num"), QStringLiteral("№"), GridColumnKind::Text, 60);
    grid->addColumn(QStringLiteral("Info"), QStringLiteral("Описание"), GridColumnKind::Text, 220);
    for (int p = 0; p < TpdNaprRoute::StoredPositions; ++p)
        grid->addColumn(QLatin1String(AirportFields[p]),
                        p == 0 ? QStringLiteral("А/п вылета") : QStringLiteral("А/п %1").arg(p),
                        GridColumnKind::Button, 80);
    grid->addColumn(QStringLiteral("Country"), QStringLiteral("Страны"), GridColumnKind::Button, 160);
    grid->addColumn(QStringLiteral("DatClose"), QStringLiteral("Дата закрытия рейса"), GridColumnKind::Date, 90);
    grid->setColumnVisible(grid->addColumn(QStringLiteral("Owner"), QStringLiteral("owner"), GridColumnKind::Text, 80),
                           false);
    grid->setColumnVisible(
        grid->addColumn(QStringLiteral("ChangeTime"), QStringLiteral("Изменен."), GridColumnKind::DateTime, 100), false);
    AddLinkColumns();
    // Looked up after AddLinkColumns, since none of the columns added above has the field ID or
    // LinkID.
    const int id = grid->columnByField(QStringLiteral("ID"));
    grid->setColumnCaption(id, QStringLiteral("Идентификатор"));
    grid->moveColumn(id, 1);
    grid->setColumnCaption(grid->columnByField(QStringLiteral("LinkID")), QStringLiteral("Ссылка"));
    // a column without a field (the row number) passes the cursor on to the next one
    connect(grid, &DataGrid::currentColumnChanged, this, [this](int column, int) {
        DataGrid *g = DBGrid();
        if (column < 0 || !g->column(column).fieldName.isEmpty())
            return;
        // The next column is searched among the visible ones in their shown order, so hidden
        // columns are skipped. When there is none to the right, the cursor stays where it is.
        const QList<int> shown = g->visibleColumns();
        const int at = int(shown.indexOf(column));
        if (at >= 0 && at + 1 < shown.size())
            g->setCurrentSourceRow(g->currentSourceRow(), shown.at(at + 1));
    });
    // One handler serves all button columns: an airport field gives its position, and any other
    // field gives -1 and is then compared with Country.
    connect(grid, &DataGrid::buttonClicked, this, [this](int column, int, int) {
        const QString field = DBGrid()->column(column).fieldName;
        const int position = AirportPosition(field);
        if (position >= 0)
            RunGuarded([this, position] { ChooseAirport(position); });
        else if (field == QLatin1String("Country"))
            RunGuarded([this] { EditCountries(); });
    });
    // Runs before a row is stored. Gaps refuse the row outright, while an equal set of airports
    // only asks. BuildInfo comes last so that the description is made from airports that passed
    // both checks.
    connect(Dataset(), &TPDListDataset::beforePost, this, [this] {
        auto *direction = qobject_cast<TpdNaprRoute *>(Dataset()->GetCurrentObject());
        if (!direction)
            return;
        if (!RunGuarded([direction] { checkNoGaps(direction); })) {
            Dataset()->AbortOperation();
            return;
        }
        if (direction->ExistsSameAirports()
            && !AskYesNo(QStringLiteral("Такое направление уже существует. Сохранить?"), TQuestionKind::Confirmation)) {
            Dataset()->AbortOperation();
            return;
        }
        direction->BuildInfo();
    });
}

// The reverse of AirportFields: AirportIn3Name gives 3, and a field that is not an airport gives
// -1, which callers use to tell the columns apart.
int TFormNaprRoute::AirportPosition(const QString &field)
{
    for (int p = 0; p < TpdNaprRoute::StoredPositions; ++p)
        if (field == QLatin1String(AirportFields[p]))
            return p;
    return -1;
}

// The list parameter means something different for each ListType, so each case converts it in its
// own way before building the list.
void TFormNaprRoute::CreateListByType()
{
    TDMSession *session = GetSession();
    const QVariant param = GetListParam();
    switch (ListType) {
    case 1:
        SetList(TpdNaprRouteList::CreateByRoute(session, StrToID(param.toString())));
        break;
    // The text is put in upper case before it goes to the query as Info.
    case 2:
        SetList(TPDList::CreateBySQLFile(&TpdNaprRouteList::staticMetaObject, session, &TpdNaprRoute::staticMetaObject,
                                         param.toString().toUpper(), QStringLiteral("Info"),
                                         QStringLiteral("CreateLikeInfo")));
        break;
    // Converted to a number so that the query receives an integer; text that is no number becomes
    // 0.
    case 3:
        SetList(TPDList::CreateBySQLFile(&TpdNaprRouteList::staticMetaObject, session, &TpdNaprRoute::staticMetaObject,
                                         QVariant::fromValue(param.toString().trimmed().toLongLong()),
                                         QStringLiteral("ReportID"), QStringLiteral("CreateByReportID")));
        break;
    default:
        CreateListByFilter();
        break;
    }
}

// The common end of choosing and clearing an airport; a null id empties the position. Callers
// check the range first, because position indexes the array below without a test.
void TFormNaprRoute::putAirport(int position, TObjectID id)
{
    TPDListDataset *ds = Dataset();
    auto *direction = qobject_cast<TpdNaprRoute *>(ds->GetCurrentObject());
    if (!direction)
        return;
    // The row goes into editing before the object changes, so the change belongs to an edit that
    // can be posted or cancelled.
    EditRow(ds);
    direction->SetAirport(position, id);
    // the stored id follows the position, so the row counts as edited and shows the new code
    static const char *const ids[TpdNaprRoute::StoredPositions] = {
        "AirportOutID", "AirportIn1ID", "AirportIn2ID", "AirportIn3ID", "AirportIn4ID",
        "AirportIn5ID", "AirportIn6ID", "AirportIn7ID", "AirportIn8ID", "AirportIn9ID"};
    ds->SetFieldValue(QLatin1String(ids[position]), QVariant::fromValue(id));
}

void TFormNaprRoute::ChooseAirport(int position)
{
    TPDListDataset *ds = Dataset();
    auto *direction = qobject_cast<TpdNaprRoute *>(ds->GetCurrentObject());
    if (!ds->Active() || ListReadOnly() || !direction || position < 0 || position >= TpdNaprRoute::StoredPositions)
        return;
    const TObjectID current = direction->GetAirportID(position);
    // An empty position starts the selection with an invalid value instead of a null id, so
    // nothing is preselected.
    QVariant value = current.isNull() ? QVariant() : QVariant::fromValue(current);
    if (!SelectFromNsi(QStringLiteral("ID"), value, avia_books::Airport))
        return;
    putAirport(position, StrToID(FirstChosen(value).toString()));
}

// Clearing a position in the middle leaves a gap for the moment. It is not refused here but when
// the row is posted, so the user can fill the position again first.
void TFormNaprRoute::ClearAirport(int position)
{
    if (Dataset()->Active() && !ListReadOnly() && position >= 0 && position < TpdNaprRoute::StoredPositions)
        putAirport(position, TObjectID());
}

bool TFormNaprRoute::FormKeyDown(QKeyEvent *event)
{
    if (TFormAviaLinkedList::FormKeyDown(event))
        return true;
    QWidget *focus = QApplication::focusWidget();
    // Backspace clears an airport only while the grid has the focus and no cell editor is open;
    // inside an editor it must go on deleting characters.
    if (event->key() != Qt::Key_Backspace || !focus || !DBGrid()->isAncestorOf(focus) || DBGrid()->currentEditor())
        return false;
    const int column = DBGrid()->currentColumn();
    const int position = column >= 0 ? AirportPosition(DBGrid()->column(column).fieldName) : -1;
    // Other columns leave the key unhandled, so it passes on as usual.
    if (position < 0)
        return false;
    ClearAirport(position);
    return true;
}

void TFormNaprRoute::EditCountries()
{
    TPDListDataset *ds = Dataset();
    auto *direction = qobject_cast<TpdNaprRoute *>(ds->GetCurrentObject());
    if (!ds->Active() || !direction)
        return;
    // the country rows need the direction stored first
    if (!direction->HasID()) {
        // Posting runs the beforePost checks and may be refused. The current object is therefore
        // fetched again, and without an id there is nothing the country rows could refer to.
        ds->Post();
        direction = qobject_cast<TpdNaprRoute *>(ds->GetCurrentObject());
        if (!direction || !direction->HasID())
            return;
    }
    // A read-only list still opens the dialog, but for viewing, and the row is then left untouched
    // whatever the dialog returns.
    const int mode = ListReadOnly() ? TParamsEdit::mdView : TParamsEdit::mdEdit;
    if (TFormBaseDB::Execute(&TFormCountryRoute::staticMetaObject, direction, mode, GetSession(),
                             QVariant::fromValue(direction->GetID()))
        != TFormBase::mrOk || mode == TParamsEdit::mdView)
        return;
    // The dialog has replaced the country rows, so the list this object holds is dropped before
    // Country() is read into the grid.
    EditRow(ds);
    direction->SetModified(true);
    direction->DropCountryList();
    ds->SetFieldValue(QStringLiteral("Country"), direction->Country());
}

// --- country grids --------------------------------------------------------------------------------

TFrameCountry::TFrameCountry(QWidget *owner, const QString &name)
    : TFrameBaseGrid(owner, name)
{
    DataGrid *grid = DBGrid();
    GridColumn kod;
    kod.fieldName = QStringLiteral("Kod");
    kod.caption = QStringLiteral("Код ИАТА");
    kod.editor.editorKind = QStringLiteral("UpperCase");
    kod.editor.maxLength = 2;
    kod.width = 60;
    grid->addColumn(kod);
    // Starts as a copy of the first column and so inherits its width and upper-case editor; only
    // the field, caption and length differ.
    GridColumn digital = kod;
    digital.fieldName = QStringLiteral("KodDigital");
    digital.caption = QStringLiteral("Код");
    digital.editor.maxLength = 3;
    grid->addColumn(digital);
    grid->addColumn(QStringLiteral("Name"), QStringLiteral("Название"), GridColumnKind::Text, 160);
    grid->setColumnReadOnly(grid->addColumn(QStringLiteral("CurrencyFullName"), QStringLiteral("Валюта"),
                                            GridColumnKind::Text, 120),
                            true);
    grid->addColumn(QStringLiteral("KM"), QStringLiteral("Км."), GridColumnKind::Number, 70);
    // countries leave a grid only by moving to the other one
    SetActionHandler(QStringLiteral("aDelete"), [] {});
    if (QAction *item = MenuItem(QStringLiteral("pmDelete")))
        item->setVisible(false);
}

// Keeps a plain pointer and does not own the list. Whoever passes it must call this again with
// nullptr before destroying it, as the countries dialog does.
void TFrameCountry::SetCountries(TPDList *list)
{
    m_list = list;
    Reopen();
}

// The dataset is closed before its list is exchanged and opened again only if there is one, so a
// null list leaves the grid empty.
void TFrameCountry::Reopen()
{
    FDataset()->Close();
    FDataset()->SetPDList(m_list);
    if (m_list)
        FDataset()->Open();
}

// --- countries of a direction ---------------------------------------------------------------------

TFormCountryRoute::TFormCountryRoute(QWidget *owner, const QString &keySuffix)
    : TdlgBaseDetails2(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Страны"));
    resize(760, 420);
    auto *layout = new QHBoxLayout(ClientArea());
    LeftGroup = new QGroupBox(QStringLiteral("Справочник стран"), ClientArea());
    RightGroup = new QGroupBox(QStringLiteral("Страны по участку"), ClientArea());
    LeftFrame = new TFrameCountry(LeftGroup, QStringLiteral("FrameCountryLeft"));
    RightFrame = new TFrameCountry(RightGroup, QStringLiteral("FrameCountryRight"));
    // Both sides are laid out alike, the directory of countries on the left and those of the
    // direction on the right.
    for (auto [group, frame] : {std::pair{LeftGroup, LeftFrame}, std::pair{RightGroup, RightFrame}}) {
        auto *box = new QHBoxLayout(group);
        box->setContentsMargins(2, 2, 2, 2);
        box->addWidget(frame);
        layout->addWidget(group);
    }
    DataGrid *left = LeftFrame->DBGrid();
    DataGrid *right = RightFrame->DBGrid();
    // the left grid shows the digital code and the name
    for (const char *field : {"Kod", "CurrencyFullName", "KM"})
        left->setColumnVisible(left->columnByField(QLatin1String(field)), false);
    for (const char *field : {"Kod", "CurrencyFullName"})
        right->setColumnVisible(right->columnByField(QLatin1String(field)), false);
    // Gives a frame one move command, as a shortcut and as an item of its menu.
    auto addMove = [this](TFrameCountry *frame, const QString &text, const QKeySequence &keys, bool toRight, bool all) {
        auto *action = new QAction(text, frame);
        action->setShortcut(keys);
        // Both frames use Return and Shift+Return. Limiting the shortcut to the frame and its
        // children lets the focus decide the direction of the move; with a window-wide context the
        // equal keys would be ambiguous.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        frame->addAction(action);
        frame->pmMainMenu()->addAction(action);
        connect(action, &QAction::triggered, this, [this, toRight, all] {
            RunGuarded([this, toRight, all] { all ? MoveAll(toRight) : MoveSelected(toRight); });
        });
    };
    addMove(LeftFrame, QStringLiteral("------>"), QKeySequence(Qt::Key_Return), true, false);
    addMove(LeftFrame, QStringLiteral("------>>"), QKeySequence(Qt::SHIFT | Qt::Key_Return), true, true);
    addMove(RightFrame, QStringLiteral("<-------"), QKeySequence(Qt::Key_Return), false, false);
    addMove(RightFrame, QStringLiteral("<<-----"), QKeySequence(Qt::SHIFT | Qt::Key_Return), false, true);
    // Each pass treats one grid as the source and the other as the target, so the two passes
    // together allow dragging both ways.
    for (auto [frame, toRight] : {std::pair{LeftFrame, true}, std::pair{RightFrame, false}}) {
        DataGrid *grid = frame->DBGrid();
        DataGrid *other = toRight ? right : left;
        connect(grid, &DataGrid::rowActivated, this,
                [this, toRight](int, int) { RunGuarded([this, toRight] { MoveSelected(toRight); }); });
        grid->setDragRowsEnabled(true);
        // a grid takes rows only from the other one, and moves them itself
        other->setDropsEnabled(true);
        other->setMoveDroppedRows(false);
        other->setDropHook([grid](const GridDrop &drop) { return drop.sourceGrid == grid; });
        // The drop serves as a signal: the rows moved are those selected in the source grid. The
        // test for a selection matters because moveRows would otherwise fall back to the current
        // row.
        connect(other, &DataGrid::rowsDropped, this, [this, frame, toRight](const GridDrop &drop) {
            if (drop.dropping && frame->DBGrid()->selectedCount() > 0)
                RunGuarded([this, toRight] { MoveSelected(toRight); });
        });
    }
    // a changed distance changes the direction
    connect(RightFrame->FDataset(), &TPDListDataset::fieldChanged, this, [this](const QString &) {
        if (TpdNaprRoute *d = direction())
            d->SetModified(true);
    });
}

// Members are destroyed before the base class deletes the child widgets, so the frames would
// outlive the lists they point to. Detaching them here closes their datasets first.
TFormCountryRoute::~TFormCountryRoute()
{
    LeftFrame->SetCountries(nullptr);
    RightFrame->SetCountries(nullptr);
}

TpdNaprRoute *TFormCountryRoute::direction() const
{
    return qobject_cast<TpdNaprRoute *>(WorkingCopy());
}

void TFormCountryRoute::LoadDetails()
{
    TdlgBaseDetails2::LoadDetails();
    TpdNaprRoute *d = direction();
    if (!d)
        return;
    // On a repeated load the frames still point at the old lists, which the resets below destroy,
    // so they are detached beforehand.
    LeftFrame->SetCountries(nullptr);
    RightFrame->SetCountries(nullptr);
    m_outside.reset(TpdCountryList::CreateNotInRoute(GetSession(), d->GetID()));
    m_inside.reset(TpdCountryList::CreateByRoute(GetSession(), d->GetID()));
    TpdCountryRouteList *rows = d->CountryList();
    // The distance belongs to the pair of direction and country, but the grid edits country
    // objects. It is copied onto the country for the time of the dialog, and ApplyChanges carries
    // it back into the rows.
    for (int i = 0; i < m_inside->Count(); ++i) {
        auto *country = static_cast<TpdCountry *>(m_inside->GetItem(i));
        for (int r = 0; r < rows->Count(); ++r)
            if (rows->GetItem(r)->CountryID() == country->GetID()) {
                country->SetKM(rows->GetItem(r)->KM());
                break;
            }
    }
    LeftFrame->SetCountries(m_outside.get());
    RightFrame->SetCountries(m_inside.get());
}

void TFormCountryRoute::FormShow()
{
    TdlgBaseDetails2::FormShow();
    for (TFrameCountry *frame : {LeftFrame, RightFrame})
        frame->SetMultiSelect(true);
    // The distance column of the right grid depends on a setting of the session and is therefore
    // decided at each showing, not in the constructor.
    DataGrid *right = RightFrame->DBGrid();
    right->setColumnVisible(right->columnByField(QStringLiteral("KM")), GetAnokm(GetSession()));
}

// The grid that rows leave is the left one for a move to the right, and the right one otherwise.
void TFormCountryRoute::MoveSelected(bool toRight)
{
    moveRows(toRight ? LeftFrame : RightFrame, toRight ? RightFrame : LeftFrame, false);
}

void TFormCountryRoute::MoveAll(bool toRight)
{
    moveRows(toRight ? LeftFrame : RightFrame, toRight ? RightFrame : LeftFrame, true);
}

// Does the work for the shortcuts, the menu, double clicks and drops. It needs both lists and a
// dialog that is not read-only; otherwise nothing happens.
void TFormCountryRoute::moveRows(TFrameCountry *from, TFrameCountry *to, bool all)
{
    TPDList *source = from->Countries();
    TPDList *target = to->Countries();
    if (!source || !target || IsReadOnly())
        return;
    TPDListDataset *ds = from->FDataset();
    // Settles an edit still open in the source grid, so that a distance just typed is in the
    // object before it moves.
    ds->CheckBrowseMode();
    QList<TPDObject *> moving;
    if (all) {
        // The objects are gathered before any of them is removed, since removing shifts the
        // indexes of those behind.
        for (int i = 0; i < source->Count(); ++i)
            moving << source->GetItem(i);
    } else {
        QList<int> rows = from->DBGrid()->selectedSourceRows();
        // Without a selection the current row is moved, so Return works on a single country too.
        if (rows.isEmpty() && ds->CurrentRow() >= 0)
            rows << ds->CurrentRow();
        // Sorted because the loop below walks from the end: rows selected as 2, 5, 3 are collected
        // as 5, 3, 2.
        std::sort(rows.begin(), rows.end());
        // from the last selected to the first
        for (auto it = rows.crbegin(); it != rows.crend(); ++it)
            if (ds->SetCurrentRow(*it))
                if (TPDObject *object = ds->GetCurrentObject())
                    moving << object;
    }
    if (moving.isEmpty())
        return;
    // Both datasets stay closed while their lists change and are reopened at the end, so neither
    // grid reads a list in the middle of the move.
    from->FDataset()->Close();
    to->FDataset()->Close();
    for (TPDObject *object : moving) {
        // Added to the target first and removed from the source afterwards, so the object is in at
        // least one list throughout.
        target->AddOrUpdate(object);
        // out of the list only: these lists are never saved
        source->Remove(object);
    }
    // Moving a country touches no field of the direction, so the change has to be marked by hand.
    if (TpdNaprRoute *d = direction())
        d->SetModified(true);
    from->Reopen();
    to->Reopen();
}

// Replaces all country rows of the direction with the contents of the right list, then lets the
// base class apply the dialog. In read-only mode the rows and the text stay untouched.
bool TFormCountryRoute::ApplyChanges()
{
    TpdNaprRoute *d = direction();
    if (d && m_inside && !IsReadOnly()) {
        // Brings a distance still being edited into its country object, from which the loop below
        // reads it.
        RightFrame->FDataset()->CheckBrowseMode();
        TpdCountryRouteList *rows = d->CountryList();
        rows->DeleteAll();
        // The deletion is stored before new rows are added, so a country that stays does not meet
        // its own old row when it is inserted again.
        rows->SaveAll();
        QString text;
        for (int i = 0; i < m_inside->Count(); ++i) {
            auto *country = static_cast<TpdCountry *>(m_inside->GetItem(i));
            auto *row = static_cast<TpdCountryRoute *>(rows->AddNew());
            row->SetRouteID(d->GetID());
            row->SetCountryID(country->GetID());
            row->SetKM(country->KM());
            // The slash goes between entries only: countries A with 100 and B with 250 give
            // A-100/B-250, and an empty list gives an empty text.
            if (!text.isEmpty())
                text += QLatin1Char('/');
            text += country->Name() + QLatin1Char('-') + distanceText(country->KM());
        }
        d->SetCountry(text);
        rows->SaveAll();
    }
    return TdlgBaseDetails2::ApplyChanges();
}
