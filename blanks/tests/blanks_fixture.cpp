// The blank module's test database.
#include "blanks_fixture.h"

#include <blanks/blanks.h>
#include <blanks/bso_obj.h>

#include <core/model/fw_list.h>
#include <core/sql/sd_query.h>

namespace zelmar::testing {

namespace {

// The rows stand in order of dependence: organisations, desks and people first, then types,
// documents and packs. Pack 9911 (4212345000 to 4212345099, 100 blanks) is the worked split:
// document 9903 moves 4212345010 to 4212345019 out of it, leaving children 9912, 9913 and 9914
// with 10, 10 and 80 blanks. Their sums 10, 10 and 80 add up to the parent's 100, and at rate 3
// the second sums 30, 30 and 240 add up to 300. Tests may rely on these ids, ranges and totals, so
// change them together.
const char *const StockRows = R"(
INSERT INTO org (org_id, name) VALUES (9801, 'АВИАКОМПАНИЯ 555');
INSERT INTO org (org_id, name) VALUES (9802, 'АГЕНТСТВО');
INSERT INTO org (org_id, name) VALUES (9803, 'ДРУГАЯ ОРГАНИЗАЦИЯ');
INSERT INTO pdr (pdr_id, name, org_id) VALUES (9811, 'Касса 1', 9802);
INSERT INTO pdr (pdr_id, name, org_id) VALUES (9812, 'Касса 2', 9802);
INSERT INTO people (id, name) VALUES (9821, 'Иванов И.И.');
INSERT INTO people (id, name) VALUES (9822, 'Петров П.П.');
INSERT INTO employes (id, people_id, pdr_id, is_mol) VALUES (9831, 9821, 9811, 1);
INSERT INTO employes (id, people_id, pdr_id, is_mol) VALUES (9832, 9822, 9812, 1);
INSERT INTO currency (currency_id, kod, name) VALUES (9841, 'USD', 'Доллар США');
INSERT INTO currency (currency_id, kod, name) VALUES (9842, 'BYN', 'Белорусский рубль');
INSERT INTO bso_form (ID, name) VALUES (1, 'Пассажирский билет');
INSERT INTO bso_form (ID, name) VALUES (3, 'Ордер разных сборов (MCO)');
INSERT INTO bso_type (type_id, kod, code, code_sim, name, form_bso_id, count_coupon, kod_avia, org_id)
  VALUES (9851, 'TKT/555', 12, 'TKT', 'Билет 555', 1, 4, '555', 9801);
INSERT INTO bso_type (type_id, kod, code, code_sim, name, form_bso_id, count_coupon, kod_avia, org_id)
  VALUES (9852, 'MCO/555', 13, 'MCO', 'MCO 555', 3, 1, '555', 9801);
INSERT INTO bso_type (type_id, kod, code, code_sim, name, form_bso_id, kod_avia)
  VALUES (9853, 'TKT/777', 14, 'TKT', 'Билет 777', 1, '777');
INSERT INTO sequences (id, name, fvalue, ftype) VALUES (9861, 'BSO_IN_1', 0, 0);
UPDATE bso_doc_type SET sequences_id = 9861 WHERE ID = 1;
INSERT INTO bso_doc (doc_id, status, num_reg, dat_reg, org_id, pdr_tgt_id, mol_tgt_id, pcount, psum_cur, psum_nde,
  currency_id, kurs, doc_type_id) VALUES (9901, 2, 1, '2024-03-01', 9802, 9811, 9831, 100, 100, 300, 9841, 3, 1);
INSERT INTO bso_doc (doc_id, status, num_reg, dat_reg, org_id, doc_type_id)
  VALUES (9902, 1, 2, '2024-03-02', 9802, 1);
INSERT INTO bso_doc (doc_id, status, num_reg, dat_reg, org_id, pdr_src_id, mol_src_id, pdr_tgt_id, mol_tgt_id,
  doc_type_id) VALUES (9903, 2, 3, '2024-03-05', 9802, 9811, 9831, 9812, 9832, -1);
INSERT INTO bso_doc (doc_id, status, num_reg, dat_reg, org_id, doc_type_id)
  VALUES (9904, 1, 4, '2024-03-10', 9802, -1);
INSERT INTO bso_obj (obj_id, kod_avia, start_num, end_num, pcount, type_id, dat_create, doc_create_id, dat_in,
  doc_in_id, dat_out, doc_out_id, range, org_id, pdr_id, mol_id, currency_id, kurs, psum_cur, psum_nde)
  VALUES (9911, '555', 4212345000, 4212345099, 100, 9851, '2024-03-01', 9901, '2024-03-01', 9901, '2024-03-05',
  9903, '4212345010-4212345019', 9802, 9811, 9831, 9841, 3, 100, 300);
INSERT INTO bso_obj (obj_id, kod_avia, start_num, end_num, pcount, type_id, dat_create, doc_create_id, dat_in,
  doc_in_id, parent_id, org_id, pdr_id, mol_id, currency_id, kurs, psum_cur, psum_nde)
  VALUES (9912, '555', 4212345000, 4212345009, 10, 9851, '2024-03-05', 9903, '2024-03-01', 9901, 9911, 9802, 9811,
  9831, 9841, 3, 10, 30);
INSERT INTO bso_obj (obj_id, kod_avia, start_num, end_num, pcount, type_id, dat_create, doc_create_id, dat_in,
  doc_in_id, parent_id, org_id, pdr_id, mol_id, currency_id, kurs, psum_cur, psum_nde, flow_history)
  VALUES (9913, '555', 4212345010, 4212345019, 10, 9851, '2024-03-05', 9903, '2024-03-05', 9903, 9911, 9802, 9812,
  9832, 9841, 3, 10, 30, '
Док. №3 от 05.03.2024');
INSERT INTO bso_obj (obj_id, kod_avia, start_num, end_num, pcount, type_id, dat_create, doc_create_id, dat_in,
  doc_in_id, parent_id, org_id, pdr_id, mol_id, currency_id, kurs, psum_cur, psum_nde)
  VALUES (9914, '555', 4212345020, 4212345099, 80, 9851, '2024-03-05', 9903, '2024-03-01', 9901, 9911, 9802, 9811,
  9831, 9841, 3, 80, 240);
INSERT INTO bso_obj (obj_id, kod_avia, start_num, end_num, pcount, type_id, dat_create, doc_create_id, dat_in,
  doc_in_id, org_id) VALUES (9915, '555', 4212346000, 4212346099, 100, 9851, '2024-03-02', 9902, '2024-03-02', 9902, 9802);
INSERT INTO bso_obj (obj_id, kod_avia, start_num, end_num, pcount, type_id, dat_create, doc_create_id, dat_in,
  doc_in_id, org_id) VALUES (9916, '777', 4212347000, 4212347099, 100, 9853, '2024-03-01', 9901, '2024-03-01', 9901, 9802);
INSERT INTO bso_obj (obj_id, kod_avia, start_num, end_num, pcount, type_id, dat_create, doc_create_id, dat_in,
  doc_in_id, dat_out, doc_out_id, org_id) VALUES (9918, '555', 4212348000, 4212348099, 100, 9851, '2024-03-01', 9901,
  '2024-03-01', 9901, '2024-03-10', 9904, 9802);
INSERT INTO bso_obj (obj_id, kod_avia, start_num, end_num, pcount, type_id, dat_create, doc_create_id, dat_in,
  doc_in_id, org_id) VALUES (9917, 'XXX', 4212349000, 4212349009, 10, 9851, '2024-03-01', 9901, '2024-03-01', 9901, 9802);
INSERT INTO bso_obj (obj_id, kod_avia, start_num, end_num, pcount, type_id, dat_create, doc_create_id, dat_in,
  doc_in_id, dat_out, mol_id) VALUES (9919, '555', 7770000, 7770009, 10, 9852, '2024-03-01', 9901, '2024-03-01', 9901,
  '1899-12-30', 9831);
)";

// Failures to inject: the insert of a pack with control mark 13 starting at 1020 fails; a new-model
// pack starting at 7000 that a fitting cuts while bound loses its line's series.
const char *const FailingInsert = R"(
CREATE EXCEPTION bso_test_failure 'injected failure';
SET TERM ^ ;
CREATE TRIGGER bso_obj_test_failure FOR bso_obj BEFORE INSERT AS
BEGIN
  IF (NEW.control = 13 AND NEW.start_num = 1020) THEN EXCEPTION bso_test_failure;
END^
CREATE TRIGGER bso_obj_new_test_lost FOR bso_obj_new AFTER UPDATE AS
BEGIN
  IF (NEW.start_num = 7000 AND NEW.end_num <> OLD.end_num AND NEW.doc_out_id IS NOT NULL) THEN
    UPDATE bso_doc_line SET series = 'GONE' WHERE bso_line_id = NEW.bso_line_id;
END^
SET TERM ; ^
)";

} // namespace

