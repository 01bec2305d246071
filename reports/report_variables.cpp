// The script and template variables of a report evaluation, computed afresh each time.
#include "report_variables.h"

#include "report_pattern.h"

#include <core/base/fw_exceptions.h>
#include <core/base/fw_folders.h>
#include <core/base/fw_ids.h>
#include <core/base/fw_xml.h>
#include <core/model/dmsession.h>
#include <core/sql/sql_object.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_tree.h>
#include <core/system/sys_pd_user_group.h>
#include <refbooks/sprstd_city.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_country.h>
#include <refbooks/sprstd_object_settings.h>
#include <refbooks/sprstd_org.h>
#include <refbooks/sprstd_org_tree.h>
#include <refbooks/sprstd_staff.h>

#include <QDate>
#include <QDir>
#include <QStringList>
#include <QVariantList>

#include <memory>

namespace {

// Collects the values a report evaluation works with, in two forms: script variables added to a
// TReportPattern, and an ordered list of name and value pairs for templates. Both start from the
// same TReportVariableContext and resolve its session through sessionOf, then read the current
// user, organisation and work date from the model. Flight variables come from an XML text instead
// and are numbered from 1. Nothing is kept between calls, so a change of user or work date shows
// at the next evaluation.
QString shortDate(TDateTime value)
{
    return value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
}

// A context without a session falls back to the main session, so callers may leave Session null.
TDMSession *sessionOf(const TReportVariableContext &context)
{
    return context.Session ? context.Session : MainSession();
}

QString elementText(xmlNodePtr node)
{
    // xmlNodeGetContent returns a newly allocated UTF-8 copy that joins the text of all nested
    // nodes. The QString is made before xmlFree releases it.
    xmlChar *content = xmlNodeGetContent(node);
    const QString text = content ? QString::fromUtf8(reinterpret_cast<const char *>(content)) : QString();
    xmlFree(content);
    return text;
}

bool isElement(xmlNodePtr node, const char *name)
{
    return node && node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, BAD_CAST name) == 0;
}

} // namespace

bool DocIdsIsArray(const QVariant &docIds)
{
    // Only a QVariantList counts as an array. Another list type, such as a QStringList, would be
    // taken as a single id by DocIdsText.
    return docIds.metaType().id() == QMetaType::QVariantList;
}

QString DocIdsText(const QVariant &docIds)
{
    if (!DocIdsIsArray(docIds))
        return IDToStr(VariantToObjectID(docIds));
    // Ids 5 and 7 give "5, 7", an array of one id gives just that id, and an empty array gives an
    // empty text.
    QStringList texts;
    for (const QVariant &id : docIds.toList())
        texts << IDToStr(VariantToObjectID(id));
    return texts.join(QStringLiteral(", "));
}

void AddReportScriptVariables(TReportPattern &pattern, const TReportVariableContext &context)
{
    TDMSession *session = sessionOf(context);
    // DocIdsIsArray decides both values, so MultiSelect tells the script whether DocID may hold
    // several ids joined by commas.
    if (context.HasCode) {
        pattern.AddVariable(QStringLiteral("MultiSelect"), QStringLiteral("Boolean"), DocIdsIsArray(context.DocIds));
        pattern.AddVariable(QStringLiteral("DocID"), QStringLiteral("string"), DocIdsText(context.DocIds));
    }
    if (context.Node)
        pattern.AddVariable(QStringLiteral("TreeFilter"), QStringLiteral("string"), context.Node->FilterName());
    TpdUserGroup *user = ActiveUser();
    pattern.AddVariable(QStringLiteral("IsAdmin"), QStringLiteral("Boolean"), IsAdministrator());
    // Without a node there is no tree to be administrator of: the variable is still added, as
    // false, and IsTreeAdmin is not called with null.
    pattern.AddVariable(QStringLiteral("IsTreeAdmin"), QStringLiteral("Boolean"),
                        context.Node ? IsTreeAdmin(context.Node) : false);
    // With no active user both ids are the text "0", so a script can still place them where a
    // number is expected.
    pattern.AddVariable(QStringLiteral("UserGroupID"), QStringLiteral("string"),
                        user ? IDToStr(user->GetID()) : QStringLiteral("0"));
    pattern.AddVariable(QStringLiteral("UserID"), QStringLiteral("string"),
                        user ? IDToStr(user->MolID()) : QStringLiteral("0"));
    pattern.AddVariable(QStringLiteral("DateWork"), QStringLiteral("string"), shortDate(GetDateWork(session)));
    pattern.AddVariable(QStringLiteral("FilterName"), QStringLiteral("string"), context.FilterName);
    pattern.AddVariable(QStringLiteral("CurrentOrgID"), QStringLiteral("string"),
                        IDToStr(GetCurrentOrg(session)->GetID()));
    pattern.AddVariable(QStringLiteral("CurrencyID"), QStringLiteral("string"), IDToStr(GetNdeCurrencyID(session)));
}

