// The pattern dialog and the save of a chart into the pattern's objects and links.
#include "flow_pattern_dlg.h"

#include "flow_chart.h"
#include "flow_chart_editor.h"

#include <flow/workflow/flow_monitor.h>
#include <flow/workflow/flow_pattern.h>

#include <forms/controls/brx_db_controls.h>
#include <forms/base/form_base_mdi.h>
#include <forms/lists/nsi_select.h>
#include <forms/base/params_edit.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_messages.h>
#include <core/model/fw_list.h>
#include <core/model/pd_list_dataset.h>

#include <QGridLayout>
#include <QHash>
#include <QLabel>
#include <QSet>

#include <memory>

namespace {

// Loads the rows of one class that belong to the pattern, filtered by FlowPatternId. List only
// names the list class to create; the caller owns the result and its rows.
template <class List>
std::unique_ptr<TPDList> patternRows(TpdFlowPattern *pattern, const QMetaObject *item)
{
    return std::unique_ptr<TPDList>(
        TPDList::CreateByFilter(pattern->GetSession(), {QVariant::fromValue(pattern->GetID())},
            {QStringLiteral("FlowPatternId")}, item, &List::staticMetaObject));
}

// The id a custom-text field holds; 0 for an empty or invalid text.
TObjectID patternFieldId(const QString &customText, int field)
{
    const QString text = FlowChartCustomText::Field(customText, field).trimmed();
    try {
        return StrToID(text);
    } catch (const EFWError &) {
        return TObjectID();
    }
}

// The rows of a list by their whole ids.
template <class Row> QHash<qint64, Row *> patternRowsById(TPDList *list)
{
    // The map only borrows the rows, so the list has to outlive it. Row must be the class the list
    // was loaded with, as the cast is not checked.
    QHash<qint64, Row *> out;
    for (int i = 0; i < list->Count(); ++i)
        out.insert(list->Item(i)->GetID().toInt(), static_cast<Row *>(list->Item(i)));
    return out;
}

// The stored row a chart item names, the first time it is named; otherwise a new row, kept
// alive by `fresh`.
template <class Row>
Row *patternRowFor(const QHash<qint64, Row *> &stored, QSet<qint64> &used, qint64 id,
    TDMSession *session, std::unique_ptr<Row> &fresh)
{
    // Two chart items can carry the same id. If both name row 12, the first gets row 12 and the
    // second a new row; without the set of used ids both would write into one row and a step or
    // link would be lost.
    if (stored.contains(id) && !used.contains(id)) {
        used.insert(id);
        return stored.value(id);
    }
    // The returned pointer is valid only while the caller keeps `fresh`, so the row has to be
    // saved before that goes out of scope.
    fresh = std::make_unique<Row>(session);
    fresh->SetModified(true);
    return fresh.get();
}

// A row is written when it is new or something in it changed.
TObjectID patternSaveChanged(TPDObject *row)
{
    if (row->GetModified() || !row->HasID())
        row->Save();
    // Read after the save, since a new row has no id before it.
    return row->GetID();
}

// The number a custom-text field holds, or 0 when the text is empty or not entirely a number: "
// 1015 " gives 1015, "12a" gives 0.
qint64 patternFieldInt(const QString &customText, int field)
{
    bool ok = false;
    const qint64 value = FlowChartCustomText::Field(customText, field).trimmed().toLongLong(&ok);
    return ok ? value : 0;
}

} // namespace

