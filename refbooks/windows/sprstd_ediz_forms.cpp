// The windows of the units of measure.
#include "sprstd_ediz_forms.h"

#include "sprstd_dlg_layout.h"

#include <refbooks/sprstd_ediz.h>

#include <forms/lists/brx_db_grid.h>
#include <forms/lists/form_operations_dlg.h>
#include <forms/lists/nsi_select.h>
#include <forms/base/params_edit.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/model/dmsession.h>
#include <core/model/fw_list.h>
#include <core/model/pd_list_dataset.h>
#include <core/system/sys_common_rights.h>

#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QTimer>

#include <initializer_list>
#include <utility>

using namespace zelmar::operations;

namespace {

// The navigation-tree number of the unit book, which the choosers of the dialog open.
constexpr int EdizBookNumber = 7011;

// Called by both choosers before they open the book, so that a missing tree node ends in a clear
// message instead of a failing chooser. It throws, so callers reached from Qt signals go through
// RunGuarded. The number is also written out in the message and has to change together with the
// constant.
void requireEdizBook()
{
    if (!FindTreeNodeByNum(EdizBookNumber, QString()))
        throw EFWError(QStringLiteral("Не могу найти справочник единиц измерения - 7011"));
}

} // namespace

// --- the unit list ------------------------------------------------------------------------------

TFormEDIZ::TFormEDIZ(QWidget *owner, const QString &keySuffix)
    : TFormBaseNSI(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Единицы измерения"));
    TbrxDBGrid *grid = DBGrid();
    grid->addColumn(QStringLiteral("NameShort"), QStringLiteral("Кратк. наимен."), GridColumnKind::Text, 90);
    grid->addColumn(QStringLiteral("NameFull"), QStringLiteral("Полное наимен."), GridColumnKind::Text, 180);
    grid->addColumn(QStringLiteral("FlagDel"), QStringLiteral("Делимое"), GridColumnKind::Check, 60);
    grid->addColumn(QStringLiteral("EDIZBaseNameFull"), QStringLiteral("Базовая"), GridColumnKind::Text, 140);
    grid->addColumn(QStringLiteral("RoundTo"), QStringLiteral("Округление"), GridColumnKind::Number, 70);
    // These handlers send the list's actions to the unit's own methods, which take care of the
    // transaction and the row lock around the dialog.
    SetActionHandler(QStringLiteral("aInsert"), [this] { InsertUnit(); });
    SetActionHandler(QStringLiteral("aEdit"), [this] { EditUnit(); });
    SetActionHandler(QStringLiteral("aForm"), [this] { ViewUnit(); });
    // a unit is copied by hand in its dialog, never as a raw row of the grid
    SetActionHandler(QStringLiteral("aCopy"), {});
}

// The order is store, lock, dialog, then commit. The row has to exist before it can be locked, and
// before ratio rows can refer to its id. Both outcomes of the dialog end in the same commit, which
// on a cancel makes the deletion final.
void TFormEDIZ::InsertUnit()
{
    if (!CheckInsertRight())
        return;
    TDMSession *session = GetSession();
    session->BeforeExecute();
    std::unique_ptr<TPDObject> unit = NewObject(&TpdEDIZ::staticMetaObject, session);
    // Nothing has been entered yet, so the new object is marked as changed by hand before it is
    // saved.
    unit->SetModified(true);
    unit->Save();
    const TObjectID id = unit->GetID();
    // When the lock fails, the rollback also takes back the row just inserted. The null id then
    // tells reloadOn not to look for it.
    if (!CheckObjectState(unit->Lock())) {
        session->Rollback();
        reloadOn(TObjectID());
        return;
    }
    if (TFormBaseDB::Execute(&TFormEDIZDlg::staticMetaObject, unit.get(), TParamsEdit::mdInsert, session, QVariant(), 0,
                             TreeNode())
        != 1) {
        // the unit and whatever ratios the dialog stored go again
        unit->Delete();
    }
    // the dialog committed its work on OK; what is left ends the transaction and its lock
    session->Commit();
    // After a cancel the id belongs to a deleted unit, so the search in the fresh list has no row
    // to find.
    reloadOn(id);
}

