// The old-model outgoing blank documents: the list and the dialog with its five kinds.
#include "bso_doc_out_forms.h"

#include "bso_books.h"
#include "bso_doc_in_forms.h"
#include "bso_range_forms.h"
#include "bso_report_forms.h"

#include <blanks/bso_doc_out.h>
#include <blanks/bso_nsi.h>
#include <blanks/bso_obj.h>

#include <flow/windows/flow_dlg_registry.h>

#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_object_settings.h>
#include <refbooks/sprstd_org.h>
#include <refbooks/sprstd_staff.h>

#include <forms/controls/brx_controls.h>
#include <forms/controls/brx_db_controls.h>
#include <forms/lists/brx_db_grid.h>
#include <forms/controls/labeled_edits.h>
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
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include <memory>

// Builds the list of number ranges that the document took from one parent pack, in the order the
// children come. With children 1-50 and 61-80 taken by the document and 61-80 passed as leftOut,
// the result is "1-50"; with nothing left it is an empty string. BsoDeleteIssuedLine hands the
// text to IssueRanges as the ranges that stay issued.
QString BsoRangesOfDocFromParent(TFWObject *owner, TObjectID parentId, TObjectID docId, TObjectID leftOut)
{
    // The list is made for this call only and freed on return, so the children must not be kept
    // past it.
    std::unique_ptr<TpdBSOObjList> children(TpdBSOObjList::CreateChildren(owner, parentId));
    QStringList ranges;
    for (int i = 0; i < children->Count(); ++i) {
        TpdBSOObj *child = children->Items(i);
        // the issued pieces arrive by the document; the gaps stay with the old holder
        if (child->DocInId() != docId || child->DocCreateID() != docId || child->GetID() == leftOut)
            continue;
        ranges << fwFloatToText(child->StartNum()) + QLatin1Char('-') + fwFloatToText(child->EndNum());
    }
    return ranges.join(QLatin1Char(','));
}

// --- the list ------------------------------------------------------------------------------------

TFormBsoDocOut::TFormBsoDocOut(QWidget *owner, const QString &keySuffix)
    : TFormFlowDoc2(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Выбытие БСО"));
    // The list opens in the period mode, the one mode CreateListByType handles itself.
    ListType = PeriodListType;
    DataGrid *grid = DBGrid();
    ShowBsoListIdColumn(grid);
    // A field may be a path through a linked object, as "FlowProcessIn.Name". Captions are UTF-8
    // literals and go through fromUtf8, while field names are plain Latin.
    const struct
    {
        const char *field, *caption;
        GridColumnKind kind;
        int width;
    } columns[] = {
        {"NumReg", "Внутренний номер", GridColumnKind::Number, 90},
        {"DatReg", "Внутренняя дата", GridColumnKind::Date, 90},
        {"SrcName", "Поставщик", GridColumnKind::Text, 160},
        {"TgtName", "Получатель", GridColumnKind::Text, 160},
        {"PCount", "Кол-во БСО", GridColumnKind::Number, 70},
        {"DocTypeName", "Тип документа", GridColumnKind::Text, 150},
        {"PSumNde", "Сумма в НДЕ", GridColumnKind::Currency, 90},
        {"FlowProcessIn.Name", "Бизнес процесс", GridColumnKind::Text, 120},
        {"Owner", "Пользователь", GridColumnKind::Text, 90},
        {"ChangeTime", "Время изменения", GridColumnKind::DateTime, 120},
    };
    for (const auto &c : columns)
        grid->setColumnReadOnly(grid->addColumn(QLatin1String(c.field), QString::fromUtf8(c.caption), c.kind, c.width),
                                true);
    ApplyGridReadOnly(true);
    auto *skript = new QAction(QStringLiteral("skript"), this);
    skript->setObjectName(QStringLiteral("pmSkript"));
    pmMainMenu()->addAction(skript);
    connect(skript, &QAction::triggered, this, [this] { RunGuarded([this] { pmSkriptClick(); }); });
}

// Fills the list for the current mode. The period mode takes the documents of the session's work
// period, with the filter passed through BsoListWhere; the other modes stay with the base class.
void TFormBsoDocOut::CreateListByType()
{
    if (ListType != PeriodListType) {
        TFormFlowDoc2::CreateListByType();
        return;
    }
    SetList(TpdBsoDocOutList::CreateByPeriod(GetSession(), BsoListWhere(FilterStr()), GetDateWPeriodBegin(GetSession()),
                                             GetDateWPeriodEnd(GetSession())));
}