// Runs once for the whole suite, while SetUp runs before each test.
void BlanksTest::SetUpTestSuite()
{
    // The list is assigned before the base suite setup is called, so it is complete when that
    // setup runs. The assignment replaces earlier content rather than adding to it. The stock rows
    // contain Cyrillic text, hence the explicit UTF-8 decoding.
    moreDdl() = QStringList {QString::fromUtf8(StockRows), QString::fromUtf8(FailingInsert)};
    FlowTest::SetUpTestSuite();
}

void BlanksTest::SetUp()
{
    // The base setup comes first; the blank classes of both models and the module's SQL texts are
    // added on top of it for every test.
    FlowTest::SetUp();
    RegisterBsoClasses();
    RegisterBsoNewClasses();
    // The SQL texts are read from the source tree, so the tests need that folder at run time.
    LoadNamedTextFolder(sourceDir() + QStringLiteral("/blanks/sql/"));
}

// Turns packs into short texts that a test can compare with a literal list. The order of the list
// is kept, nothing is sorted or merged, and an empty list gives an empty result.
QStringList BlanksTest::rangesOf(TPDList *list)
{
    QStringList ranges;
    for (int i = 0; i < list->Count(); ++i) {
        // The cast is unchecked, so the list may hold only TpdBSOObj rows or rows of classes
        // derived from it.
        auto *pack = static_cast<TpdBSOObj *>(list->Item(i));
        // Numbers are held as doubles, and one such as 4212345000 does not fit into 32 bits, so
        // they are converted to 64-bit integers. This also keeps exponents and fractions out of
        // the text.
        const qint64 start = qint64(pack->StartNum());
        const qint64 end = qint64(pack->EndNum());
        // Stock pack 9913 gives "4212345010-4212345019", while a pack that starts and ends at 7
        // gives just "7".
        ranges << (start == end ? QString::number(start) : QStringLiteral("%1-%2").arg(start).arg(end));
    }
    return ranges;
}

