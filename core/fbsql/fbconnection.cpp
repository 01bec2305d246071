// One attachment to a Firebird database shared by the driver and its results.
#include "fbconnection.h"

#include "fbresult.h"

#include <QCoreApplication>
#include <QStringList>

#include <array>
#include <cstring>
#include <functional>
#include <vector>

namespace {

using FbText::tr;

// The result tells whether the text was understood, and the flag itself comes back through the
// pointer. An unknown word leaves *flag as it was, so the caller's default survives a refusal.
bool parseFlag(const QString &value, bool *flag)
{
    const QString v = value.trimmed().toUpper();
    if (v == u"1" || v == u"TRUE" || v == u"YES" || v == u"ON") {
        *flag = true;
        return true;
    }
    if (v == u"0" || v == u"FALSE" || v == u"NO" || v == u"OFF") {
        *flag = false;
        return true;
    }
    return false;
}

// Both bounds are inclusive. Text that is empty, not a whole decimal number or out of range gives
// false and leaves *number untouched.
bool parseNumber(const QString &value, int min, int max, int *number)
{
    bool ok = false;
    const int n = value.trimmed().toInt(&ok);
    if (!ok || n < min || n > max)
        return false;
    *number = n;
    return true;
}

// A clumplet of a parameter buffer: tag, one length byte, data.
bool addClumplet(QByteArray &buffer, char tag, const QByteArray &data)
{
    // The length has to fit in one unsigned byte. The test comes before the first append, so a
    // refusal leaves the buffer well formed.
    if (data.size() > 255)
        return false;
    buffer.append(tag);
    buffer.append(char(data.size()));
    buffer.append(data);
    return true;
}

// The value is written as four bytes, lowest first, whatever the byte order of the machine: 300
// (0x12C) becomes tag, 4, 2C, 01, 00, 00. The shift works on the unsigned value so that a negative
// number keeps its bit pattern.
void addIntClumplet(QByteArray &buffer, char tag, qint32 value)
{
    buffer.append(tag);
    buffer.append(char(4));
    for (int i = 0; i < 4; ++i)
        buffer.append(char((quint32(value) >> (8 * i)) & 0xff));
}

// The name under which Qt (with ICU) knows a Firebird character set.
QByteArray codecName(const QString &firebirdName)
{
    const QString n = firebirdName.toUpper();
    // NONE declares no character set at all, so its text is treated as UTF-8.
    if (n == u"UTF8" || n == u"UNICODE_FSS" || n == u"NONE")
        return "UTF-8";
    if (n == u"ASCII")
        return "US-ASCII";
    // The number after the prefix is carried over: WIN1252 becomes windows-1252. The ISO8859_ and
    // DOS branches work alike, so ISO8859_1 gives ISO-8859-1 and DOS850 gives IBM850.
    if (n.startsWith(u"WIN"))
        return "windows-" + n.mid(3).toLatin1();
    if (n.startsWith(u"ISO8859_"))
        return "ISO-8859-" + n.mid(8).toLatin1();
    if (n.startsWith(u"DOS"))
        return "IBM" + n.mid(3).toLatin1();
    if (n == u"KOI8R")
        return "KOI8-R";
    if (n == u"KOI8U")
        return "KOI8-U";
    if (n == u"SJIS_0208")
        return "Shift_JIS";
    if (n == u"EUCJ_0208")
        return "EUC-JP";
    if (n == u"BIG_5")
        return "Big5";
    if (n == u"GB_2312")
        return "GB2312";
    if (n == u"KSC_5601")
        return "EUC-KR";
    // Other names go to the converter as they are. If it does not know one, codec() ends up with
    // null for that set.
    return n.toLatin1();
}

// The start of a database parameter buffer: UTF-8 names, the user and the dialect; empty when
// the user name or password is too long.
QByteArray loginDpb(const QString &user, const QString &password, int dialect)
{
    QByteArray dpb;
    dpb.append(char(isc_dpb_version1));
    addClumplet(dpb, char(isc_dpb_utf8_filename), QByteArray());
    bool ok = true;
    // An empty user or password is left out rather than sent as an empty item. Once one item is
    // refused, ok stays false and the && keeps later checked items from being added.
    if (!user.isEmpty())
        ok = ok && addClumplet(dpb, char(isc_dpb_user_name), user.toUtf8());
    if (!password.isEmpty())
        ok = ok && addClumplet(dpb, char(isc_dpb_password), password.toUtf8());
    addIntClumplet(dpb, char(isc_dpb_sql_dialect), dialect);
    // An empty array can stand for failure because a successful buffer holds at least the version
    // byte.
    return ok ? dpb : QByteArray();
}

} // namespace