// The argument is ignored on purpose of the list: whatever the caller asks for, the base and the
// grid are both set read-only, so no call can open the cells for typing.
void TFormBsoDocOut::ApplyGridReadOnly(bool)
{
    TFormFlowDoc2::ApplyGridReadOnly(true);
    DBGrid()->setReadOnly(true);
}

// Pulls the dates of parent packs back to those of their children, one pack a round. For a pack
// created on the 5th whose parent is dated the 9th, the parent gets the 5th as both its creation
// and its out date. The search starts afresh after each save, so it sees the dates just changed.
void TFormBsoDocOut::pmSkriptClick()
{
    TDMSession *session = GetSession();
    // Ids already handled. Together with the check for a pack without an id, this is what ends the
    // loop.
    QList<TObjectID> repaired;
    for (;;) {
        std::unique_ptr<TpdBSOObj> pack(TpdBSOObj::CreateFirstEarlierThanParent(session));
        // a pack that comes back repaired would loop for ever
        if (!pack->HasID() || repaired.contains(pack->GetID()))
            break;
        repaired << pack->GetID();
        TpdBSOObj *parent = pack->Parent();
        parent->SetDatOut(pack->DatCreate());
        parent->SetDatCreate(pack->DatCreate());
        parent->Save();
    }
    // One commit for the whole run: an exception in any round leaves before it, with none of the
    // changes committed here.
    session->Commit();
}

// --- the dialog ------------------------------------------------------------------------------------

