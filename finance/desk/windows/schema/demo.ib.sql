/* The finance desk's folder "Финансы" in the demo tree, a node per window (id minus its number),
   the rights of the administrators, and demo rows of its books. */
INSERT INTO tree (tree_id, parent_id, name, num, forder, icon_id) VALUES (-930000, -1, 'Финансы', 0, 340, 0);
INSERT INTO tree_rights (id, group_id, tree_id, enabled, fadmin, only_own) VALUES (-930000, -2, -930000, '1', '1', '0');
/* Every user works in the folder, and its lists read the rows the administrator entered. */
INSERT INTO tree_rights (id, group_id, tree_id, enabled, fadmin, only_own) VALUES (-930999, -10, -930000, '1', '0', '0');
INSERT INTO tree_rights_add (id, parent_id, group_id, r, w) VALUES (-930998, -930000, -1, '1', '1');
INSERT INTO tree_rights_add (id, parent_id, group_id, r, w) VALUES (-930999, -930999, -1, '1', '1');
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-12063, -930000, 'Полученные услуги', 'TFormFinRaboty', 'sprstd_fin_.bpl', 12063, 1);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-12034, -930000, 'Оказанные услуги', 'TFormFinUslugi', 'sprstd_fin_.bpl', 12034, 2);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-11001, -930000, 'Услуги', 'TFormScsSpUslugi', 'scs_sp_.bpl', 11001, 3);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-12039, -930000, 'Дополнительные аналитики', 'TFormFinAnalytics', 'fin_.bpl', 12039, 4);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-12015, -930000, 'Финансовые статьи', 'TFormFinArticle', 'sprstd_fin_.bpl', 12015, 5);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-12004, -930000, 'План счетов', 'TFormBalanceArticle', 'fin_.bpl', 12004, 6);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-12002, -930000, 'План счетов для проводок', 'TFormWireBalanceArticle', 'sprstd_fin_.bpl', 12002, 7);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-1244, -930000, 'Настройка банка', 'TFormBankService', 'sprstd_fin_.bpl', 1244, 8);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-12003, -930000, 'Основания', 'TFormFinContractParented', 'sprstd_fin_.bpl', 12003, 9);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-12086, -930000, 'Собственные организации', 'TFormMainOrg', 'sprstd_fin_.bpl', 12086, 10);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-12071, -930000, 'Баланс с организацией', 'TFormMoneyControl', 'sprstd_fin_.bpl', 12071, 11);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-6045, -930000, 'ТМЦ', 'TFormTmc', 'sprstd_fin_.bpl', 6045, 12);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-1249, -930000, 'Аналитики', 'TFormWireNSIDict', 'sprstd_fin_.bpl', 1249, 13);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-12042, -930000, 'Настройка Банк/Касса', 'TFormConstBankKassa', 'fin_.bpl', 12042, 14);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-12050, -930000, 'Константы финансового учёта', 'TFormFinConstants', 'fin_.bpl', 12050, 15);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-12032, -930000, 'Таблица баланса', 'TFormFinDebt', 'fin_.bpl', 12032, 16);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-19137, -930000, 'Типы скидок', 'TFormFinDiscountType', 'fin_.bpl', 19137, 17);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-12026, -930000, 'Экспорт финансовых документов', 'TFormFinDocReestr', 'fin_optional_.bpl', 12026, 18);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-18004, -930000, 'Договоры предприятия', 'TFormFinEntContract', 'fin_ent_.bpl', 18004, 19);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-12014, -930000, 'Основания (список)', 'TFormFinFoundation', 'fin_.bpl', 12014, 20);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-12037, -930000, 'Дополнительные аналитики отчетов', 'TFormFinAnalitica', 'fin_.bpl', 12037, 21);
/* Services received: a root folder and two services under it. */
INSERT INTO fin_raboty (fin_raboty_id, parent_id, type_zap, kod, name) VALUES (-930001, NULL, 1, '1', 'Полученные услуги');
INSERT INTO fin_raboty (fin_raboty_id, parent_id, type_zap, kod, name) VALUES (-930002, -930001, 0, '1:02', 'Аренда');
/* Financial articles: an income folder with two articles. */
INSERT INTO fin_article (fin_article_id, parent_id, type_zap, kod, name, znak) VALUES (-930011, NULL, 1, '1', 'Статьи', 1);
INSERT INTO fin_article (fin_article_id, parent_id, type_zap, kod, name, znak) VALUES (-930012, -930011, 0, '1:02', 'Выручка', 1);
INSERT INTO fin_article (fin_article_id, parent_id, type_zap, kod, name, znak) VALUES (-930013, -930011, 0, '1:03', 'Комиссия', 1);
/* The chart of accounts: a root folder and two accounts, each its own general-ledger account.
   The accounting entries' demo has its own 50, 60, 62 and 90: the codes here are others, as a
   code of the chart is unique. */
INSERT INTO fin_balance_article (balance_article_id, parent_id, type_zap, kod, name, account_gl_book, currency)
  VALUES (-930021, NULL, 1, '1', 'План счетов', '1', 'F');
