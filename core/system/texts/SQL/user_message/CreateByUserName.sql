// The notices addressed to a user, in the order they were written.
Result = 'select * from user_message where upper(user_name) = upper(:UserName) order by user_message_id';
