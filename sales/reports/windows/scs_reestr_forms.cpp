// The register lists and the register choice dialog.
#include "scs_reestr_forms.h"

#include <sales/model/scs_pd_reestr.h>
#include <sales/model/scs_pd_reestr_proverka.h>
#include <sales/model/scs_pd_reestr_proverka_service.h>

#include <refbooks/windows/sprstd_grid_columns.h>

#include <forms/base/form_base_mdi.h>
#include <forms/controls/brx_controls.h>
#include <forms/grid/data_grid.h>
#include <forms/lists/brx_db_grid.h>
#include <forms/lists/form_operations_dlg.h>
#include <forms/lists/list_row_edit.h>
#include <forms/lists/nsi_select.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/base/fw_messages.h>
#include <core/model/dmsession.h>
#include <core/model/fw_list.h>
#include <core/model/pd_list_dataset.h>
#include <core/system/sys_common_rights.h>

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include <cmath>
#include <memory>

namespace {

// Numbers of the reference books the choosers open. They go as they are into ListChooseInto and
// SelectFromNsi; ReestrBook is also looked up with FindTreeNodeByNum and printed in the message
// when its node is not found.
constexpr int CurrencyBook = 6009;
constexpr int BsoTypeBook = 6025;
constexpr int TypeOperationBook = 6030;
constexpr int TypePayBook = 6037;
constexpr int ReestrBook = 10005;
constexpr int ReestrProverkaBook = 10111;

// Both columns are read-only here, whatever the rest of the grid allows. The caption of the time
// column differs between the forms, so the caller passes it.
void addOwnerColumns(DataGrid *grid, const QString &timeCaption, int band = -1)
{
    const int owner = AddListColumn(grid, QStringLiteral("Owner"), QStringLiteral("Владелец"), GridColumnKind::Text, 80, true);
    const int time = AddListColumn(grid, QStringLiteral("ChangeTime"), timeCaption, GridColumnKind::DateTime, 120, true);
    // The default of -1 stands for a grid without bands, and the columns are then left where
    // AddListColumn put them. Zero counts as a real band number, hence the test for >= 0.
    if (band >= 0) {
        grid->setColumnBand(owner, band);
        grid->setColumnBand(time, band);
    }
}

// Adds the column first and then moves it by the index AddListColumn returns. The field name is
// plain Latin text, while the caption is a narrow literal with Russian letters and has to be read
// as UTF-8 to come out right.
void addInBand(DataGrid *grid, const char *field, const char *caption, GridColumnKind kind, int width, int band,
               bool readOnly)
{
    grid->setColumnBand(AddListColumn(grid, QLatin1String(field), QString::fromUtf8(caption), kind, width, readOnly), band);
}

// The columns of the rules that a key empties, with the id field it clears.
struct TClearable
{
    // The field name of the grid column, compared with the field of the current cell.
    const char *shown;
    // The field of the row that gets the null id. It is not always named after the shown field:
    // TypeBso.CodeSim goes with TypeId.
    const char *id;
};
// A column that is missing here keeps the base form's Backspace. That holds for Currency.Kod and
// ScsReestrProverka.Kod, so the key does not empty the currency or the register of a rule.
constexpr TClearable Clearable[] = {
    {"ScsTypeOperation.CodeSim", "ScsTypeOperationID"},
    {"TypeBso.CodeSim", "TypeId"},
    {"ScsTypePay.ShortName", "ScsTypePayId"},
};

} // namespace

// --- registers ---------------------------------------------------------------------------------------

