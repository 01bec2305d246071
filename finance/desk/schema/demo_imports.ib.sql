/* The scheduled statement imports of the finance desk: the CC card and ERIP processes beside the
   card and WebPay processes of the desk's demo, the acquirers, two terminals, the settings the
   imports read, and the three scheduled procedures (run by hand) over the sample folders
   statements/bps, statements/erip and statements/webpay of the program's working folder (their
   sample files are under finance/desk/demo/statements). */
INSERT INTO flow_process_in (id, kod, name, pd_class, is_loged, not_close, is_mark_delete, is_auto)
  VALUES (-943001, 'FINCRCHECKCC', 'Разноска по карточкам (СС)', 'TpdFinMoneyDoc2CrCheck', 0, 0, 0, 0);
INSERT INTO flow_process_out (id, type_object, process_in_id, name, proc_export, disable)
  VALUES (-943011, 4, -943001, 'Добавить линии комиссия банка и НДС', 'CloseCreditCheckNds', 0);
INSERT INTO flow_process_out (id, type_object, process_in_id, name, proc_export, disable)
  VALUES (-943012, 3, -943001, 'Удалить доп линии ', 'OpenCreditCheckNds', 0);
INSERT INTO flow_process_in (id, kod, name, pd_class, is_loged, not_close, is_mark_delete, is_auto)
  VALUES (-943002, 'FINERIP', 'Выписка ЕРИП', 'TpdFinMoneyDoc2CrCheck', 0, 0, 0, 0);
INSERT INTO flow_process_out (id, type_object, process_in_id, name, proc_export, disable)
  VALUES (-943013, 4, -943002, 'Добавить линии комиссия банка и НДС', 'CloseCreditCheckNds', 0);
INSERT INTO flow_process_out (id, type_object, process_in_id, name, proc_export, disable)
  VALUES (-943014, 3, -943002, 'Удалить доп линии ', 'OpenCreditCheckNds', 0);
INSERT INTO org (org_id, name) VALUES (-943201, 'ОАО "Демо-Эквайер"');
INSERT INTO org (org_id, name) VALUES (-943202, 'Расчёт ЕРИП (демо)');
INSERT INTO org (org_id, name) VALUES (-943203, 'Вебпэй (демо)');
INSERT INTO base_nsi (base_nsi_id, table_name, kod, name, nsi_filter_1)
  VALUES (-943101, 'FIN_MONEY_DOC_CONTRACT_INFO', 'DEMO-CK1', 'Терминал интернет-продаж', 'CK');
INSERT INTO base_nsi (base_nsi_id, table_name, kod, name, nsi_filter_1)
  VALUES (-943102, 'FIN_MONEY_DOC_CONTRACT_INFO', 'DEMO-CC1', 'Терминал кассы', 'CC');
INSERT INTO constants (id, kod, indication, fvalue, is_encoded) VALUES (-943301, 'FIN_MONEY_DOC_FLOW_PROC_BPS_ID', 0, '-931010', 0);
INSERT INTO constants (id, kod, indication, fvalue, is_encoded) VALUES (-943302, 'FIN_MONEY_DOC_FLOW_PROC_BPS_CC_ID', 0, '-943001', 0);
INSERT INTO constants (id, kod, indication, fvalue, is_encoded) VALUES (-943303, 'FIN_MONEY_DOC_FLOW_PROC_ERIP_ID', 0, '-943002', 0);
INSERT INTO constants (id, kod, indication, fvalue, is_encoded) VALUES (-943304, 'FIN_MONEY_DOC_FLOW_PROC_WEBPAY_ID', 0, '-931011', 0);
INSERT INTO constants (id, kod, indication, fvalue, is_encoded) VALUES (-943305, 'ORG_ACCOUNT_INET', 0, '-943201', 0);
INSERT INTO constants (id, kod, indication, fvalue, is_encoded) VALUES (-943306, 'ORG_ACCOUNT', 0, '-943201', 0);
INSERT INTO constants (id, kod, indication, fvalue, is_encoded) VALUES (-943307, 'ORG_ACCOUNT_INET2', 0, '-943202', 0);
INSERT INTO constants (id, kod, indication, fvalue, is_encoded) VALUES (-943308, 'ORG_ACCOUNT_INET3', 0, '-943203', 0);
INSERT INTO constants (id, kod, indication, fvalue, is_encoded) VALUES (-943309, 'FIN_MONEY_DOC_ERIP_PERCENT', 0, '1.2', 0);
INSERT INTO constants (id, kod, indication, fvalue, is_encoded) VALUES (-943310, 'FIN_MONEY_DOC_WEBPAY_PERCENT', 0, '2', 0);
INSERT INTO zelmar_update (zelmar_update_id, name, name_rus, ftype, type_proc, minutes, path, sort_index, only_error)
  VALUES (-943401, 'ImportMoneyDocFromBPS', 'Импорт выписки БПС', 0, 1, 60, 'statements/bps', 943401, 1);
INSERT INTO zelmar_update (zelmar_update_id, name, name_rus, ftype, type_proc, minutes, path, sort_index, only_error)
  VALUES (-943402, 'ImportMoneyDocFromErip', 'Импорт выписки Ерип', 0, 1, 60, 'statements/erip', 943402, 1);
INSERT INTO zelmar_update (zelmar_update_id, name, name_rus, ftype, type_proc, minutes, path, sort_index, only_error)
  VALUES (-943403, 'ImportMoneyDocFromWebPay', 'Импорт выписки Web Pay', 0, 1, 60, 'statements/webpay', 943403, 1);