void TFormEDIZ::EditUnit()
{
    if (RowCount() == 0)
        return;
    // The right is checked before the transaction begins, so a refusal leaves nothing to roll
    // back.
    if (!CanChangeRecord()) {
        RefuseEdit();
        return;
    }
    TDMSession *session = GetSession();
    const TObjectID id = IdOf(CurrentFieldValue(QStringLiteral("ID")));
    session->BeforeExecute();
    std::unique_ptr<TPDObject> unit = LoadObject(&TpdEDIZ::staticMetaObject, session, id);
    // No dialog opens without the lock. The rollback ends the transaction begun above, and the
    // list stays as it is.
    if (!CheckObjectState(unit->Lock())) {
        session->Rollback();
        return;
    }
    // OK commits in the dialog (what is left ends the transaction and its lock); anything else
    // gives the lock and the changes back
    if (TFormBaseDB::Execute(&TFormEDIZDlg::staticMetaObject, unit.get(), TParamsEdit::mdEdit, session, QVariant(), 0,
                             TreeNode())
        == 1)
        session->Commit();
    else
        session->Rollback();
    // The list is read again after a cancel too, and the cursor returns to the same unit.
    reloadOn(id);
}

// Viewing takes no lock and neither commits nor reloads. The view mode makes the dialog keep the
// ratio grid read-only and ignore the choice of a base unit.
void TFormEDIZ::ViewUnit()
{
    if (RowCount() == 0)
        return;
    TDMSession *session = GetSession();
    std::unique_ptr<TPDObject> unit =
        LoadObject(&TpdEDIZ::staticMetaObject, session, IdOf(CurrentFieldValue(QStringLiteral("ID"))));
    TFormBaseDB::Execute(&TFormEDIZDlg::staticMetaObject, unit.get(), TParamsEdit::mdView, session, QVariant(), 0,
                         TreeNode());
}

void TFormEDIZ::reloadOn(TObjectID id)
{
    // The caches go first, so that the reload does not show objects read before the change.
    GetSession()->ClearCaches();
    LoadList();
    if (!id.isNull() && RowCount() > 0)
        LocateValue(QStringLiteral("ID"), IdValue(id));
}

// --- the ratio list -----------------------------------------------------------------------------

TFormEdizRecalc::TFormEdizRecalc(QWidget *owner, const QString &keySuffix)
    : TFormBaseNSI(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Соотношение единиц измерения"));
    TbrxDBGrid *grid = DBGrid();
    const int names = grid->addBand(QStringLiteral("Наименование ед. изм."));
    const int ratio = grid->addBand(QStringLiteral("Коэфициент деления"));
    // The captions repeat, so only the band tells a unit's name from its number: "Числитель"
    // stands once over NomName and once over Nom.
    const struct
    {
        const char *field, *caption;
        GridColumnKind kind;
        int band;
    } columns[] = {
        {"NomName", "Числитель", GridColumnKind::Text, names},
        {"DeNomName", "Знаменатель", GridColumnKind::Text, names},
        {"Nom", "Числитель", GridColumnKind::Number, ratio},
        {"DeNom", "Знаменатель", GridColumnKind::Number, ratio},
    };
    // addColumn answers the index of the new column, which setColumnBand needs to put it under its
    // band.
    for (const auto &c : columns)
        grid->setColumnBand(grid->addColumn(QLatin1String(c.field), QString::fromUtf8(c.caption), c.kind, 120), c.band);
    grid->setBandsVisible(true);
}

void TFormEdizRecalc::CreateListByType()
{
    if (ListType != 1) {
        TFormBaseNSI::CreateListByType();
        return;
    }
    // Only ratios with the unit as nominator are listed; one that has it as denominator alone does
    // not appear. This type builds its list without the inherited method.
    SetList(TPDList::CreateByFilter(GetSession(), {QVariant::fromValue(StrToID(GetListParam().toString()))},
                                    {QStringLiteral("NominatorID")}, &TpdEDIZRecalc::staticMetaObject,
                                    &TpdEDIZRecalcList::staticMetaObject));
}

