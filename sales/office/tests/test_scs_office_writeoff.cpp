// The blank write-off export procedures on Firebird with packs of the new blank model: the cutting
// of a report's blank numbers into ranges and their pieces across packs, the refusals with their
// range texts, the document's header, one document per cashier, the engine's close that keeps
// nothing of a failed write-off, and two desks on the private server at one pack.
#include "scs_office_close_fixture.h"

#include <sales/office/scs_office_writeoff.h>

#include <blanks/bso_doc_new.h>
#include <blanks/bso_obj_new.h>
#include <core/sql/sd_kinds.h>
#include <core/sql/sd_query.h>
#include <core/sql/sql_factory.h>
#include <testing/fbtestdb.h>

#include <vector>

using namespace zelmar::testing;

namespace scs_office_writeoff_tests {

using namespace scs_office_close_tests;

constexpr qint64 Sold = scs_office_close_tests::OpSale, Refunded = scs_office_close_tests::OpRefund;
constexpr qint64 ProcOut = 9201, ReasonSale = 9203;
constexpr qint64 Type555 = 9211, Type777 = 9212;

// The cashier report's process names its class; the write-off process has its numerator (the
// next number is 7); the reason of key "1" is not the first row of its table.
const char *const WriteOffRows = R"(
UPDATE flow_process_in SET pd_class = 'TpdScsReportKassir' WHERE id = 9503;
INSERT INTO sequences (id, name, fvalue, ftype) VALUES (9202, 'BSO_WOFF', 6, 0);
INSERT INTO flow_process_in (id, kod, name, pd_class, sequences_id) VALUES (9201, 'BSOWOFF', 'Списание БСО', 'TpdBSODocOutNew', 9202);
INSERT INTO bso_reason_woff (ID, kod, name) VALUES (9204, '2', 'Порча');
INSERT INTO bso_reason_woff (ID, kod, name) VALUES (9203, '1', 'Продажа');
INSERT INTO bso_type (type_id, kod, code, code_sim, name, kod_avia) VALUES (9211, 'TKT/555', 12, 'TKT', 'Билет 555', '555');
INSERT INTO bso_type (type_id, kod, code, code_sim, name, kod_avia) VALUES (9212, 'TKT/777', 14, 'TKT', 'Билет 777', '777');
)";

// A sale of the report: its blank number and series, cashier and sub-division (0 none), operation,
// electronic and foreign marks.
struct TSaleRow
{
    double num;
    const char *series = "555";
    qint64 mol = Mol;
    qint64 pdr = Pdr;
    qint64 op = Sold;
    int eTicket = 0;
    int alien = 0;
};

// A pack brought by an arrival of the date to the cashier at the sub-division of the organisation;
// written off by another document when taken.
struct TPackRow
{
    const char *series;
    double start, end;
    qint64 mol = Mol;
    qint64 pdr = Pdr;
    const char *date = "2024-03-01";
    bool taken = false;
};

class ScsOfficeWriteOff : public ScsOfficeClose
{
protected:
    static void SetUpTestSuite() { SetUpSuiteWithRows(WriteOffRows); }

    void SetUp() override
    {
        ScsOfficeClose::SetUp();
        // Registered by the ticket office once its export table has them; until then here.
        TFlowExportFactory *factory = TFlowExportFactory::Instance();
        const struct
        {
            const char *name;
            const char *caption;
            TObjectID (*proc)(TDMSession *, TObjectID, TObjectID);
        } procs[] = {{"WriteOffSales", "Списание бланков по отчету", ScsWriteOffSales},
                     {"WriteOffSalesMol", "Списание бланков по кассирам", ScsWriteOffSalesMol}};
        for (const auto &p : procs) {
            if (factory->FindItem(QString::fromLatin1(p.name)))
                continue;
            const auto proc = p.proc;
            factory->RegisterProc(
                QString::fromLatin1(p.name),
                [proc](TDMSession *s, const QString &, TPDObject *, TObjectID documentId, TObjectID nextId,
                       TpdProcessOut *) { return proc(s, documentId, nextId); },
                QString::fromUtf8(p.caption), &TpdScsReportKassir::staticMetaObject, QStringLiteral("$Revision:1.0$"));
        }
        // The settings stay through the rollbacks of the cases.
        session->Commit();
        db = session;
    }

