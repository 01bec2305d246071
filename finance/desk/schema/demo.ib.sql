/* The finance desk's business processes of money documents with their close procedures
   (type 4) and open procedures (type 3), in the order the engine runs them (by id): the cash
   documents on persons and organisations, salary payments, advance reports, bank statements
   with penalties, allocations, cash orders, card receipts and WebPay statements. */
INSERT INTO flow_process_in (id, kod, name, pd_class, is_loged, not_close, is_mark_delete, is_auto)
  VALUES (-931001, 'FINKASSAMOLOUT', 'Касса (выб) МОЛ', 'TpdKassa', 0, 0, 0, 0);
INSERT INTO flow_process_out (id, type_object, process_in_id, name, proc_export, disable)
  VALUES (-931999, 4, -931001, 'Закрытие работы с касса (выб) МОЛ', 'CloseKassaOutMol', 0);
INSERT INTO flow_process_out (id, type_object, process_in_id, name, proc_export, disable)
  VALUES (-931998, 3, -931001, 'Возобновление работы с отчетом кассира', 'OpenKassaDocMol', 0);
INSERT INTO flow_process_in (id, kod, name, pd_class, is_loged, not_close, is_mark_delete, is_auto)
  VALUES (-931002, 'FINKASSAMOLIN', 'Касса (пост) МОЛ', 'TpdKassa', 0, 0, 0, 0);
INSERT INTO flow_process_out (id, type_object, process_in_id, name, proc_export, disable)
  VALUES (-931997, 4, -931002, 'Закрытие работы с касса (пост) МОЛ', 'CloseKassaInMol', 0);
INSERT INTO flow_process_out (id, type_object, process_in_id, name, proc_export, disable)
  VALUES (-931996, 3, -931002, 'Возобновление работы с отчетом кассира', 'OpenKassaDocMol', 0);
INSERT INTO flow_process_in (id, kod, name, pd_class, is_loged, not_close, is_mark_delete, is_auto)
  VALUES (-931003, 'FINKASSAORGOUT', 'Касса (выб) организации', 'TpdKassaInOutOrg', 0, 0, 0, 0);
INSERT INTO flow_process_out (id, type_object, process_in_id, name, proc_export, disable)
  VALUES (-931995, 4, -931003, 'Закрытие работы с касса (выб) орг.', 'CloseKassaOutOrg', 0);
INSERT INTO flow_process_out (id, type_object, process_in_id, name, proc_export, disable)
  VALUES (-931994, 3, -931003, 'Возобновление работы с банковской выпиской', 'OpenFinDoc', 0);
INSERT INTO flow_process_in (id, kod, name, pd_class, is_loged, not_close, is_mark_delete, is_auto)
  VALUES (-931004, 'FINKASSAORGIN', 'Касса (пост) организации', 'TpdKassaInOutOrg', 0, 0, 0, 0);
INSERT INTO flow_process_out (id, type_object, process_in_id, name, proc_export, disable)
  VALUES (-931993, 4, -931004, 'Закрытие работы с касса (пост) орг.', 'CloseKassaInOrg', 0);
INSERT INTO flow_process_out (id, type_object, process_in_id, name, proc_export, disable)
  VALUES (-931992, 3, -931004, 'Возобновление работы с банковской выпиской', 'OpenFinDoc', 0);
INSERT INTO flow_process_in (id, kod, name, pd_class, is_loged, not_close, is_mark_delete, is_auto)
  VALUES (-931005, 'FINSALARY', 'Выплата зарплаты', 'TpdFinMoneyDoc', 0, 0, 0, 0);
INSERT INTO flow_process_out (id, type_object, process_in_id, name, proc_export, disable)
  VALUES (-931991, 4, -931005, 'Закрытие работы с зарплатой', 'CloseSalaryOut', 0);
INSERT INTO flow_process_out (id, type_object, process_in_id, name, proc_export, disable)
  VALUES (-931990, 3, -931005, 'Возобновление работы с банковской выпиской', 'OpenFinDoc', 0);
INSERT INTO flow_process_in (id, kod, name, pd_class, is_loged, not_close, is_mark_delete, is_auto)
  VALUES (-931006, 'FINAVANS', 'Авансовый отчет', 'TpdAvansReport', 0, 0, 0, 0);
INSERT INTO flow_process_out (id, type_object, process_in_id, name, proc_export, disable)
  VALUES (-931989, 4, -931006, 'Закрытие работы с авансовым отчетом', 'CloseAvansReport', 0);
INSERT INTO flow_process_out (id, type_object, process_in_id, name, proc_export, disable)
  VALUES (-931988, 3, -931006, 'Возобновление работы с банковской выпиской', 'OpenFinDoc', 0);