TFormScsReestr::TFormScsReestr(QWidget *owner, const QString &keySuffix)
    : TFormBaseEQGrid(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Реестр"));
    DataGrid *grid = DBGrid();
    // The row number belongs to no field, so the column is made with an empty field name and gets
    // a name of its own before it is added.
    GridColumn number = ListColumn(QString(), QStringLiteral("№"), GridColumnKind::RowNumber, 40, true);
    number.name = QStringLiteral("RowNumber");
    grid->addColumn(number);
    AddListColumn(grid, QStringLiteral("Kod"), QStringLiteral("Код"), GridColumnKind::Number, 70);
    AddListColumn(grid, QStringLiteral("ShortName"), QStringLiteral("Сокращение"), GridColumnKind::Text, 110);
    GridColumn name = ListColumn(QStringLiteral("Name"), QStringLiteral("Название"), GridColumnKind::Text, 250);
    // This 250 limits the characters of the editor, while the 250 in the call before it is the
    // column width; either can change without the other. The limit is the reason the column is
    // built step by step and not by AddListColumn.
    name.editor.maxLength = 250;
    grid->addColumn(name);
    AddListColumn(grid, QStringLiteral("Currency.Kod"), QStringLiteral("Вал."), GridColumnKind::Button, 60);
    addOwnerColumns(grid, QStringLiteral("Изменен"));
    ListOnButtons(this, [this](const QString &field) {
        if (field == QLatin1String("Currency.Kod"))
            ChooseCurrency();
    });
    // Runs before a row is posted. The row's id goes along with its code so that the check can
    // tell the row itself from another one with the same code.
    ListCheckBeforePost<TpdScsReestr>(this, [this](TpdScsReestr *row) {
        TpdScsReestr::CheckKodUnique(GetSession(), row->Kod(), row->GetID());
    });
}

// The currency code belongs to the linked currency and not to the register itself, so it is added
// to the default fields. This comes after the base's loading and only for an active dataset; a
// load that leaves the dataset inactive adds nothing.
void TFormScsReestr::LoadList()
{
    TFormBaseEQGrid::LoadList();
    if (Dataset()->Active())
        Dataset()->ExtendDefaultFields(GetPDClass(), {QStringLiteral("Currency.Kod")});
}

void TFormScsReestr::ChooseCurrency()
{
    // The two names are a pair: CurrencyID is the row's reference and Currency.Kod the code the
    // column shows.
    ListChooseInto(this, CurrencyBook, QStringLiteral("CurrencyID"), QStringLiteral("Currency.Kod"));
}

// --- inspector's registers -----------------------------------------------------------------------------

TFormScsReestrProverka::TFormScsReestrProverka(QWidget *owner, const QString &keySuffix)
    : TFormBaseDBGrid(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Реестр проверяющего"));
    DataGrid *grid = DBGrid();
    const int reestr = grid->addBand(QStringLiteral("Реестр"));
    const int other = grid->addBand(QStringLiteral("Прочее"));
    const auto add = [grid](const char *field, const char *caption, GridColumnKind kind, int width, int band,
                            bool readOnly = false) { addInBand(grid, field, caption, kind, width, band, readOnly); };
    add("Kod", "Код", GridColumnKind::Number, 70, reestr);
    add("ShortName", "Сокращение", GridColumnKind::Text, 110, reestr);
    add("Name", "Название", GridColumnKind::Text, 220, reestr);
    add("Info", "Примечание", GridColumnKind::Text, 160, reestr);
    add("ID", "Идентификатор", GridColumnKind::Number, 90, other, true);
    addOwnerColumns(grid, QStringLiteral("Время изменения"), other);
}

// Builds the list for one special kind, ScsReestrProverkaForSale, from exactly four values in the
// list parameter. Another kind, or a parameter with three values or none, takes the ordinary
// filter list; a parameter that is no list converts to an empty one and goes the same way.
void TFormScsReestrProverka::CreateListByType()
{
    const QVariantList values = GetListParam().toList();
    if (ListType != ScsReestrProverkaForSale || values.size() != 4) {
        // a kind the form does not know: its ordinary list
        CreateListByFilter();
        return;
    }
    // Values and names are matched by position, so both lists must keep the same order: operation,
    // blank type, currency, payment ids. The first three are turned into ids, while the fourth
    // stays text.
    const QVariantList params {QVariant::fromValue(StrToID(values[0].toString())),
                               QVariant::fromValue(StrToID(values[1].toString())),
                               QVariant::fromValue(StrToID(values[2].toString())), values[3].toString()};
    const QStringList names {QStringLiteral("TypeOperation"), QStringLiteral("TypeBSO"), QStringLiteral("Cur"),
                             QStringLiteral("PayIds")};
    SetList(TPDList::CreateBySQLFile(GetPDListClass(), GetSession(), GetPDClass(), params, names,
                                     QStringLiteral("CreateForProv")));
}

