// The document lines naming exactly the range StartNum..EndNum.
Result = 'select * from bso_doc_line where start_num = :StartNum and end_num = :EndNum';
