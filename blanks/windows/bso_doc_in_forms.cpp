// The old-model incoming blank documents: the list and the dialog with its six kinds.
#include "bso_doc_in_forms.h"

#include "bso_books.h"
#include "bso_report_forms.h"

#include <blanks/bso_doc_in.h>
#include <blanks/bso_obj.h>

#include <flow/windows/flow_dlg_registry.h>

#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_kurs.h>
#include <refbooks/sprstd_object_settings.h>
#include <refbooks/sprstd_org.h>
#include <refbooks/sprstd_staff.h>

#include <forms/controls/brx_controls.h>
#include <forms/lists/brx_db_grid.h>
#include <forms/base/form_base_mdi.h>
#include <forms/grid/data_grid.h>
#include <forms/grid/grid_view.h>
#include <forms/grid/vertical_grid.h>
#include <forms/lists/nsi_select.h>
#include <forms/base/params_edit.h>

#include <core/base/fw_decimal.h>
#include <core/base/fw_exceptions.h>
#include <core/base/fw_messages.h>
#include <core/model/fw_list.h>
#include <core/model/fw_registry.h>
#include <core/model/pd_list_dataset.h>
#include <core/sql/sql_session.h>
#include <core/system/sys_common_rights.h>

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <memory>

namespace {

// The node number ChooseCurrency gives to SelectFromNsi, where the other choosers pass a constant
// of bso_books.
constexpr int CurrencyBook = 6024;

TbrxButtonEdit *buttonEdit(QWidget *parent, const char *name)
{
    auto *edit = new TbrxButtonEdit(parent);
    edit->setObjectName(QLatin1String(name));
    return edit;
}

TbrxEdit *plainEdit(QWidget *parent, const char *name)
{
    auto *edit = new TbrxEdit(parent);
    edit->setObjectName(QLatin1String(name));
    return edit;
}

// Sets the read-only state on the part that takes the typing: the inner line edit of a button
// edit, or the edit itself when it is a plain line edit. The buttons of a button edit go into the
// look, so that ApplyReadOnlyLook treats them together with the edit. A widget of another kind
// gets the look alone.
void infoLook(QWidget *edit, bool on)
{
    TReadOnlyLook look;
    if (auto *b = qobject_cast<GridButtonEdit *>(edit)) {
        b->lineEdit()->setReadOnly(on);
        for (int i = 0; i < b->buttonCount(); ++i)
            look.buttons << b->button(i);
    } else if (auto *line = qobject_cast<QLineEdit *>(edit)) {
        line->setReadOnly(on);
    }
    ApplyReadOnlyLook(edit, on, look);
}

// One row of a static column table. The captions are UTF-8 literals and must be read with
// QString::fromUtf8; the field names are plain Latin-1.
struct TColumn
{
    const char *field, *caption;
    GridColumnKind kind;
    int width;
};

} // namespace

// --- shared pieces ------------------------------------------------------------------------------------

TObjectID BsoOwnOrgId(TDMSession *session)
{
    // Without a current organisation the result is a null id, which callers pass on as it is.
    TpdOrg *org = GetCurrentOrg(session);
    return org ? org->GetID() : TObjectID();
}

// Takes one part of a chooser's answer, which is a list in the order of the requested key fields
// or a single value. For "name;id" and the answer [A, 5], index 1 gives 5. For the plain answer 5,
// index 0 gives 5 and index 1 an invalid variant, and an index past the end of a list gives an
// invalid variant too.
QVariant BsoChosenAt(const QVariant &value, int index)
{
    const QVariantList list = value.toList();
    return list.isEmpty() ? (index == 0 ? value : QVariant()) : list.value(index);
}

// Turns a filter that is meant to be appended to a condition into one that can stand alone: " AND
// pdr_id = 5" becomes "pdr_id = 5". One leading "and " is removed, in either case; an empty filter
// stays empty.
QString BsoListWhere(const QString &filter)
{
    QString where = filter.trimmed();
    if (where.startsWith(QLatin1String("and "), Qt::CaseInsensitive))
        where = where.mid(4).trimmed();
    return where;
}

void ShowBsoListIdColumn(DataGrid *grid)
{
    const int id = grid->columnByName(QStringLiteral("ID"));
    grid->setColumnCaption(id, QStringLiteral("Идентификатор"));
    grid->setColumnWidth(id, 90);
    grid->setColumnVisible(id, true);
}

// Fills with zeros on the right, not on the left: "123" becomes "1230000000". A text of ten
// characters or more is returned trimmed but otherwise unchanged.
QString BsoPaddedNumber(const QString &typed)
{
    const QString text = typed.trimmed();
    return text.size() < 10 ? text + QString(10 - text.size(), QLatin1Char('0')) : text;
}

// An empty edit means number 0. Text that does not fit an int, whether through a letter or through
// too many digits (3000000000 is too large), brings the message and leaves the document's number
// as it was.
void BsoApplyNumReg(TpdBSODoc *doc, TbrxEdit *edit)
{
    const QString text = edit->text().trimmed();
    if (text.isEmpty()) {
        doc->SetNumReg(0);
        return;
    }
    bool whole = false;
    const int number = text.toInt(&whole);
    if (!whole) {
        ShowMessage(QStringLiteral("Номер должен состоять только из цифр."));
        return;
    }
    doc->SetNumReg(number);
}

// A zero date stands for "no date" and shows as empty text. The format must stay the same as in
// BsoTypedDate, which reads this text back.
QString BsoDateText(TDateTime date)
{
    return date.value == 0 ? QString() : date.toDate().toString(QStringLiteral("dd.MM.yyyy"));
}

// The date is both input and output: on entry it holds the value to fall back on. If the text is
// no real day, such as 31.02.2024 or an empty string, the edit gets the old date back and the date
// is left alone. So a date cannot be removed by emptying its edit.
bool BsoTypedDate(TbrxEdit *edit, TDateTime &date)
{
    const QDate typed = QDate::fromString(edit->text().trimmed(), QStringLiteral("dd.MM.yyyy"));
    if (!typed.isValid()) {
        ShowMessage(QStringLiteral("Неверная дата"));
        edit->setText(BsoDateText(date));
        return false;
    }
    date = TDateTime::fromDate(typed);
    return true;
}

// The document is asked for through a function at each signal and not taken once at connection,
// because the forms connect their edits in the constructor, before a document need be there. A
// null number edit connects the date alone, and incomingDate decides which of the two dates of the
// document is read and written.
void BsoConnectNumberAndDate(QObject *context, TbrxEdit *number, TbrxEdit *date, std::function<TpdBSODoc *()> doc,
                             bool incomingDate)
{
    if (number)
        QObject::connect(number, &QLineEdit::editingFinished, context, [number, doc] {
            if (TpdBSODoc *d = doc())
                BsoApplyNumReg(d, number);
        });
    QObject::connect(date, &QLineEdit::editingFinished, context, [date, doc, incomingDate] {
        TpdBSODoc *d = doc();
        // A read-only date is passed over, so that leaving it neither shows the date error nor
        // writes to the document.
        if (!d || date->isReadOnly())
            return;
        // Starts from the document's present date, which BsoTypedDate puts back into the edit when
        // the typed one is refused.
        TDateTime value = incomingDate ? d->DatIn() : d->DatReg();
        if (BsoTypedDate(date, value))
            incomingDate ? d->SetDatIn(value) : d->SetDatReg(value);
    });
}