// Brings the stored steps and links in line with the chart. Both refusals, a broken connection and
// a removed step with running instances, come before the first write. Then the order follows the
// references: dropped links are deleted, steps are saved, links are saved with the step ids, and
// removed steps are deleted last. The pattern only receives the new chart bytes here; saving the
// pattern itself is left to the caller.
void StoreFlowPatternChart(TpdFlowPattern *pattern, TFlowChart *chart)
{
    const QList<TFlowChartObject *> &objects = chart->Objects();
    const QList<TFlowChartConnection *> &connections = chart->Connections();
    for (const TFlowChartConnection *c : connections)
        if (!c->Source() || !c->Dest() || c->Source()->CustomText().isEmpty()
            || c->Dest()->CustomText().isEmpty())
            throw EFWError(QStringLiteral("Схема содержит неправильные связи."));

    const TObjectID patternId = pattern->GetID();
    std::unique_ptr<TPDList> stored
        = patternRows<TpdFlowPatternObjectList>(pattern, &TpdFlowPatternObject::staticMetaObject);
    std::unique_ptr<TPDList> links
        = patternRows<TpdFlowLinkList>(pattern, &TpdFlowLink::staticMetaObject);
    const QHash<qint64, TpdFlowPatternObject *> storedById
        = patternRowsById<TpdFlowPatternObject>(stored.get());
    const QHash<qint64, TpdFlowLink *> linksById = patternRowsById<TpdFlowLink>(links.get());

    // a chart object keeps its row when it names one of this pattern's objects
    QSet<qint64> kept;
    // An id that is not among this pattern's rows is not kept, and its chart object gets a new row
    // further down.
    for (const TFlowChartObject *o : objects)
        if (storedById.contains(o->PatternObjectId()) && !kept.contains(o->PatternObjectId()))
            kept.insert(o->PatternObjectId());
    // Only collected here; the rows are deleted at the end, once no link needs them.
    QList<TpdFlowPatternObject *> removed;
    for (auto it = storedById.cbegin(); it != storedById.cend(); ++it)
        if (!kept.contains(it.key()))
            removed << it.value();
    // running instances follow their steps: such a step cannot go
    for (TpdFlowPatternObject *step : std::as_const(removed)) {
        std::unique_ptr<TPDList> lines(TPDList::CreateByFilter(pattern->GetSession(),
            {QVariant::fromValue(step->GetID())}, {QStringLiteral("FlowPatternObjectId")},
            &TpdFlowMonitorLine::staticMetaObject, &TpdFlowMonitorLineList::staticMetaObject));
        // A single monitor line on the step is enough to refuse the whole save.
        if (lines->Count() > 0) {
            // A step without a flow object has no name, so the message shows its id.
            const QString name
                = step->FlowObject() ? step->FlowObject()->Name() : IDToStr(step->GetID());
            throw EFWError(QStringLiteral("Шаг «") + name
                + QStringLiteral(
                    "» удалён из схемы, но по нему идут экземпляры процесса в мониторе. "
                    "Схема не сохранена: верните шаг на схему."));
        }
    }
    // Ids of the stored links that the chart still names; the other stored links are deleted next.
    QSet<qint64> keptLinks;
    for (const TFlowChartConnection *c : connections)
        if (linksById.contains(c->LinkId()))
            keptLinks.insert(c->LinkId());

    // the links go first: they refer to the objects
    for (auto it = linksById.cbegin(); it != linksById.cend(); ++it)
        if (!keptLinks.contains(it.key()))
            it.value()->Delete();

    // Keyed by the chart object and not by its id, because new objects have no row id yet and
    // copies may share one.
    QHash<const TFlowChartObject *, TObjectID> rowOf;
    QSet<qint64> used;
    for (const TFlowChartObject *o : objects) {
        // Declared inside the loop, so a new row is freed at the end of each pass; by then it is
        // saved and only its id is kept.
        std::unique_ptr<TpdFlowPatternObject> fresh;
        TpdFlowPatternObject *row
            = patternRowFor(storedById, used, o->PatternObjectId(), pattern->GetSession(), fresh);
        row->SetFlowPatternId(patternId);
        row->SetFlowObjectId(patternFieldId(o->CustomText(), FlowChartCustomText::FlowObjectField));
        row->SetTreeNum(patternFieldInt(o->CustomText(), FlowChartCustomText::TreeNumField));
        rowOf.insert(o, patternSaveChanged(row));
    }
    QHash<const TFlowChartConnection *, TObjectID> linkOf;
    QSet<qint64> usedLinks;
    for (const TFlowChartConnection *c : connections) {
        std::unique_ptr<TpdFlowLink> fresh;
        TpdFlowLink *link
            = patternRowFor(linksById, usedLinks, c->LinkId(), pattern->GetSession(), fresh);
        link->SetFlowPatternId(patternId);
        // Relies on the loop above having saved all steps: a link takes the ids of its ends from
        // there, also for steps created in this same save.
        link->SetFlowObjectInId(rowOf.value(c->Source()));
        link->SetFlowObjectOutId(rowOf.value(c->Dest()));
        linkOf.insert(c, patternSaveChanged(link));
    }
    // Removed steps go last because a kept link may have pointed to one of them until it was saved
    // with its new ends just above.
    for (TpdFlowPatternObject *step : std::as_const(removed))
        step->Delete();

    // everything is written: the chart learns the ids of its rows and is stored with them
    for (TFlowChartObject *o : objects)
        o->SetPatternObjectId(rowOf.value(o).toInt());
    for (TFlowChartConnection *c : connections)
        c->SetLinkId(linkOf.value(c).toInt());
    // Taken after the ids are set. Bytes saved earlier would lack the ids of new rows, and the
    // next save would create those steps again and treat the stored ones as removed.
    pattern->SetChart(chart->SaveToBytes());
}

