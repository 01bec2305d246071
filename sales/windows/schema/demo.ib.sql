/* The payment codes of the reservation systems among the reference books (the node the ticket
   imports open when a code is unknown), each mapped to a demo payment type. */
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-11013, -900001, 'Коды типов оплат', 'TFormScsTypePayCode', 'scs_sp_.bpl', 11013, 81);
INSERT INTO scs_type_pay_code (scs_type_pay_code_id, cod, scs_type_pay_id) VALUES (-1, 'CASH', -1);
INSERT INTO scs_type_pay_code (scs_type_pay_code_id, cod, scs_type_pay_id) VALUES (-2, 'CC', -2);
INSERT INTO scs_type_pay_code (scs_type_pay_code_id, cod, scs_type_pay_id) VALUES (-3, 'INV', -3);
INSERT INTO scs_type_pay_code (scs_type_pay_code_id, cod, scs_type_pay_id) VALUES (-4, 'EX', -4);