    // A statement inside the desk's transaction, so that a rollback takes it back.
    void run(TSDIBSession *on, const QString &sql)
    {
        on->BeforeExecute();
        std::unique_ptr<TSDQuery> q(on->NewQuery());
        on->ExecSQL(q.get(), sql, nullptr, nullptr);
    }
    QVariant get(const QString &sql)
    {
        std::unique_ptr<TSDQuery> q(db->NewQuery());
        q->SetSQL(sql);
        q->Open();
        const QVariant v = q->Eof() ? QVariant() : q->FieldValue(0);
        q->Close();
        return v;
    }
    // Each row as its values joined by blanks; numbers as written, a null as "-".
    QStringList table(const QString &sql)
    {
        std::unique_ptr<TSDQuery> q(db->NewQuery());
        q->SetSQL(sql);
        q->Open();
        QStringList rows;
        for (; !q->Eof(); q->Next()) {
            QStringList values;
            for (int i = 0; i < q->FieldCount(); ++i) {
                const QVariant v = q->FieldValue(i);
                if (v.isNull())
                    values << QStringLiteral("-");
                else if (v.typeId() == QMetaType::QString)
                    values << v.toString();
                else
                    values << QString::number(v.toDouble(), 'g', 15);
            }
            rows << values.join(QLatin1Char(' '));
        }
        q->Close();
        return rows;
    }

    // The cashier report No num of Kassirova at Kassa 1 for the day (from the first day when given).
    void addReport(double num = 7, const char *day = "2024-03-05", const char *from = nullptr)
    {
        run(db, QStringLiteral("INSERT INTO scs_report_to_airline (scs_report_to_airline_id, org_id, pdr_id, mol_id, "
                               "dat_begin, dat_end, status, flow_process_in_id, kol_bso, in_report, owner, num) VALUES "
                               "(9701, 9301, 9401, 9571, %1, %2, 1, 9503, 0, 0, 'KASSIR', %3)")
                    .arg(text(from ? from : day), text(day), QString::number(num, 'f', 0)));
        m_day = QString::fromLatin1(from ? from : day);
    }
    void addSales(const std::vector<TSaleRow> &sales)
    {
        for (const TSaleRow &s : sales) {
            const auto ref = [](qint64 v) { return v ? idText(v) : QStringLiteral("NULL"); };
            run(db, QStringLiteral("INSERT INTO scs_sale (scs_sale_id, num, sabre_num, dat, cur_fare_id, type_operation_id, "
                                   "flow_process_in_id, ticket_status, owner, scs_report_to_kassir_id, kod_avia, org_id, "
                                   "pdr_id, mol_id, e_ticket, alien) VALUES (%1, %2, '%2', '%3', 9601, %4, 9501, 4, "
                                   "'KASSIR', 9701, '%5', 9301, %6, %7, %8, %9)")
                        .arg(idText(++m_next), QString::number(s.num, 'f', 0), m_day, idText(s.op),
                             QString::fromLatin1(s.series), ref(s.pdr), ref(s.mol), QString::number(s.eTicket),
                             QString::number(s.alien)));
        }
    }
    // Each pack arrives by a closed arrival of its own with one line costing 2.5.
    void addPacks(const std::vector<TPackRow> &packs)
    {
        for (const TPackRow &p : packs) {
            const qint64 arrival = ++m_next, line = ++m_next, pack = ++m_next;
            const QString type = idText(QLatin1String(p.series) == QLatin1String("777") ? Type777 : Type555);
            const QString start = QString::number(p.start, 'f', 0), end = QString::number(p.end, 'f', 0);
            run(db, QStringLiteral("INSERT INTO bso_doc_new (bso_doc_id, status, num_reg, dat_reg, org_tgt_id, "
                                   "pdr_tgt_id, mol_tgt_id) VALUES (%1, 2, %1, '%2', 9301, %3, %4)")
                        .arg(idText(arrival), QString::fromLatin1(p.date), idText(p.pdr), idText(p.mol)));
            run(db, QStringLiteral("INSERT INTO bso_doc_line (bso_line_id, doc_id, type_id, series, start_num, end_num, "
                                   "start_num_str, end_num_str, length_num, pcount, cost, org_id, pdr_id, mol_id) VALUES "
                                   "(%1, %2, %3, '%4', %5, %6, '%5', '%6', 0, %7, 2.5, 9301, %8, %9)")
                        .arg(idText(line), idText(arrival), type, QString::fromLatin1(p.series), start, end,
                             QString::number(p.end - p.start + 1, 'f', 0), idText(p.pdr), idText(p.mol)));
            QString takenBy = QStringLiteral("NULL");
            if (p.taken) {
                takenBy = idText(++m_next);
                run(db, QStringLiteral("INSERT INTO bso_doc_new (bso_doc_id, status, num_reg, dat_reg, org_src_id) "
                                       "VALUES (%1, 2, 1, '2024-03-02', 9301)")
                            .arg(takenBy));
            }
            run(db, QStringLiteral("INSERT INTO bso_obj_new (obj_id, bso_line_id, start_num, end_num, pcount, "
                                   "start_num_str, end_num_str, doc_out_id) VALUES (%1, %2, %3, %4, %5, '%3', '%4', %6)")
                        .arg(idText(pack), idText(line), start, end, QString::number(p.end - p.start + 1, 'f', 0),
                             takenBy));
        }
    }