TFormOutDetails::TFormOutDetails(QWidget *owner, const QString &keySuffix)
    : TFormBaseGridDetails(owner, keySuffix)
{
    // The header is built with the widgets of all five kinds at once. The derived constructor then
    // sets its own title and calls SetKind, which only shows or hides what is already here.
    setWindowTitle(QStringLiteral("Перемещение БСО на организацию"));
    QFrame *head = PanelHead();
    head->setFixedHeight(150);
    auto *grid = new QGridLayout(head);
    grid->setContentsMargins(6, 4, 6, 4);
    const auto plain = [head](const char *name) {
        auto *e = new TbrxEdit(head);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    // The text of these fields cannot be typed: it is a name shown beside an id kept elsewhere, so
    // the two may change only together, through the chooser or the Delete key.
    const auto button = [head](const char *name) {
        auto *e = new TbrxButtonEdit(head);
        e->setObjectName(QLatin1String(name));
        e->lineEdit()->setReadOnly(true);
        return e;
    };
    edNumReg = plain("edNumReg");
    edDatReg = plain("edDatReg");
    edpOrg = button("edpOrg");
    edpOrgSrc = button("edpOrgSrc");
    edpReason = button("edpReason");
    lbOrg = new QLabel(QStringLiteral("Получатель"), head);
    lbOrgSrc = new QLabel(QStringLiteral("Организация"), head);
    lbReason = new QLabel(QStringLiteral("Причина списания"), head);
    grid->addWidget(new QLabel(QStringLiteral("Внутр. №"), head), 0, 0);
    grid->addWidget(edNumReg, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Внутр. дата"), head), 1, 0);
    grid->addWidget(edDatReg, 1, 1);
    grid->addWidget(lbOrgSrc, 2, 0);
    grid->addWidget(edpOrgSrc, 2, 1);
    grid->addWidget(lbOrg, 3, 0);
    grid->addWidget(edpOrg, 3, 1);
    grid->addWidget(lbReason, 4, 0);
    grid->addWidget(edpReason, 4, 1);
    // The document and the lock state are passed as functions, not values, so the side boxes ask
    // for them at the moment of use and follow the current working copy.
    m_sides = new TBsoSides(this, head, [this] { return static_cast<TpdBSODoc *>(Doc()); },
                            [this] { return HeadReadOnly(); });
    grid->addWidget(m_sides->gbSrc, 0, 2, 3, 1);
    grid->addWidget(m_sides->gbTgt, 0, 3, 3, 1);
    btPrint = new QPushButton(QStringLiteral("Печать"), head);
    btPrint->setObjectName(QStringLiteral("btPrint"));
    // Hidden until SetKind decides: kinds -1, -2 and -8 show it.
    btPrint->hide();
    grid->addWidget(btPrint, 4, 3);
    connect(btPrint, &QPushButton::clicked, this, [this] { RunGuarded([this] { btPrintClick(); }); });
    lbReason->hide();
    edpReason->hide();

    BsoConnectNumberAndDate(this, edNumReg, edDatReg, [this] { return static_cast<TpdBSODoc *>(Doc()); });
    connect(edpOrg, &GridButtonEdit::buttonClicked, this, [this](int) { RunGuarded([this] { ChooseOrg(false); }); });
    connect(edpOrgSrc, &GridButtonEdit::buttonClicked, this, [this](int) { RunGuarded([this] { ChooseOrg(true); }); });
    // the person, organisation and reason choosers neither react while their edit is in the info colour
    BsoConnectReason(this, edpReason, [this] { return static_cast<TpdBSODoc *>(Doc()); },
                     [this] { return HeadReadOnly() || BsoInfoColoured(edpReason); });
    // Delete clears the receiving organisation in the document at once, along with its name. A
    // locked header or a field in the info colour ignores the key.
    edpOrg->ClearOnDeleteKey([this] {
        if (Doc() && !HeadReadOnly() && !BsoInfoColoured(edpOrg)) {
            Doc()->SetOrgID(TObjectID());
            edpOrg->setText(QString());
        }
    });
    // Here only m_sourceOrgId is cleared. The document's own OrgID follows in checkAndSave, for
    // kinds -4 and -8.
    edpOrgSrc->ClearOnDeleteKey([this] {
        if (!HeadReadOnly() && !BsoInfoColoured(edpOrgSrc)) {
            m_sourceOrgId = TObjectID();
            edpOrgSrc->setText(QString());
        }
    });

    TbrxDBGrid *lines = DBGrid();
    const struct
    {
        const char *field, *caption;
        GridColumnKind kind;
        int width;
    } columns[] = {{"BSOTypeCodeSim", "Тип бланков", GridColumnKind::Text, 80},
                   {"KodAvia", "Код а/к", GridColumnKind::Text, 60},
                   {"StartNum", "Начальный номер", GridColumnKind::Number, 100},
                   {"PCount", "Количество", GridColumnKind::Number, 80},
                   {"EndNum", "Конечный номер", GridColumnKind::Number, 100},
                   {"PCostNde", "Учётная цена ", GridColumnKind::Currency, 80},
                   {"PSumNde", "Учётная сумма", GridColumnKind::Currency, 90}};
    // The columns are coloured as read-only as well as locked, since the numbers and sums come
    // from the packs and are not entered here.
    for (const auto &c : columns) {
        const int column = lines->addColumn(QLatin1String(c.field), QString::fromUtf8(c.caption), c.kind, c.width);
        lines->setColumnReadOnly(column, true);
        lines->setColumnColor(column, ReadOnlyColor(true));
    }
    lines->setFooterVisible(true);
    // Only the count and the sum are totalled; a total of the unit price would mean nothing.
    lines->setFooterSummary(lines->columnByField(QStringLiteral("PCount")), GridSummaryKind::Sum);
    lines->setFooterSummary(lines->columnByField(QStringLiteral("PSumNde")), GridSummaryKind::Sum, QStringLiteral("#,###.##"));
    // Insert and edit do the same thing: a line is a range of a pack, so the way to change the
    // lines is to choose packs again or to delete a line.
    for (const char *name : {"aInsert", "aEdit"})
        SetActionHandler(QLatin1String(name), [this] { AddLines(); });
    SetActionHandler(QStringLiteral("aDelete"), [this] { DeleteLine(); });
    // The lines are written together by SaveAll in checkAndSave, inside its savepoint, and not row
    // by row as the grid posts them.
    Dataset()->SetSaveOnPost(false);
    // Entering an empty grid goes straight to choosing packs. The record count keeps the choice
    // from opening again once there are lines, and view mode never opens it.
    connect(lines, &DataGrid::gridEntered, this, [this] {
        if (GetEditMode() != TParamsEdit::mdView && Dataset()->Active() && Dataset()->RecordCount() == 0)
            Action(QStringLiteral("aInsert"))->trigger();
    });
    BsoWatchGridKeys(this, lines);
    resize(1000, 560);
}

TFormOutDetails::~TFormOutDetails()
{
    // The header is quieted before m_sides goes. Its widgets live on until the base destructors
    // run, and by then nothing may call back into the side boxes or this dialog.
    BsoQuietHead(PanelHead(), this);
    delete m_sides;
}

void TFormOutDetails::FormShow()
{
    // The base goes first, so that hiding the vertical grid has the last word.
    TFormBaseGridDetails::FormShow();
    VGrid()->hide();
}

// Gives null when there is no working copy or it is of another class, so callers test the result
// before use.
TpdBSODocOut *TFormOutDetails::Doc() const
{
    return qobject_cast<TpdBSODocOut *>(WorkingCopy());
}

// Fits the header to one kind of document and keeps the number, which Validate, LoadDetails,
// AddLines and checkAndSave later branch on. Kind -8, for example, shows the source organisation
// under its longer caption, the receiving side and the print button, and hides the giving side,
// the receiving organisation and the reason. A new kind has to be added in all of these methods.
void TFormOutDetails::SetKind(int kind)
{
    m_kind = kind;
    const bool org = kind == -2, orgSrc = kind == -4 || kind == -8, reason = kind == -3 || kind == -4;
    lbOrg->setVisible(org);
    edpOrg->setVisible(org);
    lbOrgSrc->setVisible(orgSrc);
    edpOrgSrc->setVisible(orgSrc);
    lbOrgSrc->setText(kind == -8 ? QStringLiteral("Сдатчик Организация") : QStringLiteral("Организация"));
    lbReason->setVisible(reason);
    edpReason->setVisible(reason);
    m_sides->gbSrc->setVisible(kind == -1 || kind == -2 || kind == -3);
    m_sides->gbTgt->setVisible(kind == -1 || kind == -8);
    btPrint->setVisible(kind == -1 || kind == -2 || kind == -8);
}

// Tells whether the header names both ends that the kind needs. A side counts only when its
// department and its person are both set. For kinds -4 and -8 the organisation is looked up in
// m_sourceOrgId, because the document gets it only on saving. So kind -8 passes with a chosen
// organisation and a full receiving side.
bool TFormOutDetails::Validate()
{
    TpdBSODocOut *doc = Doc();
    if (!doc)
        return false;
    const bool src = !doc->PdrSrcID().isNull() && !doc->MolSrcID().isNull();
    const bool tgt = !doc->PdrTgtID().isNull() && !doc->MolTgtID().isNull();
    switch (m_kind) {
    case -1:
        return src && tgt;
    case -2:
        return src && !doc->OrgID().isNull();
    case -3:
        return src;
    case -4:
        return !m_sourceOrgId.isNull();
    case -8:
        return !m_sourceOrgId.isNull() && tgt;
    // A kind outside the five has no required fields.
    default:
        return true;
    }
}

void TFormOutDetails::LoadDetails()
{
    TFormBaseGridDetails::LoadDetails();
    TpdBSODocOut *doc = Doc();
    if (!doc)
        return;
    // A new document starts with the next number, the session's work date and the current person
    // with their department.
    if (GetEditMode() == TParamsEdit::mdInsert) {
        doc->SetNumReg(doc->NextNumReg());
        doc->SetDatReg(GetDateWork(GetSession()));
        TpdMol *mol = GetCurrentMol(GetSession());
        // Without a current person both ids stay null, and Validate then refuses the kinds that
        // need this side until the user fills it.
        const TObjectID pdr = mol ? mol->GetPdrID() : TObjectID();
        const TObjectID molId = mol ? mol->GetID() : TObjectID();
        // In kind -8 the blanks come from an organisation to the user, so the user goes on the
        // receiving side; in the other kinds the user is the giving side.
        if (m_kind == -8) {
            doc->SetPdrTgtID(pdr);
            doc->SetMolTgtID(molId);
        } else {
            doc->SetPdrSrcID(pdr);
            doc->SetMolSrcID(molId);
        }
    } else {
        // An existing document keeps the organisation in OrgID whichever role it plays. It is
        // copied here so that a later save of kind -4 or -8 writes back the same one if the user
        // changes nothing.
        m_sourceOrgId = doc->OrgID();
    }
    edNumReg->setText(QString::number(doc->NumReg()));
    edDatReg->setText(BsoDateText(doc->DatReg()));
    m_sides->Show();
    edpReason->setText(doc->ReasonWOffID().isNull() ? QString() : doc->ReasonWOff()->property("Name").toString());
    // Both organisation fields get the same name from OrgID; SetKind leaves at most one of them
    // visible.
    edpOrg->setText(doc->OrgID().isNull() ? QString() : doc->OrgName());
    edpOrgSrc->setText(doc->OrgID().isNull() ? QString() : doc->OrgName());
    if (GetEditMode() == TParamsEdit::mdView) {
        edNumReg->setReadOnly(true);
        ApplyReadOnlyLook(edNumReg, true, TReadOnlyLook());
    }
    // Comes last because it may lock the header, depending on whether the document has lines.
    refreshLines();
}

// Shows the document's current lines and sets the header lock from them: one line is enough to
// lock it, and deleting the last one opens it again. The packs were chosen by the header's source
// and date, so these must not change under them. The document must exist; callers check that
// first.
void TFormOutDetails::refreshLines()
{
    TpdBSODocOut *doc = Doc();
    SetDetailList(doc->GetVisibleObjects());
    SetHeadReadOnly(Dataset()->RecordCount() > 0);
    // the organisations and the reason are chosen, never typed (the unlocked head takes typing)
    for (TbrxButtonEdit *edit : {edpOrg, edpOrgSrc, edpReason})
        edit->lineEdit()->setReadOnly(true);
    UpdateActions();
}

// Lets the user pick an organisation from the reference book. With source set the id goes to
// m_sourceOrgId, otherwise straight into the document. Nothing happens while the header is locked
// or the field is in the info colour.
void TFormOutDetails::ChooseOrg(bool source)
{
    TpdBSODocOut *doc = Doc();
    if (!doc || HeadReadOnly() || BsoInfoColoured(source ? edpOrgSrc : edpOrg))
        return;
    if (!FindTreeNodeByNum(bso_books::Org, QString())) {
        ShowMessage(QStringLiteral("Не могу найти справочник организаций - 6001"));
        return;
    }
    // The value works both ways: it goes in as the current id and comes back holding the fields
    // asked for in "name;id", so position 0 is the name and position 1 the id. If the choice is
    // cancelled, the id and the text stay as they were.
    QVariant value = QVariant::fromValue(source ? m_sourceOrgId : doc->OrgID());
    if (!SelectFromNsi(QStringLiteral("name;id"), value, bso_books::Org))
        return;
    const TObjectID id = VariantToObjectID(BsoChosenAt(value, 1));
    if (source) {
        m_sourceOrgId = id;
        edpOrgSrc->setText(BsoChosenAt(value, 0).toString());
    } else {
        doc->SetOrgID(id);
        edpOrg->setText(BsoChosenAt(value, 0).toString());
    }
}

void TFormOutDetails::ChooseReason()
{
    // Repeats the guard given to BsoConnectReason, so a direct call is refused in the same cases
    // as the button.
    if (TpdBSODocOut *doc = Doc(); doc && !HeadReadOnly() && !BsoInfoColoured(edpReason))
        BsoChooseReason(doc, edpReason);
}

// Lets the user choose packs and issues them to the document. The header must be complete first,
// because it tells where the packs are taken from; after the choice the lines are read again and
// the header locks if there are any.
void TFormOutDetails::AddLines()
{
    TpdBSODocOut *doc = Doc();
    if (!doc || GetEditMode() == TParamsEdit::mdView)
        return;
    if (!Validate()) {
        ShowMessage(QStringLiteral("Не заполнена шапка документа!"));
        return;
    }
    // the packs issued carry the document's id
    if (!doc->HasID())
        doc->Save();
    TBsoPackSource source;
    // Kinds -4 and -8 take packs held by an organisation, the others packs held by a department
    // and person. Both sets of ids are filled in either way, and byOrg tells which one applies.
    source.byOrg = m_kind == -4 || m_kind == -8;
    source.orgId = m_sourceOrgId;
    source.pdrId = doc->PdrSrcID();
    source.molId = doc->MolSrcID();
    source.date = doc->DatReg();
    QVariant value;
    TFormBsoRange::ChoosePacks(QString(), value, QString(), QVariant(), source, doc);
    // The mark makes btPrintClick save the document before printing it.
    doc->SetModified(true);
    // The lists held by the document date from before the choice; they are dropped so that
    // refreshLines does not show them again.
    doc->DropObjectLists();
    refreshLines();
}

void TFormOutDetails::DeleteLine()
{
    TpdBSODocOut *doc = Doc();
    // Null when the grid is empty or has no current row, which the check below turns into no
    // action.
    auto *line = qobject_cast<TpdBSOObj *>(Dataset()->GetCurrentObject());
    if (!doc || !line || GetEditMode() == TParamsEdit::mdView)
        return;
    if (!BsoDeleteIssuedLine(GetSession(), doc, line))
        return;
    refreshLines();
}

// Takes one line back from the document by issuing its parent pack again without it. If the
// document holds 1-50 and 61-80 of a parent and 61-80 is deleted, IssueRanges gets "1-50"; if the
// line was the only one, it gets an empty string. Returns false when the line has no id or the
// user says no, and callers then leave the grid alone. Shared by both dialogs.
bool BsoDeleteIssuedLine(TDMSession *session, TpdBSODoc *doc, TpdBSOObj *line)
{
    // The id is tested first, so a line without one is turned down with no question asked.
    if (!line->HasID() || !AskYesNo(QStringLiteral("Удалить строку?"), TQuestionKind::Confirmation))
        return false;
    // Both ids are copied before the pack is issued again, so the work below does not depend on
    // the line object.
    const TObjectID parentId = line->ParentID();
    const TObjectID lineId = line->GetID();
    BsoSaveInSavepoint(session, {}, [&] {
        // The parent is loaded anew for this operation and freed when the block ends.
        std::unique_ptr<TpdBSOObj> parent(
            static_cast<TpdBSOObj *>(TPDObject::CreateById(&TpdBSOObj::staticMetaObject, session, parentId)));
        // this document's other ranges from the parent stay issued
        parent->IssueRanges(doc, BsoRangesOfDocFromParent(session, parentId, doc->GetID(), lineId), BsoOwnOrgId(session));
        return true;
    });
    // The document still holds the list with the deleted line. Callers refresh the grid after
    // this, which reads the lines again.
    doc->DropObjectLists();
    doc->SetModified(true);
    return true;
}

// The report gets only the id, not the document in memory, so callers save pending changes first.
void BsoPrintInvoice(TObjectID docId)
{
    TFormBaseReport::ShowModalReport(&TFormRepInvoice::staticMetaObject, 1, QVariant::fromValue(docId), nullptr);
}

// The base class closes the edit only after the document has passed the checks and been saved; a
// refusal keeps the user in the dialog.
bool TFormOutDetails::ApplyChanges()
{
    if (!checkAndSave())
        return false;
    return TFormBaseGridDetails::ApplyChanges();
}

// Checks the document and saves it with its lines; false means that nothing should follow, neither
// applying nor printing. In view mode the checks still run but nothing is written.
bool TFormOutDetails::checkAndSave()
{
    TpdBSODocOut *doc = Doc();
    if (!doc)
        return false;
    // Must come before the checks, so that a number or date still being typed is the one they see.
    commitPendingEdits();
    if (doc->IsNumberUsed(doc->NumReg(), doc->DatReg())) {
        ShowMessage(QStringLiteral("Документ с таким номером уже существует!"));
        return false;
    }
    if (!Validate()) {
        ShowMessage(QStringLiteral("Не заполнена шапка документа!"));
        return false;
    }
    if (BsoBeforeClosingDate(GetSession(), doc)) {
        ShowMessage(QStringLiteral("Дата регистрации в документе меньше даты закрытия операций в базе!"));
        return false;
    }
    if (GetEditMode() == TParamsEdit::mdView)
        return true;
    // The three writes share one savepoint. The document goes first, since its lines and packs
    // refer to it by id, then the lines, and the packs are bound last.
    return BsoSaveInSavepoint(GetSession(), {doc}, [&] {
        // This is where the organisation chosen as the source reaches the document; until now it
        // was only in m_sourceOrgId. In the other kinds OrgID is left as it is.
        if (m_kind == -4 || m_kind == -8)
            doc->SetOrgID(m_sourceOrgId);
        doc->Save();
        doc->GetObjects()->SaveAll();
        // The packs are bound to the own organisation here, while TFormOutDetailsDop binds them to
        // the receiving one.
        doc->BindVisiblePacks(BsoOwnOrgId(GetSession()));
        return true;
    });
}

void TFormOutDetails::btPrintClick()
{
    TpdBSODocOut *doc = Doc();
    if (!doc)
        return;
    // An unchanged, saved document prints at once, without the checks. Otherwise it is saved
    // first, and a refused save stops the printing.
    if ((doc->GetModified() || !doc->HasID()) && !checkAndSave())
        return;
    BsoPrintInvoice(doc->GetID());
}

bool TFormOutDetails::eventFilter(QObject *watched, QEvent *event)
{
    // Keys of the grid are offered to the view-mode handler first; returning true ends the event
    // there, so neither the grid nor the base sees it.
    if (m_sides && BsoViewModeKey(this, DBGrid(), watched, event))
        return true;
    return TFormBaseGridDetails::eventFilter(watched, event);
}

// --- the kinds ------------------------------------------------------------------------------------

TFormOutDetailsPdr::TFormOutDetailsPdr(QWidget *owner, const QString &keySuffix) : TFormOutDetails(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Внутреннее перемещение БСО"));
    // Safe to call here because the base constructor has already built every widget that SetKind
    // shows or hides. This kind needs both sides, each with a department and a person.
    SetKind(-1);
}

TFormOutDetailsOrg::TFormOutDetailsOrg(QWidget *owner, const QString &keySuffix) : TFormOutDetails(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Перемещение БСО на организацию"));
    // The receiver is written straight to the document's OrgID by ChooseOrg; m_sourceOrgId plays
    // no part in saving this kind.
    SetKind(-2);
}

TFormOutDetailsWOffPdr::TFormOutDetailsWOffPdr(QWidget *owner, const QString &keySuffix)
    : TFormOutDetails(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Списание БСО с подразделения"));
    // Validate asks only for the giving department and person.
    SetKind(-3);
}

TFormOutDetailsWOffOrg::TFormOutDetailsWOffOrg(QWidget *owner, const QString &keySuffix)
    : TFormOutDetails(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Списание БСО с организации"));
    // Packs are looked up by the organisation, and Validate asks for nothing else.
    SetKind(-4);
}

TFormOutDetailsPdrOrg::TFormOutDetailsPdrOrg(QWidget *owner, const QString &keySuffix)
    : TFormOutDetails(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Перемещение БСО с организации"));
    // The organisation gives and a department receives, so a new document puts the current user on
    // the receiving side.
    SetKind(-8);
}

// --- between organisations ------------------------------------------------------------------------

TFormOutDetailsDop::TFormOutDetailsDop(QWidget *owner, const QString &keySuffix)
    : TFormBaseGridDetailsDB(owner, keySuffix)
{
    // Unlike the five kinds above, this dialog binds its header fields to the head dataset, so it
    // needs no code to copy values in and out of them.
    setWindowTitle(QStringLiteral("Перемещение БСО между организациями"));
    QFrame *head = PanelHead();
    head->setFixedHeight(80);
    auto *grid = new QGridLayout(head);
    grid->setContentsMargins(90, 6, 6, 6);
    const auto bound = [this](QWidget *edit, const char *name, const char *field) {
        edit->setObjectName(QLatin1String(name));
        if (auto *db = qobject_cast<TbrxDBEditLabeled *>(edit)) {
            db->SetDataSource(DatasetHead());
            db->SetDataField(QLatin1String(field));
        }
    };
    Num = new TbrxDBEditLabeled(head);
    bound(Num, "Num", "NumReg");
    Num->EditLabel()->setText(QStringLiteral("Внутр. №"));
    Dat = new TbrxDBDateEditLabeled(head);
    Dat->setObjectName(QStringLiteral("Dat"));
    Dat->SetDataSource(DatasetHead());
    Dat->SetDataField(QStringLiteral("DatReg"));
    Dat->EditLabel()->setText(QStringLiteral("Внутр. дата"));
    // Each organisation field shows a name through a path and stores the choice in a separate id
    // field, so the two field names passed in must belong to the same link.
    const auto org = [this, head](const char *name, const QString &caption, const char *field, const char *idField) {
        auto *edit = new TbrxDBButtonEditLabeled(head);
        edit->setObjectName(QLatin1String(name));
        edit->SetDataSource(DatasetHead());
        edit->SetDataField(QLatin1String(field));
        edit->SetSelectFieldID(QLatin1String(idField));
        edit->SelectTreeNum = bso_books::Org;
        edit->EditLabel()->setText(caption);
        return edit;
    };
    // OrgID is the giving organisation and OrgDopID the receiving one. AddLines looks for packs by
    // the first, and ApplyChanges binds them to the second.
    OutOrg = org("OutOrg", QStringLiteral("Сдатчик"), "Org.Name", "OrgID");
    InOrg = org("InOrg", QStringLiteral("Получатель"), "OrgDop.Name", "OrgDopID");
    for (auto *edit : std::initializer_list<QWidget *> {Num, Dat, OutOrg, InOrg})
        if (auto *labeled = qobject_cast<TbrxDBEditLabeled *>(edit))
            labeled->SetLabelPosition(TEditLabelLink::lpLeft);
    Dat->SetLabelPosition(TEditLabelLink::lpLeft);
    OutOrg->SetLabelPosition(TEditLabelLink::lpLeft);
    InOrg->SetLabelPosition(TEditLabelLink::lpLeft);
    grid->addWidget(Num, 0, 0);
    grid->addWidget(Dat, 1, 0);
    grid->addWidget(OutOrg, 0, 1);
    grid->addWidget(InOrg, 1, 1);
    btPrint = new QPushButton(QStringLiteral("Печать"), head);
    btPrint->setObjectName(QStringLiteral("btPrint"));
    grid->addWidget(btPrint, 0, 2);
    connect(btPrint, &QPushButton::clicked, this, [this] {
        RunGuarded([this] {
            // A saved document without changes prints directly; any other must first go through
            // ApplyChanges, and prints only if that succeeds.
            if (TpdBSODocOut *doc = Doc(); doc && ((!doc->GetModified() && doc->HasID()) || ApplyChanges()))
                BsoPrintInvoice(doc->GetID());
        });
    });

    TbrxDBGrid *lines = DBGrid();
    const struct
    {
        const char *field, *caption;
        GridColumnKind kind;
    } columns[] = {{"BSOTypeCodeSim", "Тип бланков", GridColumnKind::Text},
                   {"KodAvia", "Код а/к", GridColumnKind::Text},
                   {"StartNum", "Начальный номер", GridColumnKind::Number},
                   {"PCount", "Количество", GridColumnKind::Number},
                   {"EndNum", "Конечный номер", GridColumnKind::Number},
                   {"PCostNde", "Учетная цена", GridColumnKind::Currency},
                   {"PSumNde", "Учетная сумма", GridColumnKind::Currency}};
    for (const auto &c : columns)
        lines->setColumnReadOnly(lines->addColumn(QLatin1String(c.field), QString::fromUtf8(c.caption), c.kind, 100), true);
    for (const char *name : {"aInsert", "aEdit"})
        SetActionHandler(QLatin1String(name), [this] { AddLines(); });
    // The conditions are tested left to right, so the user is asked about the deletion only when
    // there is a line and the dialog is not in view mode.
    SetActionHandler(QStringLiteral("aDelete"), [this] {
        TpdBSODocOut *doc = Doc();
        auto *line = qobject_cast<TpdBSOObj *>(Dataset()->GetCurrentObject());
        if (doc && line && GetEditMode() != TParamsEdit::mdView && BsoDeleteIssuedLine(GetSession(), doc, line))
            refreshLines();
    });
    Dataset()->SetSaveOnPost(false);
    resize(900, 520);
}

TFormOutDetailsDop::~TFormOutDetailsDop()
{
    // the lines belong to the document
    Dataset()->Close();
    // The list is detached after closing, so the dataset is never open without one.
    Dataset()->SetPDList(nullptr);
}

void TFormOutDetailsDop::FormShow()
{
    TFormBaseGridDetailsDB::FormShow();
    VGrid()->hide();
}

TpdBSODocOut *TFormOutDetailsDop::Doc() const
{
    return qobject_cast<TpdBSODocOut *>(WorkingCopy());
}

void TFormOutDetailsDop::LoadDetails()
{
    TFormBaseGridDetailsDB::LoadDetails();
    refreshLines();
}

// Closes the dataset, swaps in the document's current lines and opens it again; the list must not
// change under an open dataset. The header is locked while there are lines, because they were
// taken from the organisation it names.
void TFormOutDetailsDop::refreshLines()
{
    TpdBSODocOut *doc = Doc();
    if (!doc)
        return;
    TPDListDataset *lines = Dataset();
    lines->Close();
    lines->SetPDList(doc->GetVisibleObjects());
    // The grid is attached once; later refreshes only change the list behind the dataset.
    if (DBGrid()->dataset() != lines)
        DBGrid()->setDataset(lines);
    lines->Open();
    SetHeadReadOnly(lines->RecordCount() > 0);
}

void TFormOutDetailsDop::AddLines()
{
    TpdBSODocOut *doc = Doc();
    if (!doc || GetEditMode() == TParamsEdit::mdView)
        return;
    // The chosen packs refer to the document by id, so a new document is saved before the choice.
    if (!doc->HasID())
        doc->Save();
    TBsoPackSource source;
    // Packs are sought only by the giving organisation, so the department and person of the source
    // are left unset.
    source.byOrg = true;
    source.orgId = doc->OrgID();
    source.date = doc->DatReg();
    QVariant value;
    TFormBsoRange::ChoosePacks(QString(), value, QString(), QVariant(), source, doc);
    doc->SetModified(true);
    doc->DropObjectLists();
    refreshLines();
}

// Saves the header, the lines and the binding of the packs in one savepoint, then lets the base
// finish. If the savepoint reports failure, the base is not called and the dialog stays as it is.
// In view mode the saving is skipped and the base is called directly.
bool TFormOutDetailsDop::ApplyChanges()
{
    TpdBSODocOut *doc = Doc();
    if (!doc)
        return false;
    commitPendingEdits();
    if (GetEditMode() != TParamsEdit::mdView
        && !BsoSaveInSavepoint(GetSession(), {doc}, [&] {
               // Set before Save, so the type is stored in the same write as the rest of the
               // document.
               doc->SetDocTypeID(TObjectID::fromInt(-8));
               doc->Save();
               doc->GetObjects()->SaveAll();
               // the packs go to the receiving organisation
               doc->BindVisiblePacks(doc->OrgDopID());
               return true;
           }))
        return false;
    return TFormBaseGridDetailsDB::ApplyChanges();
}

void RegisterBsoDocOutForms()
{
    // Each dialog is looked up by its class name first, so calling this function again does not
    // register a form twice. A new dialog class has to be added to this list to be found.
    for (TFormClass cls : {&TFormOutDetailsPdr::staticMetaObject, &TFormOutDetailsOrg::staticMetaObject,
                           &TFormOutDetailsWOffPdr::staticMetaObject, &TFormOutDetailsWOffOrg::staticMetaObject,
                           &TFormOutDetailsPdrOrg::staticMetaObject, &TFormOutDetailsDop::staticMetaObject})
        if (!FindFlowDlgForm(QLatin1String(cls->className()), true))
            RegisterFlowDlgForm(cls, QString());
}