// The node is looked up first, so that a missing reference book gives a message in place of a
// chooser with nothing to show. A cancelled choice changes nothing.
void BsoChooseReason(TpdBSODoc *doc, TbrxButtonEdit *edit)
{
    if (!FindTreeNodeByNum(bso_books::ReasonWOff, QString())) {
        ShowMessage(QStringLiteral("Не могу найти справочник причин списания БСО  - 6043"));
        return;
    }
    // The present reason goes in as the starting value, and the same variable brings the answer
    // back in the order of the keys: name at 0, id at 1.
    QVariant value = QVariant::fromValue(doc->ReasonWOffID());
    if (!SelectFromNsi(QStringLiteral("name;id"), value, bso_books::ReasonWOff))
        return;
    doc->SetReasonWOffID(VariantToObjectID(BsoChosenAt(value, 1)));
    edit->setText(BsoChosenAt(value, 0).toString());
}

// The button and the Delete key both ask for the document and the lock at the moment of use, so a
// head locked after the connection is respected. Delete writes a null id and empties the text
// together, so the two cannot drift apart.
void BsoConnectReason(QObject *context, TbrxButtonEdit *edit, std::function<TpdBSODoc *()> doc,
                      std::function<bool()> locked)
{
    QObject::connect(edit, &GridButtonEdit::buttonClicked, context, [edit, doc, locked](int) {
        RunGuarded([&] {
            if (TpdBSODoc *d = doc(); d && !locked())
                BsoChooseReason(d, edit);
        });
    });
    edit->ClearOnDeleteKey([edit, doc, locked] {
        if (TpdBSODoc *d = doc(); d && !locked()) {
            d->SetReasonWOffID(TObjectID());
            edit->setText(QString());
        }
    });
}

// Compares whole days, without the time part. With operations closed at 45000, a registration at
// 44999.9 is before the closing, while 45000.0 and 45000.7 are not: the closing day itself is
// allowed. A closing date of zero means that nothing is closed.
bool BsoBeforeClosingDate(TDMSession *session, TpdBSODoc *doc)
{
    const TDateTime closed = GetDateClose(session);
    return closed.value > 0 && std::floor(doc->DatReg().value) < std::floor(closed.value);
}

// Keeps the text of a button edit in step with the record behind it. When the edit is left,
// emptied text clears the choice, and any other text is replaced by the name of the chosen record,
// so typed letters never pass for a choice. A read-only edit is skipped, so leaving it cannot
// clear anything.
void BsoKeepChosenName(QObject *context, TbrxButtonEdit *edit, std::function<QString()> chosen,
                       std::function<void()> clear)
{
    QObject::connect(edit->lineEdit(), &QLineEdit::editingFinished, context, [edit, chosen, clear] {
        if (edit->lineEdit()->isReadOnly())
            return;
        RunGuarded([&] {
            if (edit->text().trimmed().isEmpty())
                clear();
            else
                edit->setText(chosen());
        });
    });
}

// Cuts the signals from the widgets of the head to the form. It is for the form's destructor: the
// widgets outlive that destructor's body, and a signal sent while they go would run a handler on a
// form already partly destroyed. Connections made with another context object than the form are
// not touched.
void BsoQuietHead(QWidget *head, QObject *form)
{
    for (QWidget *w : head->findChildren<QWidget *>())
        QObject::disconnect(w, nullptr, form, nullptr);
}

// The colour itself serves as the flag: an edit counts as information when its content colour
// equals the read-only one. Painting an edit in that colour therefore also stops TBsoSides from
// changing a person through it.
bool BsoInfoColoured(const QWidget *edit)
{
    return ContentColor(edit) == ReadOnlyColor(true);
}

// The form's eventFilter has to pass these events to BsoViewModeKey, which tests for the same two
// objects.
void BsoWatchGridKeys(QObject *form, DataGrid *grid)
{
    grid->installEventFilter(form);
    // the keys reach the view, not the grid around it
    grid->view()->installEventFilter(form);
}

// True tells the calling event filter to swallow the event. In view mode the minus and period keys
// are kept from the grid, both as a key press and as the shortcut query that Qt sends before it;
// in the other modes the grid gets every key.
bool BsoViewModeKey(TFormBaseDB *form, DataGrid *grid, QObject *watched, QEvent *event)
{
    if ((watched != grid && watched != grid->view()) || form->GetEditMode() != TParamsEdit::mdView)
        return false;
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return false;
    const int key = static_cast<QKeyEvent *>(event)->key();
    return key == Qt::Key_Minus || key == Qt::Key_Period;
}

// Without a parent the box is attached to the active window, so that it still opens in front of
// the form in use.
void BsoErrorBox(QWidget *parent, const QString &text)
{
    QMessageBox::critical(parent ? parent : QApplication::activeWindow(), QStringLiteral("Ошибка"), text);
}

// Runs a save so that a failure leaves neither rows in the database nor ids in memory. A false
// result and an exception are undone alike; the exception then goes on to the caller. On success
// the savepoint simply stays, and no commit is issued here. Every object that the save may give an
// id must be in the list; null entries are skipped.
bool BsoSaveInSavepoint(TDMSession *session, const QList<TPDObject *> &objects, const std::function<bool()> &save)
{
    // The objects without an id have to be noted before the save, since afterwards new and old
    // ones look the same.
    QList<TPDObject *> fresh;
    for (TPDObject *o : objects)
        if (o && !o->HasID())
            fresh << o;
    ExecInTransaction(session, QStringLiteral("SAVEPOINT BSO_DOC_SAVE"));
    // A failed rollback is swallowed on purpose: the ids below must be reset even then, and an
    // exception on its way out must not be replaced by another.
    const auto undo = [&] {
        try {
            ExecInTransaction(session, QStringLiteral("ROLLBACK TO SAVEPOINT BSO_DOC_SAVE"));
        } catch (...) {
            // a refused pack deletion rolls the whole transaction back, the savepoint with it
        }
        // The rows of these objects are gone, so their ids must go too. With an id left, HasID
        // would call the object stored, and the next attempt would skip the first write of a new
        // document. The modified mark makes that attempt write them again.
        for (TPDObject *o : fresh) {
            o->SetID(TObjectID());
            o->SetModified(true);
        }
    };
    bool saved = false;
    try {
        saved = save();
    } catch (...) {
        undo();
        throw;
    }
    if (!saved)
        undo();
    return saved;
}