// --- inspector's rules ---------------------------------------------------------------------------------

TFormScsReestrProverkaService::TFormScsReestrProverkaService(QWidget *owner, const QString &keySuffix)
    : TFormBaseDBGrid(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Настройка реестров проверяющего"));
    DataGrid *grid = DBGrid();
    const int reestr = grid->addBand(QStringLiteral("Реестр"));
    const int other = grid->addBand(QStringLiteral("Прочее"));
    const int rule = grid->addBand(QStringLiteral("Настройка"));
    const auto add = [grid](const char *field, const char *caption, GridColumnKind kind, int width, int band,
                            bool readOnly = false) { addInBand(grid, field, caption, kind, width, band, readOnly); };
    // Only the code column has a button. The short name and the name are read-only because they
    // belong to the register the code refers to, not to the rule.
    add("ScsReestrProverka.Kod", "Код", GridColumnKind::Button, 70, reestr);
    add("ScsReestrProverka.ShortName", "Сокращение", GridColumnKind::Text, 110, reestr, true);
    add("ScsReestrProverka.Name", "Название", GridColumnKind::Text, 200, reestr, true);
    add("ID", "Идентификатор", GridColumnKind::Number, 90, other, true);
    addOwnerColumns(grid, QStringLiteral("Время изменения"), other);
    add("ScsTypeOperation.CodeSim", "Тип операции", GridColumnKind::Button, 100, rule);
    add("TypeBso.CodeSim", "Тип БСО", GridColumnKind::Button, 90, rule);
    add("Currency.Kod", "Валюта", GridColumnKind::Button, 70, rule);
    add("ScsTypePay.ShortName", "Тип оплаты", GridColumnKind::Button, 90, rule);
    ListOnButtons(this, [this](const QString &field) { ChooseForColumn(field); });
    ListCheckBeforePost<TpdScsReestrProverkaService>(this, [](TpdScsReestrProverkaService *row) { row->CheckUnique(); });
}

// The seven fields listed are the dotted ones among the grid's columns, those read through a
// linked object. A new dotted column in the constructor needs its name here as well.
void TFormScsReestrProverkaService::LoadList()
{
    TFormBaseDBGrid::LoadList();
    if (Dataset()->Active())
        Dataset()->ExtendDefaultFields(GetPDClass(),
                                       {QStringLiteral("ScsReestrProverka.Kod"), QStringLiteral("ScsReestrProverka.ShortName"),
                                        QStringLiteral("ScsReestrProverka.Name"), QStringLiteral("ScsTypeOperation.CodeSim"),
                                        QStringLiteral("TypeBso.CodeSim"), QStringLiteral("Currency.Kod"),
                                        QStringLiteral("ScsTypePay.ShortName")});
}

// Picks the book and the id field by the column whose button was pressed. Except for the register,
// the shown field is the column's own, so field is passed on. The id fields end in "ID" or "Id" as
// the row names them. A column without a branch does nothing.
void TFormScsReestrProverkaService::ChooseForColumn(const QString &field)
{
    if (field == QLatin1String("ScsReestrProverka.Kod"))
        ListChooseInto(this, ReestrProverkaBook, QStringLiteral("ScsReestrProverkaId"),
                   QStringLiteral("ScsReestrProverka.Kod"));
    else if (field == QLatin1String("ScsTypeOperation.CodeSim"))
        ListChooseInto(this, TypeOperationBook, QStringLiteral("ScsTypeOperationID"), field);
    else if (field == QLatin1String("TypeBso.CodeSim"))
        ListChooseInto(this, BsoTypeBook, QStringLiteral("TypeId"), field);
    else if (field == QLatin1String("Currency.Kod"))
        ListChooseInto(this, CurrencyBook, QStringLiteral("CurrencyId"), field);
    else if (field == QLatin1String("ScsTypePay.ShortName"))
        ListChooseInto(this, TypePayBook, QStringLiteral("ScsTypePayId"), field);
}

