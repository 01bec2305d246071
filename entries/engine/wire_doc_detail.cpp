// Field descriptions and stored field values of the entry templates, and their field files.
#include "wire_doc_detail.h"

#include <finance/model/fin_pd_balance_accounts.h>
#include <finance/model/fin_pd_balance_settings.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_currency.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_xml.h>
#include <core/model/fw_registry.h>
#include <core/model/fw_txt.h>
#include <core/model/zelmar_bin.h>

#include <QFile>
#include <QRegularExpression>

#include <memory>

// --- the description or value ----------------------------------------------------------------------

TObjectID TpdWireDocDetail::CurrencyId()
{
    // The id is worked out from the held object and the stored id together and then written back,
    // so this getter changes the object and cannot be const. The other two references follow the
    // same pattern.
    m_currencyId = PDObjectID(m_currency, m_currencyId);
    return m_currencyId;
}

void TpdWireDocDetail::SetCurrencyId(TObjectID v)
{
    // The id and the object pointer are handed over together, so that both go on describing the
    // same currency; setting the id member alone could leave the old object beside it.
    SetReference(m_currencyId, m_currency, v);
}

TpdCurrency *TpdWireDocDetail::Currency()
{
    // The object is obtained through the id when somebody asks for it, so setting an id does not
    // require having the currency at hand.
    return GetReference(m_currency, m_currencyId);
}

TObjectID TpdWireDocDetail::WireNsiId()
{
    m_wireNsiId = PDObjectID(m_wireNsi, m_wireNsiId);
    return m_wireNsiId;
}

void TpdWireDocDetail::SetWireNsiId(TObjectID v)
{
    SetReference(m_wireNsiId, m_wireNsi, v);
}

TpdWireNsi *TpdWireDocDetail::Wirensi()
{
    return GetReference(m_wireNsi, m_wireNsiId);
}

TObjectID TpdWireDocDetail::FlowProcessInId()
{
    m_flowProcessInId = PDObjectID(m_flowProcessIn, m_flowProcessInId);
    return m_flowProcessInId;
}

void TpdWireDocDetail::SetFlowProcessInId(TObjectID v)
{
    SetReference(m_flowProcessInId, m_flowProcessIn, v);
}

TpdFinProcessIn *TpdWireDocDetail::FlowProcessIn()
{
    return GetReference(m_flowProcessIn, m_flowProcessInId);
}

void TpdWireDocDetail::TakeField(const TpdWireDocDetail *source)
{
    // The copy goes through the setters, like any other change of these properties. The source is
    // read directly and must not be null.
    SetNamePd(source->m_namePd);
    SetTableName(source->m_tableName);
    SetPropType(source->m_propType);
    SetIsObject(source->m_isObject);
    SetDocInfo(source->m_docInfo);
}

// --- the field file ------------------------------------------------------------------------------------