// Builds the receiver and the giver boxes, with a sub-division and a person in each, and wires the
// four edits alike. The document and the lock come in as functions and are asked at each use, so
// the object can be made before a document is loaded.
TBsoSides::TBsoSides(TFormBaseDB *form, QWidget *parent, std::function<TpdBSODoc *()> doc, std::function<bool()> locked)
    : m_form(form), m_doc(std::move(doc)), m_locked(std::move(locked))
{
    const auto group = [parent](const char *name, const QString &caption, TbrxButtonEdit *&pdr, const char *pdrName,
                                TbrxButtonEdit *&mol, const char *molName) {
        auto *box = new QGroupBox(caption, parent);
        box->setObjectName(QLatin1String(name));
        auto *grid = new QGridLayout(box);
        grid->setContentsMargins(6, 4, 6, 4);
        pdr = buttonEdit(box, pdrName);
        mol = buttonEdit(box, molName);
        grid->addWidget(new QLabel(QStringLiteral("Подразделение"), box), 0, 0);
        grid->addWidget(pdr, 0, 1);
        grid->addWidget(new QLabel(QStringLiteral("МОЛ"), box), 1, 0);
        grid->addWidget(mol, 1, 1);
        return box;
    };
    // These calls fill the four edit members by reference, so they have to run before the table
    // below copies the pointers.
    gbTgt = group("gbTgt", QStringLiteral("Получатель"), edpPdrTgtName, "edpPdrTgtName", edpMolTgtName, "edpMolTgtName");
    gbSrc = group("gbSrc", QStringLiteral("Сдатчик"), edpPdrSrcName, "edpPdrSrcName", edpMolSrcName, "edpMolSrcName");
    const struct
    {
        TbrxButtonEdit *edit;
        bool target, mol;
    } edits[] = {{edpPdrTgtName, true, false}, {edpMolTgtName, true, true}, {edpPdrSrcName, false, false},
                 {edpMolSrcName, false, true}};
    for (const auto &e : edits) {
        // Copied to locals because the handlers run long after the table and the loop variable are
        // gone.
        TbrxButtonEdit *edit = e.edit;
        const bool target = e.target, mol = e.mol;
        QObject::connect(edit, &GridButtonEdit::buttonClicked, form, [this, target, mol](int) {
            RunGuarded([&] { mol ? ChooseMol(target) : ChoosePdr(target); });
        });
        edit->ClearOnDeleteKey([this, edit] { Clear(edit); });
        // an emptied sub-division goes at once, with the side's person
        if (!mol)
            QObject::connect(edit->lineEdit(), &QLineEdit::textEdited, &m_context, [this, edit](const QString &text) {
                // The signal textEdited comes from the user's typing and not from setText, so the
                // texts written by Show do not lead back here. The context is a member of this
                // object, so these connections end together with it.
                if (text.trimmed().isEmpty())
                    RunGuarded([&] { Clear(edit); });
            });
        BsoKeepChosenName(&m_context, edit, [this, edit] { return NameOf(edit); }, [this, edit] { Clear(edit); });
    }
}

// A person belongs to a sub-division, so a new choice of sub-division drops the person of that
// side, even if the same sub-division is picked again. The other side is not touched.
void TBsoSides::ChoosePdr(bool target)
{
    TpdBSODoc *doc = m_doc();
    if (!doc || m_locked())
        return;
    QVariant value = QVariant::fromValue(target ? doc->PdrTgtID() : doc->PdrSrcID());
    if (!SelectFromNsi(QStringLiteral("name;id"), value, bso_books::Pdr))
        return;
    const TObjectID id = VariantToObjectID(BsoChosenAt(value, 1));
    if (target) {
        doc->SetPdrTgtID(id);
        doc->SetMolTgtID(TObjectID());
    } else {
        doc->SetPdrSrcID(id);
        doc->SetMolSrcID(TObjectID());
    }
    Show();
}

// Chooses the person of one side among the people of that side's sub-division. Nothing happens
// while the head is locked or the edit is coloured as information.
void TBsoSides::ChooseMol(bool target)
{
    TpdBSODoc *doc = m_doc();
    TbrxButtonEdit *edit = target ? edpMolTgtName : edpMolSrcName;
    if (!doc || m_locked() || BsoInfoColoured(edit))
        return;
    if (!FindTreeNodeByNum(bso_books::Mol, QString())) {
        BsoErrorBox(m_form, QStringLiteral("Не могу найти справочник МОЛов - 6003"));
        return;
    }
    const TObjectID pdr = target ? doc->PdrTgtID() : doc->PdrSrcID();
    QVariant value = QVariant::fromValue(target ? doc->MolTgtID() : doc->MolSrcID());
    // only the sub-division's people; a person added in the chooser joins that sub-division
    TNsiChoice choice;
    choice.KeyFields = QStringLiteral("name;id");
    choice.NodeNum = bso_books::Mol;
    choice.Condition = QStringLiteral(" pdr_id = ") + IDToStr(pdr);
    choice.DefaultField = QStringLiteral("PdrID;PdrName");
    // The values stand in the order of DefaultField: the id, then the name. The name is left empty
    // when no sub-division is chosen.
    choice.DefaultValue = QVariantList {QVariant::fromValue(pdr), pdr.isNull() ? QString() : (target ? doc->PdrTgtName() : doc->PdrSrcName())};
    if (!SelectFromNsi(choice, value))
        return;
    const TObjectID id = VariantToObjectID(BsoChosenAt(value, 1));
    // The giver and the receiver must be different people. If the giver is person 7, choosing 7 as
    // the receiver gives the message and leaves the document as it was; while the other side is
    // empty there is nothing to compare.
    const TObjectID other = target ? doc->MolSrcID() : doc->MolTgtID();
    if (!other.isNull() && other == id) {
        ShowMessage(QStringLiteral("Мол сдатчик и Мол получатель\n\rсовпадать не могут!"));
        return;
    }
    if (target)
        doc->SetMolTgtID(id);
    else
        doc->SetMolSrcID(id);
    Show();
}

// Clearing a sub-division also clears its person, as in ChoosePdr, while clearing a person leaves
// the sub-division. The colour test holds for the person edits alone: a person shown as
// information cannot be removed directly, but still goes with the sub-division.
void TBsoSides::Clear(TbrxButtonEdit *edit)
{
    TpdBSODoc *doc = m_doc();
    const bool mol = edit == edpMolTgtName || edit == edpMolSrcName;
    if (!doc || m_locked() || (mol && BsoInfoColoured(edit)))
        return;
    if (edit == edpPdrTgtName) {
        doc->SetPdrTgtID(TObjectID());
        doc->SetMolTgtID(TObjectID());
    } else if (edit == edpPdrSrcName) {
        doc->SetPdrSrcID(TObjectID());
        doc->SetMolSrcID(TObjectID());
    } else if (edit == edpMolTgtName) {
        doc->SetMolTgtID(TObjectID());
    } else {
        doc->SetMolSrcID(TObjectID());
    }
    Show();
}

// Rewrites all four texts from the document, because one change can empty a second edit. Each
// method that changes a side ends here.
void TBsoSides::Show()
{
    TpdBSODoc *doc = m_doc();
    if (!doc)
        return;
    for (TbrxButtonEdit *edit : {edpPdrTgtName, edpMolTgtName, edpPdrSrcName, edpMolSrcName})
        edit->setText(NameOf(edit));
}

// The id decides, not the name: with a null id the text is empty whatever name the document would
// give. The giver's person is the fall-through case, so a further edit needs its own test above
// it.
QString TBsoSides::NameOf(const TbrxButtonEdit *edit) const
{
    TpdBSODoc *doc = m_doc();
    if (!doc)
        return QString();
    if (edit == edpPdrTgtName)
        return doc->PdrTgtID().isNull() ? QString() : doc->PdrTgtName();
    if (edit == edpMolTgtName)
        return doc->MolTgtID().isNull() ? QString() : doc->MolTgtName();
    if (edit == edpPdrSrcName)
        return doc->PdrSrcID().isNull() ? QString() : doc->PdrSrcName();
    return doc->MolSrcID().isNull() ? QString() : doc->MolSrcName();
}

// --- the list ------------------------------------------------------------------------------------