INSERT INTO fin_balance_article (balance_article_id, parent_id, type_zap, kod, name, account_gl_book, currency)
  VALUES (-930022, -930021, 0, '51', 'Расчетный счет', '51', 'F');
INSERT INTO fin_balance_article (balance_article_id, parent_id, type_zap, kod, name, account_gl_book, currency)
  VALUES (-930023, -930021, 0, '52', 'Валютный счет', '52', 'T');
/* Grounds and analytic dictionaries. */
INSERT INTO fin_foundation (fin_foundation_id, name) VALUES (-930031, 'Договор поставки');
INSERT INTO wire_nsi (wire_nsi_id, parent_id, kod, name, not_active) VALUES (-930041, NULL, 'ORG', 'Контрагенты', 0);
INSERT INTO wire_nsi (wire_nsi_id, parent_id, kod, name, not_active) VALUES (-930042, -930041, '1', 'Поставщики', 0);
/* Discount types: one for clients. */
INSERT INTO fin_discount_type (fin_discount_type_id, kod, description, discount_type, percent, psum)
  VALUES (-930051, '1', 'Постоянным клиентам', 1, 5, 0);
/* Goods: a root folder and one article of goods. */
INSERT INTO tmc (tmc_id, parent_id, type_zap, num, name, short_name, average_cost) VALUES (-930061, NULL, 1, '1', 'ТМЦ', 'ТМЦ', 'F');
INSERT INTO tmc (tmc_id, parent_id, type_zap, num, name, short_name, average_cost) VALUES (-930062, -930061, 0, 'A-1', 'Бумага', 'Бумага', 'F');
/* Services rendered and the ticket office's services. */
INSERT INTO fin_uslugi (fin_uslugi_id, kod, name, percent_nds) VALUES (-930071, '1', 'Консультация', 20);
INSERT INTO scs_sp_uslugi (scs_sp_uslugi_id, kod, name, percent_nds, psum, currency_id) VALUES (-930072, 'SRV', 'Сервисный сбор', 0, 10, -1);
/* Additional analytics of the entries and of the reports. */
INSERT INTO fin_analytics (fin_analytics_id, kod, name, ftype, fin_article_id) VALUES (-930081, '1', 'Проект', 'P', -930012);
INSERT INTO fin_analitica (fin_analitica_id, kod, name, ftype) VALUES (-930082, '1', 'Регион', 'R');
/* A bank/cash service: the bank in roubles on account 51. */
INSERT INTO bank_service (bank_service_id, currency_id, balance_article_id, bank_acc_id, type_zap) VALUES (-930091, -1, -930022, NULL, 1);
/* The contract of the demo agent and its open debt record in the balance table. */
INSERT INTO fin_contract (contract_id, type_zap, name, org_id, org_kontr_id, dat, dat_beg, dat_end, num_contract, currency_id)
  VALUES (-930101, 0, 'Договор поставки', -913001, -913001, '2024-01-01', '2024-01-01', '1899-12-30', '1/24', -1);
INSERT INTO money_control (money_control_id, org_id, contract_id, currency_id, type_dk, x, psum_account, psum_ost, num_doc, dat_invoice)
  VALUES (-930111, -913001, -930101, -1, 1, 0, 100, 100, '1', '2024-02-01');
/* The demo agent is the own organisation, in roubles. */
INSERT INTO main_org (main_org_id, org_id, storage_num, use_nds, currency_id, type_message, course, dostavka, use_ved)
  VALUES (-930121, -913001, 1, 1, -1, 0, 1, 0, 0);
/* The business processes of the two document lists of the folder, each with a document in work:
   a register of the exported documents of this month and an enterprise contract of the agent. */
INSERT INTO flow_process_in (id, form, kod, name, pd_class, is_loged, not_close, is_mark_delete, is_auto, tree_id,
  tree_num)
  VALUES (-930131, 'TFormFinDocReestrDlg', 'FINREESTR', 'Экспорт финансовых документов', 'TpdFinDocReestr', 0, 0, 0, 0,
  -12026, 12026);
INSERT INTO flow_process_in (id, form, kod, name, pd_class, is_loged, not_close, is_mark_delete, is_auto, tree_id,
  tree_num)
  VALUES (-930132, '', 'FINENTCONTR', 'Договоры предприятия', 'TpdFinEntContract', 0, 0, 0, 0, -18004, 18004);
INSERT INTO fin_doc_reestr (doc_reestr_id, status, flow_process_in_id, num, dat, dat_begin, dat_end, info)
  VALUES (-930141, 1, -930131, 1, CURRENT_DATE, CURRENT_DATE, CURRENT_DATE, 'Реестр месяца');
INSERT INTO fin_ent_contract (fin_ent_contract_id, status, flow_process_in_id, num, org_id, name, dat_beg, dat_end,
  dat_reg, contract_id)
  VALUES (-930142, 1, -930132, 1, -913001, 'Договор поставки', '2024-01-01', '2024-12-31', '2024-01-01', -930101);
