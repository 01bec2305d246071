// Branches of the task tree carried to other installations: as an XML file with the business
// processes of its nodes, or through the local exchange database packed into a zip archive.
#include "tree_xml.h"

#include "form_tree_dlg.h"
#include "main_form.h"

#include <core/base/fw_exceptions.h>
#include <core/base/fw_folders.h>
#include <core/base/fw_ids.h>
#include <core/base/fw_tray.h>
#include <core/base/fw_xml.h>
#include <core/model/dmsession.h>
#include <core/model/fw_list.h>
#include <core/model/fw_procedures.h>
#include <core/system/sys_common.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_condition.h>
#include <core/system/sys_pd_tree.h>
#include <flow/flow_pd_process_in.h>

#include <QFileDialog>
#include <QSet>

#include <libxml/tree.h>

#include <memory>

namespace {

// The values a node carries to another installation; its id, parent, icon picture and rights
// stay behind.
struct TreeXmlValues
{
    QString name;
    int num = 0;
    QString dll;
    QString form;
    TObjectID iconId;
    QString filterName;
    // Only the code is carried, because an id means nothing in another database. It is looked up
    // again together with num, so the two must travel as a pair.
    QString conditionCode;
    QString syncUrl;
    QString helpUrl;
    double order = 0;
    QString description;
    int showToolbar = 0;
    int isClone = 0;
};

// Both the XML writer and the branch copy take their values from here. A value added to the struct
// has to be added to both overloads, to treeXmlNewNode and to WriteTreeNodeXml, or it is lost on
// one of the routes.
TreeXmlValues treeXmlValuesOf(TpdTree *node)
{
    TreeXmlValues v;
    v.name = node->Name();
    v.num = node->Num();
    v.dll = node->Dll();
    v.form = node->Form();
    v.iconId = node->IconID();
    v.filterName = node->FilterName();
    // Condition() may answer null although an id is set; the code then stays empty and the new
    // node gets no state.
    if (node->ConditionID())
        if (TpdCondition *state = node->Condition())
            v.conditionCode = state->Code();
    v.syncUrl = node->SyncURL();
    v.helpUrl = node->HelpURL();
    v.order = node->Order();
    v.description = node->Description();
    v.showToolbar = node->ShowToolbar();
    v.isClone = node->IsClone();
    return v;
}

TreeXmlValues treeXmlValuesOf(xmlNodePtr element)
{
    // The element names must match those WriteTreeNodeXml writes, letter for letter: the state's
    // code is under "Condition", the addresses under "SyncUrl" and "HelpUrl".
    TreeXmlValues v;
    v.name = XmlGetChildText(element, QStringLiteral("Name"));
    v.num = int(XmlGetChildInt64(element, QStringLiteral("Num")));
    v.dll = XmlGetChildText(element, QStringLiteral("Dll"));
    v.form = XmlGetChildText(element, QStringLiteral("Form"));
    v.iconId = StrToID(XmlGetChildText(element, QStringLiteral("IconID")));
    v.filterName = XmlGetChildText(element, QStringLiteral("FilterName"));
    v.conditionCode = XmlGetChildText(element, QStringLiteral("Condition"));
    v.syncUrl = XmlGetChildText(element, QStringLiteral("SyncUrl"));
    v.helpUrl = XmlGetChildText(element, QStringLiteral("HelpUrl"));
    v.order = XmlGetChildFloat(element, QStringLiteral("Order"));
    v.description = XmlGetChildText(element, QStringLiteral("Description"));
    v.showToolbar = int(XmlGetChildInt64(element, QStringLiteral("ShowToolbar")));
    v.isClone = int(XmlGetChildInt64(element, QStringLiteral("IsClone")));
    return v;
}

// A new node under the parent with the values, its state found by number and code; saved.
TpdTree *treeXmlNewNode(const TreeXmlValues &v, TObjectID parentId, TDMSession *session, TDMSession *stateSession)
{
    // Held by a smart pointer until the end, so a failing state lookup or Save does not leak the
    // node.
    auto node = std::make_unique<TpdTree>(session);
    node->SetName(v.name);
    node->SetNum(v.num);
    node->SetDll(v.dll);
    node->SetForm(v.form);
    node->SetIconID(v.iconId);
    node->SetFilterName(v.filterName);
    TObjectID conditionId;
    // A node without a code skips the lookup and keeps the empty id.
    if (!v.conditionCode.isEmpty()) {
        // The code is searched within the node's number: with num 12 and code "A", a state "A" of
        // number 15 does not match. The search runs on stateSession, not on the session that
        // stores the node.
        std::unique_ptr<TPDObject> state(TPDObject::CreateByFilter(&TpdCondition::staticMetaObject, stateSession,
            {QStringLiteral("TreeNum"), QStringLiteral("Code")}, {v.num, v.conditionCode}));
        conditionId = state->GetID();
    }
    node->SetConditionID(conditionId);
    node->SetSyncURL(v.syncUrl);
    node->SetHelpURL(v.helpUrl);
    node->SetOrder(v.order);
    node->SetDescription(v.description);
    node->SetShowToolbar(v.showToolbar);
    node->SetIsClone(v.isClone);
    node->SetParentID(parentId);
    node->SetModified(true);
    // Saved before it is handed out, because the callers use its id at once as the parent of its
    // children and the owner of its processes. The commit is left to them.
    node->Save();
    // Ownership passes to the caller.
    return node.release();
}

bool treeXmlIsElement(xmlNodePtr node, const char *name)
{
    // The type check skips the text nodes libxml2 keeps for whitespace between elements. The name
    // is compared case-sensitively, and a null node answers false.
    return node && node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, BAD_CAST name) == 0;
}