TFormBsoDocIn::TFormBsoDocIn(QWidget *owner, const QString &keySuffix)
    : TFormFlowDoc2(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Поступление БСО"));
    // Makes the period list the one that CreateListByType builds unless another list type is set
    // later.
    ListType = PeriodListType;
    DataGrid *grid = DBGrid();
    ShowBsoListIdColumn(grid);
    const TColumn columns[] = {
        {"NumIn", "Входящий номер", GridColumnKind::Text, 90},
        {"DatIn", "Входящая дата", GridColumnKind::Date, 90},
        {"NumReg", "Внутренний номер", GridColumnKind::Number, 90},
        {"DatReg", "Внутренняя дата", GridColumnKind::Date, 90},
        {"SrcName", "Поставщик", GridColumnKind::Text, 160},
        {"TgtName", "Получатель", GridColumnKind::Text, 160},
        {"PCount", "Кол-во БСО", GridColumnKind::Number, 70},
        {"CurrencyKod", "Валюта", GridColumnKind::Text, 50},
        {"PSumCur", "Сумма в валюте", GridColumnKind::Currency, 90},
        {"PSumNdsCur", "Сумма НДС в валюте", GridColumnKind::Currency, 90},
        {"PSumNde", "Сумма в НДЕ", GridColumnKind::Currency, 90},
        {"PSumNdsNde", "Сумма НДС в НДЕ", GridColumnKind::Currency, 90},
        {"PSumWithNdsCur", "Сумма в валюте с НДС", GridColumnKind::Currency, 90},
        {"PSumWithNdsNde", "Сумма в НДЕ с НДС", GridColumnKind::Currency, 90},
        {"DocTypeName", "Тип документа", GridColumnKind::Text, 150},
        {"FlowProcessIn.Name", "Бизнес процесс", GridColumnKind::Text, 120},
        {"Owner", "Пользователь", GridColumnKind::Text, 90},
        {"ChangeTime", "Время изменения", GridColumnKind::DateTime, 120},
    };
    for (const TColumn &c : columns)
        grid->setColumnReadOnly(grid->addColumn(QLatin1String(c.field), QString::fromUtf8(c.caption), c.kind, c.width),
                                true);
    ApplyGridReadOnly(true);
}

// Other list types go to the base class. The period list takes both its bounds from the session's
// working period, and the filter goes through BsoListWhere because it may begin with "and ".
void TFormBsoDocIn::CreateListByType()
{
    if (ListType != PeriodListType) {
        TFormFlowDoc2::CreateListByType();
        return;
    }
    SetList(TpdBsoDocInList::CreateByPeriod(GetSession(), BsoListWhere(FilterStr()), GetDateWPeriodBegin(GetSession()),
                                            GetDateWPeriodEnd(GetSession())));
}

// The argument is ignored on purpose: whatever mode the caller asks for, the list stays read-only
// and documents are changed in the dialog.
void TFormBsoDocIn::ApplyGridReadOnly(bool)
{
    TFormFlowDoc2::ApplyGridReadOnly(true);
    DBGrid()->setReadOnly(true);
}

// --- the dialog ------------------------------------------------------------------------------------

