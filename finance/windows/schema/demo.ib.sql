/* The payment types' list among the reference books (the node the ticket imports open when a
   payment type is unknown), with the types a ticket office takes: cash, card, invoice and exchange. */
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-6037, -900001, 'Типы оплат', 'TFormTypePay', 'scs_.bpl', 6037, 80);
/* Cash is printed on the registrar's receipt; the registrar's demo rows may have added it already,
   and the agent invoice's demo payments the card. */
INSERT INTO scs_type_pay (scs_type_pay_id, kod, code, short_name, name, type_add_inf, is_create_invoice, is_confirm_pay,
  type_kassa_check)
  SELECT -1, 'CA', 1, 'CA', 'Наличные', 0, 0, 0, 1 FROM rdb$database
  WHERE NOT EXISTS (SELECT 1 FROM scs_type_pay WHERE scs_type_pay_id = -1);
INSERT INTO scs_type_pay (scs_type_pay_id, kod, code, short_name, name, type_add_inf, is_create_invoice, is_confirm_pay,
  type_kassa_check)
  SELECT -2, 'CC', 2, 'CC', 'Кредитная карточка', 3, 0, 0, 1 FROM rdb$database
  WHERE NOT EXISTS (SELECT 1 FROM scs_type_pay WHERE scs_type_pay_id = -2);
INSERT INTO scs_type_pay (scs_type_pay_id, kod, code, short_name, name, type_add_inf, is_create_invoice, is_confirm_pay,
  type_kassa_check)
  VALUES (-3, 'IN', 3, 'IN', 'Безналичный расчет', 2, 1, 0, 0);
INSERT INTO scs_type_pay (scs_type_pay_id, kod, code, short_name, name, type_add_inf, is_create_invoice, is_confirm_pay,
  type_kassa_check)
  VALUES (-4, 'EX', 4, 'EX', 'Обмен', 1, 0, 0, 0);
