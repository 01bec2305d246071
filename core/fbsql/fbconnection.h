// One attachment to a Firebird database shared by the driver and its results.
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QHash>
#include <QList>
#include <QSqlError>
#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>

#include <ibase.h>

#include <memory>

namespace FbText {
// The driver's messages, translated in one context.
inline QString tr(const char *text)
{
    return QCoreApplication::translate("FbDriver", text);
}
} // namespace FbText

class FbResult;

// The connect options of the driver, parsed from QSqlDatabase::connectOptions().
struct FbOptions
{
    enum class Isolation { ReadCommitted, Snapshot, SnapshotTableStability };

    Isolation isolation = Isolation::ReadCommitted;
    bool recordVersion = true;
    bool wait = false;
    int lockTimeout = 0; // seconds; 0 waits as long as it takes (only with wait)
    bool readOnly = false;
    QString charset = QStringLiteral("UTF8");
    QString role;
    int dialect = 3;
    int connectTimeout = 0;

    // Reads "KEY=VALUE;KEY=VALUE"; false with a message on an unknown key or a bad value.
    static bool parse(const QString &text, FbOptions *options, QString *error);
    // The transaction parameter buffer of these options.
    QByteArray tpb() const;
};

// A status vector of the client library with its reading helpers.
struct FbStatus
{
    ISC_STATUS_ARRAY vector = {};

    ISC_STATUS *operator&() { return vector; }
    bool failed() const { return vector[0] == 1 && vector[1] != 0; }
    // The GDS codes of the vector, first (main) code first.
    QList<qint64> gdsCodes() const;
    long sqlCode() const;
};

// The attachment handle, the explicit transaction, the text conversions of the connection
// character set and the results that use the attachment. Results hold it through a shared
// pointer, so a result that outlives its driver finds a closed connection instead of freed memory.
class FbConnection
{
public:
    FbConnection() = default;
    ~FbConnection();
    FbConnection(const FbConnection &) = delete;
    FbConnection &operator=(const FbConnection &) = delete;

    bool isOpen() const { return m_db != 0; }
    isc_db_handle *db() { return &m_db; }
    isc_tr_handle *transaction() { return &m_trans; }
    bool inTransaction() const { return m_trans != 0; }
    const FbOptions &options() const { return m_options; }

    bool attach(const QString &database, const QString &user, const QString &password,
        const FbOptions &options, QSqlError *error);
    // Creates a new database (and detaches from it); an invalid error on success.
    static QSqlError create(const QString &database, const QString &user, const QString &password,
        int pageSize, const QString &charset, bool forcedWrites = true);
    // Switches forced writes of an existing database on or off through an attachment of its
    // own (the owner or SYSDBA); an invalid error on success.
    static QSqlError setForcedWrites(
        const QString &database, const QString &user, const QString &password, bool on);
    // Reads whether forced writes are on; an invalid error on success.
    static QSqlError forcedWrites(
        const QString &database, const QString &user, const QString &password, bool *on);
    // Ends every transaction and statement of the attachment and detaches; also after a lost
    // connection, where the client library can only report errors.
    void detach();

    // Transactions with the parameters of the connect options; the cursors of results in a
    // transaction are closed before it ends.
    bool startTransaction(isc_tr_handle *handle, QSqlError *error);
    // Commits or rolls back; a failed commit of the explicit transaction leaves it active.
    bool endTransaction(isc_tr_handle *handle, bool commit, QSqlError *error);
    // The explicit transaction of beginTransaction/commitTransaction/rollbackTransaction.
    bool beginExplicit(QSqlError *error);
    bool endExplicit(bool commit, QSqlError *error);

    // Text of a column or parameter in the character set charsetId (a Firebird id).
    QString decode(const char *data, int length, int charsetId);
    // The decoder of texts in that character set, looked up once for a column; null when the
    // texts are UTF-8 (QString::fromUtf8 reads them). Valid while the connection is attached.
    QStringDecoder *textDecoder(int charsetId);
    // For a single-byte character set, the UTF-16 unit of each of the 256 bytes, exactly as its
    // decoder gives it; null for other sets. Valid while the connection is attached.
    const char16_t *byteTable(int charsetId);
    // Text in the connection character set; false when a character cannot be written in it.
    bool encode(const QString &text, QByteArray *bytes);
    int connectionCharsetId() const { return m_charsetId; }
    // The longest character of a character set in bytes (1 when the set is unknown).
    int bytesPerCharacter(int charsetId) const;

    // An error of this connection from a status vector, with its codes (see FbDriver).
    QSqlError error(const QString &context, const FbStatus &status, QSqlError::ErrorType type);

    void addResult(FbResult *result) { m_results.append(result); }
    void removeResult(FbResult *result) { m_results.removeAll(result); }

    static constexpr int CharsetNone = 0;
    static constexpr int CharsetOctets = 1;

private:
    struct Charset
    {
        QString name;
        int bytesPerChar = 1;
    };
    struct ByteTable;
    struct Codec
    {
        QStringDecoder decoder;
        QStringEncoder encoder;
        bool utf8 = false;
        // The conversions of a single-byte set without the converter; null for other sets.
        std::unique_ptr<ByteTable> table;
    };

    bool loadCharsets(QSqlError *error);
    Codec *codec(int charsetId);
    // The codec texts of a column in charsetId arrive in (see textDecoder).
    Codec *textCodec(int charsetId);
    Codec *connectionCodec();
    void closeCursors(isc_tr_handle handle);
    QString statusText(const FbStatus &status);

    isc_db_handle m_db = 0;
    isc_tr_handle m_trans = 0;
    FbOptions m_options;
    QByteArray m_tpb;
    int m_charsetId = 0;
    // The codec of m_charsetId, looked up once per attachment (-1: not yet).
    int m_connectionCodecId = -1;
    Codec *m_connectionCodec = nullptr;
    QHash<int, Charset> m_charsets;
    QHash<int, std::shared_ptr<Codec>> m_codecs;
    QList<FbResult *> m_results;
};
