// The next value of the sequence named in Name (no row when there is none). The id source
// reads it to learn that the sequence exists and then draws the ids from the same row.
Result = 'select fvalue + 1 from sequences where upper(name) = upper(:Name)';
