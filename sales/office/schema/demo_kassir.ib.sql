/* Demo rows of the cashier's money operations: the business processes a cashier report offers
   among the documents of its sale list (node 10101), each naming its dialog, and the six
   FLOW_FR_MONEY_* settings that give the money operations their pay types. */
INSERT INTO flow_process_in (id, form, kod, name, pd_class, is_loged, not_close, is_mark_delete, is_auto, tree_num)
  VALUES (-914501, 'TFormReportDetailsBaseKassir', 'KASSA_IN', 'Внесение наличных в кассу', 'TpdSaleSP', 1, 0, 0, 0,
  10101);
INSERT INTO flow_process_in (id, form, kod, name, pd_class, is_loged, not_close, is_mark_delete, is_auto, tree_num)
  VALUES (-914502, 'TFormReportDetailsBaseKassirMol', 'KASSA_MOL', 'Внесение наличных кассиром', 'TpdSaleSP', 1, 0, 0,
  0, 10101);
INSERT INTO flow_process_in (id, form, kod, name, pd_class, is_loged, not_close, is_mark_delete, is_auto, tree_num)
  VALUES (-914503, 'TFormReportDetailsBaseKassirMolPay', 'KASSA_PASS', 'Прием/передача между кассирами', 'TpdSaleSP',
  1, 0, 0, 0, 10101);
INSERT INTO flow_process_in (id, form, kod, name, pd_class, is_loged, not_close, is_mark_delete, is_auto, tree_num)
  VALUES (-914511, 'TFormReportDetailsBaseKassirMoney', 'MONEY_S_CA', 'Денежная операция (наличные)', 'TpdSaleSP', 1, 0,
  0, 0, 10101);
INSERT INTO flow_process_in (id, form, kod, name, pd_class, is_loged, not_close, is_mark_delete, is_auto, tree_num)
  VALUES (-914512, 'TFormReportDetailsBaseKassirMoney', 'MONEY_S_CC', 'Денежная операция (карта)', 'TpdSaleSP', 1, 0, 0,
  0, 10101);
INSERT INTO flow_process_in (id, form, kod, name, pd_class, is_loged, not_close, is_mark_delete, is_auto, tree_num)
  VALUES (-914513, 'TFormReportDetailsBaseKassirMoney', 'MONEY_S_IN', 'Денежная операция (безналичный расчет)',
  'TpdSaleSP', 1, 0, 0, 0, 10101);
INSERT INTO flow_process_in (id, form, kod, name, pd_class, is_loged, not_close, is_mark_delete, is_auto, tree_num)
  VALUES (-914514, 'TFormReportDetailsBaseKassirMoneyMol', 'MONEY_R_CA', 'Возврат денежной операции (наличные)',
  'TpdSaleSP', 1, 0, 0, 0, 10101);
INSERT INTO flow_process_in (id, form, kod, name, pd_class, is_loged, not_close, is_mark_delete, is_auto, tree_num)
  VALUES (-914515, 'TFormReportDetailsBaseKassirMoneyMol', 'MONEY_R_CC', 'Возврат денежной операции (карта)',
  'TpdSaleSP', 1, 0, 0, 0, 10101);
INSERT INTO flow_process_in (id, form, kod, name, pd_class, is_loged, not_close, is_mark_delete, is_auto, tree_num)
  VALUES (-914516, 'TFormReportDetailsBaseKassirMoneyMol', 'MONEY_R_IN',
  'Возврат денежной операции (безналичный расчет)', 'TpdSaleSP', 1, 0, 0, 0, 10101);
INSERT INTO constants (id, kod, indication, fvalue, is_encoded) VALUES (-914511, 'FLOW_FR_MONEY_SALE_CA', 0, '-914511', 0);
INSERT INTO constants (id, kod, indication, fvalue, is_encoded) VALUES (-914512, 'FLOW_FR_MONEY_SALE_CC', 0, '-914512', 0);
INSERT INTO constants (id, kod, indication, fvalue, is_encoded) VALUES (-914513, 'FLOW_FR_MONEY_SALE_IN', 0, '-914513', 0);
INSERT INTO constants (id, kod, indication, fvalue, is_encoded) VALUES (-914514, 'FLOW_FR_MONEY_REFUND_CA', 0, '-914514', 0);
INSERT INTO constants (id, kod, indication, fvalue, is_encoded) VALUES (-914515, 'FLOW_FR_MONEY_REFUND_CC', 0, '-914515', 0);
INSERT INTO constants (id, kod, indication, fvalue, is_encoded) VALUES (-914516, 'FLOW_FR_MONEY_REFUND_IN', 0, '-914516', 0);