    TObjectID exportRun(const char *name)
    {
        return TFlowExportFactory::Instance()->Execute(QString::fromLatin1(name), db, id(Report), id(ProcOut),
                                                       QString(), nullptr, nullptr);
    }
    // The cashier process closes with the export, its documents going to the write-off process.
    void exportOnClose(TSDIBSession *on, const char *name)
    {
        run(on, QStringLiteral("INSERT INTO flow_process_out (id, type_object, process_in_id, proc_export, "
                               "kod_next_process, in_ext, disable) VALUES (9299, 0, 9503, '%1', 'BSOWOFF', 1, 0)")
                    .arg(QLatin1String(name)));
    }
    std::unique_ptr<TpdScsReportKassir> kassirReport()
    {
        return std::unique_ptr<TpdScsReportKassir>(static_cast<TpdScsReportKassir *>(
            TPDObject::CreateById(&TpdScsReportKassir::staticMetaObject, db, id(Report))));
    }

    // The written-off lines of the report in the order written: "<series> <start>-<end>", after
    // "<cashier>: " for a document of a cashier.
    QStringList written()
    {
        QStringList lines;
        for (const QString &row : table(QStringLiteral(
                 "select coalesce(d.mol_src_id || ':', ''), l.series, l.start_num_str || '-' || l.end_num_str "
                 "from bso_doc_line l join bso_doc_new d on d.bso_doc_id = l.doc_id "
                 "where d.doc_id = 9701 order by l.bso_line_id")))
            lines << row.trimmed();
        return lines;
    }
    QStringList documents()
    {
        return table(QStringLiteral("select bso_doc_id from bso_doc_new where doc_id = 9701 order by bso_doc_id"));
    }
    // The stored packs by series and start: "<series> <start>-<end>", " out" when bound.
    QStringList packs()
    {
        QStringList rows;
        for (const QString &row : table(QStringLiteral(
                 "select b.series, a.start_num_str || '-' || a.end_num_str, coalesce(a.doc_out_id * 0, 1) "
                 "from bso_obj_new a join bso_doc_line b on b.bso_line_id = a.bso_line_id order by b.series, a.start_num")))
            rows << (row.endsWith(QLatin1String(" 1")) ? row.chopped(2) : row.chopped(2) + QStringLiteral(" out"));
        return rows;
    }
    void rollbackCase()
    {
        db->Rollback();
        db->ClearCaches();
    }

    TSDIBSession *db = nullptr;
    qint64 m_next = 9300 * 1000;
    QString m_day;
};