// --- the unit dialog ----------------------------------------------------------------------------

TFormEDIZDlg::TFormEDIZDlg(QWidget *owner, const QString &keySuffix)
    : TFormBaseGridDetails(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Единицы измерения"));
    QFrame *head = PanelHead();
    head->setFixedHeight(190);
    auto *grid = new QGridLayout(head);
    auto line = [head](const char *name) {
        auto *edit = new QLineEdit(head);
        edit->setObjectName(QLatin1String(name));
        return edit;
    };
    edNameShort = line("edNameShort");
    edNameFull = line("edNameFull");
    edBase = line("edBase");
    // The base unit is shown by name but stored by id, so its text cannot be typed. It changes
    // only through the chooser or the Delete key, which eventFilter handles.
    edBase->setReadOnly(true);
    edBase->installEventFilter(this);
    QAction *choose = edBase->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                        QLineEdit::TrailingPosition);
    choose->setObjectName(QStringLiteral("aChooseBase"));
    // The chooser can throw, and an exception must not escape from a slot into Qt's event loop,
    // hence RunGuarded.
    connect(choose, &QAction::triggered, this, [this] { RunGuarded([this] { ChooseBaseUnit(); }); });
    edRoundTo = line("edRoundTo");
    edRoundTo->setValidator(new QIntValidator(0, 99, edRoundTo));
    edRoundTo->setMaximumWidth(50);
    edInword1 = line("edInword1");
    edInword3 = line("edInword3");
    edInword5 = line("edInword5");
    edInwordSum = line("edInwordSum");
    for (QLineEdit *e : {edInword1, edInword3, edInword5, edInwordSum})
        e->setMaxLength(20);
    cbFlagDel = new QCheckBox(QStringLiteral("Делимое"), head);
    cbFlagDel->setObjectName(QStringLiteral("cbFlagDel"));

    // captions in column 0, their edits in column 1
    auto rows = [](QGridLayout *on, std::initializer_list<std::pair<const char *, QWidget *>> items) {
        int row = 0;
        for (const auto &[caption, edit] : items) {
            AddCaption(on, QString::fromUtf8(caption), row, 0, edit);
            on->addWidget(edit, row++, 1);
        }
    };
    rows(grid, {{"Краткое", edNameShort}, {"Полное", edNameFull}, {"Базовая единица", edBase}});
    auto *round = new QHBoxLayout;
    round->addWidget(edRoundTo);
    round->addWidget(new QLabel(QStringLiteral("-х знаков")));
    round->addStretch();
    // The rows helper filled grid rows 0 to 2, so rounding goes on at row 3 and the check box at
    // row 4. The group of word forms spans all five beside them.
    AddCaption(grid, QStringLiteral("Округление до"), 3, 0, edRoundTo);
    grid->addLayout(round, 3, 1);
    grid->addWidget(cbFlagDel, 4, 1);
    auto *words = new QGroupBox(QStringLiteral("Прописью"), head);
    rows(new QGridLayout(words),
         {{"1...", edInword1}, {"3...", edInword3}, {"5...", edInword5}, {"Сумма в...", edInwordSum}});
    grid->addWidget(words, 0, 2, 5, 1);

    // each edit writes its property on every change
    const struct
    {
        QLineEdit *edit;
        void (TpdEDIZ::*set)(const QString &);
    } writes[] = {{edNameShort, &TpdEDIZ::SetNameShort}, {edNameFull, &TpdEDIZ::SetNameFull},
                  {edInword1, &TpdEDIZ::SetInword1},     {edInword3, &TpdEDIZ::SetInword3},
                  {edInword5, &TpdEDIZ::SetInword5},     {edInwordSum, &TpdEDIZ::SetInwordSum}};
    // textEdited fires for typing only, so the setText calls of showUnit do not write back to the
    // unit. The setter is captured by value because the table is gone once the constructor ends,
    // and the unit is asked for anew at each keystroke.
    for (const auto &w : writes)
        connect(w.edit, &QLineEdit::textEdited, this, [this, set = w.set](const QString &text) {
            if (TpdEDIZ *u = unit())
                (u->*set)(text);
        });
    connect(edRoundTo, &QLineEdit::textEdited, this, [this](const QString &text) {
        TpdEDIZ *u = unit();
        bool whole = false;
        // Text that is no whole number, such as an emptied edit, writes nothing, and the unit
        // keeps its previous rounding.
        const int digits = text.toInt(&whole);
        if (u && whole && !u->NameShort().isEmpty())
            u->SetRoundTo(digits);
    });
    // clicked reports only the user's action, so setChecked in showUnit does not set the flag
    // again.
    connect(cbFlagDel, &QCheckBox::clicked, this, [this](bool on) { setDivisible(on); });

    TbrxDBGrid *lines = DBGrid();
    const struct
    {
        const char *field, *caption;
        GridColumnKind kind;
    } columns[] = {{"NomName", "Числитель", GridColumnKind::Button},
                   {"DeNomName", "Знаменатель", GridColumnKind::Button},
                   {"Nom", "Числитель", GridColumnKind::Number},
                   {"DeNom", "Знаменатель", GridColumnKind::Number}};
    for (const auto &c : columns)
        lines->addColumn(QLatin1String(c.field), QString::fromUtf8(c.caption), c.kind, 120);
    connect(lines, &DataGrid::buttonClicked, this, [this](int column, int, int) {
        // The grid's column index is turned into the chooser's own numbering: 0 for the nominator,
        // 1 for the denominator.
        RunGuarded([this, column] { ChooseRatioUnit(column == DBGrid()->columnByField(QStringLiteral("NomName")) ? 0 : 1); });
    });
    // a ratio row needs the unit stored; every change of the rows changes the unit
    for (const char *name : {"aInsert", "aEdit", "aDelete"}) {
        // The inherited handler is fetched before it is replaced, so the new one can wrap it. It
        // may be empty, which is why it is tested before the call.
        const auto inherited = ActionHandler(QLatin1String(name));
        const bool insert = qstrcmp(name, "aInsert") == 0;
        SetActionHandler(QLatin1String(name), [this, inherited, insert] {
            TpdEDIZ *u = unit();
            if (!u)
                return;
            if (insert)
                u->Save();
            if (inherited)
                inherited();
            u->SetModified(true);
        });
    }
    ClientArea()->setMinimumSize(620, 420);
}