INSERT INTO flow_process_in (id, kod, name, pd_class, is_loged, not_close, is_mark_delete, is_auto)
  VALUES (-931007, 'FINBANKDK', 'Банковская выписка с пеней', 'TpdBankDK', 0, 0, 0, 0);
INSERT INTO flow_process_out (id, type_object, process_in_id, name, proc_export, disable)
  VALUES (-931987, 4, -931007, 'Закрытие работы с банковской выпиской', 'CloseFinMoneyDoc4FineLine', 0);
INSERT INTO flow_process_out (id, type_object, process_in_id, name, proc_export, disable)
  VALUES (-931986, 3, -931007, 'Возобновление работы с пеней', 'OpenFinMoneyDoc4FineLine', 0);
INSERT INTO flow_process_in (id, kod, name, pd_class, is_loged, not_close, is_mark_delete, is_auto)
  VALUES (-931008, 'FINRAZN', 'Разноска', 'TpdFinMoneyDoc2', 0, 0, 0, 0);
INSERT INTO flow_process_out (id, type_object, process_in_id, name, proc_export, disable)
  VALUES (-931985, 4, -931008, 'Проверять суммы в линиях', 'CheckSumInLines', 0);
INSERT INTO flow_process_out (id, type_object, process_in_id, name, proc_export, disable)
  VALUES (-931984, 4, -931008, 'Проверять договор в линиях', 'CheckContract', 0);
INSERT INTO flow_process_out (id, type_object, process_in_id, name, proc_export, disable)
  VALUES (-931983, 4, -931008, 'Закрытие работы с разноской', 'CloseFinMoneyDoc2Org4FineLine', 0);
INSERT INTO flow_process_out (id, type_object, process_in_id, name, proc_export, disable)
  VALUES (-931982, 4, -931008, 'Создавать линии предоплаты', 'CreatePrepayment', 0);
INSERT INTO flow_process_out (id, type_object, process_in_id, name, proc_export, disable)
  VALUES (-931981, 3, -931008, 'Возобновление работы с пеней для орг.', 'OpenFinMoneyDoc2Org4FineLine', 0);
INSERT INTO flow_process_out (id, type_object, process_in_id, name, proc_export, disable)
  VALUES (-931980, 3, -931008, 'Удалить из отчета кассира ', 'OpenFinMoneyDoc2ToKassirDoc', 0);
INSERT INTO flow_process_in (id, kod, name, pd_class, is_loged, not_close, is_mark_delete, is_auto)
  VALUES (-931009, 'FINKASSORD', 'Расходный кассовый ордер', 'TpdFinMoneyDoc2Out', 0, 0, 0, 0);
INSERT INTO flow_process_out (id, type_object, process_in_id, name, proc_export, disable)
  VALUES (-931979, 4, -931009, 'Проверка остатка в кассе ', 'CloseFinKassirOrd', 0);
INSERT INTO flow_process_out (id, type_object, process_in_id, name, proc_export, disable)
  VALUES (-931978, 3, -931009, 'Удалить из отчета кассира ', 'OpenFinMoneyDoc2ToKassirDoc', 0);
INSERT INTO flow_process_in (id, kod, name, pd_class, is_loged, not_close, is_mark_delete, is_auto)
  VALUES (-931010, 'FINCRCHECK', 'Разноска по карточкам', 'TpdFinMoneyDoc2CrCheck', 0, 0, 0, 0);
INSERT INTO flow_process_out (id, type_object, process_in_id, name, proc_export, disable)
  VALUES (-931977, 4, -931010, 'Добавить линии комиссия банка и НДС', 'CloseCreditCheckNds', 0);
INSERT INTO flow_process_out (id, type_object, process_in_id, name, proc_export, disable)
  VALUES (-931976, 3, -931010, 'Удалить доп линии ', 'OpenCreditCheckNds', 0);
INSERT INTO flow_process_in (id, kod, name, pd_class, is_loged, not_close, is_mark_delete, is_auto)
  VALUES (-931011, 'FINWEBPAY', 'Выписка WebPay', 'TpdFinMoneyDoc2CrCheck', 0, 0, 0, 0);
INSERT INTO flow_process_out (id, type_object, process_in_id, name, proc_export, disable)
  VALUES (-931975, 4, -931011, 'Закрытие работы с выпиской WebPay', 'CloseWebPay', 0);
INSERT INTO flow_process_out (id, type_object, process_in_id, name, proc_export, disable)
  VALUES (-931974, 3, -931011, 'Возобновление работы с выпиской WebPay', 'OpenWebPay', 0);
