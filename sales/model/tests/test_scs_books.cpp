// The books that classify a ticket: operation types, sale-process rules, validators, tax types
// and blank-number prefixes.
#include "sales_fixture.h"

#include <sales/model/scs_pd_service.h>
#include <sales/model/scs_pd_type_operation.h>
#include <sales/model/scs_pd_type_tax.h>
#include <sales/model/scs_pd_typebso_num.h>
#include <sales/model/scs_pd_validator.h>

#include <core/base/fw_exceptions.h>
#include <flow/flow_pd_process_in.h>

using namespace zelmar::testing;

namespace {

// Adds nothing to SalesTest but the suite name, so these tests work on the book rows of the shared
// fixture alone.
class ScsBooks : public SalesTest
{
};

// A lookup by code hands over an object that the caller owns, even when no row has the code. Code
// 2 gives the refund row 9862. Code 9 is not stored and gives an object with a null id and empty
// texts, so callers test the id and not the pointer.
TEST_F(ScsBooks, OperationTypeByCode)
{
    std::unique_ptr<TpdScsTypeOperation> refund(TpdScsTypeOperation::CreateByCode(session, 2));
    EXPECT_EQ(refund->GetID(), id(OpRefund));
    EXPECT_EQ(refund->Name(), QStringLiteral("Возврат"));
    EXPECT_EQ(refund->GetKodValue().toInt(), 2);

    std::unique_ptr<TpdScsTypeOperation> none(TpdScsTypeOperation::CreateByCode(session, 9));
    EXPECT_EQ(none->GetID(), TObjectID());
    EXPECT_TRUE(none->Name().isEmpty());
    EXPECT_TRUE(none->CodeSim().isEmpty());
    EXPECT_EQ(TPDObject::GetClassCaption(&TpdScsTypeOperation::staticMetaObject), QStringLiteral("Тип операции"));
    QString caption;
    // The caption comes back through the second argument and the return value tells whether the
    // property has one, so the comparison below makes sense only after a true result.
    ASSERT_TRUE(none->GetPropertyCaption(QStringLiteral("CodeSim"), caption));
    EXPECT_EQ(caption, QStringLiteral("Код символьный"));
}

// Looks up the process from the form, the operation and the flags. With no system flag an e-ticket
// sale fits rows 1 and 4, and the first is expected. Row 2 stores no e-ticket flag: it serves
// paper sales, but an Amadeus e-ticket sale finds nothing.
TEST_F(ScsBooks, SaleProcessByFormAndOperation)
{
    // Rules of the passenger form: 1 Sabre e-ticket sale, 2 Amadeus sale with no e-ticket
    // flag, 3 Sabre paper refund, 4 Sabre e-ticket sale of a ticket not found.
    struct Case
    {
        const char *what;
        bool sabre, eTicket, amadeus, notFound;
        qint64 operation;
        // 0 means that no rule fits; the lookup still gives an object, and its process id equals
        // id(0).
        qint64 process;
    } cases[] = {
        {"no system flag: any system, first row", false, true, false, false, OpSale, ProcSabreE},
        {"no e-ticket flag stored matches paper", false, false, false, false, OpSale, ProcAmadeus},
        {"Sabre e-ticket", true, true, false, false, OpSale, ProcSabreE},
        {"not found asks for the flag", true, true, false, true, OpSale, ProcNotFound},
        {"Amadeus paper", false, false, true, false, OpSale, ProcAmadeus},
        {"Amadeus e-ticket: none", false, true, true, false, OpSale, 0},
        {"Sabre paper refund", true, false, false, false, OpRefund, ProcSabreRefund},
        {"annulment: none", true, true, false, false, OpAnnul, 0},
    };
    for (const Case &c : cases) {
        // The three flags before notFound stay false in all cases, so the table tells nothing
        // about their effect.
        std::unique_ptr<TpdScsService> rule(TpdScsService::CreateByFormOperation(
            session, c.sabre, id(FormTicket), id(c.operation), c.eTicket, c.amadeus, false, false, false, c.notFound));
        EXPECT_EQ(rule->FlowProcessInId(), id(c.process)) << c.what;
    }

    // The opposite direction: a process and a form lead back to the operation. SABRE_E is found
    // with the Sabre and e-ticket flags set, as rule 1 stores them, while the same process with
    // both flags false gives operation 0.
    struct Reverse
    {
        bool sabre;
        qint64 process;
        bool eTicket;
        qint64 operation;
    } reverse[] = {{false, ProcAmadeus, false, OpSale},
                   {true, ProcSabreRefund, false, OpRefund},
                   {false, ProcSabreE, false, 0},
                   {true, ProcSabreE, true, OpSale}};
    for (const Reverse &r : reverse) {
        std::unique_ptr<TpdScsService> rule(
            TpdScsService::CreateByProcessForm(session, r.sabre, id(r.process), id(FormTicket), r.eTicket));
        EXPECT_EQ(rule->ScsTypeOperationId(), id(r.operation)) << r.process;
    }
    // The rule also reaches its linked objects: operation 9861 through its code 1, and the process
    // through its id.
    std::unique_ptr<TpdScsService> rule(
        TpdScsService::CreateByProcessForm(session, false, id(ProcAmadeus), id(FormTicket), false));
    EXPECT_EQ(rule->ScsTypeOperation()->Code(), 1);
    EXPECT_EQ(rule->FlowProcessIn()->GetID(), id(ProcAmadeus));
}

// Every rejected case breaks one rule and keeps clear of the others. Code 1 is taken but BY99999
// is not, and codes 5 and 6 are free. The stored codes are 1 to 3, BY12345 covers 2024 and then
// runs from 1 January 2025 without an end, and ValAuto already has the auto-load flag.
TEST_F(ScsBooks, ValidatorCheckUnique)
{
    struct Case
    {
        const char *what;
        int kod;
        const char *validator;
        // A default date leaves that side of the period open. Bounds are inclusive: a period
        // ending on 1 January 2024 collides with the one that begins that day, while one ending on
        // 31 December 2023 does not.
        TDateTime beg, end;
        int autoLoad;
        const char *error; // none: accepted
    } cases[] = {
        {"code of another", 1, "BY99999", {}, {}, 0, "Код должен быть уникальным."},
        {"2024 against 2025-open", 5, "BY12345", day(1, 6, 2024), {}, 0, "Валидатор должен быть уникальным."},
        {"open start reaches 2024", 5, "BY12345", {}, day(1, 1, 2024), 0, "Валидатор должен быть уникальным."},
        {"2023 is free", 5, "BY12345", day(1, 1, 2023), day(31, 12, 2023), 0, nullptr},
        {"second auto-load", 6, "BY55555", {}, {}, 1, "Автоматическая загрузка уже включена!"},
    };
    for (const Case &c : cases) {
        // The new validator is never saved, so each case meets the same three stored rows.
        TpdScsValidator v(session);
        v.SetKod(c.kod);
        v.SetValidator(QString::fromLatin1(c.validator));
        v.SetDatBeg(c.beg);
        v.SetDatEnd(c.end);
        v.SetIsAutoLoad(c.autoLoad);
        // failure() gives the message of the error, and an empty text when the call passes, so the
        // null error of an accepted case is turned into "".
        EXPECT_EQ(failure([&] { v.CheckUnique(); }), QString::fromUtf8(c.error ? c.error : "")) << c.what;
    }
    // The stored validators check against the others only: the auto-load one saves again.
    for (qint64 stored : {Val2024, ValAuto, Val2025}) {
        auto v = load<TpdScsValidator>(stored);
        EXPECT_EQ(failure([&] { v->CheckUnique(); }), QString()) << stored;
    }
}

// An empty text, a null id, an empty date or a 0 flag leaves that filter out, so the first call
// gives all three rows. idsOf() keeps the list order, which makes the order part of the check.
TEST_F(ScsBooks, ValidatorLists)
{
    std::unique_ptr<TpdScsValidatorList> list(
        TpdScsValidatorList::CreateByFilter(session, QString(), QString(), TObjectID(), TDateTime(), 0));
    EXPECT_EQ(idsOf(list.get()), (QList<qint64> {Val2024, ValAuto, Val2025}));
    // Both BY12345 rows belong to the agency, but just the first covers 15 June 2024. Each reset()
    // frees the list before it.
    list.reset(TpdScsValidatorList::CreateByFilter(session, QStringLiteral("BY12345"), QString(), id(Agency),
                                                   day(15, 6, 2024), 0));
    EXPECT_EQ(idsOf(list.get()), QList<qint64> {Val2024});
    list.reset(TpdScsValidatorList::CreateByFilter(session, QString(), QStringLiteral("3"), TObjectID(), TDateTime(), 0));
    EXPECT_EQ(idsOf(list.get()), QList<qint64> {Val2025});
    // On 1 January 2030 the open-ended Val2025 is valid as well; the last argument 1 narrows the
    // result to the auto-loading row.
    list.reset(TpdScsValidatorList::CreateByFilter(session, QString(), QString(), id(Agency), day(1, 1, 2030), 1));
    EXPECT_EQ(idsOf(list.get()), QList<qint64> {ValAuto});

    // Both the first and the last day of 2024 find Val2024, and ValAuto, which has no bounds, is
    // found on a date in 2031. For 1 January 2025 this lookup is expected to give an empty list,
    // although the open-ended Val2025 begins that day.
    const struct
    {
        const char *validator;
        TDateTime date;
        QList<qint64> ids;
    } byDate[] = {{"BY12345", day(1, 1, 2024), {Val2024}},
                  {"BY12345", day(31, 12, 2024), {Val2024}},
                  {"BY12345", day(1, 1, 2025), {}},
                  {"BY77777", day(5, 5, 2031), {ValAuto}}};
    for (const auto &c : byDate) {
        list.reset(TpdScsValidatorList::CreateByValidatorDate(session, QString::fromLatin1(c.validator), c.date));
        EXPECT_EQ(idsOf(list.get()), c.ids) << c.validator << ' ' << c.date.toDate().toString().toStdString();
    }
    list.reset(TpdScsValidatorList::CreateAutoLoad(session));
    EXPECT_EQ(idsOf(list.get()), QList<qint64> {ValAuto});
}

// One key serves as short name or as numeric code. "yq" finds YQ in spite of its case, and "12"
// finds XF through its code 12. An unknown key makes the load return false and leaves an id equal
// to id(0).
TEST_F(ScsBooks, TaxTypeByShortNameOrCode)
{
    const struct
    {
        const char *key;
        qint64 found;
    } cases[] = {{"yq", 9801}, {"XT", 9806}, {"12", 9804}, {"3", 9803}, {"ZZ", 0}, {"99", 0}};
    for (const auto &c : cases) {
        TpdTypeTax tax(session);
        EXPECT_EQ(tax.LoadByKodValue(QString::fromLatin1(c.key)), c.found != 0) << c.key;
        EXPECT_EQ(tax.GetID(), id(c.found)) << c.key;
    }
    TpdTypeTax yq(session);
    yq.LoadByKodValue(QStringLiteral("YQ"));
    // The kod value is the numeric code 1, not the text 'YQ' of the kod column.
    EXPECT_EQ(yq.GetKodValue().toString(), QStringLiteral("1"));
    EXPECT_EQ(yq.AnaliticValue(), QStringLiteral("6 - Топливный сбор"));
}

// SetShortName() turns the text to upper case and stores it as Kod too. SetAnaliticValue() works
// back from a display text to its number.
TEST_F(ScsBooks, TaxTypeShortNameAndAnalitic)
{
    TpdTypeTax tax(session);
    tax.SetShortName(QStringLiteral("yr"));
    EXPECT_EQ(tax.ShortName(), QStringLiteral("YR"));
    EXPECT_EQ(tax.Kod(), QStringLiteral("YR"));
    EXPECT_TRUE(tax.Modified());

    const struct
    {
        const char *analitic; // before
        const char *text;     // set
        // "6 - Топливный сбор" gives "6" and an empty text clears the kind, but a text that is not
        // in the known list, such as "7 - Неизвестный", leaves the earlier "3" as it was.
        const char *after;
    } cases[] = {{"1", "6 - Топливный сбор", "6"}, {"6", "", ""},          {"", "2 - страховой", "2"},
                 {"3", "7 - Неизвестный", "3"},   {"4", "4 - услуги", "4"}};
    for (const auto &c : cases) {
        tax.SetAnalitic(QString::fromUtf8(c.analitic));
        tax.SetAnaliticValue(QString::fromUtf8(c.text));
        EXPECT_EQ(tax.Analitic(), QString::fromUtf8(c.after)) << c.text;
    }
    // A kind outside 0 to 6, or no number, has no text.
    for (const char *kind : {"9", "-1", "x"}) {
        tax.SetAnalitic(QString::fromLatin1(kind));
        EXPECT_TRUE(tax.AnaliticValue().isEmpty()) << kind;
    }
    // This row is stored with analitic '9', so a kind outside the range also loads without an
    // error and just has no text.
    auto stored = load<TpdTypeTax>(9805);
    EXPECT_TRUE(stored->AnaliticValue().isEmpty());
}

// A number is matched with the stored prefixes in list order, and a prefix counts when its ticket,
// blank and e-ticket flags fit the request. With 2105551234 as an e-ticket, "2" of 628 comes
// before "21" of 220 and wins. If airline 220 is given, the first prefix drops out and "21" is
// taken.
TEST_F(ScsBooks, BlankTypeByNumberPrefix)
{
    std::unique_ptr<TpdScsTypebsoNumList> prefixes(TpdScsTypebsoNumList::CreateAll(session));
    // The order is asserted because the first fitting prefix wins; in another order the expected
    // types below would differ.
    ASSERT_EQ(idsOf(prefixes.get()), (QList<qint64> {1, 2, 3, 4, 5}));
    EXPECT_EQ(prefixes->GetItem(0)->Pcount(), 10);
    const int ticket = TpdScsTypebsoNumList::ModeTicket, blank = TpdScsTypebsoNumList::ModeBlank;
    const struct
    {
        const char *what;
        const char *number;
        int mode;
        bool eTicket;
        const char *airline;
        qint64 type;
        bool alien;
    } cases[] = {
        {"shorter than the prefix", "4", blank, false, "", 0, false},
        {"shorter than the ticket prefix", "421", ticket, false, "", 0, false},
        {"paper blank of any airline", "4405551234", blank, false, "", Type628, false},
        {"paper blank of its airline", "4405551234", ticket, false, "628", Type628, false},
        {"paper blank of another airline", "4405551234", ticket, false, "555", 0, false},
        {"paper-only prefix refuses an e-ticket", "4212345678", ticket, true, "", 0, false},
        {"paper-only prefix takes a paper ticket", "4212345678", ticket, false, "", Type555, false},
        {"earlier shorter prefix wins", "2105551234", ticket, true, "", Type628E, false},
        {"the airline picks the longer one", "2105551234", ticket, true, "220", Type220, true},
        {"e-ticket prefix is no blank number", "2105551234", blank, false, "", 0, false},
        {"alien blank", "7001234567", blank, false, "", Type220, true},
    };
    for (const auto &c : cases) {
        // The flag starts as the opposite of the expected value, so a call that left it unwritten
        // would fail the check, also where no type is found.
        bool alien = !c.alien;
        EXPECT_EQ(prefixes->FindBsoTypeId(QString::fromLatin1(c.number), c.mode, c.eTicket,
                                          QString::fromLatin1(c.airline), alien),
                  id(c.type))
            << c.what;
        EXPECT_EQ(alien, c.alien) << c.what;
    }
    // This variant also requires a given blank type. No prefix of Type628 fits 2105551234, so the
    // result is null and alien becomes false, while Type220 is reached through "21" although "2"
    // comes earlier.
    bool alien = true;
    EXPECT_EQ(prefixes->FindBsoTypeIdOf(QStringLiteral("2105551234"), ticket, true, QString(), id(Type628), alien),
              TObjectID());
    EXPECT_FALSE(alien);
    EXPECT_EQ(prefixes->FindBsoTypeIdOf(QStringLiteral("2105551234"), ticket, true, QString(), id(Type220), alien),
              id(Type220));
    EXPECT_TRUE(alien);

    // The flags come from the prefix that fits in the given mode. "44" is enough to match even
    // though it is not a full ten-digit number, while "4" is shorter than "44" and gives zeros.
    const struct
    {
        const char *number;
        int mode;
        int numTicket, numBlank;
        bool both;
    } flags[] = {{"4405551234", blank, 1, 1, true},
                 {"2105551234", blank, 0, 0, false},
                 {"2105551234", ticket, 1, 0, false},
                 {"44", ticket, 1, 1, true},
                 {"4", ticket, 0, 0, false}};
    for (const auto &f : flags) {
        // -1 is not a valid answer, so both outputs must be written even when no prefix fits.
        int numTicket = -1, numBlank = -1;
        prefixes->GetNumberFlags(QString::fromLatin1(f.number), numTicket, numBlank, f.mode);
        EXPECT_EQ(numTicket, f.numTicket) << f.number;
        EXPECT_EQ(numBlank, f.numBlank) << f.number;
        // This call takes no mode, so its result for 2105551234 is the same in both rows of the
        // table.
        EXPECT_EQ(prefixes->IsTicketAndBlankNumber(QString::fromLatin1(f.number)), f.both) << f.number;
    }
}

} // namespace