// The conversions of a single-byte character set as tables taken once from its converter, so
// that a text is converted without a call into the converter (ICU) for each value. Reading: the
// UTF-16 unit of each byte as the decoder gives it (U+FFFD or whatever it gives for a byte the
// set leaves undefined). Writing: for each unit, the byte the encoder writes for it, kept only
// where that byte reads back as the same unit, which is exactly when the converter's
// round-trip check accepts the character.
struct FbConnection::ByteTable
{
    char16_t toUnicode[256];
    // Writing, by pages of 256 units: the page of each high byte (0: the page of no byte), and
    // in a page 0x100 | byte, or 0 for a unit the set cannot hold.
    quint16 pageOf[256] = {};
    // Page 0 stays all zeros and is shared by each high byte that has no character in the set. The
    // lookup therefore needs no test for a missing page.
    std::vector<std::array<quint16, 256>> pages;

    // 0x100 | the byte of a unit, 0 when it has none.
    int fromUnicode(char16_t u) const { return pages[pageOf[u >> 8]][u & 0xff]; }

    // The tables of a set whose every byte reads as one unit on its own and in a run of bytes,
    // and whose encoder writes each character alone as it writes it in a text; null otherwise.
    static std::unique_ptr<ByteTable> build(QStringDecoder &decoder, QStringEncoder &encoder)
    {
        auto t = std::make_unique<ByteTable>();
        char all[256];
        for (int b = 0; b < 256; ++b) {
            all[b] = char(b);
            const QString u = decoder.decode(QByteArrayView(all + b, 1));
            // A byte that is only part of a longer sequence does not give exactly one complete
            // unit here. Such a set cannot be described by 256 entries and is left to the
            // converter.
            if (u.size() != 1 || u.at(0).isSurrogate())
                return nullptr;
            t->toUnicode[b] = u.at(0).unicode();
        }
        // The same 256 bytes are decoded once more in one piece. A set in which neighbouring bytes
        // combine or switch a state would differ from the byte-by-byte result and is refused.
        const QString run = decoder.decode(QByteArrayView(all, 256));
        if (run.size() != 256
            || std::memcmp(run.constData(), t->toUnicode, sizeof t->toUnicode) != 0)
            return nullptr;

        // Page 0 has to exist before the loop, because fromUnicode() already reads it while every
        // entry of pageOf is still 0.
        t->pages.resize(1);
        t->pages[0].fill(0);
        QString units;
        QByteArray bytes;
        for (const char16_t u : t->toUnicode) {
            // Several bytes may read as the same unit, for example undefined ones that all give
            // U+FFFD. One entry per unit is enough.
            if (t->fromUnicode(u))
                continue;
            const QByteArray e = encoder.encode(QStringView(&u, 1));
            // If the encoder writes '?' for a unit it cannot hold, '?' reads back as U+003F and
            // not as that unit, so no entry is made and encode() will refuse the character.
            if (e.size() != 1 || t->toUnicode[uchar(e[0])] != u)
                continue;
            // The reference points into pageOf, not into pages, so it stays valid when
            // emplace_back() moves the pages. In windows-1252, byte 0x80 is U+20AC: pageOf[0x20]
            // gets a new page, and its entry 0xAC becomes 0x180.
            quint16 &page = t->pageOf[u >> 8];
            if (!page) {
                page = quint16(t->pages.size());
                t->pages.emplace_back();
                t->pages.back().fill(0);
            }
            // The 0x100 mark keeps byte 0 apart from "no byte": U+0000 is stored as 0x100, which
            // is not zero.
            t->pages[page][u & 0xff] = quint16(0x100 | uchar(e[0]));
            units.append(QChar(u));
            bytes.append(e[0]);
        }
        // The collected characters are encoded again as one text. If the bytes differ, the
        // encoder's output depends on the neighbours, and a lookup character by character would
        // not reproduce it.
        if (QByteArray(encoder.encode(units)) != bytes)
            return nullptr;
        return t;
    }

    // Each byte gives exactly one unit, so the string is allocated at its final length and left
    // uninitialized until the loop fills it. The uchar cast keeps bytes from 0x80 up from becoming
    // negative indexes.
    QString decode(const char *data, qsizetype length) const
    {
        QString s(length, Qt::Uninitialized);
        char16_t *out = reinterpret_cast<char16_t *>(s.data());
        for (qsizetype i = 0; i < length; ++i)
            out[i] = toUnicode[uchar(data[i])];
        return s;
    }

    // False at the first character the set cannot hold.
    bool encode(const QString &text, QByteArray *bytes) const
    {
        // The output is sized for one byte per UTF-16 unit. Surrogates have no entry, as build()
        // admits none, so a character outside the basic plane makes this return false. After
        // false, *bytes is only partly filled and must not be used.
        const qsizetype n = text.size();
        bytes->resize(n);
        char *out = bytes->data();
        const char16_t *in = reinterpret_cast<const char16_t *>(text.constData());
        for (qsizetype i = 0; i < n; ++i) {
            const int b = fromUnicode(in[i]);
            if (!b)
                return false;
            // The narrowing drops the 0x100 mark: 0x180 is written as byte 0x80.
            out[i] = char(b);
        }
        return true;
    }
};