TEST_F(ScsOfficeWriteOff, TheReportsBlanksAreCutIntoRangesAndTakenOutOfTheirPacks)
{
    const struct
    {
        const char *name;
        const char *proc;
        std::vector<TSaleRow> sales;
        std::vector<TPackRow> stock;
        QStringList lines; // in the order written
        bool anyOrder;
        int docs;
        double pcount; // of the last document
    } cases[] = {
        {"a run and a number after it: the number first",
         "WriteOffSales",
         {{100}, {200}, {102}, {101}},
         {{"555", 1, 999}},
         {"555 200-200", "555 100-102"},
         false,
         1,
         4},
        {"numbers in a row of two series: two single numbers",
         "WriteOffSales",
         {{101, "777"}, {100}},
         {{"555", 1, 999}, {"777", 1, 999}},
         {"777 101-101", "555 100-100"},
         false,
         1,
         2},
        {"one number of two series: two single numbers",
         "WriteOffSales",
         {{100, "777"}, {100}},
         {{"555", 1, 999}, {"777", 1, 999}},
         {"555 100-100", "777 100-100"},
         true,
         1,
         2},
        {"a run over two packs: split at the first pack's end",
         "WriteOffSales",
         {{199}, {201}, {198}, {200}},
         {{"555", 100, 199}, {"555", 200, 299}},
         {"555 198-199", "555 200-201"},
         false,
         1,
         4},
        {"one sale: its number",
         "WriteOffSales",
         {{150}},
         {{"555", 100, 199}},
         {"555 150-150"},
         false,
         1,
         1},
        {"a run, a gap and a run: in list order",
         "WriteOffSales",
         {{100}, {101}, {300}, {301}},
         {{"555", 1, 999}},
         {"555 100-101", "555 300-301"},
         false,
         1,
         4},
        {"two cashiers: a document each",
         "WriteOffSalesMol",
         {{101, "555", Mol2, Pdr2}, {100}, {102, "555", Mol2, Pdr2}},
         {{"555", 1, 100}, {"555", 101, 200, Mol2, Pdr2}},
         {"9571: 555 100-100", "9572: 555 101-102"},
         false,
         2,
         2},
    };
    for (const auto &c : cases) {
        addReport();
        addSales(c.sales);
        addPacks(c.stock);
        const TObjectID result = exportRun(c.proc);
        QStringList lines = written();
        QStringList expected = c.lines;
        if (c.anyOrder) {
            lines.sort();
            expected.sort();
        }
        EXPECT_EQ(lines, expected) << c.name;
        const QStringList docs = documents();
        ASSERT_EQ(docs.size(), c.docs) << c.name;
        // the last document made is the answer
        EXPECT_EQ(result.toDouble(), docs.last().toDouble()) << c.name;
        EXPECT_EQ(get(QStringLiteral("select pcount from bso_doc_new where bso_doc_id = ") + docs.last()).toDouble(),
                  c.pcount)
            << c.name;
        // every written number is bound to its document, and nothing else is
        EXPECT_EQ(get(QStringLiteral("select sum(a.pcount) from bso_obj_new a join bso_doc_new d on d.bso_doc_id = "
                                     "a.doc_out_id where d.doc_id = 9701"))
                      .toDouble(),
                  get(QStringLiteral("select sum(pcount) from bso_doc_new where doc_id = 9701")).toDouble())
            << c.name;
        rollbackCase();
    }
}

TEST_F(ScsOfficeWriteOff, NoBlankToWriteOffWritesNothingAndAnswersTheReport)
{
    const struct
    {
        const char *name;
        std::vector<TSaleRow> sales;
    } cases[] = {
        {"no sale", {}},
        {"an electronic ticket", {{100, "555", Mol, Pdr, Sold, 1}}},
        {"a refund", {{100, "555", Mol, Pdr, Refunded}}},
        {"a foreign blank", {{100, "555", Mol, Pdr, Sold, 0, 1}}},
        {"no number", {{0}}},
        {"all of them", {{100, "555", Mol, Pdr, Sold, 1}, {101, "555", Mol, Pdr, Refunded}, {102, "555", Mol, Pdr, Sold, 0, 1}, {0}}},
    };
    for (const char *proc : {"WriteOffSales", "WriteOffSalesMol"}) {
        for (const auto &c : cases) {
            addReport();
            addSales(c.sales);
            addPacks({{"555", 1, 999}});
            EXPECT_EQ(exportRun(proc), id(Report)) << proc << ": " << c.name;
            EXPECT_EQ(documents(), QStringList()) << proc << ": " << c.name;
            EXPECT_EQ(packs(), QStringList {QStringLiteral("555 1-999")}) << proc << ": " << c.name;
            rollbackCase();
        }
    }
}