// Backspace without modifiers clears a reference of the current rule, for the columns in
// Clearable. For example, on TypeBso.CodeSim it sets TypeId to a null id and returns true; on
// Currency.Kod the loop finds no match and the base handles the key.
bool TFormScsReestrProverkaService::FormKeyDown(QKeyEvent *event)
{
    DataGrid *grid = DBGrid();
    TPDListDataset *ds = Dataset();
    QWidget *focus = QApplication::focusWidget();
    // The focus may be on the grid or on a widget inside it, and both count. With no focused
    // widget the key goes to the base.
    const bool inGrid = focus && (focus == grid || grid->isAncestorOf(focus));
    // the rows are edited in place: a browsed row goes into editing as a typed key would put it
    const bool editable = ds->Active() && ds->GetCurrentObject() && !ListReadOnly();
    if (event->key() != Qt::Key_Backspace || event->modifiers() != Qt::NoModifier || !inGrid || !editable
        || grid->currentColumn() < 0)
        return TFormBaseDBGrid::FormKeyDown(event);
    // The current column is known to be 0 or more here, as the test above has already sent a
    // negative one to the base.
    const QString field = grid->column(grid->currentColumn()).fieldName;
    for (const TClearable &c : Clearable) {
        if (field != QLatin1String(c.shown))
            continue;
        // The editor is closed before the value changes, so no open editor stays over the cell
        // being cleared.
        grid->closeCurrentEditor(false);
        RunGuarded([&] {
            // Only a browsed row has to be switched into editing; a row already being edited or
            // inserted keeps its state and its other changes.
            if (ds->State() == TPDListDataset::dsBrowse)
                ds->Edit();
            ds->SetFieldValue(QLatin1String(c.id), QVariant::fromValue(TObjectID()));
        });
        grid->update();
        // The key is used up here, so the base does not act on the same Backspace again.
        return true;
    }
    return TFormBaseDBGrid::FormKeyDown(event);
}

// --- the register choice -------------------------------------------------------------------------------

