/* The baseline of the benchmark: insert and select on the client library's isc_* API alone. */
#include "fbbench_c.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

/* Inserts generated rows into table bench and reads them back through plain isc_* calls, with the
   time each takes. fbb_c_insert and fbb_c_select take the same path: attach, open_statement,
   buffers bound to an XSQLDA, execute, commit, and close_statement at the label done. A status
   vector goes through failed, which writes the message into the result, and the routine then
   returns 0. The table must exist beforehand, and the ten columns must keep the same order in both
   statements and in the sqlvar indexes of fbb_c_insert. */
const char *const fbb_bench_table
    = "CREATE TABLE bench (id INTEGER NOT NULL PRIMARY KEY, cnt INTEGER, big BIGINT,"
      " amount NUMERIC(15,2), rate NUMERIC(18,4), code VARCHAR(10), name VARCHAR(60),"
      " note VARCHAR(100), created TIMESTAMP, changed TIMESTAMP)";

/* The n-th placeholder is sqlvar[n-1] in fbb_c_insert, so a new column needs a placeholder, an
   index there and a larger new_sqlda and nulls array. */
static const char *const insert_sql
    = "insert into bench (id, cnt, big, amount, rate, code, name, note, created, changed)"
      " values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
static const char *const select_sql
    = "select id, cnt, big, amount, rate, code, name, note, created, changed from bench";

/* Days from 17 November 1858, the first day of Firebird dates. */
static ISC_DATE days_from_civil(int y, int m, int d)
{
    /* Counts the year from March, so that a leap day falls at its end and January and February
       belong to the year before. */
    y -= m <= 2;
    /* Division in C rounds toward zero; taking off 399 first makes it round down for negative
       years, so -1 falls in era -1. */
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    /* For 1 March 2010 doy is 0, era 5, yoe 10 and doe 3652; that makes unix_days 14669 and the
       result 55256. */
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const int unix_days = era * 146097 + doe - 719468;
    return (ISC_DATE)(unix_days + 40587); /* 1970-01-01 is day 40587 */
}

static ISC_TIMESTAMP plus_seconds(ISC_DATE day, long long seconds)
{
    ISC_TIMESTAMP ts;
    /* The time part counts ten-thousandths of a second within the day: 90000 seconds give the next
       day and 3600 * 10000. The seconds must not be negative, or the remainder would be too. */
    ts.timestamp_date = day + (ISC_DATE)(seconds / 86400);
    ts.timestamp_time = (ISC_TIME)((seconds % 86400) * 10000);
    return ts;
}

/* Depends on i alone, so repeated runs insert the same rows and a checksum can be compared between
   them. */
void fbb_make_row(int i, FbbRow *row)
{
    row->id = i + 1;
    row->cnt = i % 1000;
    row->big = (long long)i * 1000003LL;
    /* Scaled integers: row 3 holds 375, which is 3.75 in the table. The remainder keeps the amount
       below 1000000.00, starting again from 0 at row 800000. */
    row->amount = ((long long)i * 125) % 100000000LL;
    row->rate = (long long)i * 12345LL;
    snprintf(row->code, sizeof row->code, "K%06d", i);
    snprintf(row->name, sizeof row->name, "Пассажир номер %d", i);
    snprintf(row->note, sizeof row->note, "Рейс Минск — Москва, место %d", i % 300);
    /* One minute apart from 1 March 2010: the rows cross the spring gap of Minsk's clocks. */
    row->created = plus_seconds(days_from_civil(2010, 3, 1), (long long)i * 60);
    row->changed = plus_seconds(days_from_civil(2024, 1, 1), (long long)i * 37);
}

static double now_seconds(void)
{
    /* The monotonic clock does not jump when the system time is set; its values mean something
       only as differences. */
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

static int failed(const ISC_STATUS *status, const char *what, FbbResult *result)
{
    /* A vector reports an error only when it starts with 1 and a nonzero code follows; otherwise
       the result's error text is left as it was. */
    if (status[0] != 1 || status[1] == 0)
        return 0;
    char text[256];
    const ISC_STATUS *p = status;
    size_t used = (size_t)snprintf(result->error, sizeof result->error, "%s:", what);
    /* fb_interpret moves p to the next message and returns 0 after the last. snprintf returns the
       length it wanted, so "used" can pass the buffer's size; the test stops the loop before the
       subtraction below could wrap around. */
    while (fb_interpret(text, sizeof text, &p) > 0 && used < sizeof result->error)
        used += (size_t)snprintf(result->error + used, sizeof result->error - used, " %s", text);
    return 1;
}

static int attach(const char *database, isc_db_handle *db, FbbResult *result)
{
    char dpb[64];
    int n = 0;
    /* The parameter block is a version byte followed by items of tag, length and bytes without a
       terminator. The lengths 6 and 4 must match their texts. UTF8 is the encoding in which
       fbb_make_row builds them. */
    dpb[n++] = isc_dpb_version1;
    dpb[n++] = isc_dpb_user_name;
    dpb[n++] = 6;
    memcpy(dpb + n, "SYSDBA", 6);
    n += 6;
    dpb[n++] = isc_dpb_lc_ctype;
    dpb[n++] = 4;
    memcpy(dpb + n, "UTF8", 4);
    n += 4;
    ISC_STATUS_ARRAY status;
    isc_attach_database(status, 0, database, db, (short)n, dpb);
    return !failed(status, "attach", result);
}

/* With nowait a lock conflict is reported at once as an error instead of adding waiting time to
   the measurement. */
static const char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed,
    isc_tpb_rec_version, isc_tpb_nowait};