TEST_F(ScsOfficeWriteOff, NumbersWithoutAFreePackOfTheSourceAreRefusedWithTheirRange)
{
    const struct
    {
        const char *name;
        const char *proc;
        std::vector<TSaleRow> sales;
        std::vector<TPackRow> stock;
        const char *message;
    } cases[] = {
        {"a number of a written-off pack", "WriteOffSales", {{150}}, {{"555", 100, 199, Mol, Pdr, "2024-03-01", true}},
         "По выбранным бланкам существует движение. №№100-199"},
        {"the second piece in a written-off pack", "WriteOffSales", {{198}, {199}, {200}},
         {{"555", 100, 199}, {"555", 200, 299, Mol, Pdr, "2024-03-01", true}},
         "По выбранным бланкам существует движение. №№200-299"},
        {"no pack holds the number", "WriteOffSales", {{150}}, {{"555", 300, 399}}, "По выбранным номерам нет бланков. №150"},
        {"no pack holds the range", "WriteOffSales", {{150}, {151}}, {{"777", 100, 199}},
         "По выбранным номерам нет бланков. №№150-151"},
        {"the organisation's pack arrives later", "WriteOffSales", {{150}},
         {{"555", 100, 199, Mol, Pdr, "2024-03-20"}}, "Организация: АЭРО-ТЕСТ\rнет бланков №№100-199"},
        {"the cashier's pack arrives later", "WriteOffSalesMol", {{150}}, {{"555", 100, 199, Mol, Pdr, "2024-03-20"}},
         "Организация: АЭРО-ТЕСТ\rПодразделение: Касса 1\rМОЛ: Кассирова Анна\rнет бланков №№100-199"},
        {"a sale without a sub-division", "WriteOffSalesMol", {{150, "555", Mol, 0}},
         {{"555", 100, 199, Mol, Pdr, "2024-03-20"}}, "Организация: АЭРО-ТЕСТ\rМОЛ: Кассирова Анна\rнет бланков №№100-199"},
        {"another cashier holds the pack", "WriteOffSalesMol", {{150, "555", Mol2, Pdr2}}, {{"555", 100, 199}},
         "Организация: АЭРО-ТЕСТ\rПодразделение: Касса 2\rМОЛ: Петров Пётр\rнет бланков №№100-199"},
    };
    for (const auto &c : cases) {
        addReport();
        addSales(c.sales);
        addPacks(c.stock);
        EXPECT_EQ(failure([&] { exportRun(c.proc); }), QString::fromUtf8(c.message)) << c.name;
        rollbackCase();
    }
}

TEST_F(ScsOfficeWriteOff, TheDocumentCarriesTheReportTheNumeratorTheReasonAndThePacksLine)
{
    addReport();
    addSales({{200}, {100}, {101}, {102}});
    addPacks({{"555", 1, 999}});
    exportOnClose(db, "WriteOffSales");
    db->Commit();

    auto r = kassirReport();
    ASSERT_EQ(failure([&] { EXPECT_TRUE(r->CloseDoc()); }), QString());
    EXPECT_EQ(get(QStringLiteral("select status from scs_report_to_airline where scs_report_to_airline_id = 9701")).toInt(), 2);
    const QStringList docs = documents();
    ASSERT_EQ(docs.size(), 1);
    std::unique_ptr<TpdBSODocOutNew> doc(static_cast<TpdBSODocOutNew *>(
        TPDObject::CreateById(&TpdBSODocOutNew::staticMetaObject, db, VariantToObjectID(docs.first()))));
    EXPECT_EQ(doc->DocID(), id(Report));
    EXPECT_EQ(doc->NumReg(), 7);
    EXPECT_EQ(doc->Status(), 5);
    EXPECT_EQ(doc->DatReg().toDate(), QDate(2024, 3, 5));
    EXPECT_EQ(doc->CurrencyId(), id(Byn));
    EXPECT_EQ(doc->Info(), QStringLiteral("Док-т № 7 за 05.03.2024"));
    EXPECT_EQ(doc->FlowProcessInID(), id(ProcOut));
    EXPECT_EQ(doc->ReasonWoffID(), id(ReasonSale));
    EXPECT_EQ(doc->OrgSrcID(), id(Org));
    EXPECT_TRUE(doc->PdrSrcID().isNull());
    EXPECT_TRUE(doc->MolSrcID().isNull());
    EXPECT_EQ(doc->PCount(), 4);
    EXPECT_EQ(written(), (QStringList {QStringLiteral("555 200-200"), QStringLiteral("555 100-102")}));
    EXPECT_EQ(table(QStringLiteral("select type_id, cost, org_id, pcount from bso_doc_line "
                                    "where doc_id = ") + docs.first() + QStringLiteral(" order by bso_line_id")),
              (QStringList {QStringLiteral("9211 2.5 9301 1"), QStringLiteral("9211 2.5 9301 3")}));
    // each line names the part of the pack it took
    EXPECT_EQ(get(QStringLiteral("select count(*) from bso_doc_line l join bso_obj_new a on a.obj_id = l.bso_obj_out_id "
                                 "and a.start_num = l.start_num and a.end_num = l.end_num and a.doc_out_id = l.doc_id "
                                 "where l.doc_id = ") + docs.first()).toInt(), 2);
    EXPECT_EQ(packs(), (QStringList {QStringLiteral("555 1-99"), QStringLiteral("555 100-102 out"),
                                     QStringLiteral("555 103-199"), QStringLiteral("555 200-200 out"),
                                     QStringLiteral("555 201-999")}));
    // nothing was committed: the close is the caller's transaction
    rollbackCase();
    EXPECT_EQ(documents(), QStringList());
    EXPECT_EQ(packs(), QStringList {QStringLiteral("555 1-999")});
    EXPECT_EQ(get(QStringLiteral("select status from scs_report_to_airline where scs_report_to_airline_id = 9701")).toInt(), 1);
}

