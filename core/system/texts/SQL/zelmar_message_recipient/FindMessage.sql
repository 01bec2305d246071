// The unread messages of a user, newest first, with the text and title of each message.
Result = 'select r.*, m.content, m.info from zelmar_message_recipient r '
       + 'join zelmar_message m on m.zelmar_message_id = r.zelmar_message_id '
       + 'where r.user_recipient_id = :UserID and r.dat is null '
       + 'order by m.dat_receive desc, r.zelmar_message_recipient_id desc';