static XSQLDA *new_sqlda(int n)
{
    XSQLDA *d = (XSQLDA *)calloc(1, XSQLDA_LENGTH(n));
    d->version = SQLDA_VERSION1;
    /* sqln tells the library how many variables fit and must be set before a describe; sqld is
       what the library fills in. The caller frees the block. */
    d->sqln = (short)n;
    return d;
}

/* Gives each variable a buffer of its described type. */
static char *allocate_buffers(XSQLDA *d, short *nulls)
{
    size_t total = 0;
    for (int i = 0; i < d->sqld; ++i) {
        const int type = d->sqlvar[i].sqltype & ~1;
        /* An upper bound for the second loop, which rounds each size up to a multiple of 8 and so
           adds at most 7. A varying text needs two more bytes for its length. */
        total += (size_t)d->sqlvar[i].sqllen + (type == SQL_VARYING ? 2 : 0) + 8;
    }
    char *buffer = (char *)calloc(1, total + 8);
    size_t at = 0;
    for (int i = 0; i < d->sqld; ++i) {
        XSQLVAR *v = &d->sqlvar[i];
        const int type = v->sqltype & ~1;
        v->sqldata = buffer + at;
        /* The low bit of sqltype marks the variable as nullable, which makes the library use the
           indicator. The insert leaves the indicators at 0, so its values are not null. */
        v->sqlind = &nulls[i];
        v->sqltype = (short)(type | 1);
        /* A varying text of 40 bytes takes 48: 40 + 2 + 7 is 49, rounded down to a multiple of 8.
           Each value thus starts on an 8-byte step. */
        at += ((size_t)v->sqllen + (type == SQL_VARYING ? 2 : 0) + 7) & ~(size_t)7;
    }
    return buffer;
}

static void put_varying(XSQLVAR *v, const char *text)
{
    const size_t n = strlen(text);
    /* The length goes first as a two-byte number, then the text without its terminator: "K000007"
       is stored as 7 and seven bytes. Longer texts are cut at sqllen bytes. */
    const short len = (short)(n < (size_t)v->sqllen ? n : (size_t)v->sqllen);
    memcpy(v->sqldata, &len, 2);
    memcpy(v->sqldata + 2, text, (size_t)len);
}

/* The set-up both routines share on an attached database: start the transaction, prepare
   the statement (describing its output into out when given). Returns 0 with the error in
   result. */
static int open_statement(const char *sql, XSQLDA *out, isc_db_handle *db, isc_tr_handle *tr,
    isc_stmt_handle *stmt, FbbResult *result)
{
    ISC_STATUS_ARRAY status;
    /* Comes first because the prepare needs a transaction. The handles are written through the
       caller's pointers, so after a failure close_statement can tell which ones exist. */
    isc_start_transaction(status, tr, 1, db, (unsigned short)sizeof tpb, tpb);
    if (failed(status, "start", result))
        return 0;
    isc_dsql_allocate_statement(status, db, stmt);
    if (failed(status, "allocate", result))
        return 0;
    /* Length 0 means that the text ends at its terminator; 3 is the SQL dialect. The insert passes
       no out, as it returns no columns. */
    isc_dsql_prepare(status, tr, stmt, 0, sql, 3, out);
    return !failed(status, "prepare", result);
}

/* The clean-up both routines share; a transaction still open is rolled back. */
static void close_statement(isc_db_handle *db, isc_tr_handle *tr, isc_stmt_handle *stmt)
{
    /* Releases in reverse order of creation and skips handles that are still 0. The status is not
       looked at, so the first error stays in the result. */
    ISC_STATUS_ARRAY status;
    if (*stmt)
        isc_dsql_free_statement(status, stmt, DSQL_drop);
    if (*tr)
        isc_rollback_transaction(status, tr);
    if (*db)
        isc_detach_database(status, db);
}