TFormScsDlgReestrComb::TFormScsDlgReestrComb(QWidget *parent)
    : TdlgBaseDetails(parent)
{
    setObjectName(QStringLiteral("FormScsDlgReestrComb"));
    setWindowTitle(QStringLiteral("Реестр"));
    resize(320, 170);
    btnApply->hide();
    auto *layout = new QGridLayout;
    auto *label = new QLabel(QStringLiteral("Реестр"), tabMain);
    EdReestrE = new TbrxButtonEdit(tabMain);
    EdReestrE->setObjectName(QStringLiteral("EdReestrE"));
    EdReestrE->addButton(QStringLiteral("…"));
    label->setBuddy(EdReestrE->lineEdit());
    layout->addWidget(label, 0, 0);
    layout->addWidget(EdReestrE, 0, 1);
    // The empty row below takes the spare height and keeps the field at the top of the page.
    layout->setRowStretch(1, 1);
    // Puts the field above whatever the page already holds, with stretch 1. The page's layout has
    // to be a box layout for the cast to give one.
    qobject_cast<QBoxLayout *>(tabMain->layout())->insertLayout(0, layout, 1);
    // the dialog's own OK and Cancel: it edits nothing, so neither touches the caller's transaction
    disconnect(btnOK, &QPushButton::clicked, this, nullptr);
    disconnect(btnCancel, &QPushButton::clicked, this, nullptr);
    // OK is not tied to accept: OkClick closes the dialog itself, and only once a register is
    // known.
    connect(btnOK, &QPushButton::clicked, this, [this] { RunGuarded([this] { OkClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(EdReestrE, &GridButtonEdit::buttonClicked, this, [this](int) { RunGuarded([this] { ChooseReestr(); }); });
    // Lets eventFilter see the field lose the focus, which is when a typed code is looked up.
    EdReestrE->lineEdit()->installEventFilter(this);
    // textEdited comes only from the user's typing, not from setText, so ChooseReestr has to mark
    // the change itself.
    connect(EdReestrE->lineEdit(), &QLineEdit::textEdited, this, [this] { SetModified(true); });
    EdReestrE->lineEdit()->setFocus();
}

// Returns mrOk or mrCancel. The caller's id is overwritten in both cases: after a cancel it is
// null, not the value passed in. The id is read before the dialog is destroyed at the end of the
// function.
int TFormScsDlgReestrComb::SelectReestr(TObjectID &reestrId, QWidget *parent)
{
    auto dialog = std::make_unique<TFormScsDlgReestrComb>(parent);
    const int result = dialog->exec() == QDialog::Accepted ? TFormBase::mrOk : TFormBase::mrCancel;
    reestrId = result == TFormBase::mrOk ? dialog->ReestrId() : TObjectID();
    return result;
}

void TFormScsDlgReestrComb::ChooseReestr()
{
    // Checks that the book's node can be found before opening it, so the user gets a message with
    // its number instead of a chooser.
    if (!FindTreeNodeByNum(ReestrBook, QString())) {
        ShowMessage(QStringLiteral("Не доступен справочник типов реестров № ") + QString::number(ReestrBook));
        return;
    }
    // The value works both ways: it takes in the current id and text and brings back the choice in
    // the order of the "id;kod" list, so chosen[0] is the id and chosen[1] the code. A refused
    // choice or a shorter result leaves the field and m_id as they were.
    QVariant value = QVariantList {zelmar::operations::IdValue(m_id), EdReestrE->text()};
    if (!SelectFromNsi(QStringLiteral("id;kod"), value, ReestrBook))
        return;
    const QVariantList chosen = value.toList();
    if (chosen.size() < 2)
        return;
    m_id = StrToID(chosen[0].toString());
    EdReestrE->setText(chosen[1].toString());
    SetModified(true);
}

// Turns the typed code into m_id. A register that is found sets the id and leaves the text; a code
// that is not found clears both, so an unknown code never stays in the field beside an older id.
void TFormScsDlgReestrComb::FindTyped()
{
    const QString text = EdReestrE->text().trimmed();
    if (text.isEmpty())
        return;
    // only a number is a register's code: other text finds nothing (not the register of code 0)
    bool isNumber = false;
    const double kod = QString(text).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&isNumber);
    std::unique_ptr<TpdScsReestr> reestr;
    if (isNumber && std::isfinite(kod))
        reestr.reset(TpdScsReestr::CreateByKod(MainSession(), text));
    // No object and an object without an id both mean that the register was not found.
    if (reestr && reestr->HasID()) {
        m_id = reestr->GetID();
        return;
    }
    EdReestrE->setText(QString());
    m_id = TObjectID();
}

// The lookup is repeated here because OK can be triggered while the field still has the focus.
// Typing "abc" and pressing OK clears the field, leaves m_id null, shows the message and keeps the
// dialog open for another try.
void TFormScsDlgReestrComb::OkClick()
{
    FindTyped();
    if (m_id.isNull()) {
        QMessageBox box(QMessageBox::Information, QStringLiteral("Сообщение"), QStringLiteral("Данный реестр не найден"),
                        QMessageBox::Ok, this);
        box.exec();
        return;
    }
    done(QDialog::Accepted);
}

// The event is only observed: it still goes on to the base, so the field handles its loss of focus
// as usual.
bool TFormScsDlgReestrComb::eventFilter(QObject *watched, QEvent *event)
{
    if (EdReestrE && watched == EdReestrE->lineEdit() && event->type() == QEvent::FocusOut)
        RunGuarded([this] { FindTyped(); });
    return TdlgBaseDetails::eventFilter(watched, event);
}

// --- registration ----------------------------------------------------------------------------------------

namespace {

// Each form's meta-object with the caption it is registered under. The class name from the
// meta-object is the key for the lookup, so renaming a class changes that key.
const std::pair<const QMetaObject *, const char *> ReestrForms[] = {
    {&TFormScsReestr::staticMetaObject, "Реестр"},
    {&TFormScsReestrProverka::staticMetaObject, "Реестр проверяющего"},
    {&TFormScsReestrProverkaService::staticMetaObject, "Настройка реестров проверяющего"},
};

} // namespace

// A class that is already known is skipped, so a second call does not register it twice.
void RegisterScsReestrForms()
{
    for (const auto &[cls, caption] : ReestrForms)
        if (!LookupFormClass(QLatin1String(cls->className())))
            RegisterFormClass(cls, QString::fromUtf8(caption));
}

// Goes through the same table, so a form added there is both registered and unregistered.
void UnregisterScsReestrForms()
{
    for (const auto &[cls, caption] : ReestrForms)
        UnregisterFormClass(cls);
}