// ---------------------------------------------------------------------------------------------

bool FbOptions::parse(const QString &text, FbOptions *options, QString *error)
{
    // Values are gathered in a local object that starts from the defaults and is copied out only
    // after the last item passes. An error thus leaves *options unchanged, and when a key is
    // repeated the later value wins.
    FbOptions o;
    const QStringList items = text.split(u';', Qt::SkipEmptyParts);
    for (const QString &item : items) {
        if (item.trimmed().isEmpty())
            continue;
        // The first '=' ends the key, so a value may itself contain '=': "ROLE=a=b" gives the role
        // "a=b". A value cannot contain ';', since the text was split there first.
        const qsizetype eq = item.indexOf(u'=');
        if (eq < 0) {
            *error = tr("Connect option without a value: %1").arg(item.trimmed());
            return false;
        }
        // Keys are compared in upper case with blanks as underscores ("LOCAL CHARSET").
        QString key = item.left(eq).trimmed().toUpper();
        key.replace(u' ', u'_');
        const QString value = item.mid(eq + 1).trimmed();
        bool ok = true;
        if (key == u"ISOLATION") {
            const QString v = value.toUpper();
            if (v == u"READ_COMMITTED")
                o.isolation = Isolation::ReadCommitted;
            else if (v == u"SNAPSHOT")
                o.isolation = Isolation::Snapshot;
            else if (v == u"SNAPSHOT_TABLE_STABILITY")
                o.isolation = Isolation::SnapshotTableStability;
            else
                ok = false;
        } else if (key == u"REC_VERSION") {
            ok = parseFlag(value, &o.recordVersion);
        } else if (key == u"WAIT") {
            ok = parseFlag(value, &o.wait);
        } else if (key == u"LOCK_TIMEOUT") {
            ok = parseNumber(value, 0, 32767, &o.lockTimeout);
        } else if (key == u"READ_ONLY") {
            ok = parseFlag(value, &o.readOnly);
        } else if (key == u"CHARSET" || key == u"LOCAL_CHARSET") {
            // Upper case matches the names that loadCharsets() stores. Whether the server knows
            // the set is found out there, not here.
            o.charset = value.toUpper();
            ok = !value.isEmpty();
        } else if (key == u"ROLE") {
            // An empty role is accepted, and attach() then sends none.
            o.role = value;
        } else if (key == u"SQL_DIALECT") {
            // The range alone would let 2 through, so it is excluded separately, leaving dialects
            // 1 and 3.
            ok = parseNumber(value, 1, 3, &o.dialect) && o.dialect != 2;
        } else if (key == u"CONNECT_TIMEOUT") {
            ok = parseNumber(value, 0, 3600, &o.connectTimeout);
        } else {
            *error = tr("Unknown connect option: %1").arg(item.left(eq).trimmed());
            return false;
        }
        if (!ok) {
            *error
                = tr("Bad value of the connect option %1: %2").arg(item.left(eq).trimmed(), value);
            return false;
        }
    }
    *options = o;
    return true;
}

// Builds the transaction parameters from the options. The version byte has to come first; access
// mode, isolation and lock behaviour follow as tags.
QByteArray FbOptions::tpb() const
{
    QByteArray b;
    b.append(char(isc_tpb_version3));
    b.append(char(readOnly ? isc_tpb_read : isc_tpb_write));
    switch (isolation) {
    case Isolation::ReadCommitted:
        b.append(char(isc_tpb_read_committed));
        // The choice between record versions exists for read committed only, so REC_VERSION has no
        // effect at the other two levels.
        b.append(char(recordVersion ? isc_tpb_rec_version : isc_tpb_no_rec_version));
        break;
    case Isolation::Snapshot:
        b.append(char(isc_tpb_concurrency));
        break;
    case Isolation::SnapshotTableStability:
        b.append(char(isc_tpb_consistency));
        break;
    }
    // The timeout belongs to a waiting transaction: with WAIT off it is dropped, and with 0 no
    // limit is written. For a timeout of 10 the item is the tag, 4, 0A, 00, 00, 00.
    if (wait) {
        b.append(char(isc_tpb_wait));
        if (lockTimeout > 0)
            addIntClumplet(b, char(isc_tpb_lock_timeout), lockTimeout);
    } else {
        b.append(char(isc_tpb_nowait));
    }
    return b;
}

// ---------------------------------------------------------------------------------------------

