// The settings store: named setting values in the table constants, global or per user.
#pragma once

#include <core/model/fw.h>
#include <core/model/fw_list.h>
#include <core/sql/sql_object.h>

#include <functional>

// The sizes of the columns kod and fvalue: a longer key or stored value is refused, never cut.
constexpr int ConstantsKodSize = 50;
constexpr int ConstantsValueSize = 2000;

// One row of the table constants.
class TpdConstants : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_CLASSINFO("ClassCaption", "Константы")
    Q_PROPERTY(QString Kod READ Kod WRITE SetKod)
    Q_PROPERTY(int Indication READ Indication WRITE SetIndication)
    Q_PROPERTY(TObjectID UserID READ UserID WRITE SetUserID)
    Q_PROPERTY(QString Value READ Value WRITE SetValue)
    Q_PROPERTY(int IsEncoded READ IsEncoded WRITE SetIsEncoded)
public:
    Q_INVOKABLE explicit TpdConstants(TFWObject *owner = nullptr);

    QString Kod() const { return m_kod; }
    void SetKod(const QString &v) { SetStringField(m_kod, v); }
    int Indication() const { return m_indication; }
    void SetIndication(int v) { SetIntegerField(m_indication, v); }
    TObjectID UserID() const { return m_userId; }
    void SetUserID(TObjectID v) { SetIDField(m_userId, v); }
    QString Value() const { return m_value; }
    void SetValue(const QString &v) { SetStringField(m_value, v); }
    int IsEncoded() const { return m_isEncoded; }
    void SetIsEncoded(int v) { SetIntegerField(m_isEncoded, v); }

private:
    QString m_kod;
    int m_indication = 0;
    TObjectID m_userId;
    QString m_value;
    int m_isEncoded = 0;
};

// The rows of one user plus every global row (or the global rows alone), read and written
// one key at a time. Writing saves the row and does not commit.
class TpdConstantsList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdConstantsList(TFWObject *owner = nullptr);

    static TpdConstantsList *CreateForUser(TDMSession *session, TObjectID userId);
    static TpdConstantsList *CreateGlobal(TDMSession *session);

    QString ReadValue(const QString &key, int indication) const;
    // Fails, writing nothing, when the key is longer than the column kod or the value as it
    // is stored (encoded values are longer) does not fit the column fvalue.
    void WriteValue(const QString &key, const QString &value, int indication);
    TObjectID UserID() const { return m_userId; }

private:
    void fill();
    TpdConstants *find(const QString &key, int indication) const;
    TObjectID m_userId;
    TDMSession *m_session = nullptr;
};

// The mapper of TpdConstants.
class TSQLpdConstants : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSQLpdConstants(TDMSession *session);
    QString TableName() const override { return QStringLiteral("constants"); }

    void OpenForUser(TObjectID userId);
    void OpenGlobal();
    void OpenGlobalByKod(const QString &key);
    void OpenUserByKod(const QString &key, TObjectID userId);
};

// How values marked for encoding are kept: the settings description list (loaded by the
// report framework) tells which keys are encoded (they hold passwords); the values are kept
// encrypted in the secrets store, and an older value in the common routines' reversible text
// encoding is still read and is encrypted when it is written next. Without a description list
// nothing is encoded or decoded. The context names the row (its key and user), so that a value
// copied into another row does not read there.
struct TConstantsEncoding
{
    std::function<bool(const QString &key)> isEncodedKey;
    std::function<QString(const QString &value, const QString &context)> encode;
    std::function<QString(const QString &value, const QString &context)> decode;
    // The longest value whose stored form fits the column (none: the column's size).
    std::function<int(int storedChars)> plainLimit;
};
TConstantsEncoding &ConstantsEncoding();

// Registers the settings store's domain class and mapper.
void RegisterConstantsClasses();