namespace {

// Being marked as not returning lets callers carry on after it without a return of their own.
[[noreturn]] void refuseFile(const QString &path, const QString &reason)
{
    throw EFWError(QStringLiteral("Файл описания полей проводок ") + path + QStringLiteral(": ") + reason);
}

// The file's bytes, refusing one over the size limit.
QByteArray readBounded(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EFWError(QStringLiteral("Не могу открыть файл ") + path);
    // The size is checked before reading, so a huge file is turned away without being loaded. A
    // file of exactly 1048576 bytes still passes.
    if (file.size() > MaxFieldFileSize)
        refuseFile(path, QStringLiteral("размер больше 1 МБ"));
    // One byte more than the limit is asked for, so a file that grew after the first check, or
    // whose reported size was too small, is noticed and not silently cut off.
    const QByteArray bytes = file.read(MaxFieldFileSize + 1);
    if (bytes.size() > MaxFieldFileSize)
        refuseFile(path, QStringLiteral("размер больше 1 МБ"));
    return bytes;
}

// "TRUE" or a non-zero number.
bool readFlag(const QString &text)
{
    // Trimming and upper case make " true " the same as "TRUE". Other text must parse as a whole
    // number or fraction: "2" is true, while "0" is false and "yes" is false because it does not
    // parse.
    const QString t = text.trimmed().toUpper();
    if (t == QLatin1String("TRUE"))
        return true;
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok && v != 0;
}

xmlNodePtr childElement(xmlNodePtr parent, const char *name)
{
    // Only direct children are searched and the first match wins. A null parent gives null, so
    // calls can be nested without checking each level.
    for (xmlNodePtr n = parent ? parent->children : nullptr; n; n = n->next) {
        if (n->type == XML_ELEMENT_NODE && xmlStrcmp(n->name, reinterpret_cast<const xmlChar *>(name)) == 0)
            return n;
    }
    return nullptr;
}

void readXml(TpdWireDocDetailList *list, int kind, const QString &path)
{
    const QByteArray bytes = readBounded(path);
    // Field files need neither a document type nor entities; a file that brings one is refused
    // before the parser sees it.
    if (bytes.contains("<!DOCTYPE") || bytes.contains("<!ENTITY") || bytes.contains("<!doctype"))
        refuseFile(path, QStringLiteral("описание типа документа или сущности не допускаются"));
    // Holds the whole tree. The node pointers below point into it, so it must live until the last
    // field has been read.
    XmlDocumentPtr doc;
    try {
        doc = XmlLoadFromText(bytes);
    } catch (const EFWError &e) {
        // The parser's message is wrapped so that the user also learns which file is damaged.
        refuseFile(path, QStringLiteral("файл повреждён. ") + e.message());
    }
    xmlNodePtr root = childElement(XmlDocumentNode(doc.get()), "root");
    // A missing root, wire or part element ends in a null part: the list stays empty and no error
    // is raised.
    xmlNodePtr part = childElement(childElement(root, "wire"), kind == TpdWireDocDetailList::DocFields ? "doc" : "lines");
    int i = 0;
    for (xmlNodePtr n = part ? part->children : nullptr; n; n = n->next) {
        // Text nodes, such as the white space between elements, and elements of other names are
        // passed over without using up a number.
        if (n->type != XML_ELEMENT_NODE || xmlStrcmp(n->name, reinterpret_cast<const xmlChar *>("field")) != 0)
            continue;
        auto *d = static_cast<TpdWireDocDetail *>(list->AddNew());
        d->SetNamePd(XmlGetAttribute(n, QStringLiteral("NamePD")));
        d->SetTableName(XmlGetAttribute(n, QStringLiteral("TableName")));
        d->SetPropType(XmlGetAttribute(n, QStringLiteral("PropType")));
        d->SetDocInfo(XmlGetAttribute(n, QStringLiteral("DocInfo")));
        d->SetIsObject(readFlag(XmlGetAttribute(n, QStringLiteral("IsObject"))));
        // The offset keeps the two kinds apart as long as a class has no more than 10000 document
        // fields: the third line field gets 10002. Since the number is the position in the file,
        // moving a field changes its id.
        d->SetID(TObjectID::fromInt(kind == TpdWireDocDetailList::DocFields ? i : 10000 + i));
        ++i;
    }
}

void readText(TpdWireDocDetailList *list, int kind, const QString &path)
{
    const QString text = DecodeTextFile(readBounded(path));
    // The two-character break must come first in the pattern; otherwise each Windows line end
    // would count as two breaks, adding empty lines and shifting the ids.
    QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    // A line break ends the last line; it opens no empty one.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    const QString own = kind == TpdWireDocDetailList::DocFields ? QStringLiteral("_aDocFields_:")
                                                                 : QStringLiteral("_aLinesFields_:");
    const QString other = kind == TpdWireDocDetailList::DocFields ? QStringLiteral("_aLinesFields_:")
                                                                   : QStringLiteral("_aDocFields_:");
    bool inside = false;
    // The line at index 0 is not examined, even if it is a marker. The index also becomes the id,
    // so a line inserted higher up changes the ids of the fields below it.
    for (int i = 1; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        // Markers are compared as whole lines, with case and spaces counting. Each section runs to
        // the other marker or to the end of the file, and lines before the first marker are
        // ignored.
        if (line == own) {
            inside = true;
        } else if (line == other) {
            inside = false;
        } else if (inside) {
            auto *d = static_cast<TpdWireDocDetail *>(list->AddNew());
            // The text form supplies names alone: table, type and column text stay empty and the
            // object flag keeps its default of false.
            d->SetNamePd(line);
            d->SetID(TObjectID::fromInt(i));
        }
    }
}

} // namespace

TPDClass RequireDocumentClass(const QString &className)
{
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z0-9_]+$"));
    // The form of the name is tested before the registry is asked. A badly formed name and an
    // unknown class both end in null and so in the same message.
    TPDClass cls = identifier.match(className).hasMatch() ? FindPDClass(className) : nullptr;
    if (!cls)
        throw EFWError(QStringLiteral("Не найден класс документа ") + className);
    return cls;
}