void AddFlightVariables(TReportPattern &pattern, const QByteArray &xml)
{
    // Declared outside the try block because the padding loop needs it: when the parse throws, it
    // is still 0 and all 30 numbers are padded.
    int count = 0;
    try {
        const XmlDocumentPtr doc = XmlLoadFromText(xml);
        xmlNodePtr root = xmlDocGetRootElement(doc.get());
        if (isElement(root, "flights")) {
            for (xmlNodePtr flight = root->children; flight; flight = flight->next) {
                // Line breaks and indents between elements are sibling text nodes in libxml2.
                // Skipping them before the count keeps the numbering without gaps.
                if (!isElement(flight, "flight"))
                    continue;
                ++count;
                for (xmlNodePtr child = flight->children; child; child = child->next) {
                    if (child->type != XML_ELEMENT_NODE)
                        continue;
                    // The element name is used as it stands: a <date> inside the second <flight>
                    // becomes "date2".
                    pattern.AddVariable(QString::fromUtf8(reinterpret_cast<const char *>(child->name))
                                            + QString::number(count),
                                        QStringLiteral("string"), elementText(child));
                }
            }
        }
    } catch (const EFWError &) {
        // A response that is no XML gives no flights.
    }
    // Padding starts after the last flight found: 3 flights give empty date4 to date30 and number4
    // to number30, while 30 or more flights give no padding. Scripts can thus name any of these
    // variables without knowing how many flights came.
    for (int k = count + 1; k <= 30; ++k) {
        pattern.AddVariable(QStringLiteral("date") + QString::number(k), QStringLiteral("string"), QString());
        pattern.AddVariable(QStringLiteral("number") + QString::number(k), QStringLiteral("string"), QString());
    }
}

TReportVariableList ReportTemplateVariables(const TReportVariableContext &context)
{
    TDMSession *session = sessionOf(context);
    TReportVariableList out;
    // Appends at the end, so the order of the calls below is the order of the template variables.
    // Moving a line past a category entry moves the variable into another category.
    auto add = [&out](const char *name, const QVariant &value) { out.append({QString::fromUtf8(name), value}); };
    // A missing person and one without an id both give an empty text, so the variable exists in
    // either case.
    auto nameOf = [](TpdMol *mol) { return mol && mol->HasID() ? mol->GetName() : QString(); };

    add(" Zelmar", QVariant());
    TpdMol *boss = GetBoss(session);
    add("BossName", nameOf(boss));
    add("BossPost", boss && boss->HasID() ? boss->GetPostName() : QString());
    add("BookKeeperName", nameOf(GetBookKeeper(session)));
    TpdMol *mol = GetCurrentMol(session);
    // Guards the person, post and department getters below. Each result is then checked again,
    // because a person may lack any of the three.
    const bool hasMol = mol && mol->HasID();
    add("Mol", nameOf(mol));
    TpdPeople *people = hasMol ? mol->GetPeople() : nullptr;
    add("MolNameTo", people ? people->NameTo() : QString());
    add("MolRem", people ? people->Rem() : QString());
    add("MolEmail", people ? people->email() : QString());
    add("MolSurname", people ? people->Surname() : QString());
    add("MolFirstName", people ? people->FirstName() : QString());
    add("MolSecondName", people ? people->SecondName() : QString());
    TpdPost *post = hasMol ? mol->GetPost() : nullptr;
    add("MolPostName", post ? post->Name() : QString());
    add("MolPostNameFull", post ? post->NameFull() : QString());
    TpdPdr *pdr = hasMol ? mol->GetPdr() : nullptr;
    add("MolPdrName", pdr ? pdr->Name() : QString());
    add("MolPdrNameFull", pdr ? pdr->NameFull() : QString());
    add("MolPdrAddress", pdr ? pdr->Address() : QString());
    TpdUserGroup *user = ActiveUser();
    add("CurrentUser", user ? user->Name() : QString());
    add("CurrentUserInfo", user ? user->Description() : QString());
    add("DateWork", shortDate(GetDateWork(session)));
    add("DatFrom", shortDate(context.DateBegin));
    add("DatTo", shortDate(context.DateEnd));
    add("ReportsFolder", GetReportsFolder(session));
    // The slash is added before the conversion, so the path ends in the platform's own separator
    // and a template can append a file name directly.
    add("ApplicationPath", QDir::toNativeSeparators(ProgramFolder() + QLatin1Char('/')));
    if (context.Node)
        add("TreeFilter", context.Node->FilterName());
    add("FilterName", context.FilterName);

    add(" CurrentOrg Params", QVariant());
    TpdOrg *org = GetCurrentOrg(session);
    if (org && org->HasID()) {
        if (TpdOrgParamsValuesList *values = org->GetParamsValues()) {
            for (int i = 0; i < values->Count(); ++i) {
                TpdOrgParamsValues *value = values->GetItemAt(i);
                // These names come from the data: the parameter's code is the variable name. A
                // value whose parameter is not found is skipped, as it would have no name.
                if (value->OrgParams())
                    out.append({value->OrgParams()->Kod(), value->Fvalue()});
            }
        }
    }
    // Declared outside the blocks that fill them, so that the loaded objects live until their
    // names are read below. They stay null when the organisation or its city or country id is
    // missing, and the four names are then empty.
    std::unique_ptr<TpdCity> city;
    std::unique_ptr<TpdCountry> country;
    if (org && org->HasID() && !org->CityID().isNull()) {
        city = std::make_unique<TpdCity>(session);
        city->Load(org->CityID());
    }
    if (org && org->HasID() && !org->CountryID().isNull()) {
        country = std::make_unique<TpdCountry>(session);
        country->Load(org->CountryID());
    }
    add("CityName", city ? city->Name() : QString());
    add("CityNameLat", city ? city->NameLat() : QString());
    add("CountryName", country ? country->Name() : QString());
    add("CountryNameLat", country ? country->NameLat() : QString());
    return out;
}