TFormFlowPatternDlg::TFormFlowPatternDlg(QWidget *owner, const QString &keySuffix)
    : TFormBaseDB(owner, keySuffix)
    , m_chart(new TFlowChart(this))
{
    setWindowTitle(QStringLiteral("Бизнес процесс"));
    resize(720, 560);
    auto *grid = new QGridLayout(ClientArea());
    edName = new TbrxDBEdit;
    edName->setObjectName(QStringLiteral("edName"));
    edName->SetDataSource(DatasetHead());
    edName->SetDataField(QStringLiteral("Name"));
    edInfo = new TbrxDBMemo;
    edInfo->setObjectName(QStringLiteral("edInfo"));
    edInfo->SetDataSource(DatasetHead());
    edInfo->SetDataField(QStringLiteral("Info"));
    edInfo->setMaximumHeight(60);
    edUserGroup = new TbrxDBButtonEdit;
    edUserGroup->setObjectName(QStringLiteral("edUserGroup"));
    edUserGroup->SetDataSource(DatasetHead());
    edUserGroup->SetDataField(QStringLiteral("UserGroup"));
    edUserGroup->OnButtonClick
        = [this](TbrxDBButtonEdit *) { RunGuarded([this] { ChooseUserGroup(); }); };
    m_view = new TFlowChartView(m_chart);
    m_view->setObjectName(QStringLiteral("ChartView"));
    // the chart is only shown here; a double click opens the editor
    m_view->SetReadOnly(true);
    connect(m_view, &TFlowChartView::DoubleClicked, this,
        [this] { RunGuarded([this] { EditChartOfPattern(); }); });

    grid->addWidget(new QLabel(QStringLiteral("Название")), 0, 0);
    grid->addWidget(edName, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Примечание")), 1, 0);
    grid->addWidget(edInfo, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Доступен для")), 2, 0);
    grid->addWidget(edUserGroup, 2, 1);
    grid->addWidget(m_view, 3, 0, 1, 2);
    grid->setRowStretch(3, 1);
}

// Fills the chart from the pattern's stored bytes. A chart that cannot be read does not stop the
// dialog from opening: the user gets a message and an empty chart. For an existing pattern the
// promise in that message holds as long as nothing is drawn, because ApplyChanges then leaves the
// steps alone.
void TFormFlowPatternDlg::LoadDetails()
{
    TFormBaseDB::LoadDetails();
    auto *pattern = qobject_cast<TpdFlowPattern *>(WorkingCopy());
    m_chart->SetSession(GetSession());
    m_unreadable = false;
    // A pattern may have steps but no chart, so there is nothing to load and this is not an error.
    if (!pattern || pattern->Chart().isEmpty())
        return;
    try {
        m_chart->LoadFromBytes(pattern->Chart());
    } catch (const EFWError &e) {
        // saving an empty chart over it would delete every step of the pattern
        m_unreadable = true;
        m_chart->Clear();
        ShowMessage(QStringLiteral("Схема бизнес процесса не может быть прочитана: ") + e.message()
            + QStringLiteral("\r\nШаги и связи шаблона при сохранении не изменятся."));
    }
}

// Writes the chart's rows first when they are due, then lets the base class apply the changes, and
// finally saves the pattern, which carries the chart bytes. A false from the base class ends the
// method before that last save.
bool TFormFlowPatternDlg::ApplyChanges()
{
    auto *pattern = qobject_cast<TpdFlowPattern *>(WorkingCopy());
    if (!pattern)
        return TFormBaseDB::ApplyChanges();
    commitPendingEdits();
    // The steps are written from the chart when it was drawn in this dialog or the pattern is
    // new: a chart left as it was stored (or one that could not be read) keeps the pattern's
    // objects and links as they are, also where they were made without a chart.
    if (m_edited || GetEditMode() == TParamsEdit::mdInsert) {
        // The modified flag is put back to what it was before the chart was stored, so storing it
        // does not change what the base class sees.
        const bool modified = pattern->GetModified();
        StoreFlowPatternChart(pattern, m_chart);
        pattern->SetModified(modified);
        m_unreadable = false;
    }
    if (!TFormBaseDB::ApplyChanges())
        return false;
    // The dialog edits a working copy. When it was opened with edit parameters, the object to save
    // is the one they hold; otherwise it is the working copy.
    TPDObject *target = EditParams() ? EditParams()->PDObject : pattern;
    // Marked explicitly, because the flag restored above may say that nothing changed.
    target->SetModified(true);
    target->Save();
    return true;
}

// Opens the chart editor, except in view mode. When EditChart returns false, m_edited keeps its
// value, so merely looking at a chart does not cause the steps to be rewritten.
void TFormFlowPatternDlg::EditChartOfPattern()
{
    if (GetEditMode() == TParamsEdit::mdView)
        return;
    if (!EditChart(m_chart, QStringLiteral("Бизнес процесс")))
        return;
    // This flag, not the pattern's modified flag, makes ApplyChanges store the steps and links of
    // an existing pattern.
    m_edited = true;
    if (TPDObject *pattern = WorkingCopy()) {
        pattern->SetModified(true);
        ShowModified();
    }
}

void TFormFlowPatternDlg::ChooseUserGroup()
{
    auto *pattern = qobject_cast<TpdFlowPattern *>(WorkingCopy());
    if (!pattern || IsReadOnly())
        return;
    TNsiChoice choice;
    choice.KeyFields = QStringLiteral("Name");
    choice.NodeNum = UserGroupsBook;
    choice.ListType = 0;
    // The current group goes in and the choice comes back in the same variable.
    QVariant value = pattern->UserGroup();
    if (!SelectFromNsi(choice, value))
        return;
    // The choice may come back as a list of key values. Only Name is asked for, so the first entry
    // is the group: a list holding "Sales" becomes the text "Sales". An empty list gives an empty
    // group.
    if (value.metaType().id() == QMetaType::QVariantList)
        value = value.toList().value(0);
    pattern->SetUserGroup(value.toString());
    // The group was set on the object and not through the bound field, so the dataset is reopened
    // for the edit to show it.
    DatasetHead()->ReopenForEdit();
}

// The lookup makes a repeated call harmless, as the class is registered only once.
void RegisterFlowPatternDlg()
{
    if (!LookupFormClass(QStringLiteral("TFormFlowPatternDlg")))
        RegisterFormClass(&TFormFlowPatternDlg::staticMetaObject, QStringLiteral("Бизнес процесс"));
}