TFormInDetails::TFormInDetails(QWidget *owner, const QString &keySuffix)
    : TFormBaseGridDetails(owner, keySuffix)
{
    // The constructor builds the controls and columns for all six kinds. SetKind, called
    // afterwards by the constructor of the concrete form, hides what its kind does not use, so a
    // control must exist here even if one kind alone needs it.
    setWindowTitle(QStringLiteral("Получение БСО на склад от поставщика"));
    QFrame *head = PanelHead();
    head->setFixedHeight(150);
    auto *grid = new QGridLayout(head);
    grid->setContentsMargins(6, 4, 6, 4);
    EdNumIn = plainEdit(head, "EdNumIn");
    edDatIn = plainEdit(head, "edDatIn");
    edNumReg = plainEdit(head, "edNumReg");
    edDatReg = plainEdit(head, "edDatReg");
    edpNameIn = buttonEdit(head, "edpNameIn");
    lbNameIn = new QLabel(QStringLiteral("Поставщик"), head);
    lbNameIn->setObjectName(QStringLiteral("lbNameIn"));
    const auto labelled = [&](const QString &caption, QWidget *edit, int row, int column) {
        auto *label = new QLabel(caption, head);
        label->setBuddy(edit);
        grid->addWidget(label, row, column);
        grid->addWidget(edit, row, column + 1);
        return label;
    };
    QLabel *numInLabel = labelled(QStringLiteral("Вх. №"), EdNumIn, 0, 0);
    QLabel *datInLabel = labelled(QStringLiteral("Вх. дата"), edDatIn, 1, 0);
    labelled(QStringLiteral("Внутр. №"), edNumReg, 2, 0);
    labelled(QStringLiteral("Внутр. дата"), edDatReg, 3, 0);
    grid->addWidget(lbNameIn, 4, 0);
    grid->addWidget(edpNameIn, 4, 1, 1, 3);
    numInLabel->setObjectName(QStringLiteral("lbNumIn"));
    datInLabel->setObjectName(QStringLiteral("lbDatIn"));

    // The sides get functions and not a pointer, since the working copy is not a fixed object at
    // this point and the lock changes as packs are added and deleted.
    m_sides = new TBsoSides(this, head, [this] { return static_cast<TpdBSODoc *>(Doc()); },
                            [this] { return HeadReadOnly(); });
    grid->addWidget(m_sides->gbTgt, 0, 2, 2, 2);
    grid->addWidget(m_sides->gbSrc, 2, 2, 2, 2);

    gbCurrency = new QGroupBox(head);
    gbCurrency->setObjectName(QStringLiteral("gbCurrency"));
    auto *currency = new QGridLayout(gbCurrency);
    currency->setContentsMargins(6, 4, 6, 4);
    edpCurrencyKod = buttonEdit(gbCurrency, "edpCurrencyKod");
    UpperCaseWhileTyping(edpCurrencyKod->lineEdit());
    edKurs = plainEdit(gbCurrency, "edKurs");
    // The rate is shown, not typed: it follows from the currency chosen and the registration date.
    infoLook(edKurs, true);
    currency->addWidget(new QLabel(QStringLiteral("Валюта"), gbCurrency), 0, 0);
    currency->addWidget(edpCurrencyKod, 0, 1);
    currency->addWidget(new QLabel(QStringLiteral("Курс"), gbCurrency), 1, 0);
    currency->addWidget(edKurs, 1, 1);
    grid->addWidget(gbCurrency, 0, 4, 2, 1);

    btPrint = new QPushButton(QStringLiteral("Печать"), head);
    btPrint->setObjectName(QStringLiteral("btPrint"));
    btPrint->hide();
    grid->addWidget(btPrint, 3, 4);
    connect(btPrint, &QPushButton::clicked, this, [this] { RunGuarded([this] { btPrintClick(); }); });

    // the head's edits write the document as they are left
    connect(EdNumIn, &QLineEdit::editingFinished, this, [this] {
        if (TpdBSODocIn *doc = Doc())
            doc->SetNumIn(EdNumIn->text());
    });
    const auto doc = [this] { return static_cast<TpdBSODoc *>(Doc()); };
    BsoConnectNumberAndDate(this, edNumReg, edDatReg, doc);
    // The incoming number has its own handler above because it is stored as text, while the shared
    // helper would demand digits. Hence the null here.
    BsoConnectNumberAndDate(this, nullptr, edDatIn, doc, true);
    connect(edpNameIn, &GridButtonEdit::buttonClicked, this, [this](int) { RunGuarded([this] { ChooseOrg(); }); });
    const auto clearOrg = [this] {
        if (TpdBSODocIn *doc = Doc(); doc && !HeadReadOnly()) {
            doc->SetOrgID(TObjectID());
            edpNameIn->setText(QString());
        }
    };
    edpNameIn->ClearOnDeleteKey(clearOrg);
    // the header check counts the supplier's text: a typed one never stands for a supplier
    BsoKeepChosenName(this, edpNameIn, [this] { return Doc() && !Doc()->OrgID().isNull() ? Doc()->OrgName() : QString(); },
                      clearOrg);
    // The currency can be set in three ways: by the button, by typing its code, and by entering
    // the empty edit, which the event filter turns into the chooser.
    connect(edpCurrencyKod, &GridButtonEdit::buttonClicked, this, [this](int) { RunGuarded([this] { ChooseCurrency(); }); });
    connect(edpCurrencyKod->lineEdit(), &QLineEdit::editingFinished, this, [this] { RunGuarded([this] { CurrencyTyped(); }); });
    edpCurrencyKod->lineEdit()->installEventFilter(this);
    // The filter sits on the inner line edits because they, not the button edits around them,
    // receive the double click.
    for (QWidget *w : {static_cast<QWidget *>(edpNameIn->lineEdit()), static_cast<QWidget *>(m_sides->edpPdrTgtName->lineEdit()),
                       static_cast<QWidget *>(m_sides->edpMolTgtName->lineEdit()), static_cast<QWidget *>(m_sides->edpPdrSrcName->lineEdit()),
                       static_cast<QWidget *>(m_sides->edpMolSrcName->lineEdit())})
        w->installEventFilter(this);
    // Listens to textChanged because the rate is written by setText, which does not emit
    // editingFinished. Writing the text is thus what carries a new rate into the document and its
    // packs.
    connect(edKurs, &QLineEdit::textChanged, this, [this] { RunGuarded([this] { edKursChange(); }); });

    // the packs
    TbrxDBGrid *lines = DBGrid();
    // The type is picked through the button, since its text is read-only. The column index is kept
    // for the click handler below, which must tell this column from others with a button.
    GridColumn type;
    type.fieldName = QStringLiteral("BSOTypeCodeSim");
    type.caption = QStringLiteral("Тип бланков");
    type.editor.kind = GridColumnKind::Button;
    type.editor.textReadOnly = true;
    type.width = 80;
    const int typeColumn = lines->addColumn(type);
    const int kod = lines->addColumn(QStringLiteral("KodAvia"), QStringLiteral("Код а/к"), GridColumnKind::Text, 60);
    lines->setColumnReadOnly(kod, true);
    GridColumn start;
    start.fieldName = QStringLiteral("StartNum");
    start.caption = QStringLiteral("Начальный номер");
    start.editor.kind = GridColumnKind::Number;
    start.editor.decimals = 0;
    // Ten digits is also the length to which a typed start number is padded further down.
    start.editor.maxLength = 10;
    start.displayFormat = QStringLiteral("0");
    start.width = 100;
    lines->addColumn(start);
    const int count = lines->addColumn(QStringLiteral("PCount"), QStringLiteral("Количество"), GridColumnKind::Number, 80);
    const int end = lines->addColumn(QStringLiteral("EndNum"), QStringLiteral("Конечный номер"), GridColumnKind::Number, 100);
    lines->setColumnReadOnly(end, true);
    lines->setColumnColor(end, ReadOnlyColor(true));
    const TColumn sums[] = {
        {"PCostCur", "Цена в валюте ", GridColumnKind::Currency, 80},
        {"PCostNde", "Цена в НДЕ ", GridColumnKind::Currency, 80},
        {"PSumCur", "Сумма в валюте ", GridColumnKind::Currency, 90},
        {"PSumNde", "Сумма в НДE ", GridColumnKind::Currency, 90},
        {"Nds", "НДС %", GridColumnKind::Number, 50},
        {"PSumNdsCur", "Сумма НДС в валюте", GridColumnKind::Currency, 90},
        {"PSumNdsNde", "Сумма НДС в НДЕ", GridColumnKind::Currency, 90},
        {"PSumWithNdsCur", "Сумма в валюте с НДС", GridColumnKind::Currency, 90},
        {"PSumWithNdsNde", "Сумма в НДЕ с НДС", GridColumnKind::Currency, 90},
    };
    lines->setFooterVisible(true);
    lines->setFooterSummary(count, GridSummaryKind::Sum);
    for (const TColumn &c : sums) {
        const int column = lines->addColumn(QLatin1String(c.field), QString::fromUtf8(c.caption), c.kind, c.width);
        // Totals are shown for money sums. The two prices are left out by their PCost prefix,
        // since adding up prices of single blanks says nothing, and the tax percent is left out by
        // its column kind.
        if (c.kind == GridColumnKind::Currency && qstrncmp(c.field, "PCost", 5) != 0)
            lines->setFooterSummary(column, GridSummaryKind::Sum, QStringLiteral("#,###.##"));
    }
    for (const char *field : {"PSumCur", "PSumWithNdsCur", "PSumWithNdsNde"})
        lines->setColumnReadOnly(lines->columnByField(QLatin1String(field)), true);
    lines->setColumnColor(lines->columnByField(QStringLiteral("PCostNde")), ReadOnlyColor(true));
    connect(lines, &DataGrid::buttonClicked, this, [this, typeColumn](int column, int, int) {
        if (column == typeColumn)
            RunGuarded([this] { ChooseLineType(); });
    });

    // adding a line: the head must be filled; the new one repeats the type of the one before
    const auto inherited = ActionHandler(QStringLiteral("aInsert"));
    // Replaces the action's handler but calls the former one, saved just before, to do the
    // insertion itself. An incomplete head stops the insertion, which matters because the first
    // posted pack locks the head.
    SetActionHandler(QStringLiteral("aInsert"), [this, inherited] {
        if (GetEditMode() == TParamsEdit::mdView)
            return;
        if (!Validate()) {
            ShowMessage(QStringLiteral("Не заполнена шапка документа!"));
            return;
        }
        TPDListDataset *ds = Dataset();
        TObjectID typeId;
        QString kodAvia;
        // The type and code must be read before the insertion, since after it the current pack is
        // the new one.
        const bool copy = ds->Active() && ds->RecordCount() > 0 && CurrentPack();
        if (copy) {
            typeId = CurrentPack()->BSOTypeID();
            kodAvia = CurrentPack()->KodAvia();
        }
        if (inherited)
            inherited();
        TpdBSOObj *pack = CurrentPack();
        // Checks again after the insertion: the copy needs a current pack and more than one row,
        // that is, a line besides the new one. The values are set on the object directly, so the
        // dataset has to be told that its row changed.
        if (copy && pack && ds->RecordCount() > 1) {
            pack->SetBSOTypeID(typeId);
            pack->SetKodAvia(kodAvia);
            ds->RowChanged(ds->CurrentRow());
        }
    });
    TPDListDataset *ds = Dataset();
    // Posting a line must not write it to the database. The packs are written together in save,
    // after the range checks and inside the savepoint.
    ds->SetSaveOnPost(false);
    // A new pack takes the currency and rate of the head. Later changes of the rate reach the
    // existing packs through edKursChange, so both paths are needed to keep the packs equal to the
    // head.
    connect(ds, &TPDListDataset::newRecord, this, [this] {
        TpdBSOObj *pack = CurrentPack();
        TpdBSODocIn *doc = Doc();
        if (!pack || !doc)
            return;
        pack->SetCurrencyID(doc->CurrencyID());
        pack->SetKurs(doc->Kurs());
    });
    // a typed start number is padded to ten digits
    connect(ds, &TPDListDataset::fieldChanged, this, [this](const QString &field) {
        TpdBSOObj *pack = CurrentPack();
        if (m_padding || !pack || field != QLatin1String("StartNum") || pack->StartNum() == 0)
            return;
        // Setting the padded number can report a change of the same field again; the flag ends
        // that second call at once. Typing 123 stores 1230000000, and a full ten-digit number
        // comes out unchanged.
        m_padding = true;
        const QString padded = BsoPaddedNumber(QString::number(qint64(std::llround(pack->StartNum()))));
        pack->SetStartNum(padded.toDouble());
        m_padding = false;
    });
    // The number of packs decides the lock, so it is worked out anew after each post and each
    // deletion: the first pack closes the head and deleting the last one opens it.
    connect(ds, &TPDListDataset::afterPost, this, [this] { lockHead(); });
    connect(ds, &TPDListDataset::afterDelete, this, [this] { lockHead(); });
    // Entering an empty grid starts the first line at once. It goes through the action, so the
    // check of the head applies here too.
    connect(lines, &DataGrid::gridEntered, this, [this] {
        if (GetEditMode() != TParamsEdit::mdView && Dataset()->Active() && Dataset()->RecordCount() == 0)
            Action(QStringLiteral("aInsert"))->trigger();
    });
    BsoWatchGridKeys(this, lines);
    resize(1000, 560);
}

