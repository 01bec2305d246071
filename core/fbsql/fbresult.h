// One statement of the Firebird driver: prepare, bind, execute and fetch.
#pragma once

#include <QSqlResult>

#include <ibase.h>

#include <memory>

class FbConnection;

// A statement with its cursor and its cached rows. Without an explicit transaction each
// execution runs in a transaction of its own that is committed when the statement is done
// (a cursor: at its end or when the result is finished).
class FbResult : public QSqlResult
{
public:
    FbResult(const QSqlDriver *driver, std::shared_ptr<FbConnection> connection);
    ~FbResult() override;

    QVariant handle() const override;

    // Called by the connection: a transaction ends, so a cursor in it is closed.
    void transactionEnding(isc_tr_handle transaction);
    // Called by the connection before it detaches: every handle of the result is let go.
    void releaseHandles();

protected:
    bool reset(const QString &query) override;
    bool prepare(const QString &query) override;
    bool exec() override;
    bool fetch(int index) override;
    bool fetchFirst() override;
    bool fetchLast() override;
    QVariant data(int field) override;
    bool isNull(int field) override;
    int size() override;
    int numRowsAffected() override;
    QSqlRecord record() const override;
    void detachFromResultSet() override;

private:
    struct Private;
    std::unique_ptr<Private> m;
};
