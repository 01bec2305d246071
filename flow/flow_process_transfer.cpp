// The text and XML forms of business processes and the text files of processes.
#include "flow_process_transfer.h"

#include "flow_pd_process_in.h"
#include "flow_pd_process_out.h"

#include <core/base/fw_exceptions.h>
#include <core/base/fw_xml.h>
#include <core/model/dmsession.h>
#include <core/model/fw_pick_object.h>
#include <core/model/fw_txt.h>
#include <core/system/sys_pd_tree.h>
#include <refbooks/sprstd_pd_sequences.h>

#include <QFile>
#include <QSaveFile>

#include <memory>

namespace {

// Converts business processes to and from two forms, CRLF text and XML, and reads and writes whole
// text files of them. Both readers collect the header values in one fixed order and pass them to
// loadHeader, which fills and saves the process; only then are old rows deleted and new ones
// added, because each row stores the id of its process. File writing puts an empty line after each
// process, and file reading cuts the text at those lines and rolls the session back if a block
// fails.
const QString CrLf = QStringLiteral("\r\n");

// The header keys in their fixed order (the XML form names its elements the same).
const QStringList &headerKeys()
{
    // The order is shared by HeaderIndex, by the value list in SaveToXml and by the lines
    // SaveToText writes. A key added or moved here must be changed in all of them, or values land
    // under the wrong key.
    static const QStringList keys {QStringLiteral("Code"), QStringLiteral("Tree"), QStringLiteral("TreeName"),
        QStringLiteral("Name"), QStringLiteral("Log"), QStringLiteral("NotClose"), QStringLiteral("Sequence"),
        QStringLiteral("SequenceType"), QStringLiteral("PD"), QStringLiteral("Form"), QStringLiteral("ProcCreate"),
        QStringLiteral("ProcImport")};
    return keys;
}
// Positions in headerKeys and in the value list given to loadHeader, from hCode = 0 to hProcImport
// = 11 for the twelve keys.
enum HeaderIndex { hCode, hTree, hTreeName, hName, hLog, hNotClose, hSequence, hSequenceType, hPD, hForm,
    hProcCreate, hProcImport };

// A number of the transfer forms; text that is no number gives 0.
int number(const QString &text)
{
    bool ok = false;
    // Only whole numbers count: " 12 " gives 12, while "7.5" gives 0 because toInt rejects it.
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

// The value of the line at the index when it begins with the key; empty otherwise and beyond
// the last line.
QString valueOf(const QStringList &lines, int index, const QString &key)
{
    // The bounds are tested first, so callers may ask for lines past the end of a truncated block.
    // With the key "\tInfo=" the line "\tInfo=abc" gives "abc"; the tab is part of the key, and
    // the match is case-sensitive.
    if (index < 0 || index >= lines.size() || !lines.at(index).startsWith(key))
        return QString();
    return lines.at(index).mid(key.size());
}

QString line(const QString &key, const QString &value)
{
    return key + value + CrLf;
}

QString subLine(const QString &key, const QString &value)
{
    // The tab marks a line that belongs to the row above it, as in "\tInfo=abc"; the reader looks
    // for the keys with that tab.
    return QLatin1Char('\t') + key + QLatin1Char('=') + value + CrLf;
}

// The element children of the node with that name, in document order.
QList<xmlNodePtr> childElements(xmlNodePtr node, const char *name)
{
    QList<xmlNodePtr> out;
    // A null node gives an empty list. Only direct children are visited, and the type test passes
    // over the text nodes that indentation leaves between elements.
    for (xmlNodePtr c = node ? node->children : nullptr; c; c = c->next) {
        if (c->type == XML_ELEMENT_NODE && xmlStrcmp(c->name, reinterpret_cast<const xmlChar *>(name)) == 0)
            out << c;
    }
    return out;
}

void addNumber(xmlNodePtr parent, const QString &name, int value)
{
    XmlAddChildText(parent, name, QString::number(value));
}

} // namespace

// --- writing ---------------------------------------------------------------------------------------

QString TpdProcessIn::SaveToText(bool addEmptyLine)
{
    // A process without a node is written as "Tree=0" with an empty "TreeName=", and loadHeader
    // searches for a node only when both values are filled, so this pair names no node.
    const bool hasNode = !TreeID().isNull();
    const bool hasSequence = !SequenceID().isNull();
    QString text;
    // All twelve header lines are written even when their value is empty, because LoadFromText
    // takes them by position.
    text += line(QStringLiteral("Code="), Kod());
    text += line(QStringLiteral("Tree="), QString::number(hasNode ? Tree()->Num() : 0));
    text += line(QStringLiteral("TreeName="), hasNode ? Tree()->Name() : QString());
    text += line(QStringLiteral("Name="), Name());
    text += line(QStringLiteral("Log="), QString::number(IsLoged()));
    text += line(QStringLiteral("NotClose="), QString::number(NotClose()));
    text += line(QStringLiteral("Sequence="), hasSequence ? Sequence()->Name() : QString());
    text += line(QStringLiteral("SequenceType="), Sequence()->TypeObject()->Name());
    text += line(QStringLiteral("PD="), PDSClass());
    text += line(QStringLiteral("Form="), Form());
    text += line(QStringLiteral("ProcCreate="), ProcCreate());
    text += line(QStringLiteral("ProcImport="), ProcImport());
    // The extra text stands between the header and the rows, the same place where LoadFromText
    // calls LoadExtraText.
    text += SaveExtraText();
    // Opening and closing rows have the same two-line layout, so one loop writes both and only the
    // key differs.
    const struct
    {
        TpdProcessOutList *list;
        const char *key;
    } simple[] = {{ProcessOpenList(), "ProcOpen="}, {ProcessCloseList(), "ProcClose="}};
    for (const auto &group : simple) {
        for (int i = 0; i < group.list->Count(); ++i) {
            TpdProcessOut *row = group.list->ItemAt(i);
            text += line(QLatin1String(group.key), row->ProcExport());
            text += subLine(QStringLiteral("Info"), row->Name());
        }
    }
    TpdProcessOutList *exports = ProcessOutList();
    for (int i = 0; i < exports->Count(); ++i) {
        TpdProcessOut *row = exports->ItemAt(i);
        // The sub-lines after this one must keep their order: LoadFromText reads them at fixed
        // offsets 1 to 6 from the ProcExport line and then steps over seven lines.
        text += line(QStringLiteral("ProcExport="), row->ProcExport());
        text += subLine(QStringLiteral("Info"), row->Name());
        text += subLine(QStringLiteral("Address"), row->Address());
        text += subLine(QStringLiteral("FileName"), row->FileName());
        text += subLine(QStringLiteral("ProcessTo"), row->KodNextProcess());
        text += subLine(QStringLiteral("Internal"), QString::number(row->InExt()));
        text += subLine(QStringLiteral("NotAntiExport"), QString::number(row->NotStartAntiExport()));
    }
    TpdProcessOutList *prints = ProcessPrintList();
    for (int i = 0; i < prints->Count(); ++i) {
        TpdProcessOut *row = prints->ItemAt(i);
        text += line(QStringLiteral("Print="), row->ProcExport());
        text += subLine(QStringLiteral("Info"), row->Name());
        text += subLine(QStringLiteral("Path"), row->FilePath());
    }
    // LoadProcessesFromText ends a process at an empty line, so a text meant for a file of several
    // processes needs it.
    if (addEmptyLine)
        text += CrLf;
    return text;
}

void TpdProcessIn::SaveToXml(_xmlNode *parent)
{
    xmlNodePtr process = XmlAddChild(parent, QStringLiteral("process"));
    const bool hasNode = !TreeID().isNull();
    const bool hasSequence = !SequenceID().isNull();
    // Parallel to headerKeys: the loop below pairs the two lists by index, so each value must
    // stand at the position of its key.
    const QStringList values {Kod(), QString::number(hasNode ? Tree()->Num() : 0),
        hasNode ? Tree()->Name() : QString(), Name(), QString::number(IsLoged()), QString::number(NotClose()),
        hasSequence ? Sequence()->Name() : QString(), Sequence()->TypeObject()->Name(), PDSClass(), Form(),
        ProcCreate(), ProcImport()};
    for (int i = 0; i < headerKeys().size(); ++i)
        XmlAddChildText(process, headerKeys().at(i), values.at(i));

    const struct
    {
        TpdProcessOutList *list;
        const char *element;
    } simple[] = {{ProcessOpenList(), "ProcOpen"}, {ProcessCloseList(), "ProcClose"}};
    for (const auto &group : simple) {
        for (int i = 0; i < group.list->Count(); ++i) {
            TpdProcessOut *row = group.list->ItemAt(i);
            xmlNodePtr e = XmlAddChild(process, QLatin1String(group.element));
            XmlAddChildText(e, QStringLiteral("ProcExport"), row->ProcExport());
            XmlAddChildText(e, QStringLiteral("Info"), row->Name());
            addNumber(e, QStringLiteral("Disable"), row->Disable());
        }
    }
    // Check rows have their own element here, whereas SaveToText writes no lines for them itself.
    TpdProcessOutList *checks = ProcessCheckList();
    for (int i = 0; i < checks->Count(); ++i) {
        TpdProcessOut *row = checks->ItemAt(i);
        xmlNodePtr e = XmlAddChild(process, QStringLiteral("ProcCheck"));
        XmlAddChildText(e, QStringLiteral("ProcExport"), row->ProcExport());
        XmlAddChildText(e, QStringLiteral("Info"), row->Name());
        addNumber(e, QStringLiteral("NotAntiExport"), row->NotStartAntiExport());
        XmlAddChildText(e, QStringLiteral("FilePath"), row->FilePath());
        addNumber(e, QStringLiteral("Disable"), row->Disable());
        addNumber(e, QStringLiteral("Internal"), row->InExt());
        addNumber(e, QStringLiteral("CloseDoc"), row->CloseDoc());
        XmlAddChildText(e, QStringLiteral("TypeCheckName"), row->TypeCheck()->Name());
    }
    TpdProcessOutList *exports = ProcessOutList();
    for (int i = 0; i < exports->Count(); ++i) {
        TpdProcessOut *row = exports->ItemAt(i);
        xmlNodePtr e = XmlAddChild(process, QStringLiteral("ProcExport"));
        XmlAddChildText(e, QStringLiteral("ProcExport"), row->ProcExport());
        XmlAddChildText(e, QStringLiteral("Info"), row->Name());
        XmlAddChildText(e, QStringLiteral("Address"), row->Address());
        XmlAddChildText(e, QStringLiteral("FileName"), row->FileName());
        XmlAddChildText(e, QStringLiteral("ProcessTo"), row->KodNextProcess());
        addNumber(e, QStringLiteral("Internal"), row->InExt());
        addNumber(e, QStringLiteral("NotAntiExport"), row->NotStartAntiExport());
        XmlAddChildText(e, QStringLiteral("OrgKod"), row->OrgKod());
        XmlAddChildText(e, QStringLiteral("FilePath"), row->FilePath());
        addNumber(e, QStringLiteral("Disable"), row->Disable());
        addNumber(e, QStringLiteral("CloseDoc"), row->CloseDoc());
        // The check row is named by its note and not by its id; LoadFromXml turns the note back
        // into a link to a row of the process it is loading.
        XmlAddChildText(e, QStringLiteral("CheckProc"), row->CheckProcID().isNull() ? QString() : row->CheckProc()->Name());
    }
    TpdProcessOutList *prints = ProcessPrintList();
    for (int i = 0; i < prints->Count(); ++i) {
        TpdProcessOut *row = prints->ItemAt(i);
        xmlNodePtr e = XmlAddChild(process, QStringLiteral("ProcessPrint"));
        XmlAddChildText(e, QStringLiteral("Print"), row->ProcExport());
        // Info and Name are separate values here, while the text form has only the name and writes
        // it under the key Info.
        XmlAddChildText(e, QStringLiteral("Info"), row->Info());
        XmlAddChildText(e, QStringLiteral("Name"), row->Name());
        XmlAddChildText(e, QStringLiteral("Path"), row->FilePath());
        addNumber(e, QStringLiteral("Disable"), row->Disable());
    }
}

// --- reading ---------------------------------------------------------------------------------------

void TpdProcessIn::loadHeader(const QStringList &values, TObjectID treeId)
{
    const QString code = values.at(hCode);
    // Without a given tree node the code decides which process is filled: one stored under it is
    // loaded and then overwritten. The result is not tested, so an unknown code simply goes on
    // with this object, which receives the code below. With a given node no lookup takes place.
    if (!code.isEmpty() && treeId.isNull())
        LoadByKodValue(code);
    SetKod(code);

    TObjectID nodeId;
    // A node passed by the caller wins over the one named in the header. When neither exists,
    // nodeId stays null and the process keeps the node it has.
    if (!treeId.isNull()) {
        nodeId = treeId;
    } else if (!values.at(hTree).isEmpty() && !values.at(hTreeName).isEmpty()) {
        std::unique_ptr<TPDObject> node(TPDObject::CreateByFilter(&TpdTree::staticMetaObject, GetSession(),
            {QStringLiteral("Num"), QStringLiteral("Name")}, {number(values.at(hTree)), values.at(hTreeName)}));
        // Number and name must both match one node. The error is raised before the Save of this
        // method, so the header has not been stored by then.
        if (!node->HasID())
            throw EFWError(QStringLiteral("Узел дерева № ") + values.at(hTree) + QLatin1Char(' ') + values.at(hTreeName)
                           + QStringLiteral(" не найден."));
        nodeId = node->GetID();
    }
    if (!nodeId.isNull() && nodeId != TreeID()) {
        // The node is taken as it stands: none of the node's derivations run, TreeNum stays.
        Loading = true;
        SetTreeID(nodeId);
        Loading = false;
        SetModified(true);
    }

    SetName(values.at(hName));
    SetIsLoged(number(values.at(hLog)));
    SetNotClose(number(values.at(hNotClose)));

    const QString sequenceName = values.at(hSequence);
    // An empty name removes the link to a sequence, even if the loaded process had one.
    if (sequenceName.isEmpty()) {
        SetSequenceID(TObjectID());
    } else {
        std::unique_ptr<TpdSequences> sequence(new TpdSequences(GetSession()));
        if (!sequence->LoadByKodValue(sequenceName) || !sequence->HasID()) {
            // A sequence not found by name is created, starting at 0 with the type from the
            // header, and saved at once so that its id can be linked. One that is found keeps its
            // own value and type.
            sequence.reset(new TpdSequences(GetSession()));
            sequence->SetName(sequenceName);
            sequence->SetVal(0);
            sequence->TypeObject()->SetName(values.at(hSequenceType));
            sequence->SetModified(true);
            sequence->Save();
        }
        SetSequenceID(sequence->GetID());
    }

    SetPDSClass(values.at(hPD));
    SetForm(values.at(hForm));
    SetProcCreate(values.at(hProcCreate));
    SetProcImport(values.at(hProcImport));
    // Marks a process that has no id yet as modified before Save, even if all header values were
    // empty and the setters changed nothing.
    if (!HasID())
        SetModified(true);
    Save();
}

void TpdProcessIn::clearTransferredRows()
{
    // Each list is emptied in storage too, so rows from an earlier load do not stay beside the new
    // ones.
    for (TpdProcessOutList *list : {ProcessOpenList(), ProcessCloseList(), ProcessOutList(), ProcessPrintList()})
        list->DeleteAllAndSave();
}

TpdProcessOut *TpdProcessIn::newRow(TpdProcessOutList *list, int kind, const QString &procExport, const QString &name)
{
    auto *row = static_cast<TpdProcessOut *>(list->AddNew());
    // The link needs the id of the process, so loadHeader, which saves it, must have run before
    // the first row is added.
    row->SetProcessInID(GetID());
    row->TypeObject()->SetValueIndex(kind);
    row->SetProcExport(procExport);
    row->SetName(name);
    row->SetModified(true);
    // The row is stored with its common fields only. A caller that sets more fields afterwards
    // must save it again.
    row->Save();
    return row;
}

void TpdProcessIn::LoadFromText(const QStringList &lines, int &index, TObjectID treeId)
{
    QStringList values;
    // The index moves on for every key, whether or not the line matched. A line with a wrong key
    // therefore gives an empty value, and the next key is still sought one line further down.
    for (const QString &key : headerKeys())
        values << valueOf(lines, index++, key + QLatin1Char('='));
    loadHeader(values, treeId);
    LoadExtraText(lines, index);
    clearTransferredRows();

    const QString info = QStringLiteral("\tInfo=");
    // The last line is the block's closing empty line (or a sub-line of a complete text): a
    // row key there has lost its sub-lines and is not read.
    while (index < lines.size() - 1) {
        // With no extra text, a block of twelve header lines, one ProcOpen line, its Info line and
        // the empty line has 15 lines: the row is read at index 12, the index becomes 14, and the
        // loop ends there.
        const QString &current = lines.at(index);
        if (current.startsWith(QLatin1String("ProcOpen=")) || current.startsWith(QLatin1String("ProcClose="))) {
            const bool open = current.startsWith(QLatin1String("ProcOpen="));
            const QString key = open ? QStringLiteral("ProcOpen=") : QStringLiteral("ProcClose=");
            newRow(open ? ProcessOpenList() : ProcessCloseList(),
                open ? TpdProcessOut::KindOpen : TpdProcessOut::KindClose, current.mid(key.size()),
                valueOf(lines, index + 1, info));
            // Covers the row line and its Info line; the step is fixed, so a missing Info line
            // would not shift it.
            index += 2;
        } else if (current.startsWith(QLatin1String("ProcExport="))) {
            TpdProcessOut *row = newRow(ProcessOutList(), TpdProcessOut::KindExport,
                current.mid(QStringLiteral("ProcExport=").size()), valueOf(lines, index + 1, info));
            row->SetAddress(valueOf(lines, index + 2, QStringLiteral("\tAddress=")));
            row->SetFileName(valueOf(lines, index + 3, QStringLiteral("\tFileName=")));
            row->SetKodNextProcess(valueOf(lines, index + 4, QStringLiteral("\tProcessTo=")));
            row->SetInExt(number(valueOf(lines, index + 5, QStringLiteral("\tInternal="))));
            row->SetNotStartAntiExport(number(valueOf(lines, index + 6, QStringLiteral("\tNotAntiExport="))));
            // Second save of the row, needed because newRow stored it before the address and the
            // following fields were set.
            row->Save();
            index += 7;
        } else if (current.startsWith(QLatin1String("Print="))) {
            TpdProcessOut *row = newRow(ProcessPrintList(), TpdProcessOut::KindPrint,
                current.mid(QStringLiteral("Print=").size()), valueOf(lines, index + 1, info));
            row->SetFilePath(valueOf(lines, index + 2, QStringLiteral("\tPath=")));
            row->Save();
            index += 3;
        } else if (!treeId.isNull()) {
            // With a given tree node an unknown line ends the process without an error, and the
            // index stays on that line for the caller. Without one, the same line makes the text
            // invalid.
            break;
        } else {
            throw EFWError(QStringLiteral("Некорректный файл для импорта. \r\n") + current);
        }
    }
    Save();
}

void TpdProcessIn::LoadFromXml(_xmlNode *element, TObjectID treeId)
{
    QStringList values;
    for (const QString &key : headerKeys())
        values << XmlGetChildText(element, key);
    loadHeader(values, treeId);
    clearTransferredRows();

    // An element is passed to these helpers with the name of its child; the number is read as 64
    // bits and narrowed to int.
    auto text = [](xmlNodePtr e, const char *name) { return XmlGetChildText(e, QLatin1String(name)); };
    auto num = [](xmlNodePtr e, const char *name) { return int(XmlGetChildInt64(e, QLatin1String(name))); };
    const struct
    {
        const char *element;
        TpdProcessOutList *list;
        int kind;
    } simple[] = {{"ProcOpen", ProcessOpenList(), TpdProcessOut::KindOpen},
        {"ProcClose", ProcessCloseList(), TpdProcessOut::KindClose}};
    for (const auto &group : simple) {
        for (xmlNodePtr e : childElements(element, group.element)) {
            TpdProcessOut *row = newRow(group.list, group.kind, text(e, "ProcExport"), text(e, "Info"));
            row->SetDisable(num(e, "Disable"));
            row->Save();
        }
    }
    // Check rows are loaded before the export rows because those refer to them: by then each check
    // row has been saved and can be found by its note.
    for (xmlNodePtr e : childElements(element, "ProcCheck")) {
        TpdProcessOut *row = newRow(ProcessCheckList(), TpdProcessOut::KindCheck, text(e, "ProcExport"), text(e, "Info"));
        row->SetInExt(num(e, "Internal"));
        row->SetNotStartAntiExport(num(e, "NotAntiExport"));
        row->SetFilePath(text(e, "FilePath"));
        row->SetDisable(num(e, "Disable"));
        row->SetCloseDoc(num(e, "CloseDoc"));
        row->TypeCheck()->SetName(text(e, "TypeCheckName"));
        row->Save();
    }
    TpdProcessOutList *checks = ProcessCheckList();
    for (xmlNodePtr e : childElements(element, "ProcExport")) {
        TpdProcessOut *row = newRow(ProcessOutList(), TpdProcessOut::KindExport, text(e, "ProcExport"), text(e, "Info"));
        row->SetAddress(text(e, "Address"));
        row->SetFileName(text(e, "FileName"));
        row->SetKodNextProcess(text(e, "ProcessTo"));
        row->SetInExt(num(e, "Internal"));
        row->SetNotStartAntiExport(num(e, "NotAntiExport"));
        row->SetOrgKod(text(e, "OrgKod"));
        row->SetFilePath(text(e, "FilePath"));
        row->SetDisable(num(e, "Disable"));
        row->SetCloseDoc(num(e, "CloseDoc"));
        // The check link travels as the check row's note: the first check row of this process
        // with that note.
        const QString checkNote = text(e, "CheckProc");
        // An empty note means the export row has no check. A note that matches no check row sets
        // no link and raises no error.
        if (!checkNote.isEmpty()) {
            for (int i = 0; i < checks->Count(); ++i) {
                if (checks->ItemAt(i)->Name() == checkNote) {
                    row->SetCheckProcID(checks->ItemAt(i)->GetID());
                    break;
                }
            }
        }
        row->Save();
    }
    for (xmlNodePtr e : childElements(element, "ProcessPrint")) {
        // The name comes from the element Name here, not from Info as in the other rows, matching
        // what SaveToXml writes.
        TpdProcessOut *row = newRow(ProcessPrintList(), TpdProcessOut::KindPrint, text(e, "Print"), text(e, "Name"));
        row->SetInfo(text(e, "Info"));
        row->SetFilePath(text(e, "Path"));
        row->SetDisable(num(e, "Disable"));
        row->Save();
    }
    Save();
}

// --- files -----------------------------------------------------------------------------------------

QStringList SplitProcessText(const QString &text)
{
    QString normal = text;
    // Both kinds of line break are accepted. "a\r\n\r\n" becomes "a\n\n" and splits into "a", ""
    // and ""; dropping the last one leaves "a" and the empty line that closes the block. An empty
    // text gives no lines at all.
    normal.replace(CrLf, QStringLiteral("\n"));
    QStringList lines = normal.split(QLatin1Char('\n'));
    // The break after the last line ends that line; it opens no line of its own.
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

QByteArray ProcessesFileBytes(TPDList *list, const QString &fileName)
{
    // Sorts the caller's own list by code, so the order of the file does not depend on how the
    // list was filled.
    list->Sort(QStringLiteral("Kod"), false);
    QString text;
    for (int i = 0; i < list->Count(); ++i) {
        // Items of another class are skipped without an error.
        if (auto *process = qobject_cast<TpdProcessIn *>(list->Item(i)))
            text += process->SaveToText(true);
    }
    QByteArray bytes;
    qsizetype bad = -1;
    if (!EncodeWindows1251(text, bytes, &bad)) {
        const int lineNo = int(QStringView(text).left(bad).count(QLatin1Char('\n'))) + 1;
        throw EFWError(QStringLiteral("Ошибка записи файла ") + fileName + QStringLiteral(": символ «") + text.at(bad)
                       + QStringLiteral("» в строке ") + QString::number(lineNo)
                       + QStringLiteral(" нельзя записать в кодировке windows-1251"));
    }
    return bytes;
}

void SaveProcessesToFile(TPDList *list, const QString &fileName)
{
    // The text is encoded before the file is opened, so a character that cannot be written stops
    // the export early. QSaveFile replaces an existing file only on commit, and a failed write
    // leaves the old one as it was.
    const QByteArray bytes = ProcessesFileBytes(list, fileName);
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) < 0 || !file.commit())
        throw EFWError(QStringLiteral("Ошибка записи файла ") + fileName + QStringLiteral(": ") + file.errorString());
}

