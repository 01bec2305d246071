// The lists and dialogs of the fuel norm and technical speed documents.
#include "avia_norm_forms.h"

#include "avia_list_support.h"

#include <avia/avia_aircraft.h>
#include <avia/avia_pd_gsm_norma_doc.h>
#include <avia/avia_pd_speed_doc.h>

#include <flow/windows/flow_dlg_registry.h>

#include <forms/lists/brx_db_grid.h>
#include <forms/grid/data_grid.h>
#include <forms/grid/grid_view.h>
#include <forms/controls/labeled_edits.h>
#include <forms/lists/nsi_select.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/model/fw_pick_object.h>
#include <core/model/pd_list_dataset.h>

#include <QFrame>
#include <QHeaderView>
#include <QTreeView>

#include <memory>

namespace {

// The head's aircraft type: its name, a button for the book, locked with the lines.
TbrxDBButtonEditLabeled *addTypeEdit(TFormBaseDB *form, QWidget *head)
{
    // The panel becomes the Qt parent and so the owner of the edit; the dialogs keep the returned
    // pointer without deleting it.
    auto *edit = new TbrxDBButtonEditLabeled(head);
    edit->setObjectName(QStringLiteral("edTypeVs"));
    edit->setGeometry(470, 8, 160, 22);
    edit->EditLabel()->setText(QStringLiteral("Тип ВС"));
    edit->SetLabelPosition(TEditLabelLink::lpLeft);
    // The edit is bound to the name of the linked type, while choosing writes the id field
    // TypeVsId. The button handler is left to the calling dialog.
    edit->SetDataSource(form->DatasetHead());
    edit->SetDataField(QStringLiteral("TypeVs.Name"));
    edit->setProperty("Tag", 1);
    return edit;
}

// The aircraft type chosen from its book; an invalid id when the user cancelled.
TObjectID chooseTypeVs(TObjectID current)
{
    // A missing type goes in as an empty variant, not as a null id wrapped in a variant, so the
    // chooser starts without a value.
    QVariant value = current.isNull() ? QVariant() : QVariant::fromValue(current);
    if (!SelectFromNsi(QStringLiteral("ID"), value, avia_books::TypeVS))
        return TObjectID();
    return VariantToObjectID(FirstChosen(value));
}

// Does nothing on a closed dataset. A head in browse state is put into editing first; one already
// being edited or inserted keeps its state.
void setHeadField(TPDListDataset *head, const QString &field, const QVariant &value)
{
    if (!head->Active())
        return;
    EditRow(head);
    head->SetFieldValue(field, value);
}

// A band of number columns over the lines' fields.
void addNumberBand(DataGrid *grid, const QString &caption, const QList<QPair<QString, QString>> &columns, int width)
{
    // One band is made for the whole call and the columns join it in the order given: the minutes,
    // for example, arrive as twelve pairs and end up under one caption.
    const int band = grid->addBand(caption);
    for (const auto &[field, title] : columns)
        grid->setColumnBand(grid->addColumn(field, title, GridColumnKind::Number, width), band);
}

} // namespace

// --- lists ---------------------------------------------------------------------------------------

TFormAviaGsmNormaDoc::TFormAviaGsmNormaDoc(QWidget *owner, const QString &keySuffix)
    : TFormFlowDocNumDat(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Нормы расхода топлива"));
    DBGrid()->setColumnReadOnly(
        DBGrid()->addColumn(QStringLiteral("TypeVs.Name"), QStringLiteral("Тип ВС"), GridColumnKind::Text, 160), true);
}

void TFormAviaGsmNormaDoc::LoadList()
{
    // The base class builds the list first; the type's name is then added to the dataset's fields
    // for the column made in the constructor.
    TFormFlowDocNumDat::LoadList();
    Dataset()->ExtendDefaultFields(GetPDClass(), {QStringLiteral("TypeVs.Name")});
}

TFormAviaSpeedDoc::TFormAviaSpeedDoc(QWidget *owner, const QString &keySuffix)
    : TFormFlowDocNumDat(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Технические скорости для порейсовой оплаты "));
    DBGrid()->setColumnReadOnly(
        DBGrid()->addColumn(QStringLiteral("TypeVs.Name"), QStringLiteral("Тип ВС"), GridColumnKind::Text, 160), true);
}

void TFormAviaSpeedDoc::LoadList()
{
    TFormFlowDocNumDat::LoadList();
    Dataset()->ExtendDefaultFields(GetPDClass(), {QStringLiteral("TypeVs.Name")});
}

// --- fuel norm dialog ----------------------------------------------------------------------------