// The order matters: the signals of the head are cut first, since their handlers use the sides,
// and then the sides are deleted. The widgets themselves belong to the head and go later with it.
TFormInDetails::~TFormInDetails()
{
    BsoQuietHead(PanelHead(), this);
    delete m_sides;
}

void TFormInDetails::FormShow()
{
    TFormBaseGridDetails::FormShow();
    // Hidden after the base call, so that the base's own work at showing comes first.
    VGrid()->hide();
}

// Null when there is no working copy or it is of another class, which is why the handlers test the
// result before use.
TpdBSODocIn *TFormInDetails::Doc() const
{
    return qobject_cast<TpdBSODocIn *>(WorkingCopy());
}

// Null when the dataset has no current object, for example in a document without packs.
TpdBSOObj *TFormInDetails::CurrentPack() const
{
    return qobject_cast<TpdBSOObj *>(Dataset()->GetCurrentObject());
}

// Fits the common dialog to one kind. Kinds 1 and 2 are incoming documents, from a supplier and
// between two sides; 3 and 5 have a receiver only; 4 and 6 have an organisation only. The required
// edits listed here are what Validate checks. Call it once, after the base constructor: columns
// hidden for one kind are not shown again for another.
void TFormInDetails::SetKind(int kind)
{
    m_kind = kind;
    TKindShape shape;
    switch (kind) {
    case 1:
        shape = {true, false, true, true, true, QStringLiteral("Поставщик"), {edpNameIn, m_sides->edpPdrTgtName, m_sides->edpMolTgtName}};
        break;
    case 2:
        shape = {false, true, true, true, false, QString(),
                 {m_sides->edpPdrTgtName, m_sides->edpMolTgtName, m_sides->edpPdrSrcName, m_sides->edpMolSrcName}};
        break;
    case 3:
    case 5:
        shape = {false, false, true, false, false, QString(), {m_sides->edpPdrTgtName, m_sides->edpMolTgtName}};
        break;
    case 4:
    case 6:
        shape = {true, false, false, false, false, QStringLiteral("Организация"), {edpNameIn}};
        break;
    default:
        break;
    }
    m_shape = shape;
    edpNameIn->setVisible(shape.supplier);
    lbNameIn->setVisible(shape.supplier);
    lbNameIn->setText(shape.orgLabel);
    m_sides->gbTgt->setVisible(shape.target);
    m_sides->gbSrc->setVisible(shape.source);
    gbCurrency->setVisible(shape.incoming);
    for (QWidget *w : {static_cast<QWidget *>(EdNumIn), static_cast<QWidget *>(edDatIn)})
        w->setVisible(shape.incoming);
    // The labels are not kept as members but found by the object names given in the constructor,
    // so the names must match there and here.
    for (const char *name : {"lbNumIn", "lbDatIn"})
        if (auto *label = findChild<QLabel *>(QLatin1String(name)))
            label->setVisible(shape.incoming);
    btPrint->setVisible(shape.print);
    if (!shape.incoming) {
        // opening balances and capitalisation: the accounting price is typed
        TbrxDBGrid *lines = DBGrid();
        for (const char *field : {"PCostCur", "PSumCur", "Nds", "PSumNdsCur", "PSumNdsNde", "PSumWithNdsCur", "PSumWithNdsNde"})
            lines->setColumnVisible(lines->columnByField(QLatin1String(field)), false);
        lines->setColumnColor(lines->columnByField(QStringLiteral("PCostNde")), QColor());
    }
}

// Tests the texts and not the ids. This works because the button edits replace typed text by the
// chosen name when they are left, so a text that stays stands for a choice. The same check guards
// adding a line and saving.
bool TFormInDetails::Validate()
{
    for (QWidget *w : std::as_const(m_shape.required))
        if (auto *edit = qobject_cast<GridButtonEdit *>(w); edit && edit->text().trimmed().isEmpty())
            return false;
    return true;
}

// Fills in the defaults of a new document before anything is shown, then hands over the packs, and
// last shows the head, the columns and the lock. The lock counts the rows of the dataset, so it
// must come after SetDetailList.
void TFormInDetails::LoadDetails()
{
    TFormBaseGridDetails::LoadDetails();
    TpdBSODocIn *doc = Doc();
    if (!doc)
        return;
    if (GetEditMode() == TParamsEdit::mdView) {
        infoLook(EdNumIn, true);
        infoLook(edNumReg, true);
    }
    if (GetEditMode() == TParamsEdit::mdInsert) {
        TDMSession *session = GetSession();
        const TDateTime work = GetDateWork(session);
        if (m_kind == 1 || m_kind == 2)
            doc->SetDatIn(work);
        doc->SetDatReg(work);
        doc->SetNumReg(doc->NextNumReg());
        // A new document starts in the national currency, whose rate is 1 by definition;
        // SetColumnsByCurrency then hides the columns a foreign currency would need.
        doc->SetCurrencyID(GetNdeCurrencyID(session));
        doc->SetKurs(1);
        // Kinds 4 and 6 have no receiver. For the others the current user's person and
        // sub-division are proposed, and both stay null when the session has no such person.
        if (m_kind != 4 && m_kind != 6) {
            TpdMol *mol = GetCurrentMol(session);
            doc->SetPdrTgtID(mol ? mol->GetPdrID() : TObjectID());
            doc->SetMolTgtID(mol ? mol->GetID() : TObjectID());
        }
    }
    SetDetailList(doc->GetVisibleObjects());
    showHead();
    SetColumnsByCurrency();
    lockHead();
}

void TFormInDetails::showHead()
{
    TpdBSODocIn *doc = Doc();
    EdNumIn->setText(doc->NumIn());
    edDatIn->setText(BsoDateText(doc->DatIn()));
    edNumReg->setText(QString::number(doc->NumReg()));
    edDatReg->setText(BsoDateText(doc->DatReg()));
    edpNameIn->setText(doc->OrgID().isNull() ? QString() : doc->OrgName());
    m_sides->Show();
    edpCurrencyKod->setText(doc->CurrencyID().isNull() ? QString() : doc->CurrencyKod());
    // Without the blocker, setting the text would run edKursChange, and merely showing a document
    // would write the rate back to it and to its packs.
    const QSignalBlocker quiet(edKurs);
    edKurs->setText(fwFloatToText(doc->Kurs()));
}

