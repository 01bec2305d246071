/* Demo rows of the printed sales reports and the cash book's windows, in the folder "Отчеты по
   продажам": the cash-book list on a node that names its class with number 0 (its navigation
   number stays the finance services book, which the finance choosers open by number), the cash
   rows of a day (51096), the operations without a blank (51097) and the sales by bank transfer
   (51047). The cash book's business process (dialog "TFormScsSpKassaBookDlg", its numerator at 1)
   holds one sheet in work of yesterday in USD, still empty: "Сформировать" takes in the USD row
   of Петрова Анна's report of yesterday (50 left). Print forms: the sheet printout on the cash
   book's process, the cashier printout on the cashier reports' process. */
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-941001, -921000, 'Кассовая книга', 'TFormScsSpKassaBook', 'scs_sp_.bpl', 0, 20);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-51096, -921000, 'Кассовая книга за день', 'TFormScsSpKassaBuck', 'scs_sp_.bpl', 51096, 21);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-51097, -921000, 'Отчет по операциям без бланка', 'TFormRepSale', 'scs_sp_.bpl', 51097, 22);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-51047, -921000, 'Продажа по безналичному расчёту', 'TFormRepSpInvoice', 'scs_sp_.bpl', 51047, 23);
INSERT INTO sequences (id, name, fvalue, ftype) VALUES (941001, 'NSCSKASSABOOK', 1, 0);
INSERT INTO flow_process_in (id, form, sequences_id, kod, name, pd_class, is_loged, not_close, is_mark_delete,
  is_auto, tree_id, tree_num)
  VALUES (-941001, 'TFormScsSpKassaBookDlg', 941001, 'SCSKASSABOOK', 'Кассовая книга', 'TpdScsMoneyKassaBook', 0, 0, 0,
  0, -941001, 0);
INSERT INTO scs_money_kassa_book (scs_money_kassa_book_id, status, flow_process_in_id, num, dat, currency_id, course,
  psum_curr_in, psum_curr_oborot_in, psum_curr_oborot_out, psum_curr_out, psum_nde_in, psum_nde_oborot_in,
  psum_nde_oborot_out, psum_nde_out, psum_course_razn, owner)
  VALUES (-941001, 1, -941001, 1, CURRENT_DATE - 1, -2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 'SYSDBA');
/* The print forms of the documents, not windows of their own in the tree. */
INSERT INTO flow_process_out (id, type_object, process_in_id, name, proc_export, in_ext, disable, close_doc)
  VALUES (-941001, 8, -941001, 'Кассовая книга', 'TFormScsSpRepMoneyKassir', 0, 0, 0);
INSERT INTO flow_process_out (id, type_object, process_in_id, name, proc_export, in_ext, disable, close_doc)
  VALUES (-941002, 8, -922501, 'Отчёт кассира', 'TFormRepMoneyKassir', 0, 0, 0);