QList<qint64> FbStatus::gdsCodes() const
{
    QList<qint64> codes;
    const ISC_STATUS *v = vector;
    const ISC_STATUS *end = vector + ISC_STATUS_LENGTH;
    while (v < end && *v != isc_arg_end) {
        const ISC_STATUS kind = v[0];
        // A status vector without an error starts with isc_arg_gds followed by 0, which is not a
        // code and is skipped.
        if (kind == isc_arg_gds && v + 1 < end && v[1] != 0)
            codes.append(v[1]);
        // Most entries are a kind and one value. A counted string takes three slots, kind, length
        // and pointer, and stepping by two there would read the pointer as the next kind.
        v += (kind == isc_arg_cstring) ? 3 : 2;
    }
    return codes;
}

long FbStatus::sqlCode() const
{
    return long(isc_sqlcode(vector));
}

// ---------------------------------------------------------------------------------------------

FbConnection::~FbConnection()
{
    detach();
}

bool FbConnection::attach(const QString &database, const QString &user, const QString &password,
    const FbOptions &options, QSqlError *error)
{
    // Attaching again first gives up the former attachment, together with the handles of its
    // results.
    detach();
    m_options = options;
    m_tpb = options.tpb();
    // What was learned from the former server is dropped. m_connectionCodec is a plain pointer to
    // an object owned by m_codecs, so it has to be reset whenever that cache is cleared; the id -1
    // makes connectionCodec() look it up afresh.
    m_charsets.clear();
    m_codecs.clear();
    m_connectionCodecId = -1;
    m_connectionCodec = nullptr;
    m_charsetId = CharsetNone;

    QByteArray dpb = loginDpb(user, password, options.dialect);
    bool ok = !dpb.isEmpty();
    if (!options.role.isEmpty())
        ok = ok && addClumplet(dpb, char(isc_dpb_sql_role_name), options.role.toUtf8());
    ok = ok && addClumplet(dpb, char(isc_dpb_lc_ctype), options.charset.toLatin1());
    if (options.connectTimeout > 0)
        addIntClumplet(dpb, char(isc_dpb_connect_timeout), options.connectTimeout);
    if (!ok) {
        *error = QSqlError(tr("Unable to open database"),
            tr("A user name, password, role or character set is too long"),
            QSqlError::ConnectionError);
        return false;
    }

    const QByteArray name = database.toUtf8();
    FbStatus st;
    // A name length of 0 tells the client that the name ends at its zero byte. The buffer length
    // fits a short: version 1, UTF-8 item 2, four texts of at most 257 and two numbers of 6 make
    // at most 1043 bytes.
    isc_attach_database(&st, 0, name.constData(), &m_db, short(dpb.size()), dpb.constData());
    if (st.failed()) {
        *error = this->error(tr("Unable to open database"), st, QSqlError::ConnectionError);
        m_db = 0;
        return false;
    }
    // Without the character sets no text could be converted, so the attachment just made is given
    // up and the object is left detached.
    if (!loadCharsets(error)) {
        detach();
        return false;
    }
    return true;
}

// Works through a handle of its own and leaves no attachment open; to use the new database the
// caller has to attach to it. The dialect is fixed at 3, and an empty character set leaves the
// choice to the server.
QSqlError FbConnection::create(const QString &database, const QString &user,
    const QString &password, int pageSize, const QString &charset, bool forcedWrites)
{
    const QString context = tr("Unable to create database");
    QByteArray dpb = loginDpb(user, password, 3);
    if (dpb.isEmpty()
        || (!charset.isEmpty()
            && !addClumplet(dpb, char(isc_dpb_set_db_charset), charset.toLatin1())))
        return QSqlError(context, tr("A user name, password or character set is too long"),
            QSqlError::ConnectionError);
    if (pageSize < 1024 || pageSize > 32768)
        return QSqlError(context, tr("Bad page size %1").arg(pageSize), QSqlError::ConnectionError);
    addIntClumplet(dpb, char(isc_dpb_page_size), pageSize);
    // Only switching forced writes off is sent. When they are wanted, the item is left out and the
    // server's default applies.
    if (!forcedWrites)
        addIntClumplet(dpb, char(isc_dpb_force_write), 0);

    const QByteArray name = database.toUtf8();
    FbStatus st;
    isc_db_handle db = 0;
    isc_create_database(&st, 0, name.constData(), &db, short(dpb.size()), dpb.constData(), 0);
    // The detach reports into the same status, so its failure is returned as well as that of the
    // creation.
    if (!st.failed())
        isc_detach_database(&st, &db);
    if (st.failed()) {
        // error() needs an object to be called on, so an unattached one is made just to format the
        // status.
        FbConnection none;
        return none.error(context, st, QSqlError::ConnectionError);
    }
    return QSqlError();
}