TFormAviaGsmNormaDocDlg::TFormAviaGsmNormaDocDlg(QWidget *owner, const QString &keySuffix)
    : TFormFlowDocNumDatDlg(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Нормы расхода топлива"));
    edTypeVs = addTypeEdit(this, PanelHead());
    // ChooseType can throw, and the exception has to end in RunGuarded instead of leaving the
    // click handler.
    edTypeVs->OnButtonClick = [this](TbrxDBButtonEdit *) { RunGuarded([this] { ChooseType(); }); };
    DataGrid *grid = DBGrid();
    addNumberBand(grid, QStringLiteral("Часы"), {{QStringLiteral("Hr"), QStringLiteral("Час")}}, 50);
    QList<QPair<QString, QString>> minutes;
    // Gives twelve columns, M0, M5 and so on to M55, captioned with the bare minute. The names
    // must match the properties of the line object.
    for (int m = 0; m < 60; m += 5)
        minutes.append({QStringLiteral("M%1").arg(m), QString::number(m)});
    addNumberBand(grid, QStringLiteral("Минуты"), minutes, 55);
    // The pick list has no items yet; FormShow fills them in, finding the column by the same field
    // name.
    GridColumn season;
    season.fieldName = QStringLiteral("WS.Name");
    season.caption = QStringLiteral("Сезон");
    season.editor.kind = GridColumnKind::PickList;
    season.width = 50;
    grid->addColumn(season);
    grid->setBandsVisible(true);
    // the type first; the next line follows the current one
    connect(Dataset(), &TPDListDataset::beforeInsert, this, [this] {
        // At this moment the current object is still the row the user stood on. Its hour and
        // season are remembered here, because InitNewLine receives just the new line.
        auto *doc = qobject_cast<TpdAviaGsmNormaDoc *>(WorkingCopy());
        if (doc && doc->TypeVsId().isNull()) {
            // RunGuarded ends the exception on the spot, so control comes back and the insert can
            // be cancelled. The remembered hour and season stay as they were.
            RunGuarded([] { throw EFWError(QStringLiteral("Не указан тип ВС!")); });
            Dataset()->AbortOperation();
            return;
        }
        auto *current = qobject_cast<TpdAviaGsmNormaDocLine *>(Dataset()->GetCurrentObject());
        // With hour 3 current the next line gets 4. An empty document starts with hour 0 and the
        // first season of the pick list.
        m_nextHour = current ? current->Hr() + 1 : 0;
        m_nextSeason = current ? current->WS()->ValueIndex() : 0;
    });
}

void TFormAviaGsmNormaDocDlg::FormShow()
{
    TFormFlowDocNumDatDlg::FormShow();
    DataGrid *grid = DBGrid();
    const int column = grid->columnByField(QStringLiteral("WS.Name"));
    // This is a copy of the column, so the items take effect through the setColumn call below.
    GridColumn season = grid->column(column);
    // The pick object serves to read the season names and is freed when the method ends.
    std::unique_ptr<TPickObject> pick(NewSeasonPick(nullptr));
    season.editor.items = pick->Names();
    grid->setColumn(column, season);
    // The dialog is as wide as its hours, twelve minutes and season, so that the season at the
    // right is not cut off.
    QTreeView *view = grid->view();
    // With columns 760 wide in a viewport of 700 and a frame of 1, the window grows by 60 + 2 =
    // 62. A negative or zero difference leaves the size alone, so the window is not narrowed.
    const int missing = view->header()->length() - view->viewport()->width();
    if (missing > 0)
        resize(width() + missing + 2 * view->frameWidth(), height());
}

void TFormAviaGsmNormaDocDlg::InitNewLine(TPDObject *line)
{
    // The base class goes first, so its own defaults cannot overwrite the hour and season set
    // below.
    TFormFlowDocNumDatDlg::InitNewLine(line);
    if (auto *fuel = qobject_cast<TpdAviaGsmNormaDocLine *>(line)) {
        fuel->SetHr(m_nextHour);
        fuel->WS()->SetValueIndex(m_nextSeason);
    }
}

void TFormAviaGsmNormaDocDlg::ChooseType()
{
    auto *doc = qobject_cast<TpdAviaGsmNormaDoc *>(WorkingCopy());
    // A head locked by its lines refuses the choice as well, which keeps entered norms from moving
    // to another type.
    if (!doc || IsReadOnly() || HeadLocked())
        return;
    // A cancelled chooser gives a null id, and the document then keeps its type.
    const TObjectID chosen = chooseTypeVs(doc->TypeVsId());
    if (!chosen.isNull())
        setHeadField(DatasetHead(), QStringLiteral("TypeVsId"), QVariant::fromValue(chosen));
}

