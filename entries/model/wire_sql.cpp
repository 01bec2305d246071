// The mapper of the accounting entries.
#include "wire_sql.h"

#include "wire.h"

TdmWire::TdmWire(TDMSession *session)
    : TdmFlowLineCur3(session, QStringLiteral("spravka_doc_id"), QStringLiteral("fin_spravka_doc"))
{
    const QMetaObject *c = &TpdWire::staticMetaObject;
    // Each row gives the property, its column and the table it refers to, with an empty string
    // where no table is named. DocInId, DocLineInId and WirePeriodID hold ids but name no table. A
    // new mapped property needs a row here.
    const char *const columns[][3] = {
        {"SpravkaDocId", "spravka_doc_id", "fin_spravka_doc"},
        {"Dat", "Dat", ""},
        {"dtID", "DEBET_ID", "fin_balance_article"},
        {"ktID", "CREDIT_ID", "fin_balance_article"},
        {"CurrencyId", "currency_id", "currency"},
        {"Kurs", "Kurs", ""},
        {"PsummCurr", "psum_cur", ""},
        {"PSumNde", "psum_nde", ""},
        {"Overview", "Overview", ""},
        {"ad1", "ad1", "wire_nsi"},
        {"ad2", "ad2", "wire_nsi"},
        {"ad3", "ad3", "wire_nsi"},
        {"ad4", "ad4", "wire_nsi"},
        {"ad5", "ad5", "wire_nsi"},
        {"ak1", "ak1", "wire_nsi"},
        {"ak2", "ak2", "wire_nsi"},
        {"ak3", "ak3", "wire_nsi"},
        {"ak4", "ak4", "wire_nsi"},
        {"ak5", "ak5", "wire_nsi"},
        {"DocInId", "doc_in_id", ""},
        {"DocLineInId", "doc_line_in_id", ""},
        {"WirePeriodID", "wire_period_id", ""},
        {"FlowProcessInID", "flow_process_in_id", "flow_process_in"},
    };
    // The names are converted as Latin-1, so they have to stay plain ASCII. The order of the rows
    // is the order in which the fields are added.
    for (const auto &column : columns)
        AddField(c, QLatin1String(column[0]), QLatin1String(column[1]), QLatin1String(column[2]));
}