// Builds and saves a pack with no parent, held by Ivanov at the first desk. The type and arrival
// arguments are plain row ids, for example 9851 and 9901 from the stock rows. The caller owns the
// returned object.
std::unique_ptr<TpdBSOObj> BlanksTest::rootPack(double start, double end, double sum, qint64 type, qint64 arrival,
                                                TDateTime date)
{
    auto pack = std::make_unique<TpdBSOObj>(session);
    pack->SetBSOTypeID(id(type));
    pack->SetStartNum(start);
    pack->SetEndNum(end);
    pack->SetCurrencyID(id(Usd));
    // The rate is 1 here, unlike the 3 of the stock packs that carry sums, so expected amounts
    // must not be carried over from those rows.
    pack->SetKurs(1);
    pack->SetPSumCur(sum);
    pack->SetOrgID(id(OwnOrg));
    pack->SetPdrID(id(Desk1));
    pack->SetMolID(id(Ivanov));
    // The same document and date serve as creation and as arrival, as in stock pack 9911. A piece
    // left behind by a split differs: 9912 was created by document 9903 but still has 9901 as its
    // arrival.
    pack->SetDocCreateID(id(arrival));
    pack->SetDocInId(id(arrival));
    pack->SetDatCreate(date);
    pack->SetDatIn(date);
    // Saved before it is returned, so a test that changes the pack afterwards has to save it
    // again.
    pack->Save();
    return pack;
}

// Fills the common header of a transfer from Ivanov at the first desk to Petrov at the second. It
// neither sets a document type nor saves, so both are left to the caller.
void BlanksTest::fillDocument(TpdBSODoc *doc, int numReg, TDateTime date, int status)
{
    doc->SetStatus(status);
    doc->SetNumReg(numReg);
    doc->SetDatReg(date);
    doc->SetOrgID(id(OwnOrg));
    doc->SetPdrSrcID(id(Desk1));
    doc->SetMolSrcID(id(Ivanov));
    doc->SetPdrTgtID(id(Desk2));
    doc->SetMolTgtID(id(Petrov));
}

// Collects the row ids in list order, with duplicates kept. Unlike rangesOf it needs no cast to a
// pack, so it works for lists of other persistent objects too.
QList<qint64> BlanksTest::idsOf(TPDList *list)
{
    QList<qint64> ids;
    for (int i = 0; i < list->Count(); ++i)
        ids << list->Item(i)->GetID().toInt();
    return ids;
}

} // namespace zelmar::testing