TEST_F(ScsOfficeWriteOff, TheInfoNamesTheDayOrThePeriodOfTheReport)
{
    const struct
    {
        const char *from;
        const char *info;
    } cases[] = {
        {nullptr, "Док-т № 7 за 05.03.2024"},
        {"2024-03-01", "Док-т № 7 за период 01.03.2024-05.03.2024"},
    };
    for (const auto &c : cases) {
        addReport(7, "2024-03-05", c.from);
        addSales({{150}});
        addPacks({{"555", 100, 199}});
        const TObjectID doc = exportRun("WriteOffSales");
        EXPECT_EQ(get(QStringLiteral("select info from bso_doc_new where bso_doc_id = ") + IDToStr(doc)).toString(),
                  QString::fromUtf8(c.info));
        EXPECT_EQ(get(QStringLiteral("select dat_reg from bso_doc_new where bso_doc_id = ") + IDToStr(doc))
                      .toDateTime()
                      .date(),
                  QDate(2024, 3, 5));
        rollbackCase();
    }
}

TEST_F(ScsOfficeWriteOff, OneDocumentPerCashierWithItsSubDivisionTheSecondAnswered)
{
    addReport();
    addSales({{101, "555", Mol2, Pdr2}, {100}, {103}, {102, "555", Mol2, Pdr2}});
    addPacks({{"555", 1, 100}, {"555", 103, 103}, {"555", 101, 102, Mol2, Pdr2}});
    const TObjectID result = exportRun("WriteOffSalesMol");
    EXPECT_EQ(table(QStringLiteral("select mol_src_id, pdr_src_id, org_src_id, pcount, status from bso_doc_new "
                                   "where doc_id = 9701 order by bso_doc_id")),
              (QStringList {QStringLiteral("9571 9401 9301 2 5"), QStringLiteral("9572 9402 9301 2 5")}));
    EXPECT_EQ(written(), (QStringList {QStringLiteral("9571: 555 103-103"), QStringLiteral("9571: 555 100-100"),
                                       QStringLiteral("9572: 555 101-102")}));
    // the lines of a cashier's document are written off the cashier
    EXPECT_EQ(table(QStringLiteral("select distinct l.mol_id, l.pdr_id from bso_doc_line l join bso_doc_new d "
                                    "on d.bso_doc_id = l.doc_id where d.doc_id = 9701 order by 1")),
              (QStringList {QStringLiteral("9571 9401"), QStringLiteral("9572 9402")}));
    EXPECT_EQ(result.toDouble(), documents().last().toDouble());
}