namespace {

// Runs the work on an attachment of its own to the database, made with the log-in and the given
// value of forced writes (-1: left as they are); the error of the attachment or of the work.
QSqlError onOwnAttachment(const QString &context, const QString &database, const QString &user,
    const QString &password, int forcedWrites, const std::function<void(isc_db_handle *, FbStatus &)> &work)
{
    QByteArray dpb = loginDpb(user, password, 3);
    if (dpb.isEmpty())
        return QSqlError(context, FbText::tr("A user name or password is too long"), QSqlError::ConnectionError);
    if (forcedWrites >= 0)
        addIntClumplet(dpb, char(isc_dpb_force_write), forcedWrites);
    const QByteArray name = database.toUtf8();
    FbStatus st;
    isc_db_handle db = 0;
    isc_attach_database(&st, 0, name.constData(), &db, short(dpb.size()), dpb.constData());
    // An empty function means that attaching was the whole task, as for setForcedWrites(), where
    // the attach parameter itself makes the change.
    if (!st.failed() && work)
        work(&db, st);
    if (db) {
        // The detach gets its own status so that it cannot overwrite an error of the work. Its
        // failure is reported only if everything before it succeeded.
        FbStatus detached;
        isc_detach_database(&detached, &db);
        if (!st.failed())
            st = detached;
    }
    if (st.failed()) {
        FbConnection none;
        return none.error(context, st, QSqlError::ConnectionError);
    }
    return QSqlError();
}

} // namespace

QSqlError FbConnection::setForcedWrites(
    const QString &database, const QString &user, const QString &password, bool on)
{
    return onOwnAttachment(tr("Unable to set forced writes"), database, user, password, on ? 1 : 0, {});
}

QSqlError FbConnection::forcedWrites(
    const QString &database, const QString &user, const QString &password, bool *on)
{
    // The zeroed buffer makes a missing answer recognizable, because its first byte is then not
    // the requested item. *on is written only when an answer was found.
    char reply[32] = {};
    const QSqlError e = onOwnAttachment(
        tr("Unable to read forced writes"), database, user, password, -1, [&reply](isc_db_handle *db, FbStatus &st) {
            static const char items[] = {isc_info_forced_writes, isc_info_end};
            isc_database_info(&st, db, short(sizeof items), items, short(sizeof reply), reply);
        });
    if (e.isValid())
        return e;
    // the item, a two-byte length, the value
    if (reply[0] != isc_info_forced_writes)
        return QSqlError(tr("Unable to read forced writes"), tr("The server gave no answer on forced writes"),
            QSqlError::ConnectionError);
    // Both numbers are stored lowest byte first. After the item byte, 01 00 01 means length 1 and
    // value 1, so *on becomes true.
    const short length = short(isc_vax_integer(reply + 1, 2));
    *on = isc_vax_integer(reply + 3, length) != 0;
    return QSqlError();
}

void FbConnection::detach()
{
    // Results first: their cursors, own transactions and statements go before the attachment.
    const QList<FbResult *> results = m_results;
    // The loop runs over a copy, so it stays valid even if a result leaves m_results while
    // releasing its handles.
    for (FbResult *r : results)
        r->releaseHandles();
    FbStatus st;
    // An explicit transaction still open is rolled back, so its uncommitted changes are lost. This
    // has to precede the detach, which the server refuses while a transaction is active.
    if (m_trans) {
        isc_rollback_transaction(&st, &m_trans);
        m_trans = 0;
    }
    if (m_db) {
        // Errors are ignored and the handle is cleared in any case. A second call, such as the one
        // from the destructor, then finds nothing left to do.
        isc_detach_database(&st, &m_db);
        m_db = 0;
    }
}