TDMSession *treeXmlStateSession(TDMSession *session)
{
    // The second session serves the state lookups only while it is connected; otherwise they run
    // on the importing session itself.
    TDMSession *second = SecondSession();
    return second && second->Connected() ? second : session;
}

// The exported node and its subtree copied under the parent, children in their order.
void treeXmlCopyBranch(TpdTree *source, TObjectID parentId, TDMSession *session, TDMSession *stateSession)
{
    // The parent is stored first, since each child needs the id its new parent has just received.
    // The object lives until its children are copied. Only the node's values are copied here, not
    // its processes.
    std::unique_ptr<TpdTree> copy(treeXmlNewNode(treeXmlValuesOf(source), parentId, session, stateSession));
    TpdTreeList *children = source->Children();
    for (int i = 0; i < children->Count(); ++i)
        treeXmlCopyBranch(children->ItemAt(i), copy->GetID(), session, stateSession);
}

// The file dialogs the shell installed, else the standard ones.
TFileDialogs &treeXmlDialogs()
{
    // This is a reference to the shared set, so the defaults filled in below stay there for other
    // users of FileDialogs. Dialogs already installed are not replaced.
    TFileDialogs &dialogs = FileDialogs();
    if (!dialogs.open)
        dialogs.open = [](const QString &filter) { return QFileDialog::getOpenFileName(nullptr, QString(), QString(), filter); };
    if (!dialogs.save)
        dialogs.save = [](const QString &folder, const QString &, const QString &filter, const QString &name) {
            // With folder "D:/out" and name "a.zip" the dialog starts at "D:/out/a.zip", without a
            // name at the folder. Cancelling gives an empty string, which the callers here take as
            // "do nothing".
            return QFileDialog::getSaveFileName(
                nullptr, QString(), name.isEmpty() ? folder : folder + QLatin1Char('/') + name, filter);
        };
    return dialogs;
}

const QString TreeXmlFilter = QStringLiteral("Файлы XML (*.xml)");

} // namespace

void WriteTreeNodeXml(_xmlNode *parent, TpdTree *node)
{
    if (!parent || !node)
        return;
    xmlNodePtr tree = XmlAddChild(parent, QStringLiteral("tree"));
    const TreeXmlValues v = treeXmlValuesOf(node);
    XmlAddChildText(tree, QStringLiteral("Name"), v.name);
    XmlAddChildText(tree, QStringLiteral("Num"), QString::number(v.num));
    XmlAddChildText(tree, QStringLiteral("Dll"), v.dll);
    XmlAddChildText(tree, QStringLiteral("Form"), v.form);
    XmlAddChildText(tree, QStringLiteral("IconID"), IDToStr(v.iconId));
    XmlAddChildText(tree, QStringLiteral("FilterName"), v.filterName);
    XmlAddChildText(tree, QStringLiteral("Condition"), v.conditionCode);
    XmlAddChildText(tree, QStringLiteral("SyncUrl"), v.syncUrl);
    XmlAddChildText(tree, QStringLiteral("HelpUrl"), v.helpUrl);
    // Fifteen significant digits: the default of six would write 1234567.5 as 1.23457e+06 and
    // could change the order of neighbouring nodes, while 0.1 still comes out as 0.1.
    XmlAddChildText(tree, QStringLiteral("Order"), QString::number(v.order, 'g', 15));
    XmlAddChildText(tree, QStringLiteral("Description"), v.description);
    XmlAddChildText(tree, QStringLiteral("ShowToolbar"), QString::number(v.showToolbar));
    XmlAddChildText(tree, QStringLiteral("IsClone"), QString::number(v.isClone));
    // A node that was never stored has no id to search processes by.
    if (node->HasID()) {
        std::unique_ptr<TPDList> processes(TPDList::CreateByFilter(node->GetSession(),
            {QVariant::fromValue(node->GetID())}, {QStringLiteral("TreeID")}, &TpdProcessIn::staticMetaObject,
            &TpdProcessInList::staticMetaObject));
        // Processes are written before the child nodes, but the reader picks both by element name,
        // so their relative order does not matter.
        for (int i = 0; i < processes->Count(); ++i)
            static_cast<TpdProcessIn *>(processes->Item(i))->SaveToXml(tree);
    }
    // Children nest inside their parent's element; that nesting is the only record of the
    // hierarchy, as neither ids nor parent ids are written.
    TpdTreeList *children = node->Children();
    for (int i = 0; i < children->Count(); ++i)
        WriteTreeNodeXml(tree, children->ItemAt(i));
}