// Answers null when the working copy is absent or of another class. Callers test for that, except
// showUnit, which relies on the test in LoadDetails.
TpdEDIZ *TFormEDIZDlg::unit() const
{
    return qobject_cast<TpdEDIZ *>(WorkingCopy());
}

void TFormEDIZDlg::LoadDetails()
{
    TFormBaseGridDetails::LoadDetails();
    TpdEDIZ *u = unit();
    if (!u)
        return;
    // The grid works on the unit's own ratio list, the same one ApplyChanges saves.
    SetDetailList(u->GetRecalcList());
    showUnit();
}

void TFormEDIZDlg::showUnit()
{
    TpdEDIZ *u = unit();
    edNameShort->setText(u->NameShort());
    edNameFull->setText(u->NameFull());
    edBase->setText(u->EDIZBaseNameShort());
    edRoundTo->setText(QString::number(u->RoundTo()));
    edInword1->setText(u->Inword1());
    edInword3->setText(u->Inword3());
    edInword5->setText(u->Inword5());
    edInwordSum->setText(u->InwordSum());
    const bool divisible = u->FlagDel() == QLatin1String("1");
    cbFlagDel->setChecked(divisible);
    // Two conditions lock the grid: a unit that is not divisible, and the view mode, even for a
    // divisible unit.
    SetListReadOnly(!divisible || GetEditMode() == TParamsEdit::mdView);
}

// Clearing the flag locks the ratio grid at once, but this method removes no rows from it.
void TFormEDIZDlg::setDivisible(bool on)
{
    if (TpdEDIZ *u = unit())
        u->SetFlagDel(on ? QStringLiteral("1") : QStringLiteral("0"));
    SetListReadOnly(!on);
}