bool FbConnection::loadCharsets(QSqlError *error)
{
    // Names and widths of the character sets, with their aliases (width 0), so that columns of
    // any set can be read and CHAR padding cut to the declared length.
    static const char sql[]
        = "select cast(cs.rdb$character_set_id as integer),"
          " cast(trim(cs.rdb$character_set_name) as varchar(63)),"
          " cast(coalesce(cs.rdb$bytes_per_character, 1) as integer) from rdb$character_sets cs"
          " union all"
          " select cast(t.rdb$type as integer), cast(trim(t.rdb$type_name) as varchar(63)),"
          " cast(0 as integer) from rdb$types t"
          " where t.rdb$field_name = 'RDB$CHARACTER_SET_NAME'";
    FbStatus st;
    isc_tr_handle trans = 0;
    isc_stmt_handle stmt = 0;
    static char readTpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed,
        isc_tpb_rec_version, isc_tpb_nowait};
    // This transaction has fixed parameters, read-only and without waiting, so the user's
    // isolation and lock options do not affect the lookup.
    isc_start_transaction(&st, &trans, 1, &m_db, short(sizeof readTpb), readTpb);
    if (st.failed()) {
        *error = this->error(tr("Unable to open database"), st, QSqlError::ConnectionError);
        return false;
    }
    // The server writes straight into this structure. A VARYING column arrives as a two-byte
    // length followed by its text, which is why name is a nested structure; 63 characters of up to
    // 4 bytes need 252 of its 256 bytes.
    struct Row
    {
        ISC_LONG id;
        short idNull;
        struct
        {
            short length;
            char text[64 * 4];
        } name;
        short nameNull;
        ISC_LONG width;
        short widthNull;
    } row = {};
    XSQLDA *out = static_cast<XSQLDA *>(::calloc(1, XSQLDA_LENGTH(3)));
    // sqln states how many columns the allocated area has room for. After the prepare, sqld holds
    // how many the statement really has.
    out->version = SQLDA_VERSION1;
    out->sqln = 3;
    QHash<QString, int> aliases;
    isc_dsql_allocate_statement(&st, &m_db, &stmt);
    if (!st.failed())
        isc_dsql_prepare(&st, &trans, &stmt, 0, sql, ushort(m_options.dialect), out);
    // The buffers take the columns as described: a remote server does not accept a message
    // laid out otherwise.
    const bool described = !st.failed() && out->sqld == 3
        && (out->sqlvar[0].sqltype & ~1) == SQL_LONG && (out->sqlvar[1].sqltype & ~1) == SQL_VARYING
        && out->sqlvar[1].sqllen <= short(sizeof row.name.text)
        && (out->sqlvar[2].sqltype & ~1) == SQL_LONG;
    // The low bit of sqltype only says that a column may be null, so the check masks it: 497
    // counts as SQL_LONG (496) too. Each column still gets an indicator for that case.
    if (described) {
        out->sqlvar[0].sqldata = reinterpret_cast<char *>(&row.id);
        out->sqlvar[0].sqlind = &row.idNull;
        out->sqlvar[1].sqldata = reinterpret_cast<char *>(&row.name);
        out->sqlvar[1].sqlind = &row.nameNull;
        out->sqlvar[2].sqldata = reinterpret_cast<char *>(&row.width);
        out->sqlvar[2].sqlind = &row.widthNull;
        isc_dsql_execute(&st, &trans, &stmt, 1, nullptr);
        while (!st.failed()) {
            const ISC_STATUS r = isc_dsql_fetch(&st, &stmt, 1, out);
            // 100 is the regular end of the rows and not an error. A real failure also leaves the
            // loop and is reported further down from the same status.
            if (r == 100 || st.failed())
                break;
            // The connection's own codec cannot be used yet, since it is chosen from the names
            // read here.
            const QString name = QString::fromUtf8(row.name.text, row.name.length).toUpper();
            if (row.width > 0)
                m_charsets.insert(int(row.id), Charset {name, int(row.width)});
            else
                aliases.insert(name, int(row.id));
        }
    }
    ::free(out);
    // The outcome is fixed before the cleanup, which uses a separate status so that it cannot hide
    // the first error.
    const bool failed = st.failed() || !described;
    if (st.failed())
        *error
            = this->error(tr("Unable to read the character sets"), st, QSqlError::ConnectionError);
    else if (!described)
        *error = QSqlError(tr("Unable to open database"),
            tr("Unexpected description of the character sets"), QSqlError::ConnectionError);
    FbStatus ignore;
    // The statement is dropped before its transaction ends, and both happen on success and failure
    // alike.
    if (stmt)
        isc_dsql_free_statement(&ignore, &stmt, DSQL_drop);
    isc_commit_transaction(&ignore, &trans);
    if (failed)
        return false;

    const QString wanted = m_options.charset.toUpper();
    m_charsetId = -1;
    for (auto it = m_charsets.cbegin(); it != m_charsets.cend(); ++it) {
        if (it.value().name == wanted)
            m_charsetId = it.key();
    }
    // Real names take precedence over aliases. If the server lists LATIN1 with the id of
    // ISO8859_1, asking for LATIN1 finds no name and then takes that id from the aliases.
    if (m_charsetId < 0)
        m_charsetId = aliases.value(wanted, -1);
    if (m_charsetId < 0 || !m_charsets.contains(m_charsetId)) {
        *error = QSqlError(tr("Unable to open database"),
            tr("Unknown character set %1").arg(m_options.charset), QSqlError::ConnectionError);
        return false;
    }
    // OCTETS holds plain bytes and may go without a converter. For any other set a missing
    // converter is reported now instead of at the first text.
    if (m_charsetId != CharsetOctets && !codec(m_charsetId)) {
        *error = QSqlError(tr("Unable to open database"),
            tr("The character set %1 cannot be converted on this computer").arg(m_options.charset),
            QSqlError::ConnectionError);
        return false;
    }
    return true;
}