void ReadTreeNodesXml(_xmlNode *element, TObjectID parentId, TDMSession *session, TDMSession *stateSession)
{
    if (!element)
        return;
    if (!stateSession)
        stateSession = session;
    // The element is the document root on the first call and a "tree" element on the deeper ones,
    // so its values and processes also turn up here and are passed over.
    for (xmlNodePtr child = element->children; child; child = child->next) {
        if (!treeXmlIsElement(child, "tree"))
            continue;
        std::unique_ptr<TpdTree> node(treeXmlNewNode(treeXmlValuesOf(child), parentId, session, stateSession));
        for (xmlNodePtr item = child->children; item; item = item->next) {
            if (!treeXmlIsElement(item, "process"))
                continue;
            TpdProcessIn process(session);
            // The process receives the id of the node just stored, so it is attached to the new
            // node.
            process.LoadFromXml(item, node->GetID());
        }
        // For a file with B inside A, the first call stores A under parentId and this one stores B
        // under A's new id.
        ReadTreeNodesXml(child, node->GetID(), session, stateSession);
    }
}

QString TreeXmlFileName(const QString &chosen)
{
    // "plan" becomes "plan.xml"; "Plan.XML" stays as it is, and so does "plan.xml.old", because
    // the text is looked for anywhere in the name.
    return chosen.contains(QStringLiteral(".xml"), Qt::CaseInsensitive) ? chosen : chosen + QStringLiteral(".xml");
}

QString ExportTreeNodeToFile(TpdTree *node, const QString &chosen)
{
    const QString file = TreeXmlFileName(chosen);
    // The branch goes below a root element of its own, since ReadTreeNodesXml looks for "tree"
    // among the children of the element it is given.
    XmlDocumentPtr doc = XmlNewDocument(QStringLiteral("root"));
    WriteTreeNodeXml(xmlDocGetRootElement(doc.get()), node);
    XmlSaveToFile(doc.get(), file);
    return file;
}

void ImportTreeNodesFromFile(const QString &file, TObjectID parentId, TDMSession *session)
{
    try {
        // Inside the try together with the parsing, so that an unreadable file takes the same path
        // through the rollback.
        session->BeforeExecute();
        XmlDocumentPtr doc = XmlLoadFromFile(file);
        ReadTreeNodesXml(xmlDocGetRootElement(doc.get()), parentId, session, treeXmlStateSession(session));
    } catch (...) {
        // half a branch must not reach the database with the next commit
        session->Rollback();
        throw;
    }
    session->Commit();
}

void PackExchangeDatabase(const QString &folder, bool flag, QObject *object)
{
    // Both parameters are there only to fit the callback signature ExportPDList expects.
    Q_UNUSED(flag);
    Q_UNUSED(object);
    SaveExchangeDatabase(folder, false, QString());
}

void ExportTreeNodeToExchange(TpdTree *node, TDMSession *source)
{
    if (!node)
        return;
    TDMSession *exchange = ExchangeSession();
    if (!exchange)
        throw EFWError(QStringLiteral("ExportTreeNodeToExchange: no exchange session assigned"));
    // ExportPDList works on lists, so the node is wrapped in a list of one.
    std::unique_ptr<TpdTreeList> list(new TpdTreeList(source));
    list->AddOrUpdate(node);
    // The last two arguments are passed as functions, not called here: one empties the exchange
    // database, the other packs it at the end.
    ExportPDList(list.get(), source, exchange, false, ProgramFolder(), &TpdTree::staticMetaObject,
        PackExchangeDatabase, ResetExchangeDatabase);
}

