/* The benchmark's rows and its baseline: a plain libfbclient routine on the isc_* API. */
#pragma once

#include <ibase.h>

#ifdef __cplusplus
extern "C" {
#endif

/* One row of table bench, as the client library holds its values. */
typedef struct FbbRow
{
    int id;
    int cnt;
    long long big;
    long long amount; /* NUMERIC(15,2) times 100 */
    long long rate; /* NUMERIC(18,4) times 10000 */
    char code[16]; /* UTF-8 texts */
    char name[96];
    char note[160];
    ISC_TIMESTAMP created;
    ISC_TIMESTAMP changed;
} FbbRow;

typedef struct FbbResult
{
    double seconds;
    long long checksum;
    char error[512];
} FbbResult;

/* The DDL of table bench: ten columns of integers, numerics, texts and timestamps. */
extern const char *const fbb_bench_table;

/* The values of row i (from 0). */
void fbb_make_row(int i, FbbRow *row);

/* Inserts rows 0 … rows-1 with one prepared statement in one transaction, committed. */
int fbb_c_insert(const char *database, int rows, FbbResult *result);
/* Reads every column of every row of table bench into a checksum; rows gets their count. */
int fbb_c_select(const char *database, FbbResult *result, int *rows);

#ifdef __cplusplus
}
#endif