void LoadProcessesFromText(TDMSession *session, const QString &text, TPDClass processClass)
{
    // A null class means the plain process class. Any other must derive from TpdProcessIn, since
    // the created object is cast without a check.
    if (!processClass)
        processClass = &TpdProcessIn::staticMetaObject;
    const QStringList lines = SplitProcessText(text);
    try {
        QStringList block;
        for (const QString &current : lines) {
            if (!current.isEmpty()) {
                block << current;
                continue;
            }
            // Further empty lines between two processes, or at the start, open no block.
            if (block.isEmpty())
                continue;
            // The block is read with its closing empty line, so that its own last line is read
            // like the others.
            block << current;
            std::unique_ptr<TpdProcessIn> process(static_cast<TpdProcessIn *>(TPDObject::Create(processClass, session)));
            int index = 0;
            // The null tree id makes the reader find the process by its code and reject unknown
            // lines.
            process->LoadFromText(block, index, TObjectID());
            block.clear();
        }
        // A block that no empty line closes was cut off: the file is incomplete.
        if (!block.isEmpty())
            throw EFWError(QStringLiteral("Некорректный файл для импорта. \r\n") + block.constLast());
    } catch (...) {
        // Earlier blocks have already saved their processes in this session, so an error in a
        // later one withdraws them too. Nothing is committed here; that is left to the caller.
        session->Rollback();
        throw;
    }
}

void LoadProcessesFromFile(TDMSession *session, const QString &fileName, TPDClass processClass)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFWError(QStringLiteral("Файл ") + fileName + QStringLiteral(" не найден!"));
    // The file is read whole and decoded to text first; its blocks are then handled as in any
    // other text.
    LoadProcessesFromText(session, DecodeTextFile(file.readAll()), processClass);
}
