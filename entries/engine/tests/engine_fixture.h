// A test document class with lines on its own tables, and a database with what the entry
// engine reads: a process of that class with its field file, analytic items and accounts.
#pragma once

#include <entries/model/tests/entries_fixture.h>

#include <flow/flow_doc_cur.h>
#include <flow/flow_doc_cur_sql.h>

#include <QStringList>

class TpdBalanceSettingNew;
class TpdFinTypeCalcNew;

// A currency document with an organisation and a sum.
class TpdEngineTestDoc : public TpdFlowDocCur
{
    Q_OBJECT
    Q_PROPERTY(TObjectID OrgId READ OrgId WRITE SetOrgId)
    Q_PROPERTY(double Psum READ Psum WRITE SetPsum)
public:
    Q_INVOKABLE explicit TpdEngineTestDoc(TFWObject *owner = nullptr) : TpdFlowDocCur(owner) { }
    const QMetaObject *LineClass() const override;
    TObjectID OrgId() const { return m_orgId; }
    void SetOrgId(TObjectID v) { SetIDField(m_orgId, v); }
    double Psum() const { return m_psum; }
    void SetPsum(double v) { SetFloatField(m_psum, v); }

private:
    TObjectID m_orgId;
    double m_psum = 0;
};

// A line: a service, a sum and a remark.
class TpdEngineTestLine : public TpdFlowLineDatNum
{
    Q_OBJECT
    Q_PROPERTY(TObjectID ServiceId READ ServiceId WRITE SetServiceId)
    Q_PROPERTY(double Psum READ Psum WRITE SetPsum)
    Q_PROPERTY(QString Rem READ Rem WRITE SetRem)
    Q_PROPERTY(double Fixed READ Fixed)
public:
    Q_INVOKABLE explicit TpdEngineTestLine(TFWObject *owner = nullptr) : TpdFlowLineDatNum(owner) { }
    const QMetaObject *DocClass() const override { return &TpdEngineTestDoc::staticMetaObject; }
    TObjectID ServiceId() const { return m_serviceId; }
    void SetServiceId(TObjectID v) { SetIDField(m_serviceId, v); }
    double Psum() const { return m_psum; }
    void SetPsum(double v) { SetFloatField(m_psum, v); }
    QString Rem() const { return m_rem; }
    void SetRem(const QString &v) { SetStringField(m_rem, v); }
    // A number that cannot be written, so lines cannot be summed by it.
    double Fixed() const { return 1; }

private:
    TObjectID m_serviceId;
    double m_psum = 0;
    QString m_rem;
};

inline const QMetaObject *TpdEngineTestDoc::LineClass() const
{
    return &TpdEngineTestLine::staticMetaObject;
}

class TdmEngineTestDoc : public TdmFlowDocCur3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmEngineTestDoc(TDMSession *session) : TdmFlowDocCur3(session)
    {
        AddField(&TpdEngineTestDoc::staticMetaObject, QStringLiteral("OrgId"), QStringLiteral("org_id"));
        AddField(&TpdEngineTestDoc::staticMetaObject, QStringLiteral("Psum"), QStringLiteral("psum"));
    }
    QString TableName() const override { return QStringLiteral("test_engine_doc"); }
};

class TdmEngineTestLine : public TdmFlowLineDatNum3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmEngineTestLine(TDMSession *session)
        : TdmFlowLineDatNum3(session, QStringLiteral("doc_id"), QStringLiteral("test_engine_doc"))
    {
        const QMetaObject *c = &TpdEngineTestLine::staticMetaObject;
        AddField(c, QStringLiteral("ServiceId"), QStringLiteral("service_id"));
        AddField(c, QStringLiteral("Psum"), QStringLiteral("psum"));
        AddField(c, QStringLiteral("Rem"), QStringLiteral("rem"), QString(), 250);
    }
    QString TableName() const override { return QStringLiteral("test_engine_line"); }
};

namespace zelmar::testing {

// On top of the entries' rows: process 7201 of TpdEngineTestDoc with its field file (document
// Dat, Num, CurrencyId, OrgId of "ORG", Psum; lines ServiceId of "SERVICE", Psum, Rem) in the
// reports folder of the test; the dictionary "Услуги" 120 with A 121 (service 501) and B 122
// (service 502); "ООО Гамма" 103 of dictionary R for organisation 601; accounts 62.1 (301) and
// 90.1 (302) without analytics, 62.2 (303) with the services, 62.3 (304) with R.
class EngineTest : public EntriesTest
{
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    static constexpr qint64 Process = 7201;
    static constexpr qint64 ServiceA = 121;
    static constexpr qint64 ServiceB = 122;

    // The reports folder of the test (ends with "/").
    QString reportsFolder() const;
    // Writes a file below the reports folder.
    void writeReportFile(const QString &relativePath, const QByteArray &bytes);
    // The field file of the test class.
    void writeFieldFile(const QByteArray &xml);
    static QByteArray defaultFieldFile();

    // A saved document of process 7201 on 10.03.2024 with number 15 in USD (2).
    TObjectID addDoc(double psum, qint64 currency = 2, double num = 15, qint64 org = 0);
    // A saved line of the document (service 501 for A, 502 for B, 0 for none).
    void addLine(TObjectID doc, qint64 service, double psum, const QString &rem = QString());
    // A saved operation of process 7201 and a template of it the caller fills before saving.
    TpdFinTypeCalcNew *addOperation(double kod = 1);
    TpdBalanceSettingNew *addTemplate(TpdFinTypeCalcNew *op, const QString &dt, const QString &kt,
                                      const QString &psummCurr, bool perLine = false);
    // Store and post, as the entry procedure does.
    void post(TObjectID doc, TObjectID operationId = TObjectID(), TDMSession *on = nullptr);
    // "psum_cur|psum_nde|kurs|overview|ad1|doc_line_in_id" of the document's entries by sum.
    QStringList entries(TObjectID doc, TDMSession *on = nullptr);
    // "name_pd=fvalue@line" of the stored values, in the order stored.
    QStringList stored(TObjectID doc, TDMSession *on = nullptr);
    int status(TObjectID doc);
    // The rows of a query, their cells joined with "|" (numbers in their shortest form).
    QStringList query(const QString &sql, TDMSession *on = nullptr);

    QStringList messages;
    std::vector<std::unique_ptr<TpdFinTypeCalcNew>> operations;
};

} // namespace zelmar::testing