// While the document has packs its head may not change, because they were entered with its
// currency and rate.
void TFormInDetails::lockHead()
{
    const bool packs = Dataset()->Active() && Dataset()->RecordCount() > 0;
    SetHeadReadOnly(packs);
    // Opening the head must not open the rate, so its read-only look is put back.
    if (!packs)
        infoLook(edKurs, true);
}

// In an incoming document the national-currency columns would repeat the sums in the document's
// currency when that is the national one, so they appear for a foreign currency only. In kinds 3
// to 6 the price and sum in PCostNde and PSumNde are shown whatever the currency, while the two
// tax columns stay hidden.
void TFormInDetails::SetColumnsByCurrency()
{
    TpdBSODocIn *doc = Doc();
    if (!doc)
        return;
    const bool national = doc->CurrencyID() == GetNdeCurrencyID(GetSession());
    TbrxDBGrid *lines = DBGrid();
    const auto show = [lines](const char *field, bool on) { lines->setColumnVisible(lines->columnByField(QLatin1String(field)), on); };
    for (const char *field : {"PSumNdsNde", "PSumWithNdsNde"})
        show(field, !national && m_shape.incoming);
    show("PSumNde", !national || !m_shape.incoming);
    show("PCostNde", !national || (m_kind != 1 && m_kind != 2));
}

// The id and the text are set together from one answer, so Validate, which looks at the text,
// agrees with the document.
void TFormInDetails::ChooseOrg()
{
    TpdBSODocIn *doc = Doc();
    if (!doc || HeadReadOnly())
        return;
    QVariant value = QVariant::fromValue(doc->OrgID());
    if (!SelectFromNsi(QStringLiteral("name;id"), value, bso_books::Org))
        return;
    doc->SetOrgID(VariantToObjectID(BsoChosenAt(value, 1)));
    edpNameIn->setText(BsoChosenAt(value, 0).toString());
}

namespace {

// The rate of the currency among the rates of the date; false when it has none.
bool rateOf(TDMSession *session, TDateTime date, const QString &kod, TObjectID id, TObjectID &foundId, double &rate)
{
    // The list is created for this search and freed on every way out, so the values are copied
    // from it and no item is kept.
    std::unique_ptr<TpdCurrencyKursList> rates(TpdCurrencyKursList::CreateForDate(session, date));
    for (int i = 0; i < rates->Count(); ++i) {
        TpdCurrencyKurs *k = rates->GetItem(i);
        // A given code is matched without regard to case and the id is then ignored; with an empty
        // code the id decides. The first match wins, and without one the output values stay as the
        // caller set them.
        if ((!kod.isEmpty() && k->CurrencyKod().compare(kod, Qt::CaseInsensitive) == 0) || (kod.isEmpty() && k->CurrencyID() == id)) {
            foundId = k->CurrencyID();
            rate = k->Kurs();
            return true;
        }
    }
    return false;
}

} // namespace

void TFormInDetails::ChooseCurrency()
{
    TpdBSODocIn *doc = Doc();
    if (!doc || HeadReadOnly())
        return;
    QVariant value = QVariant::fromValue(doc->CurrencyID());
    if (!SelectFromNsi(QStringLiteral("kod; id"), value, CurrencyBook))
        return;
    const TObjectID id = VariantToObjectID(BsoChosenAt(value, 1));
    TObjectID found;
    double rate = 1;
    // The rate is that of the registration date, not of today. A currency with no rate on that
    // date is still accepted, with the rate 1.
    const bool known = rateOf(GetSession(), doc->DatReg(), QString(), id, found, rate);
    // The currency must be in the document before the rate text changes: that change runs
    // edKursChange, which passes the document's currency and the new rate to the packs.
    doc->SetCurrencyID(id);
    edpCurrencyKod->setText(doc->CurrencyKod());
    edKurs->setText(id.toInt() == 1 || !known ? QStringLiteral("1") : fwFloatToText(rate));
    // Called here as well because edKursChange does not run if the new rate text equals the old
    // one, for example 1 after 1.
    SetColumnsByCurrency();
}

// Runs each time the edit is left. A code equal to the present one ends it, so passing through the
// edit opens nothing. A known new code is taken at once, so "usd" is looked up as USD; an empty or
// unknown one opens the chooser.
void TFormInDetails::CurrencyTyped()
{
    TpdBSODocIn *doc = Doc();
    if (!doc || HeadReadOnly())
        return;
    const QString kod = edpCurrencyKod->text().trimmed().toUpper();
    if (!doc->CurrencyID().isNull() && kod == doc->CurrencyKod())
        return;
    TObjectID found;
    double rate = 1;
    if (kod.isEmpty() || !rateOf(GetSession(), doc->DatReg(), kod, TObjectID(), found, rate)) {
        ChooseCurrency();
        return;
    }
    const TObjectID nde = GetNdeCurrencyID(GetSession());
    doc->SetCurrencyID(found == nde ? nde : found);
    // For the national currency the rate is 1 and does not depend on what the list of rates holds.
    edKurs->setText(found == nde ? QStringLiteral("1") : fwFloatToText(rate));
    SetColumnsByCurrency();
}

// Carries the shown rate into the document and its packs. A comma is accepted as the decimal sign,
// so "92,5" is 92.5; a text that is no number leaves everything as it was.
void TFormInDetails::edKursChange()
{
    TpdBSODocIn *doc = Doc();
    if (!doc)
        return;
    bool number = false;
    const double rate = edKurs->text().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&number);
    if (!number)
        return;
    doc->SetKurs(rate);
    doc->GetVisibleObjects()->SetCurrencyAndKurs(doc->Currency(), rate);
    // The row is refreshed only once the form is on screen; before that there is nothing to
    // redraw.
    if (isVisible() && Dataset()->Active())
        Dataset()->RowChanged(Dataset()->CurrentRow());
    SetColumnsByCurrency();
}

// The keys are asked for as "ID;CodeSim", so the id is at index 0 here, while the other choosers
// of this dialog have it at index 1.
void TFormInDetails::ChooseLineType()
{
    TpdBSOObj *pack = CurrentPack();
    if (!pack || GetEditMode() == TParamsEdit::mdView)
        return;
    QVariant value = QVariant::fromValue(pack->BSOTypeID());
    if (!SelectFromNsi(QStringLiteral("ID;CodeSim"), value, bso_books::BsoType))
        return;
    TPDListDataset *ds = Dataset();
    // The dataset must be in an editing state before a field is set; a line already being inserted
    // or edited keeps its state.
    if (ds->State() == TPDListDataset::dsBrowse)
        ds->Edit();
    ds->SetFieldValue(QStringLiteral("BSOTypeID"), QVariant::fromValue(VariantToObjectID(BsoChosenAt(value, 0))));
    ds->RowChanged(ds->CurrentRow());
}

// The order is needed: the text still in an editor is committed, then the open line is posted, and
// only then are the document and packs checked and saved. Otherwise the last typed value would be
// missing from the save. The base class finishes only after a successful save.
bool TFormInDetails::ApplyChanges()
{
    TpdBSODocIn *doc = Doc();
    if (!doc)
        return false;
    commitPendingEdits();
    if (IsEditing())
        Dataset()->Post();
    if (!checkAndSave())
        return false;
    return TFormBaseGridDetails::ApplyChanges();
}

