// The importers' database with the rows the Sabre test images name and the Sabre tables written.
#pragma once

#include "sabre_table_bytes.h"

#include <sales/importers/tests/importers_fixture.h>

#include <memory>

class TpdSaleSP;

namespace zelmar::testing {

// The importers' database with the Sabre tables of the program folder written: the marker
// table knows the kinds 0, 1, 2, 3, 5 and 6, the refund layout gives 8.
class SabreTest : public ImportersTest
{
protected:
    void SetUp() override;
    static QString tablesFolder();
    // Parses the image; the blank code in code.
    std::unique_ptr<TpdSaleSP> parse(const SabreImage &image, const QString &layout = QString(), bool skipLoaded = false);
    // The failure of the parse, empty when it loads.
    QString parseError(const SabreImage &image, const QString &layout = QString());
    // A numerator for paper tickets with the current value.
    void setNumerator(int current);

    QString saleOf(const QString &saleId, const QString &columns);
    QString listOf(const QString &select);
    QString coupons(const QString &saleId, const QString &columns = QStringLiteral("cast(num_coup as integer) || ':' || type_coup"));
    QString taxes(const QString &saleId);
    QString pays(const QString &saleId, const QString &extra = QString());

    int code = -1;
    bool chosen = false;
};

} // namespace zelmar::testing