bool TFormEDIZDlg::ApplyChanges()
{
    TpdEDIZ *u = unit();
    if (!u)
        return TFormBaseGridDetails::ApplyChanges();
    // A row still being edited is posted first; otherwise its last input would be missing from the
    // list saved below.
    if (IsEditing())
        Dataset()->Post();
    // The unit is saved before its ratios because they refer to its id. After the commit, a
    // rollback in EditUnit can no longer take either back.
    u->Save();
    u->GetRecalcList()->SaveAll();
    GetSession()->Commit();
    return TFormBaseGridDetails::ApplyChanges();
}

void TFormEDIZDlg::ChooseBaseUnit()
{
    TpdEDIZ *u = unit();
    if (!u || GetEditMode() == TParamsEdit::mdView)
        return;
    requireEdizBook();
    // The variable works both ways: it carries the present base into the chooser and the chosen id
    // out of it. For a unit with id 15 the condition reads "ediz_id <> 15".
    QVariant value = IdValue(u->EDIZBaseID());
    // the id is the program's own number: a unit cannot be its own base
    if (!SelectFromNsi(QStringLiteral("ID"), value, EdizBookNumber, QString(),
                       QStringLiteral(" ediz_id <> ") + IDToStr(u->GetID())))
        return;
    u->SetEDIZBaseID(StrToID(value.toString()));
    // The name is read back from the unit after the id is set, so the edit shows the base now
    // stored.
    edBase->setText(u->EDIZBaseNameShort());
}

void TFormEDIZDlg::ChooseRatioUnit(int column)
{
    TPDListDataset *lines = Dataset();
    // There must be a current row to write to, and a locked grid refuses the choice although its
    // buttons can still be clicked.
    if (ListReadOnly() || !lines->Active() || lines->IsEmpty())
        return;
    requireEdizBook();
    QVariant value;
    if (!SelectFromNsi(QStringLiteral("id;namefull"), value, EdizBookNumber))
        return;
    // Two fields were asked for, so the answer can be a list with the id first: from (12, name)
    // the id 12 is taken. A single value gives an empty list and is used as it is.
    const QVariantList chosen = value.toList();
    const QVariant id = chosen.isEmpty() ? value : chosen.first();
    // Only a row at rest is switched to editing. One already being edited or inserted keeps its
    // state and the values entered so far.
    if (lines->State() == TPDListDataset::dsBrowse)
        lines->Edit();
    lines->SetFieldValue(column == 0 ? QStringLiteral("NominatorID") : QStringLiteral("DeNominatorID"),
                         QVariant::fromValue(StrToID(id.toString())));
    lines->Post();
    // The choice changed a ratio row and not a field of the unit, so the unit has to be marked by
    // hand.
    if (TpdEDIZ *u = unit())
        u->SetModified(true);
}

bool TFormEDIZDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edBase && GetEditMode() != TParamsEdit::mdView) {
        // Qt sends ShortcutOverride before the key press. Accepting it keeps the key from
        // triggering a shortcut, and it then arrives as an ordinary KeyPress, which clears the
        // base below.
        const bool del = (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)
            && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete;
        // Delete belongs to the edit, not to the list's delete action
        if (del && event->type() == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        if (del) {
            // A null id stands for no base unit. The text is cleared along with it, so the two
            // stay in step.
            if (TpdEDIZ *u = unit())
                u->SetEDIZBaseID(TObjectID());
            edBase->clear();
            return true;
        }
        // Entering an empty base edit opens the chooser. The zero timer lets the focus change
        // finish before another window appears, and with the dialog as its context the call is
        // dropped if the dialog is gone by then.
        if (event->type() == QEvent::FocusIn && edBase->text().isEmpty())
            QTimer::singleShot(0, this, [this] { RunGuarded([this] { ChooseBaseUnit(); }); });
    }
    return TFormBaseGridDetails::eventFilter(watched, event);
}
