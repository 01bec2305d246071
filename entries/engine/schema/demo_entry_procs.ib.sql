/* Demo rows of the entry procedures: the process "Счета за работы с проводками" posts its
   invoices when they are closed ("CloseToWire") and loses their entries and stored values when
   they are reopened ("OpenForWire"), so "Сформировать проводки" of the closed invoice № 7 makes
   its entry again. */
INSERT INTO flow_process_out (id, type_object, process_in_id, name, proc_export, in_ext, disable, close_doc)
  VALUES (-952001, 4, -951301, 'Создавать проводки', 'CloseToWire', 0, 0, 0);
INSERT INTO flow_process_out (id, type_object, process_in_id, name, proc_export, in_ext, disable, close_doc)
  VALUES (-952002, 3, -951301, 'Удалять проводки', 'OpenForWire', 0, 0, 0);
