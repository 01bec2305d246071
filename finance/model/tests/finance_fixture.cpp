// The finance model's test database.
#include "finance_fixture.h"

#include <finance/model/finance_model.h>
#include <flow/flow.h>
#include <refbooks/refbooks.h>

#include <core/model/dmobject.h>
#include <core/system/sys_common.h>
#include <core/model/fw.h>
#include <core/model/fw_path.h>
#include <core/sql/sd_query.h>
#include <core/sql/sql_object.h>
#include <core/sql/sql_params.h>
#include <core/sql/tests/db_fixture.h>

#include <QHash>
#include <QMetaProperty>

#include <memory>

namespace zelmar::testing {

namespace {

// Properties the generic round trip leaves alone: the stamps the save writes itself, and the
// references whose setters reach into the flow engine or the tree.
bool leftAlone(const QString &property)
{
    // The whole name has to match, letter case included, so a dotted path that merely ends in one
    // of these names is still written and compared.
    static const QStringList names {QStringLiteral("Owner"),           QStringLiteral("ChangeTime"),
                                    QStringLiteral("ConditionID"),     QStringLiteral("ProcessStatusID"),
                                    QStringLiteral("FlowProcessInID"), QStringLiteral("DocId"),
                                    QStringLiteral("TypeZap"),         QStringLiteral("ParentId")};
    return names.contains(property);
}

// A value of the parameter's type that its column holds, different for each position.
QVariant sampleValue(const TSQLParam *p, int position)
{
    // Indexes into the fixed lists of their classes: a text of the list must exist for them.
    static const QStringList listIndexes {QStringLiteral("TypeAddInf"), QStringLiteral("ConditionPay"),
                                          QStringLiteral("DelivePeriod"), QStringLiteral("PayPeriod")};
    // The position plays no part here: these columns get 1, as an integer or a double to suit the
    // column's declared type.
    if (listIndexes.contains(p->PropertyName))
        return p->DataType == TFieldType::Integer ? QVariant(1) : QVariant(1.0);
    // Rows that exist for the references the classes publish as objects (saving reads those
    // objects, and an id that names no row would come back empty), as the currency below.
    static const struct
    {
        const char *prefix;
        int id;
    } referenced[] = {{"Ediz", 9201},          {"OrgKontr", 9301},         {"OrgId", 9301},
                      {"OrgPotrebId", 9301},   {"OrgPlatId", 9301},        {"BankAcc", 9401},
                      {"Mol", 9501},           {"PdrId", 9601},            {"PostId", 9602},
                      {"CityId", 9603},        {"CountryId", 9604},        {"OrgTreeId", 9605},
                      {"FinUslugiId", 9606},   {"FinDiscountTypeId", 9607}, {"DiscountTypeId", 9607},
                      {"FinEntTypeRabotyId", 9608}, {"ContractId", 9609},  {"ParentContractId", 9610},
                      {"FinEntContractId", 9610}, {"ContractTypeID", 9611}, {"TypeCostId", 9612},
                      {"MoneyControlId", 9613},   {"BaseNsiPurposeID", 9611}, {"FinEntRabotyId", 9614},
                      {"FinOrderId", 9615},       {"Employes", 9501},         {"MemberID", 9501}};
    // Names are matched by their beginning and the first hit wins, so "Ediz" also serves "EdizId".
    // A new prefix must not be the start of an unrelated property's name. This search runs before
    // the one by table, so the property's name outranks its RefTable.
    for (const auto &r : referenced) {
        if (p->PropertyName.startsWith(QLatin1String(r.prefix), Qt::CaseInsensitive))
            return QVariant::fromValue(TObjectID::fromInt(r.id));
    }
    // Any other reference names the row of its table that addRoundTripReferences makes.
    static const QHash<QString, int> rowOfTable {
        {QStringLiteral("CURRENCY"), 9101},    {QStringLiteral("ORG"), 9301},
        {QStringLiteral("ORG_BANK_ACC"), 9401}, {QStringLiteral("EMPLOYES"), 9501},
        {QStringLiteral("PDR"), 9601},         {QStringLiteral("FIN_CONTRACT"), 9609},
        {QStringLiteral("FIN_ARTICLE"), 9616}, {QStringLiteral("FIN_BALANCE_ARTICLE"), 9617},
        {QStringLiteral("FIN_ANALITICA"), 9618}};
    // The keys are in capitals, hence toUpper(). A table that is not listed falls through to a
    // value chosen by data type.
    if (const auto row = rowOfTable.constFind(p->RefTable.toUpper()); row != rowOfTable.constEnd())
        return QVariant::fromValue(TObjectID::fromInt(*row));
    switch (p->DataType) {
    case TFieldType::String:
        // Cut to the column's size, so short columns can get equal texts: with size 5, positions 1
        // and 12 both give "Щит-1".
        return QStringLiteral("Щит-%1").arg(position).left(p->Size);
    case TFieldType::Integer:
        // Stays within 1 to 9, so it is not zero and fits a narrow column; positions 0 and 9 both
        // give 1.
        return position % 9 + 1;
    // The dates stay within March 2024: position 0 gives the 28th, position 26 the 2nd, and
    // position 27 starts again at the 28th.
    case TFieldType::DateTime:
        // Falling dates: a contract's end comes before its beginning in the declarations.
        return QVariant::fromValue(TDateTime::fromDate(QDate(2024, 3, 28 - position % 27)));
    // Ids are kept in Float columns too, so the property's own type is looked at before a plain
    // number is made. A currency needs the existing row 9101 and is therefore picked out first.
    case TFieldType::Float:
        // A currency that exists: the contract's reference reads it and keeps its id.
        if (p->PropertyName.startsWith(QLatin1String("Currency")))
            return QVariant::fromValue(TObjectID::fromInt(9101));
        // An id such as 107 for position 7. Where the class reads the row behind the id, the test
        // has to insert rows with these ids beforehand, as ActFineColumnsTest does for 100 to 159.
        if (p->PropInfo.metaType() == QMetaType::fromType<TObjectID>())
            return QVariant::fromValue(TObjectID::fromInt(100 + position));
        // Position 3 gives 4 for a column without decimals and 4.25 for the others. A quarter is
        // exact in binary, so the value itself brings no rounding error into the comparison.
        return p->NumericScale == 0 ? double(position + 1) : 1.25 + position;
    default:
        return QVariant();
    }
}

// The object that holds the property at the end of the parameter's path (a pick's ValueIndex).
QObject *holderOf(QObject *object, const TSQLParam *p)
{
    QString last;
    // The last part of the path is received and dropped, because the parameter's PropInfo already
    // identifies the property to read or write on the returned object.
    return p->PropertyName.contains(QLatin1Char('.')) ? ResolvePropPath(object, p->PropertyName, last) : object;
}

} // namespace

void FinanceTest::SetUp()
{
    // The base fixture is set up first, and the classes are registered before a test asks for
    // their mappers. The named texts are not loaded here; tests whose classes need them do that
    // themselves.
    SysDbTest::SetUp();
    RegisterCommonClasses();
    RegisterRefbooksClasses();
    RegisterFlowClasses();
    RegisterFinanceModelClasses();
}

void FinanceTest::loadNamedTexts()
{
    for (const char *folder : {"/refbooks/sql/", "/flow/sql/", "/finance/model/sql/"})
        LoadNamedTextFolder(sourceDir() + QLatin1String(folder));
}

void FinanceTest::exec(const QString &sql)
{
    std::unique_ptr<TSDQuery> q(session->NewQuery());
    // Splits at a semicolon followed directly by a line break, so a semicolon inside a line stays
    // part of its statement. The last statement is written without one, since a closing semicolon
    // at the very end of the text would be sent along with it.
    for (const QString &statement : sql.split(QStringLiteral(";\n"), Qt::SkipEmptyParts)) {
        if (!statement.trimmed().isEmpty())
            session->ExecSQL(q.get(), statement, nullptr, nullptr);
    }
}

QVariant FinanceTest::value(const QString &sql)
{
    std::unique_ptr<TSDQuery> q(session->NewQuery());
    q->SetSQL(sql);
    q->Open();
    // The value is taken before the query closes. No row gives an invalid QVariant, which toInt()
    // turns into 0, so a caller who must tell a missing row from a zero has to count the rows as
    // well.
    const QVariant v = q->Eof() ? QVariant() : q->FieldValue(0);
    q->Close();
    return v;
}

QList<FinanceTest::Statement> FinanceTest::statementsDuring(const std::function<void()> &call)
{
    QList<Statement> statements;
    // Declared after the list it fills, so it is destroyed first and its reference to the list
    // stays valid for as long as it listens.
    TSQLMonitorListener listener(
        [&](QObject *, const QString &text, const QString &, const TSQLParams *params, TPDObject *) {
            Statement s {text, {}};
            // A statement run without parameters passes null here and is recorded with an empty
            // list of values.
            for (int i = 0; params && i < params->Count(); ++i)
                s.values << params->Item(i)->Name + QLatin1Char('=') + params->Item(i)->Value.toString();
            statements << s;
        });
    call();
    return statements;
}

QList<qint64> FinanceTest::fetchIds(TDMObject *mapper, const QMetaObject *cls)
{
    QList<qint64> ids;
    std::unique_ptr<TPDObject> row(TPDObject::Create(cls, session));
    // The mapper's result has to be open already, and the loop reads it to the end. A fresh object
    // for the next row keeps values of the previous one from lingering in it.
    while (mapper->FetchNext(row.get())) {
        ids << row->GetID().toInt();
        row.reset(TPDObject::Create(cls, session));
    }
    return ids;
}

TDMObject *FinanceTest::mapperOf(const QMetaObject *cls)
{
    return GetDMObject(session, cls, false);
}

void FinanceTest::addRoundTripReferences()
{
    // The order matters where rows refer to one another: currency 9101 and organisation 9301 come
    // before account 9401, country 9604 before city 9603. The ids are the ones sampleValue hands
    // out, so both places change together. Id 9501 exists in employes and in people because
    // different references share it.
    exec(QStringLiteral("insert into currency (currency_id, kod, name, round_to) values (9101, 'USD', 'Доллар США', 2);\n"
                        "insert into ediz (ediz_id, kod) values (9201, 'ШТ');\n"
                        "insert into org (org_id, kod) values (9301, 'ALFA');\n"
                        "insert into org_bank_acc (bank_acc_id, org_id, currency_id) values (9401, 9301, 9101);\n"
                        "insert into employes (id) values (9501);\n"
                        "insert into pdr (pdr_id, name) values (9601, 'Отдел');\n"
                        "insert into post (post_id, name) values (9602, 'Инженер');\n"
                        "insert into country (country_id, kod) values (9604, 'BY');\n"
                        "insert into city (city_id, kod, country_id) values (9603, 'MSQ', 9604);\n"
                        "insert into org_tree (id, name) values (9605, 'Клиенты');\n"
                        "insert into fin_uslugi (fin_uslugi_id, kod) values (9606, 'U1');\n"
                        "insert into fin_discount_type (fin_discount_type_id, kod) values (9607, 'D1');\n"
                        "insert into fin_ent_type_raboty (fin_ent_type_raboty_id, kod) values (9608, 'T1');\n"
                        "insert into fin_contract (contract_id) values (9609);\n"
                        "insert into fin_ent_contract (fin_ent_contract_id) values (9610);\n"
                        "insert into base_nsi (base_nsi_id, name) values (9611, 'Разовый');\n"
                        "insert into fin_ent_type_cost (fin_ent_type_cost_id, kod) values (9612, 'OPT');\n"
                        "insert into money_control (money_control_id) values (9613);\n"
                        "insert into fin_ent_raboty (fin_ent_raboty_id, kod) values (9614, 'R1');\n"
                        "insert into fin_order (fin_order_id) values (9615);\n"
                        "insert into fin_article (fin_article_id, kod) values (9616, 'A1');\n"
                        "insert into fin_balance_article (balance_article_id, kod) values (9617, '50');\n"
                        "insert into fin_analitica (fin_analitica_id) values (9618);\n"
                        "insert into people (id, name) values (9501, 'Контакт')"));
}

void FinanceTest::expectSavesLoadsAndDeletes(const QMetaObject *cls)
{
    // The cast is unchecked, so the class must have a mapper derived from TSQLObject3.
    auto *m = mapper<TSQLObject3>(cls);
    std::unique_ptr<TPDObject> row(TPDObject::Create(cls, session));
    QList<QPair<const TSQLParam *, QVariant>> written;
    for (int i = 0; i < m->Params().Count(); ++i) {
        const TSQLParam *p = m->Params().Item(i);
        if (leftAlone(p->PropertyName))
            continue;
        // The index counts the skipped columns too, so a column's sample depends on its place in
        // the declaration; inserting a field shifts the values of those after it.
        const QVariant v = sampleValue(p, i);
        // A property that refuses its value ends the check here, before anything is saved.
        ASSERT_TRUE(p->PropInfo.write(holderOf(row.get(), p), v)) << p->Name.toStdString();
        written << qMakePair(p, v);
    }
    // What the row holds once every value is in: setters with side effects (the contract's
    // sums, the payment type's code) rewrite some of the values written before them.
    for (auto &[p, v] : written)
        v = p->PropInfo.read(holderOf(row.get(), p));
    row->Save();
    session->Commit();
    // The same condition serves both counts: one row after the save, none after the delete.
    const QString where = QStringLiteral(" from ") + m->TableName() + QStringLiteral(" where ")
        + m->IdFieldName() + QStringLiteral(" = ") + QString::number(row->GetID().toInt());
    ASSERT_EQ(value(QStringLiteral("select count(*)") + where).toInt(), 1);

    // Without this the values could come from what the mapper remembers of the save, and the
    // columns would not be tested.
    m->ClearCache();
    std::unique_ptr<TPDObject> loaded(TPDObject::CreateById(cls, session, row->GetID()));
    for (const auto &[p, v] : std::as_const(written)) {
        const QVariant back = p->PropInfo.read(holderOf(loaded.get(), p));
        // The type of the value read back from the property decides the comparison, not the
        // column's type. Doubles may differ by a few last bits, ids are compared as whole numbers,
        // dates by day without the time, and the rest as text.
        if (v.metaType() == QMetaType::fromType<double>())
            EXPECT_DOUBLE_EQ(back.toDouble(), v.toDouble()) << p->Name.toStdString();
        else if (v.metaType() == QMetaType::fromType<TObjectID>())
            EXPECT_EQ(back.value<TObjectID>().toInt(), v.value<TObjectID>().toInt()) << p->Name.toStdString();
        else if (v.metaType() == QMetaType::fromType<TDateTime>())
            EXPECT_EQ(back.value<TDateTime>().toDate(), v.value<TDateTime>().toDate()) << p->Name.toStdString();
        else
            EXPECT_EQ(back.toString(), v.toString()) << p->Name.toStdString();
    }
    loaded->Delete();
    session->Commit();
    EXPECT_EQ(value(QStringLiteral("select count(*)") + where).toInt(), 0);
}

} // namespace zelmar::testing