// The common way to a save for both the confirmation and the printing. The cheap checks of the
// head come before the savepoint is opened, and each refusal shows its own message, so callers
// need only stop on false.
bool TFormInDetails::checkAndSave()
{
    TpdBSODocIn *doc = Doc();
    if (!Validate()) {
        BsoErrorBox(this, QStringLiteral("Не заполнена шапка документа!"));
        return false;
    }
    if (BsoBeforeClosingDate(GetSession(), doc)) {
        BsoErrorBox(this, QStringLiteral("Дата регистрации в документе меньше даты закрытия операций в базе!"));
        return false;
    }
    return save();
}

bool TFormInDetails::save()
{
    TpdBSODocIn *doc = Doc();
    TpdBSOObjList *packs = doc->GetVisibleObjects();
    // The document and all its packs are listed, so that a failed save takes the ids back from
    // each of them that was new.
    QList<TPDObject *> objects {doc};
    for (int i = 0; i < packs->Count(); ++i)
        objects << packs->Items(i);
    return BsoSaveInSavepoint(GetSession(), objects, [&] {
        // the lock of each airline code is held by the range test to the end of the transaction
        for (int i = 0; i < packs->Count(); ++i) {
            TpdBSOObj *pack = packs->Items(i);
            // the packs before it in this document are not in the database yet
            bool free = true;
            // Two packs of one airline code clash unless one ends before the other starts, and
            // both end numbers belong to the pack. With 100-199 before it, 150-249 clashes and
            // 200-299 is free. The numbers are stored as doubles and are therefore rounded to
            // whole ones before the comparison.
            for (int j = 0; j < i && free; ++j) {
                TpdBSOObj *before = packs->Items(j);
                free = before->KodAvia() != pack->KodAvia() || std::llround(before->EndNum()) < std::llround(pack->StartNum())
                    || std::llround(before->StartNum()) > std::llround(pack->EndNum());
            }
            if (!free || !pack->IsRangeFree()) {
                BsoErrorBox(this, QStringLiteral("Номера бланков в пачке  \"") + pack->KodAvia() + QStringLiteral("   ")
                                      + fwFloatToText(pack->StartNum()) + QLatin1Char('-') + fwFloatToText(pack->EndNum())
                                      + QStringLiteral("\" пересекаются с существующими в базе."));
                return false;
            }
        }
        // In view mode the ranges are still tested, but nothing is written and the save counts as
        // done.
        if (GetEditMode() == TParamsEdit::mdView)
            return true;
        // the packs take the document's id: a new document is written first
        if (!doc->HasID())
            doc->Save();
        // A false result means there are no usable lines. The new document may already be written
        // at this point; returning false makes the savepoint remove it and take its id back.
        if (!doc->BindVisiblePacks(BsoOwnOrgId(GetSession()))) {
            BsoErrorBox(this, QStringLiteral("Не заполнены линии документа"));
            return false;
        }
        // Saved after the binding, and for a new document this is the second write, so that what
        // the binding changed in it is stored too. The packs follow, now carrying the document's
        // id.
        doc->Save();
        packs->SaveAll();
        return true;
    });
}

// The report receives the document's id alone, so a new or changed document has to be saved first.
// If the checks or the save fail, nothing is printed.
void TFormInDetails::btPrintClick()
{
    TpdBSODocIn *doc = Doc();
    if (!doc)
        return;
    if (doc->GetModified() || !doc->HasID()) {
        commitPendingEdits();
        if (IsEditing())
            Dataset()->Post();
        if (!checkAndSave())
            return;
    }
    TFormBaseReport::ShowModalReport(&TFormRepInvoice::staticMetaObject, 1, QVariant::fromValue(doc->GetID()), nullptr);
}

bool TFormInDetails::eventFilter(QObject *watched, QEvent *event)
{
    // the base filters events before the head is built
    if (!m_sides || !edpCurrencyKod)
        return TFormBaseGridDetails::eventFilter(watched, event);
    if (BsoViewModeKey(this, DBGrid(), watched, event))
        return true;
    // The chooser is opened from the event loop and not inside the focus event, so that the change
    // of focus is finished before a modal window takes it away.
    if (watched == edpCurrencyKod->lineEdit() && event->type() == QEvent::FocusIn && edpCurrencyKod->text().isEmpty()
        && !HeadReadOnly())
        QTimer::singleShot(0, this, [this] { RunGuarded([this] { ChooseCurrency(); }); });
    // A double click on a name does the same as the button of its edit. The event is not swallowed
    // and still goes on to the base class.
    if (event->type() == QEvent::MouseButtonDblClick && !HeadReadOnly()) {
        if (watched == edpNameIn->lineEdit())
            RunGuarded([this] { ChooseOrg(); });
        else if (watched == m_sides->edpPdrTgtName->lineEdit())
            RunGuarded([this] { m_sides->ChoosePdr(true); });
        else if (watched == m_sides->edpPdrSrcName->lineEdit())
            RunGuarded([this] { m_sides->ChoosePdr(false); });
        else if (watched == m_sides->edpMolTgtName->lineEdit())
            RunGuarded([this] { m_sides->ChooseMol(true); });
        else if (watched == m_sides->edpMolSrcName->lineEdit())
            RunGuarded([this] { m_sides->ChooseMol(false); });
    }
    return TFormBaseGridDetails::eventFilter(watched, event);
}

// --- the kinds ------------------------------------------------------------------------------------

TFormInDetailsOrg::TFormInDetailsOrg(QWidget *owner, const QString &keySuffix) : TFormInDetails(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Поступление от организаций"));
    // The kind is set after the base constructor has built the controls it shows and hides; the
    // same holds for the five forms below.
    SetKind(1);
}

TFormInDetailsPdr::TFormInDetailsPdr(QWidget *owner, const QString &keySuffix) : TFormInDetails(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Поступление БСО от подразделений"));
    // The one kind that needs all four edits of the two sides filled.
    SetKind(2);
}

TFormInDetailsLievePdr::TFormInDetailsLievePdr(QWidget *owner, const QString &keySuffix)
    : TFormInDetails(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Начальные остатки по подразделениям"));
    // Kind 3 shares its shape with kind 5: a receiver only, and the price typed in PCostNde.
    SetKind(3);
}

TFormInDetailsLieveOrg::TFormInDetailsLieveOrg(QWidget *owner, const QString &keySuffix)
    : TFormInDetails(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Начальные остатки по организациям"));
    // Kind 4 shares its shape with kind 6. Neither has a receiver, so LoadDetails does not propose
    // the current person for them.
    SetKind(4);
}

TFormInDetailsComOrg::TFormInDetailsComOrg(QWidget *owner, const QString &keySuffix) : TFormInDetails(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Оприходование на организацию"));
    SetKind(6);
}

TFormInDetailsComPdr::TFormInDetailsComPdr(QWidget *owner, const QString &keySuffix) : TFormInDetails(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Оприходование на внутреннее подразделение"));
    SetKind(5);
}

// A form already found under its class name is left as it is, so a repeated call does not register
// it again. A new kind of the dialog must be added to this list to be registered here.
void RegisterBsoDocInForms()
{
    for (TFormClass cls : {&TFormInDetailsOrg::staticMetaObject, &TFormInDetailsPdr::staticMetaObject,
                           &TFormInDetailsLievePdr::staticMetaObject, &TFormInDetailsLieveOrg::staticMetaObject,
                           &TFormInDetailsComOrg::staticMetaObject, &TFormInDetailsComPdr::staticMetaObject})
        if (!FindFlowDlgForm(QLatin1String(cls->className()), true))
            RegisterFlowDlgForm(cls, QString());
}