int fbb_c_insert(const char *database, int rows, FbbResult *result)
{
    memset(result, 0, sizeof *result);
    /* All rows are built before the clock starts, so that formatting texts does not count as
       database time. */
    FbbRow *data = (FbbRow *)malloc(sizeof(FbbRow) * (size_t)rows);
    for (int i = 0; i < rows; ++i)
        fbb_make_row(i, &data[i]);

    isc_db_handle db = 0;
    if (!attach(database, &db, result)) {
        free(data);
        return 0;
    }
    ISC_STATUS_ARRAY status;
    isc_tr_handle tr = 0;
    isc_stmt_handle stmt = 0;
    XSQLDA *in = new_sqlda(10);
    short nulls[10] = {0};
    char *buffer = NULL;
    int ok = 0;
    /* The attach is already done; the measured time covers start, prepare, executes and commit. */
    const double start = now_seconds();
    if (!open_statement(insert_sql, NULL, &db, &tr, &stmt, result))
        goto done;
    /* Must precede allocate_buffers, which takes the types and lengths of the ten parameters from
       this description. */
    isc_dsql_describe_bind(status, &stmt, 1, in);
    if (failed(status, "describe", result))
        goto done;
    buffer = allocate_buffers(in, nulls);
    for (int i = 0; i < rows; ++i) {
        const FbbRow *r = &data[i];
        /* The same buffers serve every row, so each column has to be written again before each
           execute. The byte counts follow the column types: 4 for INTEGER, 8 for BIGINT. */
        memcpy(in->sqlvar[0].sqldata, &r->id, 4);
        memcpy(in->sqlvar[1].sqldata, &r->cnt, 4);
        memcpy(in->sqlvar[2].sqldata, &r->big, 8);
        /* NUMERIC(15,2) and NUMERIC(18,4) are 64-bit integers with their scale. */
        memcpy(in->sqlvar[3].sqldata, &r->amount, 8);
        memcpy(in->sqlvar[4].sqldata, &r->rate, 8);
        put_varying(&in->sqlvar[5], r->code);
        put_varying(&in->sqlvar[6], r->name);
        put_varying(&in->sqlvar[7], r->note);
        memcpy(in->sqlvar[8].sqldata, &r->created, sizeof r->created);
        memcpy(in->sqlvar[9].sqldata, &r->changed, sizeof r->changed);
        isc_dsql_execute(status, &tr, &stmt, 1, in);
        if (failed(status, "execute", result))
            goto done;
    }
    /* A successful commit sets tr to 0, so close_statement finds nothing to roll back. */
    isc_commit_transaction(status, &tr);
    if (failed(status, "commit", result))
        goto done;
    result->seconds = now_seconds() - start;
    result->checksum = rows;
    ok = 1;
done:
    close_statement(&db, &tr, &stmt);
    free(buffer);
    free(in);
    free(data);
    return ok;
}

int fbb_c_select(const char *database, FbbResult *result, int *rows)
{
    memset(result, 0, sizeof *result);
    *rows = 0;
    isc_db_handle db = 0;
    if (!attach(database, &db, result))
        return 0;
    ISC_STATUS_ARRAY status;
    isc_tr_handle tr = 0;
    isc_stmt_handle stmt = 0;
    XSQLDA *out = new_sqlda(10);
    short nulls[10] = {0};
    char *buffer = NULL;
    int ok = 0;
    long long sum = 0;
    const double start = now_seconds();
    if (!open_statement(select_sql, out, &db, &tr, &stmt, result))
        goto done;
    /* No separate describe is needed: the prepare has already filled out with the columns. */
    buffer = allocate_buffers(out, nulls);
    isc_dsql_execute(status, &tr, &stmt, 1, NULL);
    if (failed(status, "execute", result))
        goto done;
    for (;;) {
        const ISC_STATUS r = isc_dsql_fetch(status, &stmt, 1, out);
        /* 100 is the end of the rows, not an error, and is therefore tested before failed. */
        if (r == 100)
            break;
        if (failed(status, "fetch", result))
            goto done;
        /* Every value is read once, as a program that uses them would. */
        for (int c = 0; c < out->sqld; ++c) {
            const XSQLVAR *v = &out->sqlvar[c];
            if (*v->sqlind == -1)
                continue;
            /* Removes the nullable bit that allocate_buffers set, or no case would match. */
            switch (v->sqltype & ~1) {
            case SQL_LONG: {
                ISC_LONG x;
                memcpy(&x, v->sqldata, 4);
                sum += x;
                break;
            }
            case SQL_INT64: {
                ISC_INT64 x;
                memcpy(&x, v->sqldata, 8);
                sum += x;
                break;
            }
            case SQL_VARYING: {
                short len;
                memcpy(&len, v->sqldata, 2);
                /* Length plus first byte: "K000000" adds 7 + 75 = 82. */
                sum += len + (unsigned char)v->sqldata[2];
                break;
            }
            case SQL_TIMESTAMP: {
                ISC_TIMESTAMP ts;
                memcpy(&ts, v->sqldata, sizeof ts);
                sum += ts.timestamp_date + ts.timestamp_time;
                break;
            }
            default:
                break;
            }
        }
        ++*rows;
    }
    /* Closes the cursor but keeps the statement, which close_statement drops later. */
    isc_dsql_free_statement(status, &stmt, DSQL_close);
    isc_commit_transaction(status, &tr);
    if (failed(status, "commit", result))
        goto done;
    result->seconds = now_seconds() - start;
    result->checksum = sum;
    ok = 1;
done:
    close_statement(&db, &tr, &stmt);
    free(buffer);
    free(out);
    return ok;
}