TEST_F(ScsOfficeWriteOff, AFailingWriteOffLeavesNothingOfTheClose)
{
    for (const char *proc : {"WriteOffSales", "WriteOffSalesMol"}) {
        addReport();
        // the first range goes through, the second finds its pack written off
        addSales({{100}, {101}, {150}, {151}});
        addPacks({{"555", 1, 120}, {"555", 121, 199, Mol, Pdr, "2024-03-01", true}});
        exportOnClose(db, proc);
        db->Commit();
        const QStringList before = packs();
        auto r = kassirReport();
        const QString error = failure([&] { r->CloseDoc(); });
        db->Rollback(); // what the caller of a failed close does
        db->ClearCaches();
        EXPECT_EQ(error, QStringLiteral("По выбранным бланкам существует движение. №№121-199")) << proc;
        EXPECT_EQ(documents(), QStringList()) << proc;
        EXPECT_EQ(get(QStringLiteral("select count(*) from bso_doc_line")).toInt(), 2) << proc;
        EXPECT_EQ(packs(), before) << proc;
        EXPECT_EQ(get(QStringLiteral("select status from scs_report_to_airline where scs_report_to_airline_id = 9701")).toInt(),
                  1)
            << proc;
        run(db, QStringLiteral("delete from flow_process_out where id = 9299"));
        for (const char *table : {"bso_obj_new", "bso_doc_line", "bso_doc_new", "scs_sale", "scs_report_to_airline"})
            run(db, QStringLiteral("delete from ") + QLatin1String(table));
        db->Commit();
        db->ClearCaches();
    }
}

// --- two desks ------------------------------------------------------------------------------------

// Two desks on the private Firebird server, on a copy of the suite's database.
class ScsOfficeWriteOffTwoDesks : public ScsOfficeWriteOff
{
protected:
    void SetUp() override
    {
        ScsOfficeWriteOff::SetUp();
        const FbTestServer::Status status = server.start();
        if (status == FbTestServer::Status::NotInstalled)
            GTEST_SKIP() << "no Firebird server installed";
        ASSERT_EQ(status, FbTestServer::Status::Running) << server.errorString().toStdString();
        copy = server.databaseName(s_db->freshCopy());
    }
    TSDIBSession *desk(const QString &user)
    {
        auto *s = static_cast<TSDIBSession *>(TSDIBObjectFactory::Instance()->CreateSession());
        s->ConnectParams = QStringList {QStringLiteral("SQL Dialect=3"), QStringLiteral("LOCAL CHARSET=WIN1251"),
                                        QStringLiteral("USER NAME=SYSDBA"), QStringLiteral("PASSWORD=") + server.password(),
                                        QStringLiteral("REMOTE DATABASE=") + copy};
        s->UserName = user;
        s->Connect();
        return s;
    }

    FbTestServer server;
    QString copy;
};

TEST_F(ScsOfficeWriteOffTwoDesks, APackTheOtherDeskHoldsIsRefusedAndTheCloseWritesNothing)
{
    TSDIBSession *mine = desk(QStringLiteral("KASSIR"));
    TSDIBSession *theirs = desk(QStringLiteral("DESK2"));
    db = mine;
    SetNdeCurrencyID(mine, id(Byn));
    addReport();
    // the first range is written off before the second finds its pack held
    addSales({{100}, {101}, {150}, {151}});
    addPacks({{"555", 1, 120}, {"555", 121, 199}});
    exportOnClose(mine, "WriteOffSales");
    mine->Commit();
    const QStringList before = packs();

    // the other desk holds the second pack, as its own write-off does while it takes it
    const TObjectID held = VariantToObjectID(get(QStringLiteral("select obj_id from bso_obj_new where start_num = 121")));
    std::unique_ptr<TpdBSOObjNew> theirPack(
        static_cast<TpdBSOObjNew *>(TPDObject::CreateById(&TpdBSOObjNew::staticMetaObject, theirs, held)));
    theirPack->LockOrFail();

    auto r = kassirReport();
    const QString error = failure([&] { r->CloseDoc(); });
    mine->Rollback();
    mine->ClearCaches();
    EXPECT_EQ(error, LockTexts().Locked);
    EXPECT_EQ(documents(), QStringList());
    EXPECT_EQ(packs(), before);
    EXPECT_EQ(get(QStringLiteral("select status from scs_report_to_airline where scs_report_to_airline_id = 9701")).toInt(), 1);

    // once the other desk lets go, the same close writes the blanks off
    theirs->Rollback();
    auto again = kassirReport();
    EXPECT_EQ(failure([&] { again->CloseDoc(); }), QString());
    mine->Commit();
    QStringList lines = written();
    lines.sort(); // after a rolled-back attempt the line ids need not rise in the order written
    EXPECT_EQ(lines, (QStringList {QStringLiteral("555 100-101"), QStringLiteral("555 150-151")}));
    EXPECT_EQ(get(QStringLiteral("select status from scs_report_to_airline where scs_report_to_airline_id = 9701")).toInt(), 2);
}

} // namespace scs_office_writeoff_tests
