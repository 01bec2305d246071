// The write-off of old-model blanks by their numbers.
#include "bso_woff_num_forms.h"

#include "bso_books.h"
#include "bso_doc_in_forms.h"
#include "bso_doc_out_forms.h"
#include "bso_range_forms.h"

#include <blanks/bso_doc_out.h>
#include <blanks/bso_nsi.h>
#include <blanks/bso_obj.h>

#include <flow/windows/flow_dlg_registry.h>

#include <refbooks/sprstd_constants.h>

#include <forms/controls/brx_controls.h>
#include <forms/lists/brx_db_grid.h>
#include <forms/grid/data_grid.h>
#include <forms/grid/vertical_grid.h>
#include <forms/lists/nsi_select.h>
#include <forms/base/params_edit.h>

#include <core/base/fw_decimal.h>
#include <core/base/fw_exceptions.h>
#include <core/base/fw_messages.h>
#include <core/model/fw_list.h>
#include <core/model/pd_list_dataset.h>
#include <core/system/sys_common_rights.h>
#include <core/system/sys_pd_routines.h>

#include <QAction>
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>

#include <memory>

// Edits a write-off document in which the user types a code and a range of numbers instead of
// picking a pack. A typed row serves as input only: posting it checks the fields, looks for a pack
// that contains the range, discards the row and, on the next pass of the event loop, issues the
// range from that pack. The lines are then rebuilt from the document. The header must name a
// write-off reason before a row can be inserted or the document saved, and view mode blocks
// inserting, deleting and saving.
TFormOutWoffByNumDetails::TFormOutWoffByNumDetails(QWidget *owner, const QString &keySuffix)
    : TFormBaseGridDetails(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Списание БСО по номерам"));
    QFrame *head = PanelHead();
    head->setFixedHeight(90);
    auto *grid = new QGridLayout(head);
    grid->setContentsMargins(6, 4, 6, 4);
    edNumReg = new TbrxEdit(head);
    edNumReg->setObjectName(QStringLiteral("edNumReg"));
    edDatReg = new TbrxEdit(head);
    edDatReg->setObjectName(QStringLiteral("edDatReg"));
    edpReason = new TbrxButtonEdit(head);
    edpReason->setObjectName(QStringLiteral("edpReason"));
    edpReason->lineEdit()->setReadOnly(true);
    grid->addWidget(new QLabel(QStringLiteral("Внутр. №"), head), 0, 0);
    grid->addWidget(edNumReg, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Внутр. дата"), head), 1, 0);
    grid->addWidget(edDatReg, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Причина списания"), head), 2, 0);
    grid->addWidget(edpReason, 2, 1);
    grid->setColumnStretch(2, 1);
    // The helpers receive a callback instead of a pointer, so they ask for the working copy as it
    // is at the moment of use.
    BsoConnectNumberAndDate(this, edNumReg, edDatReg, [this] { return static_cast<TpdBSODoc *>(Doc()); });
    BsoConnectReason(this, edpReason, [this] { return static_cast<TpdBSODoc *>(Doc()); },
                     [this] { return GetEditMode() == TParamsEdit::mdView; });
    edpReason->lineEdit()->installEventFilter(this);

    TbrxDBGrid *lines = DBGrid();
    lines->addColumn(QStringLiteral("KodAvia"), QStringLiteral("Код а/к"), GridColumnKind::Text, 60);
    for (const char *field : {"StartNum", "PCount", "EndNum"}) {
        GridColumn c;
        c.fieldName = QLatin1String(field);
        c.caption = qstrcmp(field, "StartNum") == 0 ? QStringLiteral("Начальный номер")
            : qstrcmp(field, "PCount") == 0         ? QStringLiteral("Количество")
                                                    : QStringLiteral("Конечный номер");
        c.editor.kind = GridColumnKind::Number;
        c.editor.decimals = 0;
        c.editor.maxLength = qstrcmp(field, "PCount") == 0 ? 0 : 10;
        c.displayFormat = QStringLiteral("0");
        c.width = 100;
        lines->addColumn(c);
    }
    const struct
    {
        const char *field, *caption;
        GridColumnKind kind;
    } info[] = {{"BSOTypeCodeSim", "Тип бланков", GridColumnKind::Text},
                {"PCostNde", "Учётная цена ", GridColumnKind::Currency},
                {"PSumNde", "Учётная сумма", GridColumnKind::Currency},
                {"OwnerName", "Владелец", GridColumnKind::Text}};
    for (const auto &c : info) {
        GridColumn column;
        column.fieldName = QLatin1String(c.field);
        column.caption = QString::fromUtf8(c.caption);
        column.editor.kind = c.kind;
        // These columns are for information: they cannot be edited and Tab passes over them, so
        // typing moves through the code and the numbers.
        column.readOnly = true;
        column.tabStop = false;
        column.color = ReadOnlyColor(true);
        column.width = 100;
        lines->addColumn(column);
    }
    lines->setFooterVisible(true);
    lines->setFooterSummary(lines->columnByField(QStringLiteral("PCount")), GridSummaryKind::Sum);
    lines->setFooterSummary(lines->columnByField(QStringLiteral("PSumNde")), GridSummaryKind::Sum, QStringLiteral("#,###.##"));

    // The base form's handler is fetched before it is replaced and is called last, so the row is
    // still added the base way once the mode and header checks have passed.
    const auto inherited = ActionHandler(QStringLiteral("aInsert"));
    SetActionHandler(QStringLiteral("aInsert"), [this, inherited] {
        if (GetEditMode() == TParamsEdit::mdView)
            return;
        if (!Validate()) {
            ShowMessage(QStringLiteral("Не заполнена шапка документа!"));
            return;
        }
        if (inherited)
            inherited();
    });
    SetActionHandler(QStringLiteral("aDelete"), [this] { DeleteLine(); });
    TPDListDataset *ds = Dataset();
    // A typed row is not to be saved on posting; the real work is done by PostLine and IssueLine.
    ds->SetSaveOnPost(false);
    connect(ds, &TPDListDataset::fieldChanged, this, [this](const QString &field) {
        TpdBSOObj *line = CurrentLine();
        if (m_padding || !line || (field != QLatin1String("StartNum") && field != QLatin1String("EndNum")))
            return;
        const double value = field == QLatin1String("StartNum") ? line->StartNum() : line->EndNum();
        // Zero counts as not filled in, which PostLine reports, so it is left as it is.
        if (value == 0)
            return;
        // Setting the number may raise fieldChanged again; the flag makes the nested call return
        // at once.
        m_padding = true;
        // The number is rounded to an integer before it becomes text. Written directly as a
        // double, 1234567 would come out as "1.23457e+06" and could not be padded.
        const double padded = BsoPaddedNumber(QString::number(qint64(std::llround(value)))).toDouble();
        field == QLatin1String("StartNum") ? line->SetStartNum(padded) : line->SetEndNum(padded);
        m_padding = false;
    });
    connect(ds, &TPDListDataset::beforePost, this, [this] {
        TpdBSOObj *line = CurrentLine();
        bool posted = false;
        // The result decides nothing here: the row is dropped in either case, and a line that
        // passed has already queued its issue.
        RunGuarded([&] { posted = line && PostLine(line); });
        // the typed row never becomes a pack of its own
        Dataset()->AbortOperation();
        Q_UNUSED(posted);
    });
    // Entering the grid of an empty document starts the first row through the same action, so the
    // header check applies here too.
    connect(lines, &DataGrid::gridEntered, this, [this] {
        if (GetEditMode() != TParamsEdit::mdView && Dataset()->Active() && Dataset()->RecordCount() == 0)
            Action(QStringLiteral("aInsert"))->trigger();
    });
    BsoWatchGridKeys(this, lines);
    resize(900, 520);
}

void TFormOutWoffByNumDetails::FormShow()
{
    TFormBaseGridDetails::FormShow();
    // Comes after the base class has shown the form, so that the hiding has the last word.
    VGrid()->hide();
}

// The callbacks given to the head's edits use this object, while the child widgets are deleted
// later, by the base classes. This body is the last point where those callbacks still find a whole
// form.
TFormOutWoffByNumDetails::~TFormOutWoffByNumDetails()
{
    BsoQuietHead(PanelHead(), this);
}

// Null when there is no working copy or it is of another class, so callers test the result before
// changing anything on their own account.
TpdBSODocOut *TFormOutWoffByNumDetails::Doc() const
{
    return qobject_cast<TpdBSODocOut *>(WorkingCopy());
}

TpdBSOObj *TFormOutWoffByNumDetails::CurrentLine() const
{
    return qobject_cast<TpdBSOObj *>(Dataset()->GetCurrentObject());
}

void TFormOutWoffByNumDetails::LoadDetails()
{
    TFormBaseGridDetails::LoadDetails();
    TpdBSODocOut *doc = Doc();
    if (!doc)
        return;
    // Defaults are for a new document only. A number it already has is kept, with 0 meaning none,
    // while the date is set to the working date in any case.
    if (GetEditMode() == TParamsEdit::mdInsert) {
        if (doc->NumReg() == 0)
            doc->SetNumReg(doc->NextNumReg());
        doc->SetDatReg(GetDateWork(GetSession()));
    }
    edNumReg->setText(QString::number(doc->NumReg()));
    edDatReg->setText(BsoDateText(doc->DatReg()));
    edpReason->setText(doc->ReasonWOffID().isNull() ? QString() : doc->ReasonWOff()->property("Name").toString());
    if (GetEditMode() == TParamsEdit::mdView) {
        edNumReg->setReadOnly(true);
        ApplyReadOnlyLook(edNumReg, true, TReadOnlyLook());
    }
    refreshLines();
}

// Expects a document: LoadDetails, DeleteLine and the deferred step of PostLine check for one
// before calling.
void TFormOutWoffByNumDetails::refreshLines()
{
    TpdBSODocOut *doc = Doc();
    SetDetailList(doc->GetVisibleObjects());
    if (Dataset()->RecordCount() > 0)
        Dataset()->Last();
}

// The reason is the one header field required; inserting a row and applying the changes both stop
// without it.
bool TFormOutWoffByNumDetails::Validate()
{
    TpdBSODocOut *doc = Doc();
    return doc && !doc->ReasonWOffID().isNull();
}

void TFormOutWoffByNumDetails::ChooseReason()
{
    // The mode is tested here again because the call can come from a zero timer, after the event
    // that asked for it.
    if (TpdBSODocOut *doc = Doc(); doc && GetEditMode() != TParamsEdit::mdView)
        BsoChooseReason(doc, edpReason);
}

// Checks the row and schedules the issue but changes no pack itself. False means that a message
// was shown and nothing was scheduled.
bool TFormOutWoffByNumDetails::PostLine(TpdBSOObj *line)
{
    TpdBSODocOut *doc = Doc();
    if (line->KodAvia().trimmed().isEmpty() || line->StartNum() == 0 || line->EndNum() == 0) {
        ShowMessage(QStringLiteral("Не заполнена линия документа!"));
        return false;
    }
    // the issued pieces carry the document's id
    if (!doc->HasID())
        doc->Save();
    // The values are copied because the row they come from is gone by the time the timer fires.
    const QString kodAvia = line->KodAvia().trimmed();
    const double start = line->StartNum(), end = line->EndNum();
    // This lookup serves to tell the user at once that no pack holds the range; the object is not
    // kept, and IssueLine looks the pack up again.
    std::unique_ptr<TpdBSOObj> holder(TpdBSOObj::CreateContaining(GetSession(), kodAvia, start, end, doc->GetID()));
    if (!holder->HasID()) {
        ShowMessage(QStringLiteral("Не найдена пачка для данной линии документа!"));
        TFormBsoRange::ChooseOverlapping(doc, QVariantList {kodAvia, start, end, QVariant::fromValue(doc->GetID())});
        return false;
    }
    // the typed row goes before the document's packs change under it
    QTimer::singleShot(0, this, [this, kodAvia, start, end] {
        if (Dataset()->State() != TPDListDataset::dsBrowse)
            Dataset()->Cancel();
        RunGuarded([&] { IssueLine(kodAvia, start, end); });
        // The packs were changed through separate objects, so the document's lists are dropped
        // before the lines are read again.
        if (TpdBSODocOut *d = Doc()) {
            d->DropObjectLists();
            refreshLines();
        }
    });
    return true;
}

void TFormOutWoffByNumDetails::IssueLine(const QString &kodAvia, double start, double end)
{
    TpdBSODocOut *doc = Doc();
    std::unique_ptr<TpdBSOObj> holder(TpdBSOObj::CreateContaining(GetSession(), kodAvia, start, end, doc->GetID()));
    if (!holder->HasID())
        return;
    // A single number is written alone: 5 and 5 give "5", while 5 and 9 give "5-9".
    const QString range = start == end ? fwFloatToText(start)
                                       : fwFloatToText(start) + QLatin1Char('-') + fwFloatToText(end);
    const TObjectID docId = doc->GetID();
    const TObjectID ownOrg = BsoOwnOrgId(GetSession());
    if (holder->DocCreateID() == docId && holder->DocInId() == docId)
        return; // numbers this document wrote off already: nothing changes
    if (holder->DocCreateID() == docId && !holder->ParentID().isNull()) {
        // a remainder of this document's issue: its parent issues this document's ranges and the new one
        std::unique_ptr<TpdBSOObj> parent(static_cast<TpdBSOObj *>(
            TPDObject::CreateById(&TpdBSOObj::staticMetaObject, GetSession(), holder->ParentID())));
        // The parent is given the full list, not just the new range. With "1-10" issued before and
        // 15-20 typed, it gets "1-10,15-20"; with nothing issued before, the comma is left out and
        // it gets "15-20".
        QString list = BsoRangesOfDocFromParent(GetSession(), parent->GetID(), docId, TObjectID());
        list += (list.isEmpty() ? QString() : QStringLiteral(",")) + range;
        BsoSaveInSavepoint(GetSession(), {}, [&] {
            parent->IssueRanges(doc, list, ownOrg);
            return true;
        });
    } else {
        // In the other cases the range is issued from the pack found, with nothing to merge.
        BsoSaveInSavepoint(GetSession(), {}, [&] {
            holder->IssueRanges(doc, range, ownOrg);
            return true;
        });
    }
    // The issue went through pack objects of its own, so the document is marked as modified by
    // hand.
    doc->SetModified(true);
}

void TFormOutWoffByNumDetails::DeleteLine()
{
    TpdBSODocOut *doc = Doc();
    TpdBSOObj *line = CurrentLine();
    // The deletion stands last because it is the step that changes data; the tests before it must
    // pass first, and the lines are read again only if it succeeds.
    if (doc && line && GetEditMode() != TParamsEdit::mdView && BsoDeleteIssuedLine(GetSession(), doc, line))
        refreshLines();
}

bool TFormOutWoffByNumDetails::ApplyChanges()
{
    TpdBSODocOut *doc = Doc();
    if (!doc)
        return false;
    // Edits still open in a control are taken over first, so that the checks and the save see what
    // was typed.
    commitPendingEdits();
    if (!Validate()) {
        ShowMessage(QStringLiteral("Не заполнена шапка документа!"));
        return false;
    }
    if (BsoBeforeClosingDate(GetSession(), doc)) {
        ShowMessage(QStringLiteral("Дата регистрации в документе меньше даты закрытия операций в базе!"));
        return false;
    }
    // View mode skips the save and goes on to the base class; a failed save returns before the
    // base class is reached.
    if (GetEditMode() != TParamsEdit::mdView
        && !BsoSaveInSavepoint(GetSession(), {doc}, [&] {
               // The document is saved before its packs, which refer to it by id; binding the
               // visible packs comes after both.
               doc->Save();
               doc->GetObjects()->SaveAll();
               doc->BindVisiblePacks(BsoOwnOrgId(GetSession()));
               return true;
           }))
        return false;
    return TFormBaseGridDetails::ApplyChanges();
}

bool TFormOutWoffByNumDetails::eventFilter(QObject *watched, QEvent *event)
{
    // Covers events that arrive before the constructor has made the reason field.
    if (!edpReason)
        return TFormBaseGridDetails::eventFilter(watched, event);
    if (BsoViewModeKey(this, DBGrid(), watched, event))
        return true;
    // Focus on an empty reason opens the chooser by itself. The zero timer lets the focus change
    // finish before a dialog takes the focus away.
    if (watched == edpReason->lineEdit() && event->type() == QEvent::FocusIn && edpReason->text().isEmpty()
        && GetEditMode() != TParamsEdit::mdView)
        QTimer::singleShot(0, this, [this] { RunGuarded([this] { ChooseReason(); }); });
    return TFormBaseGridDetails::eventFilter(watched, event);
}

void RegisterBsoWoffNumForms()
{
    // The form is looked up first, so a repeated call does not register it twice.
    if (!FindFlowDlgForm(QStringLiteral("TFormOutWoffByNumDetails"), true))
        RegisterFlowDlgForm(&TFormOutWoffByNumDetails::staticMetaObject, QString());
}