QString TpdWireDocDetailList::FieldFilePath(TDMSession *session, const QString &className)
{
    // The path is put together with a backslash, as the folder names are written here, and
    // NamedTextLocalPath turns it into one for the running platform.
    return NamedTextLocalPath(GetReportsFolder(session) + QStringLiteral("Wire\\Wire") + className
                              + QStringLiteral(".xml"));
}

TpdWireDocDetailList *TpdWireDocDetailList::CreateFromFieldFile(TDMSession *session, int kind, TObjectID processId)
{
    QString className;
    {
        // The process object is needed just for its class name and is released at the end of this
        // block, before any file is read.
        std::unique_ptr<TpdFinProcessIn> process(new TpdFinProcessIn(session));
        process->Load(processId);
        className = process->PDSClass();
    }
    // This must come before the path is built, because the class name becomes part of the file
    // name. The class it returns is not needed here; the call matters for its exception.
    RequireDocumentClass(className);
    return CreateFromFieldFilePath(session, kind, FieldFilePath(session, className));
}

TpdWireDocDetailList *TpdWireDocDetailList::CreateFromFieldFilePath(TDMSession *session, int kind, const QString &path)
{
    // If a reader throws halfway, the partly filled list is freed here; only a complete one is
    // released to the caller.
    std::unique_ptr<TpdWireDocDetailList> list(new TpdWireDocDetailList(session));
    // Must precede the readers: AddNew creates items of this class, and both readers cast its
    // result to TpdWireDocDetail without a check.
    list->SetPDClass(&TpdWireDocDetail::staticMetaObject);
    // Which form is read depends on whether the given file exists. When it does not, a final
    // ".xml" is cut off, so "WireX.xml" falls back to "WireX". If that is missing too, the open
    // error names the shortened path.
    if (QFile::exists(path))
        readXml(list.get(), kind, path);
    else
        readText(list.get(), kind, path.endsWith(QLatin1String(".xml")) ? path.chopped(4) : path);
    return list.release();
}

TpdWireDocDetail *TpdWireDocDetailList::FindByName(const QString &name) const
{
    // A linear search with an exact, case-sensitive comparison. When a name occurs twice, the
    // earlier item wins, and the item returned still belongs to the list.
    for (int i = 0; i < Count(); ++i) {
        if (ItemAt(i)->NamePd() == name)
            return ItemAt(i);
    }
    return nullptr;
}

// --- the mapper ------------------------------------------------------------------------------------------

TdmDireDocDetail::TdmDireDocDetail(TDMSession *session)
    : TSQLObject3(session)
{
    // Ids that have an object property beside them, such as CurrencyId, name the referenced table;
    // DocInID, DocLineInID and NsiIdIn have none and pass an empty string. PropType, IsObject and
    // Choosed are not mapped, in line with their STORED false, so a value loaded from a row does
    // not bring them back.
    const QMetaObject *c = &TpdWireDocDetail::staticMetaObject;
    AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("changetime"));
    AddField(c, QStringLiteral("Owner"), QStringLiteral("owner"), QString(), 32);
    AddField(c, QStringLiteral("DocInID"), QStringLiteral("doc_in_id"), QString());
    AddField(c, QStringLiteral("DocLineInID"), QStringLiteral("doc_line_in_id"), QString());
    AddField(c, QStringLiteral("CurrencyId"), QStringLiteral("currency_id"), QStringLiteral("currency"));
    AddField(c, QStringLiteral("DocInfo"), QStringLiteral("doc_info"), QString(), 250);
    AddField(c, QStringLiteral("NamePd"), QStringLiteral("name_pd"), QString(), 250);
    AddField(c, QStringLiteral("FValue"), QStringLiteral("fvalue"), QString(), 4000);
    AddField(c, QStringLiteral("WireNsiId"), QStringLiteral("wire_nsi_id"), QStringLiteral("wire_nsi"));
    AddField(c, QStringLiteral("NsiIdIn"), QStringLiteral("wire_nsi_in_id"), QString());
    AddField(c, QStringLiteral("FlowProcessInId"), QStringLiteral("flow_process_in_id"), QStringLiteral("flow_process_in"));
    AddField(c, QStringLiteral("TableName"), QStringLiteral("table_name"), QString(), 250);
}
