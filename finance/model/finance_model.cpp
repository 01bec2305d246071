// Registration of the finance classes.
#include "finance_model.h"

#include "fin_account_classes.h"
#include "fin_act_sverki.h"
#include "fin_avans_report.h"
#include "fin_kassa.h"
#include "fin_rep_money_rest.h"
#include "fin_rep_mcosv.h"
#include "fin_rep_analysis.h"
#include "fin_kurs_razn.h"
#include "fin_salary.h"
#include "fin_balance.h"
#include "fin_contract.h"
#include "fin_dm_sql_connected_filter.h"
#include "fin_doc_classes.h"
#include "fin_dm_sql_discount_type.h"
#include "fin_dm_sql_foundation.h"
#include "fin_dm_sql_tov_type_cost.h"
#include "fin_dm_sql_raboty.h"
#include "fin_dm_sql_saldo.h"
#include "fin_dm_sql_smeta.h"
#include "fin_dm_sql_spravka.h"
#include "fin_dm_sql_type_calc.h"
#include "fin_dm_sql_type_cost.h"
#include "fin_dm_sql_uslugi.h"
#include "fin_ent_classes.h"
#include "fin_money_control.h"
#include "fin_money_doc.h"
#include "fin_money_doc2_kinds.h"
#include "fin_money_fine.h"
#include "fin_pd_analytics.h"
#include "fin_pd_balance_accounts.h"
#include "fin_pd_balance_settings.h"
#include "fin_pd_saldo.h"
#include "fin_pd_services.h"
#include "fin_pd_small_books.h"
#include "fin_pd_spravka.h"
#include "fin_primary_doc.h"
#include "scs_dm_sql_sp_uslugi.h"
#include "scs_dm_sql_type_pay.h"
#include "sprstd_fin_dm_sql_analitica.h"
#include "sprstd_fin_dm_sql_analytics.h"
#include "sprstd_fin_dm_sql_bank_serv.h"
#include "sprstd_fin_dm_sql_contract.h"
#include "sprstd_fin_dm_sql_main_org.h"
#include "sprstd_fin_dm_sql_tmc.h"
#include "sprstd_fin_dm_sql_wire_nsi.h"
#include "fin_dm_sql_money_control.h"
#include "fin_dm_sql_money_doc.h"
#include "fin_dm_sql_money_oborot.h"
#include "fin_pd_article.h"
#include "fin_pd_balance_article.h"
#include "fin_pd_money_doc.h"
#include "fin_pd_money_oborot.h"
#include "sprstd_fin_dm_sql_article.h"
#include "sprstd_fin_dm_sql_balance_article.h"
#include "sprstd_fin_dm_sql_wire_balance_article.h"

#include <core/sql/sql_factory.h>