// Creates the converters of a set on first use. The cache owns them through shared pointers, so a
// returned pointer survives further insertions and stays valid until attach() clears the cache.
FbConnection::Codec *FbConnection::codec(int charsetId)
{
    auto it = m_codecs.constFind(charsetId);
    if (it != m_codecs.cend())
        return it.value().get();
    const QByteArray name = codecName(m_charsets.value(charsetId).name);
    auto c = std::make_shared<Codec>();
    const auto builtin = QStringConverter::encodingForName(name.constData());
    c->utf8 = builtin && *builtin == QStringConverter::Utf8;
    // Encodings built into Qt are chosen by their enum value, others by name. Stateless keeps an
    // incomplete sequence at the end of one value from spilling into the next.
    if (builtin) {
        c->decoder = QStringDecoder(*builtin, QStringConverter::Flag::Stateless);
        c->encoder = QStringEncoder(*builtin, QStringConverter::Flag::Stateless);
    } else {
        c->decoder = QStringDecoder(name.constData(), QStringConverter::Flag::Stateless);
        c->encoder = QStringEncoder(name.constData(), QStringConverter::Flag::Stateless);
    }
    // A set without a converter is cached as null, so the search is not repeated for each value.
    // The table is tried for one-byte sets only; if build() refuses, table stays null and the
    // converters do the work.
    if (!c->decoder.isValid() || !c->encoder.isValid())
        c.reset();
    else if (!c->utf8 && m_charsets.value(charsetId).bytesPerChar == 1)
        c->table = ByteTable::build(c->decoder, c->encoder);
    m_codecs.insert(charsetId, c);
    return c.get();
}

FbConnection::Codec *FbConnection::textCodec(int charsetId)
{
    // With a connection character set the server converts every text to it; only a
    // connection without one (NONE) gets each column in the column's own set.
    const int id
        = (m_charsetId == CharsetNone && charsetId != CharsetNone) ? charsetId : m_charsetId;
    // On a NONE connection a WIN1252 column is read as WIN1252; on a UTF8 connection the same
    // column is read as UTF8. If the column's own set has no converter, the connection's is used,
    // and that can be null as well.
    Codec *c = codec(id);
    if (!c)
        c = codec(m_charsetId);
    return c;
}

FbConnection::Codec *FbConnection::connectionCodec()
{
    // Remembering the id saves a hash lookup for each text written. A changed m_charsetId is
    // noticed here and the pointer renewed.
    if (m_connectionCodecId != m_charsetId) {
        m_connectionCodec = codec(m_charsetId);
        m_connectionCodecId = m_charsetId;
    }
    return m_connectionCodec;
}

QString FbConnection::decode(const char *data, int length, int charsetId)
{
    Codec *c = textCodec(charsetId);
    if (c && c->table)
        return c->table->decode(data, length);
    // UTF-8 and a missing converter share one path: both are read with fromUtf8(), which puts
    // U+FFFD in place of malformed bytes.
    QStringDecoder *d = c && !c->utf8 ? &c->decoder : nullptr;
    return d ? QString(d->decode(QByteArrayView(data, length))) : QString::fromUtf8(data, length);
}

// Null tells the caller to read the text as UTF-8. The decoder still belongs to the connection and
// must not be used after the next attach().
QStringDecoder *FbConnection::textDecoder(int charsetId)
{
    Codec *c = textCodec(charsetId);
    return c && !c->utf8 ? &c->decoder : nullptr;
}

// Gives direct access to the 256 units, indexed by the unsigned byte. Null means that the set has
// no table and the text has to go through decode() or textDecoder(); the lifetime is that of the
// cached codec.
const char16_t *FbConnection::byteTable(int charsetId)
{
    Codec *c = textCodec(charsetId);
    return c && c->table ? c->table->toUnicode : nullptr;
}

bool FbConnection::encode(const QString &text, QByteArray *bytes)
{
    Codec *c = connectionCodec();
    // Once attached, this happens only with OCTETS, as loadCharsets() refuses any other set
    // without a converter. The text is then sent as UTF-8.
    if (!c) {
        *bytes = text.toUtf8();
        return true;
    }
    if (c->utf8) {
        *bytes = text.toUtf8();
        return true;
    }
    if (c->table)
        return c->table->encode(text, bytes);
    // A character the set lacks is replaced by the converter; reading the bytes back shows it.
    *bytes = c->encoder.encode(text);
    // If the converter wrote '?' for a character, reading back gives '?', the comparison fails and
    // the result is false. The bytes then hold the altered text and should not be sent.
    return c->decoder.decode(*bytes) == text;
}

int FbConnection::bytesPerCharacter(int charsetId) const
{
    // The set is chosen by the same rule as in textCodec(), and the two have to stay in step. With
    // a width of 4, a 40-byte field holds 10 characters. An unknown set counts as at least 1, so
    // the result can serve as a divisor.
    const int id
        = (m_charsetId == CharsetNone && charsetId != CharsetNone) ? charsetId : m_charsetId;
    return qMax(1, m_charsets.value(id).bytesPerChar);
}