bool TFormAviaGsmNormaDocDlg::ApplyChanges()
{
    // A value still open in an editor has to reach the document before the checks below read it.
    commitPendingEdits();
    auto *doc = qobject_cast<TpdAviaGsmNormaDoc *>(WorkingCopy());
    if (doc && doc->TypeVsId().isNull())
        throw EFWError(QStringLiteral("Не указан тип ВС!"));
    // Unlike the speed dialog, which looks for a second document right after the choice, this one
    // looks on saving. The exception leaves before the base class applies anything.
    if (doc && doc->ExistsForType())
        throw EFWError(QStringLiteral("Для указанного типа ВС уже есть документ с нормами расхода топлива!"));
    return TFormFlowDocNumDatDlg::ApplyChanges();
}

// --- speed dialog ----------------------------------------------------------------------------------

TFormAviaSpeedDocDlg::TFormAviaSpeedDocDlg(QWidget *owner, const QString &keySuffix)
    : TFormFlowDocNumDatDlg(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Технические скорости для порейсовой оплаты "));
    edTypeVs = addTypeEdit(this, PanelHead());
    edTypeVs->OnButtonClick = [this](TbrxDBButtonEdit *) { RunGuarded([this] { ChooseType(); }); };
    DataGrid *grid = DBGrid();
    addNumberBand(grid, QStringLiteral("Тыс. км. "), {{QStringLiteral("Km"), QStringLiteral("Км")}}, 60);
    QList<QPair<QString, QString>> speeds;
    // Gives ten columns, V0 to V900. The line counts thousands, so Km 2 with column V300 belongs
    // to 2300 km.
    for (int v = 0; v < 1000; v += 100)
        speeds.append({QStringLiteral("V%1").arg(v), QString::number(v)});
    addNumberBand(grid, QStringLiteral("Расстояние "), speeds, 60);
    grid->setBandsVisible(true);
    connect(Dataset(), &TPDListDataset::beforeInsert, this, [this] {
        // The row left by the insert decides the next thousand: Km 2 gives 3, and an empty list
        // gives 0. The value waits in m_nextKm for InitNewLine.
        auto *current = qobject_cast<TpdAviaSpeedDocLine *>(Dataset()->GetCurrentObject());
        m_nextKm = current ? current->Km() + 1 : 0;
    });
}

void TFormAviaSpeedDocDlg::InitNewLine(TPDObject *line)
{
    TFormFlowDocNumDatDlg::InitNewLine(line);
    if (auto *speed = qobject_cast<TpdAviaSpeedDocLine *>(line))
        speed->SetKm(m_nextKm);
}

void TFormAviaSpeedDocDlg::ChooseType()
{
    auto *doc = qobject_cast<TpdAviaSpeedDoc *>(WorkingCopy());
    if (!doc || IsReadOnly())
        return;
    // Kept so that a refused choice can be undone; it may be null when the document had no type
    // yet.
    const TObjectID former = doc->TypeVsId();
    const TObjectID chosen = chooseTypeVs(former);
    if (chosen.isNull())
        return;
    // The new type is written before the check, so each way out through the exception below has to
    // put the former one back.
    setHeadField(DatasetHead(), QStringLiteral("TypeVsId"), QVariant::fromValue(chosen));
    std::unique_ptr<TpdAviaSpeedDocList> docs(TpdAviaSpeedDocList::CreateByType(GetSession(), chosen));
    // The document being edited may itself be in the list, for instance when its own type is
    // chosen again, so it is skipped by id.
    for (int i = 0; i < docs->Count(); ++i)
        if (docs->Item(i)->GetID() != doc->GetID()) {
            // The restore comes before the throw because nothing after the throw runs. A null
            // former id empties the field again.
            setHeadField(DatasetHead(), QStringLiteral("TypeVsId"), QVariant::fromValue(former));
            throw EFWError(QStringLiteral("Документ с таким типом ВС уже сушествует"));
        }
}

void RegisterAviaNormDialogs()
{
    const struct
    {
        TFormClass cls;
        const char *caption;
    } dialogs[] = {{&TFormAviaGsmNormaDocDlg::staticMetaObject, "Документ нормы расхода топлива"},
                   {&TFormAviaSpeedDocDlg::staticMetaObject, "Технические скорости для порейсовой оплаты"}};
    // A class already found in the registry is passed over, so a repeated call does not register
    // it twice.
    for (const auto &d : dialogs)
        if (!FindFlowDlgForm(QLatin1String(d.cls->className()), true))
            RegisterFlowDlgForm(d.cls, QString::fromUtf8(d.caption));
}