bool ImportTreeNodesFromExchange(const QString &archive, TObjectID parentId, TDMSession *session)
{
    TDMSession *exchange = ExchangeSession();
    if (!exchange)
        throw EFWError(QStringLiteral("ImportTreeNodesFromExchange: no exchange session assigned"));
    // The connection must be closed before the database file under it is replaced. The user name
    // is set while disconnected, so that the Connect below uses it.
    exchange->Disconnect();
    exchange->UserName = ActiveUserName();
    if (!RestoreExchangeDatabase(archive))
        return false;
    try {
        // The importing session has not been touched yet, so a failure here needs no rollback; the
        // error only names the archive.
        exchange->Connect();
    } catch (const EFWError &) {
        throw EFWError(QStringLiteral("Ошибка при подключении к базе данных в файле ") + archive);
    }
    try {
        session->BeforeExecute();
        std::unique_ptr<TPDList> all(TPDList::CreateAll(exchange, &TpdTree::staticMetaObject, &TpdTreeList::staticMetaObject));
        QSet<qint64> held;
        // All ids are collected before the search, because a parent may stand later in the list
        // than its child.
        for (int i = 0; i < all->Count(); ++i)
            held.insert(all->Item(i)->GetID().raw);
        // the exchange database holds its own root: the exported branch is the node whose
        // parent it does not hold
        TpdTree *top = nullptr;
        for (int i = 0; i < all->Count() && !top; ++i) {
            auto *node = static_cast<TpdTree *>(all->Item(i));
            // With the root, node 500 (parent 40) and node 501 (parent 500) held, 500 is taken
            // since 40 is missing, and 501 is passed over. The root is excluded by id, as its own
            // parent need not be held either.
            if (node->GetID() != TObjectID::fromInt(TpdTree::RootID) && !held.contains(node->ParentID().raw))
                top = node;
        }
        // Without a parentId the branch returns to the parent id it was exported with, which then
        // refers to a node of the receiving database. If no top was found nothing is copied, yet
        // the import still answers true.
        if (top)
            treeXmlCopyBranch(top, parentId ? parentId : top->ParentID(), session, treeXmlStateSession(session));
    } catch (...) {
        session->Rollback();
        // The original error is replaced by this general message, unlike in the file import, which
        // passes it on.
        throw EFWError(QStringLiteral("Ошибка импорта."));
    }
    session->Commit();
    return true;
}

bool RunTreeTransferCommand(TMainForm *form, const QString &caption, TpdTree *selected)
{
    TDMSession *session = selected ? selected->GetSession() : MainSession();
    if (caption == QStringLiteral("Свойства")) {
        // The tree is rebuilt only when the dialog reports a change; the answer true merely says
        // that the caption was recognised, here and in the branches below.
        if (selected && ExecuteTreeDlg(form, selected))
            form->RefreshTree();
        return true;
    }
    if (caption == QStringLiteral("Экспортировать в файл")) {
        if (!selected)
            return true;
        const QString chosen = treeXmlDialogs().save(QString(), QStringLiteral("xml"), TreeXmlFilter, QString());
        if (chosen.isEmpty())
            return true;
        const QString file = ExportTreeNodeToFile(selected, chosen);
        ShowTrayHint(QStringLiteral("Экспорт узлов"), QStringLiteral("Сохранено в  ") + file, TBalloonIcon::Info);
        return true;
    }
    if (caption == QStringLiteral("Импортировать из файла")) {
        if (!selected)
            return true;
        const QString file = treeXmlDialogs().open(TreeXmlFilter);
        if (file.isEmpty())
            return true;
        // A failure throws out of this call, so the tree is refreshed only after a committed
        // import.
        ImportTreeNodesFromFile(file, selected->GetID(), session);
        form->RefreshTree();
        return true;
    }
    if (caption == QStringLiteral("Экспортировать")) {
        // Called for its effect alone: the save dialog must be in place before the packing step
        // asks for the archive name.
        treeXmlDialogs();
        if (selected)
            ExportTreeNodeToExchange(selected, session);
        return true;
    }
    if (caption == QStringLiteral("Импортировать")) {
        // Likewise, so that an open dialog is in place before the archive is chosen.
        treeXmlDialogs();
        const QString archive = SelectZipFile();
        if (archive.isEmpty() || !session)
            return true;
        // The one command that works without a selection: the empty id sends the branch to its
        // recorded parent.
        if (ImportTreeNodesFromExchange(archive, selected ? selected->GetID() : TObjectID(), session))
            form->RefreshTree();
        return true;
    }
    return false;
}
