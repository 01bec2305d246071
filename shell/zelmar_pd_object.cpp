// The registry entries of the running program as transient domain objects.
#include "zelmar_pd_object.h"

#include <core/base/fw_exceptions.h>
#include <core/model/dmobject.h>
#include <core/model/dmsession.h>
#include <core/model/fw_pick_object.h>
#include <core/model/fw_registry.h>
#include <core/system/sys_pd_tree.h>
#include <flow/flow_doc.h>
#include <flow/flow_factory.h>
#include <flow/flow_pd_process_in.h>
#include <flow/flow_pd_process_out.h>
#include <flow/windows/flow_dlg_registry.h>
#include <flow/windows/flow_doc_lists.h>
#include <forms/base/form_base.h>
#include <forms/base/form_base_db.h>
#include <forms/base/form_base_mdi.h>
#include <reports/report_registry.h>
#include <reports/windows/form_base_report.h>

#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>

#include <functional>
#include <memory>

namespace {

// Runs a step whose failure only changes what the listing shows; answers whether it completed.
bool quietly(const std::function<void()> &step)
{
    // Every exception ends here, whatever its type, so one entry that cannot be read does not end
    // the listing. What the step had already assigned stays assigned; callers set their default
    // before the call.
    try {
        step();
        return true;
    } catch (...) {
        return false;
    }
}

// Needs a non-null class; callers holding an optional domain class test it first and use an empty
// string instead.
QString nameOf(const QMetaObject *cls)
{
    return QString::fromLatin1(cls->className());
}

// Reduces a revision keyword to its bare number: "$Revision:1.0$" loses "$Revision:", then the
// closing "$", and gives "1.0". Text without the keyword only loses its "$" signs and outer
// spaces.
QString stripRevision(QString text)
{
    static const QRegularExpression keyword(QStringLiteral("\\$?revision:"), QRegularExpression::CaseInsensitiveOption);
    text.remove(keyword);
    text.remove(QLatin1Char('$'));
    return text.trimmed();
}

// A class is related to the filter when it descends from it or is one of its ancestors.
bool related(const QMetaObject *cls, const QMetaObject *filter)
{
    // Null on either side gives false, so under a filter an entry with no domain class is dropped.
    // A class also matches itself, since inherits() is true for the class it is called on.
    return cls && filter && (cls->inherits(filter) || filter->inherits(cls));
}

// The table of the class's mapper in the main session; empty without one.
QString tableOf(const QMetaObject *cls)
{
    TDMSession *session = MainSession();
    if (!cls || !session)
        return QString();
    QString table;
    // The mapper lookup runs quietly: if it throws or finds no mapper, table keeps its initial
    // empty value and the row is still listed.
    quietly([&] {
        if (TDMObject *mapper = GetDMObject(session, cls, true))
            table = DMTableName(mapper);
    });
    return table;
}

// Puts a visible text in the column where tableOf finds nothing. The form and print form listings
// call tableOf directly and leave the cell empty instead.
QString tableOrNone(const QMetaObject *cls)
{
    const QString table = tableOf(cls);
    return table.isEmpty() ? QStringLiteral("Нет таблицы") : table;
}

// The value of "name=value" lines for a name (letter case ignored).
QString lineValue(const QStringList &lines, const QString &name)
{
    for (const QString &line : lines) {
        // Only the first "=" separates, so "TFormA=x=y" gives "x=y" for "tforma". A line without
        // "=" is skipped, and the first matching line wins. An empty value and a missing name both
        // answer an empty string, which describe takes as no description.
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq >= 0 && line.left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return QString();
}

// The captions a listing fetched from temporary instances, per registry: the registries keep
// the description lines of registration only, so the fetched ones are kept beside them.
struct TFetchedCaptions
{
    // Guards byKey; both accessors below hold it for the whole lookup or insert.
    QMutex lock;
    QHash<QString, QString> byKey;
};

// One store for the whole process, built on first use, so captions fetched by one listing serve
// later listings and FormClassDescription.
TFetchedCaptions &fetchedCaptions()
{
    static TFetchedCaptions store;
    return store;
}

// The registry prefix keeps equal class names of different registries apart, and lower case makes
// the lookup ignore case: "forms" and "TFormA" give "forms/tforma".
QString fetchedKey(const char *registry, const QString &className)
{
    return QLatin1String(registry) + QLatin1Char('/') + className.toLower();
}

QString fetchedCaption(const char *registry, const QString &className)
{
    QMutexLocker guard(&fetchedCaptions().lock);
    return fetchedCaptions().byKey.value(fetchedKey(registry, className));
}

void storeCaption(const char *registry, const QString &className, const QString &caption)
{
    QMutexLocker guard(&fetchedCaptions().lock);
    fetchedCaptions().byKey.insert(fetchedKey(registry, className), caption);
}

// The description of a registry entry; when it has none, the caption of a temporary instance
// (settings key "temp_for_caption") is kept as its description; "Error" when that fails.
QString describe(const char *registry, const QMetaObject *cls, const QString &registered)
{
    if (!registered.isEmpty())
        return registered;
    const QString name = nameOf(cls);
    // The lock is released again when this call returns. That matters because the form built below
    // runs foreign constructor code: if it asked for a fetched caption while the non-recursive
    // mutex was held, the thread would block itself.
    const QString fetched = fetchedCaption(registry, name);
    if (!fetched.isEmpty())
        return fetched;
    QString caption;
    const bool made = quietly([&] {
        // The form is created without an owner, so the unique_ptr alone destroys it once its title
        // is read, also when reading the title throws.
        std::unique_ptr<TFormBase> form(TFormBase::CreateWithKey(cls, nullptr, QLatin1String(TFormBase::TempForCaption)));
        caption = form->windowTitle();
    });
    // "Error" is answered but not stored, so the next listing tries to build the form again.
    if (!made)
        return QStringLiteral("Error");
    storeCaption(registry, name, caption);
    return caption;
}

// Common start of every row: id, class, kind and name. The list is passed as the row's owner, so
// callers only fill in the rest. With a null class the name stays unset and the caller must supply
// it.
TpdZelmarObject *addEntry(TpdZelmarObjectList *list, int index, const QMetaObject *cls, int kind)
{
    auto *item = new TpdZelmarObject(list);
    item->SetID(TObjectID::fromInt(index));
    item->ObjectClass = cls;
    // kind is used directly as an index into the type names, which is why the Kind values must
    // keep the numbering of the out-procedures' object types.
    item->TypeObject()->SetValueIndex(kind);
    if (cls)
        item->SetName(nameOf(cls));
    return item;
}

// The values of one property over every row of a class, read once per listing.
QSet<QString> namesUsed(TPDClass itemClass, const std::function<QString(TPDObject *)> &value)
{
    QSet<QString> used;
    TDMSession *session = MainSession();
    // Without a session the set is empty, so nothing counts as used and an "only not used" listing
    // drops no entry on that ground.
    if (!session)
        return used;
    std::unique_ptr<TPDList> rows(TPDList::CreateAll(session, itemClass));
    // Values are stored in lower case, so callers must lower the name they look up as well, as
    // usedKey does for procedures.
    for (int i = 0; i < rows->Count(); ++i)
        used.insert(value(rows->Item(i)).toLower());
    return used;
}

// The out-procedures by kind and name ("kind/name"), read once per listing.
QSet<QString> outProceduresUsed()
{
    // a QString, not the builder of the concatenation: that would refer to temporaries gone
    // by the time the caller reads it
    return namesUsed(&TpdProcessOut::staticMetaObject, [](TPDObject *row) -> QString {
        auto *out = static_cast<TpdProcessOut *>(row);
        return QString::number(out->TypeObject()->ValueIndex()) + QLatin1Char('/') + out->ProcExport();
    });
}

// Must build the same text as outProceduresUsed, or no procedure would be found as used. The kind
// is part of the key because one name may occur under several kinds: kind 8 with "TFormA" gives
// "8/tforma".
QString usedKey(int kind, const QString &name)
{
    return (QString::number(kind) + QLatin1Char('/') + name).toLower();
}

// The procedure factories in listing order with their kinds.
QList<QPair<int, const TFlowProcFactory *>> factories()
{
    // The number beside each factory becomes the kind of its rows and the first part of the used
    // key, so it has to match the object type stored in the out-procedures.
    return {{TFlowOpenFactory::TypeObject, TFlowOpenFactory::Instance()},
            {TFlowCloseFactory::TypeObject, TFlowCloseFactory::Instance()},
            {TFlowImportFactory::TypeObject, TFlowImportFactory::Instance()},
            {TFlowExportFactory::TypeObject, TFlowExportFactory::Instance()},
            {TFlowCreateFactory::TypeObject, TFlowCreateFactory::Instance()},
            {TFlowCheckFactory::TypeObject, TFlowCheckFactory::Instance()},
            {TFlowUpdateDocFactory::TypeObject, TFlowUpdateDocFactory::Instance()}};
}

void appendAll(TpdZelmarObjectList *target, TpdZelmarObjectList *source)
{
    std::unique_ptr<TpdZelmarObjectList> owned(source);
    // The loop relies on SetParent taking the row out of source: item 0 is then the next row, and
    // the loop ends when none is left. Order is kept, and the emptied source is freed on return.
    while (source->Count() > 0) {
        source->Item(0)->SetParent(target);
    }
}

} // namespace

TpdZelmarObject::TpdZelmarObject(TFWObject *owner)
    : TPDObject(owner)
{ }

TPickObject *TpdZelmarObject::TypeObject()
{
    // Built on first request and kept. The names come from a temporary out-procedure, so both
    // classes show the same texts for the same index.
    if (!m_typeObject) {
        // the names of the out-procedures' object types
        TpdProcessOut names;
        m_typeObject = new TPickObject(this, names.TypeObject()->Names());
    }
    return m_typeObject;
}

TpdZelmarObjectList::TpdZelmarObjectList(TFWObject *owner)
    : TPDList(owner)
{
    SetPDClass(&TpdZelmarObject::staticMetaObject);
}

TpdZelmarObject *TpdZelmarObjectList::ItemAt(int index) const
{
    // The cast is unchecked; it holds because the makers put only TpdZelmarObject rows into these
    // lists.
    return static_cast<TpdZelmarObject *>(Item(index));
}

TpdZelmarObjectList *TpdZelmarObjectList::CreateFormObjects(TFWObject *owner, bool onlyDocLists, bool onlyNotUsed)
{
    // Held by a unique_ptr until release, so an exception while the rows are filled frees the
    // partly built list. The other makers do the same.
    auto list = std::make_unique<TpdZelmarObjectList>(owner);
    QSet<QString> used;
    if (onlyNotUsed)
        used = namesUsed(&TpdTree::staticMetaObject, [](TPDObject *row) { return static_cast<TpdTree *>(row)->Form(); });
    const QList<TFormClass> classes = FormClassList();
    const QStringList lines = FormClassDescriptions();
    for (int i = 0; i < classes.size(); ++i) {
        TFormClass cls = classes.at(i);
        if (!cls->inherits(&TFormBase::staticMetaObject))
            continue;
        const int treeNum = TFormBase::GetTreeNum(cls);
        // Tree number 0 means the form has no tree node, so for the document lists both a node and
        // descent from TFormFlowDoc are required.
        if (onlyDocLists && (treeNum == 0 || !cls->inherits(&TFormFlowDoc::staticMetaObject)))
            continue;
        if (onlyNotUsed && used.contains(nameOf(cls).toLower()))
            continue;
        // The id is the position in the registry, not in the list: if class 1 of 0, 1, 2 is
        // filtered out, the rows have ids 0 and 2.
        TpdZelmarObject *item = addEntry(list.get(), i, cls, TpdZelmarObject::Form);
        item->SetLibraryName(TFormBase::GetModuleName(cls));
        item->SetTreeNum(treeNum);
        TPDClass pd = TFormBase::GetPDClass(cls);
        item->SetPDClass(pd ? nameOf(pd) : QString());
        // pd may be null here; tableOf then answers an empty string.
        item->SetTable(tableOf(pd));
        item->SetVersion(stripRevision(TFormBase::GetRevision(cls)));
        item->SetInfo(describe("forms", cls, lineValue(lines, nameOf(cls))));
    }
    return list.release();
}

TpdZelmarObjectList *TpdZelmarObjectList::CreateDialogObjects(TFWObject *owner, TPDClass filter, bool onlyNotUsed)
{
    auto list = std::make_unique<TpdZelmarObjectList>(owner);
    QSet<QString> used;
    if (onlyNotUsed)
        used = namesUsed(&TpdProcessIn::staticMetaObject, [](TPDObject *row) { return static_cast<TpdProcessIn *>(row)->Form(); });
    const QList<TFormClass> classes = FlowDlgFormClasses();
    const QStringList lines = FlowDlgFormDescriptions();
    for (int i = 0; i < classes.size(); ++i) {
        TFormClass cls = classes.at(i);
        if (!cls->inherits(&TFormBaseDB::staticMetaObject))
            continue;
        TPDClass pd = TFormBase::GetPDClass(cls);
        // The filter is compared with the domain class of the dialog, not with the dialog class
        // itself.
        if (filter && !related(pd, filter))
            continue;
        if (onlyNotUsed && used.contains(nameOf(cls).toLower()))
            continue;
        TpdZelmarObject *item = addEntry(list.get(), i, cls, TpdZelmarObject::DialogForm);
        item->SetPDClass(pd ? nameOf(pd) : QString());
        item->SetVersion(stripRevision(TFormBase::GetRevision(cls)));
        item->SetTable(tableOrNone(pd));
        item->SetInfo(describe("dialogs", cls, lineValue(lines, nameOf(cls))));
    }
    return list.release();
}

TpdZelmarObjectList *TpdZelmarObjectList::CreatePDClassObjects(TFWObject *owner, TPDClass filter, bool onlyNotUsed)
{
    auto list = std::make_unique<TpdZelmarObjectList>(owner);
    QSet<QString> used;
    if (onlyNotUsed)
        used = namesUsed(&TpdProcessIn::staticMetaObject, [](TPDObject *row) { return static_cast<TpdProcessIn *>(row)->PDSClass(); });
    const QList<TPDClass> classes = PDClassList();
    for (int i = 0; i < classes.size(); ++i) {
        TPDClass cls = classes.at(i);
        if (!cls->inherits(&TPDObject::staticMetaObject))
            continue;
        if (filter && !related(cls, filter))
            continue;
        // Processes name document classes, so other domain classes are left out of the unused
        // list; otherwise they would all appear there merely because no process mentions them.
        if (onlyNotUsed && (!cls->inherits(&TpdFlowDoc::staticMetaObject) || used.contains(nameOf(cls).toLower())))
            continue;
        TpdZelmarObject *item = addEntry(list.get(), i, cls, TpdZelmarObject::PDClassKind);
        item->SetPDClass(nameOf(cls));
        const char *own = nullptr;
        if (const int at = cls->indexOfClassInfo("ClassCaption"); at >= 0)
            own = cls->classInfo(at).value();
        // The caption in the class info comes first and is decoded as UTF-8; when it is missing or
        // empty, the caption from the domain-class registry is used.
        item->SetInfo(own && *own ? QString::fromUtf8(own) : PDClassCaption(nameOf(cls)));
        item->SetTable(tableOrNone(cls));
        item->SetVersion(TPDObject::GetRevisionNumber(cls).trimmed());
    }
    return list.release();
}

TpdZelmarObjectList *TpdZelmarObjectList::CreateProcObjects(TFWObject *owner, int kind, bool onlyNotUsed, TPDClass filter)
{
    auto list = std::make_unique<TpdZelmarObjectList>(owner);
    QSet<QString> used;
    if (onlyNotUsed)
        used = outProceduresUsed();
    for (const auto &[factoryKind, factory] : factories()) {
        // -1 lets every factory through; any other value keeps the one factory of that kind, and a
        // kind without a factory gives an empty list.
        if (kind != -1 && kind != factoryKind)
            continue;
        for (int i = 0; i < factory->Count(); ++i) {
            const TFlowItem *entry = factory->Item(i);
            const QString name = factory->Name(i);
            if (entry->PDClass) {
                if (filter && !related(entry->PDClass, filter))
                    continue;
                if (onlyNotUsed && used.contains(usedKey(factoryKind, name)))
                    continue;
            } else if (filter) {
                // A procedure without a domain class cannot be related to a filter, so it is
                // listed only when no filter is given.
                continue;
            }
            // A procedure has no class of its own, so null is passed and the name is set from the
            // factory on the next line.
            TpdZelmarObject *item = addEntry(list.get(), i, nullptr, factoryKind);
            item->SetName(name);
            item->SetInfo(entry->Caption);
            if (entry->PDClass) {
                item->SetPDClass(nameOf(entry->PDClass));
                item->SetTable(tableOrNone(entry->PDClass));
            }
            item->SetVersion(stripRevision(entry->Revision));
        }
    }
    return list.release();
}

TpdZelmarObjectList *TpdZelmarObjectList::CreateReportObjects(TFWObject *owner, TPDClass filter, bool onlyNotUsed)
{
    auto list = std::make_unique<TpdZelmarObjectList>(owner);
    QSet<QString> used;
    if (onlyNotUsed)
        used = outProceduresUsed();
    const QList<TReportClass> classes = ReportClassList();
    const QStringList lines = ReportClassCaptions();
    for (int i = 0; i < classes.size(); ++i) {
        const QMetaObject *cls = classes.at(i).MetaObject();
        // The null test must come first, since inherits() is called through the pointer.
        if (!cls || !cls->inherits(&TFormBaseReport::staticMetaObject))
            continue;
        TPDClass pd = TFormBase::GetPDClass(cls);
        if (filter && !related(pd, filter))
            continue;
        // Print forms are named by out-procedures of kind 8, so they are checked against the same
        // "kind/name" set as procedures, with the class name as the name.
        if (onlyNotUsed && used.contains(usedKey(TpdZelmarObject::PrintForm, nameOf(cls))))
            continue;
        TpdZelmarObject *item = addEntry(list.get(), i, cls, TpdZelmarObject::PrintForm);
        item->SetPDClass(pd ? nameOf(pd) : QString());
        item->SetTable(tableOf(pd));
        item->SetVersion(stripRevision(TFormBase::GetRevision(cls)));
        item->SetInfo(describe("reports", cls, lineValue(lines, nameOf(cls))));
    }
    return list.release();
}

TpdZelmarObjectList *TpdZelmarObjectList::CreateAllObjects(TFWObject *owner, bool onlyNotUsed)
{
    auto list = std::make_unique<TpdZelmarObjectList>(owner);
    appendAll(list.get(), CreatePDClassObjects(owner, nullptr, onlyNotUsed));
    appendAll(list.get(), CreateFormObjects(owner, false, onlyNotUsed));
    appendAll(list.get(), CreateDialogObjects(owner, nullptr, onlyNotUsed));
    appendAll(list.get(), CreateProcObjects(owner, -1, onlyNotUsed, nullptr));
    appendAll(list.get(), CreateReportObjects(owner, nullptr, onlyNotUsed));
    // Each source numbers its rows from its own registry, so ids repeat after merging; renumbering
    // by position makes them unique within the combined list.
    for (int i = 0; i < list->Count(); ++i)
        list->Item(i)->SetID(TObjectID::fromInt(i));
    return list.release();
}

QString GetFormCaption(const QString &className)
{
    for (TFormClass cls : FormClassList()) {
        // The name must match in letter case too, unlike the lookups by description line or
        // fetched caption.
        if (!cls->inherits(&TFormBase::staticMetaObject) || nameOf(cls) != className)
            continue;
        QString caption;
        // Builds the form on each call and keeps nothing. If creation fails, the search goes on
        // and ends with an empty string when no other class of that name succeeds.
        if (quietly([&] {
                std::unique_ptr<TFormBase> form(TFormBase::CreateWithKey(cls, nullptr, QString()));
                caption = form->windowTitle();
            }))
            return caption;
    }
    return QString();
}

QString FormClassDescription(const QString &className)
{
    const QString registered = lineValue(FormClassDescriptions(), className);
    // Never creates a form: a class without a registered description has a caption here only after
    // a form listing has fetched one.
    return registered.isEmpty() ? fetchedCaption("forms", className) : registered;
}

void RegisterZelmarObjectClasses()
{
    RegisterPDClassOnce(&TpdZelmarObject::staticMetaObject, QStringLiteral("Диалоговые формы"));
}