// Announces the finance classes to the class registry in two stages. A local table holds a class,
// a caption and a mapper per row, and one loop hands the rows to RegisterClassOnce in table order;
// nine helper functions then register further groups. No result is returned or checked and nothing
// is caught here, so an exception in one step leaves the later steps undone. The function keeps no
// state of its own: avoiding double entries on a repeated call is left to RegisterClassOnce and to
// the helpers.
void RegisterFinanceModelClasses()
{
    // The array takes its size from the rows, so a class is added by adding a row, with no count
    // to keep in step. The order of the values in a row matters: class and mapper are both given
    // as the address of a staticMetaObject, so the compiler would accept them exchanged. The
    // pointers lead to objects and literals of static lifetime and stay valid after this local
    // table is gone.
    const struct
    {
        // No class stands in the table twice, whereas a mapper may, so the rows are told apart by
        // this value and not by the other two.
        TPDClass cls;
        // UTF-8 bytes, made into a QString only in the loop. A caption is no key: TpdBalance and
        // TpdBalanceExt share one, and two rows carry just "!".
        const char *caption;
        // Null for a class registered without a mapper, as with the turnover sheet and account
        // analysis reports. A row that left this value out would still compile and get null too,
        // because aggregate initialisation zeroes the missing members. One mapper can serve two
        // classes: TpdFinMoneyConv and TpdFinMoneyConv2 both name TdmFinMoneyConv, so a change to
        // that mapper has to suit both.
        const QMetaObject *mapper;
    } classes[] = {
        {&TpdContract::staticMetaObject, "Договор", &TSQLContract::staticMetaObject},
        {&TpdMoneyControl::staticMetaObject, "Контроль задолженности", &TdmMoneyControl::staticMetaObject},
        {&TpdFinMoneyFineDoc::staticMetaObject, "Пеня", &TdmFinMoneyFineDoc::staticMetaObject},
        {&TpdFinMoneyFineLine::staticMetaObject, "Линия пени", &TdmFinMoneyFineLine::staticMetaObject},
        // Primary documents, their lines and operation types, and the balance records.
        {&TpdPrimaryDoc::staticMetaObject, "Первичный документ", &TSQLpdPrimaryDoc::staticMetaObject},
        {&TpdPrimaryDocDetail::staticMetaObject, "Линии первичного документа",
         &TSQLPrimaryDocDetail::staticMetaObject},
        {&TpdPrimaryDocDetailRep::staticMetaObject, "Линии первичного документа",
         &TSQLPrimaryDocDetail::staticMetaObject},
        {&TpdPrimaryDocArticle::staticMetaObject, "Статьи первичного документа",
         &TSQLPrimaryDocArticle::staticMetaObject},
        {&TpdBalance::staticMetaObject, "Фин баланс", &TSQLBalance::staticMetaObject},
        {&TpdBalanceExt::staticMetaObject, "Фин баланс", &TSQLBalance::staticMetaObject},
        // Balance settings and rules, and the finance business process.
        {&TpdBalanceSetting::staticMetaObject, "Настройка формирования баланса",
         &TSQLBalanceSetting::staticMetaObject},
        {&TpdBalanceRule::staticMetaObject, "!", &TSQLBalanceRule::staticMetaObject},
        {&TpdFinProcessIn::staticMetaObject, "Бизнес процессы", &TSQLpdFinProcessIn::staticMetaObject},
        {&TpdActSverkiDoc::staticMetaObject, "Акт сверки", &TdmActSverkiDoc::staticMetaObject},
        {&TpdActSverkiLine::staticMetaObject, "Линии акта сверки", &TdmActSverkiLine::staticMetaObject},
        {&TpdFinActSverkiDocOborot::staticMetaObject, "Оборотные линии акта сверки",
         &TdmFinActSverkiDocOborot::staticMetaObject},
        {&TpdFinRepMCOSVWork::staticMetaObject, "Оборотно-сальдовая ведомость", nullptr},
        {&TpdFinRepMCOSVSaldo::staticMetaObject, "Оборотно-сальдовая ведомость", &TdmFinRepMcosvSaldo::staticMetaObject},
        {&TpdFinRepMCOSV::staticMetaObject, "Оборотно-сальдовая ведомость", nullptr},
        {&TpdRepAnalysis::staticMetaObject, "Анализ счета", nullptr},
        {&TpdRepAnalysisLine::staticMetaObject, "Линии анализа счета", nullptr},
        {&TpdRepAnalysisKart::staticMetaObject, "Анализ счета", nullptr},
        {&TpdFinKursRaznDoc::staticMetaObject, "Документ расчёта курсовой разницы", &TdmFinKursRaznDoc::staticMetaObject},
        {&TpdFinKursRaznLine::staticMetaObject, "Линия документа расчета курсовой разницы",
         &TdmFinKursRaznLine::staticMetaObject},
        {&TpdFinKursRaznDocCurr::staticMetaObject, "Документ расчёта курсовой разницы",
         &TdmFinKursRaznDocCurr::staticMetaObject},
        {&TpdFinKursRaznDocAccount::staticMetaObject, "Документ расчёта курсовой разницы",
         &TdmFinKursRaznDocAccount::staticMetaObject},
        {&TpdFinKursRaznService::staticMetaObject, "Сервис курсовой разницы", &TdmFinKursRaznService::staticMetaObject},
        // The finance reference books.
        {&TpdRaboty::staticMetaObject, "Услуги", &TSQLRaboty::staticMetaObject},
        {&TpdFinUslugi::staticMetaObject, "Услуги", &TdmFinUslugi::staticMetaObject},
        {&TpdScsSpUslugi::staticMetaObject, "Услуга", &TdmScsSpUslugi::staticMetaObject},
        {&TpdTypePay::staticMetaObject, "Тип платежа", &TSQLpdTypePay::staticMetaObject},
        {&TpdFinAnalytics::staticMetaObject, "Аналитики", &TdmFinAnalytics::staticMetaObject},
        {&TpdFinAnalitica::staticMetaObject, "Аналитики", &TdmFinAnalitica::staticMetaObject},
        {&TpdBankServ::staticMetaObject, "Сервис по задаче банк-касса", &TdmBankServ::staticMetaObject},
        {&TpdMainOrg::staticMetaObject, "Справочник собственных организаций", &TdmMainOrg::staticMetaObject},
        {&TpdTmc::staticMetaObject, "ТМЦ", &TdmTmc::staticMetaObject},
        {&TpdWireNsi::staticMetaObject, "Справочники", &TdmWireNsi::staticMetaObject},
        // The balance query and the small finance tables.
        {&TpdSaldo::staticMetaObject, "Сальдо", &TdmSaldo::staticMetaObject},
        {&TpdConnectedFilter::staticMetaObject, "!", &TdmConnectedFilter::staticMetaObject},
        {&TpdFinSmeta::staticMetaObject, "Смета расходов", &TdmFinSmeta::staticMetaObject},
        {&TpdFinSpravkaDoc::staticMetaObject, "Справка", &TdmFinSpravkaDoc::staticMetaObject},
        {&TpdFinSpravkaLine::staticMetaObject, "Линия справки", &TdmFinSpravkaLine::staticMetaObject},
        {&TpdFinTypeCalc::staticMetaObject, "Типы финансовых расчётов (учетные операции)",
         &TdmFinTypeCalc::staticMetaObject},
        {&TpdFinTypeCost::staticMetaObject, "Типы цен", &TdmFinTypeCost::staticMetaObject},
        // The turnover register, the money documents, the articles and the balance articles.
        {&TpdFinMoneyOborot::staticMetaObject, "Обороты", &TdmFinMoneyOborot::staticMetaObject},
        {&TpdFinMoneyDoc2::staticMetaObject, "Разноска", &TdmFinMoneyDoc2::staticMetaObject},
        {&TpdFinMoneyConv::staticMetaObject, "Документ по конвертации", &TdmFinMoneyConv::staticMetaObject},
        {&TpdFinMoneyConv2::staticMetaObject, "Документ по конвертации2", &TdmFinMoneyConv::staticMetaObject},
        {&TpdArticle::staticMetaObject, "Финансовые статьи", &TSQLArticle::staticMetaObject},
        {&TpdBalanceArticle::staticMetaObject, "Статьи баланса", &TSQLBalanceArticle::staticMetaObject},
        {&TpdWireBalanceArticle::staticMetaObject, "Счета для проводок", &TdmWireBalanceArticle::staticMetaObject},
        // The small books of the enterprise module; the discount types have no caption.
        {&TpdFinEntTypeCost::staticMetaObject, "Тип цены", &TdmTovTypeCost::staticMetaObject},
        {&TpdFinDiscountType::staticMetaObject, "Типы скидок", &TdmFinDiscountType::staticMetaObject},
        {&TpdFinFoundation::staticMetaObject, "Основания", &TdmFinFoundation::staticMetaObject},
    };
    // The captions hold Cyrillic letters, so their encoding has to be named: "Пеня" is 4 letters
    // but 8 bytes in UTF-8, and read as Latin-1 it would become 8 wrong characters. A null mapper
    // is passed on as it is.
    for (const auto &c : classes)
        RegisterClassOnce(c.cls, QString::fromUtf8(c.caption), c.mapper);
    // The table's classes are already registered when the first helper starts. The helpers run on
    // every call with no guard here, so each must itself skip what it has registered before; one
    // that added entries unconditionally would break the header's promise about a second call.
    RegisterFinanceEnterpriseClasses();
    RegisterFinanceMoneyDocClasses();
    RegisterFinanceDocClasses();
    RegisterFinanceAllocationClasses();
    RegisterFinanceCashClasses();
    RegisterFinanceAvansClasses();
    RegisterFinanceRestsReportClasses();
    RegisterFinanceAccountClasses();
    RegisterFinanceSalaryClasses();
}