QString FbConnection::statusText(const FbStatus &status)
{
    QStringList lines;
    const ISC_STATUS *v = status.vector;
    char buffer[1024];
    // Each call writes one message and moves v on; 0 marks the end. v is a copy of the pointer, so
    // the status itself can be read again.
    while (fb_interpret(buffer, sizeof buffer, &v) > 0) {
        const int n = int(::strnlen(buffer, sizeof buffer));
        // Messages are read in the connection's set once there is an attachment with a converter,
        // and as UTF-8 before that.
        lines.append(m_db && codec(m_charsetId) ? decode(buffer, n, m_charsetId)
                                                : QString::fromUtf8(buffer, n));
    }
    return lines.join(u'\n');
}

QSqlError FbConnection::error(
    const QString &context, const FbStatus &status, QSqlError::ErrorType type)
{
    const long sqlCode = status.sqlCode();
    QStringList codes;
    const QList<qint64> gds = status.gdsCodes();
    for (qint64 c : gds)
        codes.append(QString::number(c));
    // A deadlock, for example, reads "Unable to commit transaction (SQLCODE -913, GDS 335544336)".
    // The SQLCODE is also passed on as the native error code, so callers need not parse the text.
    const QString driverText
        = context % u" (SQLCODE " % QString::number(sqlCode) % u", GDS " % codes.join(u' ') % u')';
    return QSqlError(driverText, statusText(status), type, QString::number(sqlCode));
}

// ---------------------------------------------------------------------------------------------

bool FbConnection::startTransaction(isc_tr_handle *handle, QSqlError *error)
{
    if (!m_db) {
        *error = QSqlError(tr("Unable to start transaction"), tr("The database is not open"),
            QSqlError::TransactionError);
        return false;
    }
    // The client expects a zero handle when a transaction starts. It is cleared again on failure,
    // so a nonzero handle means a transaction to be ended.
    FbStatus st;
    *handle = 0;
    // The 1 is the number of databases taking part; the parameters are those built once in
    // attach().
    isc_start_transaction(&st, handle, 1, &m_db, short(m_tpb.size()), m_tpb.constData());
    if (st.failed()) {
        *error = this->error(tr("Unable to start transaction"), st, QSqlError::TransactionError);
        *handle = 0;
        return false;
    }
    return true;
}

void FbConnection::closeCursors(isc_tr_handle handle)
{
    // A copy is walked here too. Each result is given the handle and decides itself whether the
    // ending transaction concerns it.
    const QList<FbResult *> results = m_results;
    for (FbResult *r : results)
        r->transactionEnding(handle);
}

bool FbConnection::endTransaction(isc_tr_handle *handle, bool commit, QSqlError *error)
{
    // Nothing to end counts as success, so a caller need not check whether its transaction was
    // ever started.
    if (!*handle)
        return true;
    // The results are told while the transaction is still active, since their cursors cannot
    // outlive it. This happens before the outcome is known, so after a failed commit they have
    // already been notified.
    closeCursors(*handle);
    FbStatus st;
    if (commit)
        isc_commit_transaction(&st, handle);
    else
        isc_rollback_transaction(&st, handle);
    if (!st.failed()) {
        *handle = 0;
        return true;
    }
    *error = this->error(
        commit ? tr("Unable to commit transaction") : tr("Unable to roll back transaction"), st,
        QSqlError::TransactionError);
    // After a failed commit the transaction is still active: the explicit one is left for the
    // caller to roll back, a result's own one is rolled back here. After a failed rollback (a
    // lost connection) there is nothing left to end.
    if (commit && handle == &m_trans)
        return false;
    if (commit) {
        FbStatus ignore;
        isc_rollback_transaction(&ignore, handle);
    }
    *handle = 0;
    return false;
}

bool FbConnection::beginExplicit(QSqlError *error)
{
    // Only one explicit transaction can exist per connection. Starting another over it would
    // overwrite the handle and leave the first with no way to end it.
    if (m_trans) {
        *error = QSqlError(tr("Unable to start transaction"), tr("A transaction is already active"),
            QSqlError::TransactionError);
        return false;
    }
    return startTransaction(&m_trans, error);
}

bool FbConnection::endExplicit(bool commit, QSqlError *error)
{
    // Unlike endTransaction(), this treats a missing transaction as an error. After a failed
    // commit m_trans is still set, so a following call with commit false passes this test and
    // rolls it back.
    if (!m_trans) {
        *error = QSqlError(
            commit ? tr("Unable to commit transaction") : tr("Unable to roll back transaction"),
            tr("No transaction is active"), QSqlError::TransactionError);
        return false;
    }
    return endTransaction(&m_trans, commit, error);
}
