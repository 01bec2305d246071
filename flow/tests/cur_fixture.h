// Currency and sum test documents on their own tables, with a few currencies and rates.
#pragma once

#include "flow_fixture.h"

#include <flow/flow_doc_cur.h>
#include <flow/flow_doc_cur_sql.h>

class TpdTestSumLine;

// A sum document with national totals whose lines are TpdTestSumLine.
class TpdTestSumDoc : public TpdFlowDocSumNde
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdTestSumDoc(TFWObject *owner = nullptr) : TpdFlowDocSumNde(owner) { }
    const QMetaObject *LineClass() const override;
    bool OwnsLines() override { return ownsLines; }
    void AfterLinesLoaded() override { ++linesLoaded; }
    static inline bool ownsLines = true;
    static inline int linesLoaded = 0;
};

class TpdTestSumLine : public TpdFlowLineSumNDE
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdTestSumLine(TFWObject *owner = nullptr) : TpdFlowLineSumNDE(owner) { }
    const QMetaObject *DocClass() const override { return &TpdTestSumDoc::staticMetaObject; }
};

inline const QMetaObject *TpdTestSumDoc::LineClass() const
{
    return &TpdTestSumLine::staticMetaObject;
}

class TdmTestSumDoc : public TdmFlowDocSum3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmTestSumDoc(TDMSession *session) : TdmFlowDocSum3(session) { }
    QString TableName() const override { return QStringLiteral("test_sum_doc"); }
};

class TdmTestSumLine : public TdmFlowLineSumNde3Kol
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmTestSumLine(TDMSession *session)
        : TdmFlowLineSumNde3Kol(session, QStringLiteral("doc_id"), QStringLiteral("test_sum_doc"))
    { }
    QString TableName() const override { return QStringLiteral("test_sum_line"); }
};

// A currency line with one sum in the document's currency and its national value.
class TpdTestCurLine : public TpdFlowLineCur
{
    Q_OBJECT
    Q_PROPERTY(double Amount READ Amount WRITE SetAmount)
    Q_PROPERTY(double AmountNde READ AmountNde)
    Q_PROPERTY(double Plain READ Plain WRITE SetPlain)
public:
    Q_INVOKABLE explicit TpdTestCurLine(TFWObject *owner = nullptr) : TpdFlowLineCur(owner) { }
    double Amount() const { return m_amount; }
    void SetAmount(double v) { changed = SetSumWithNde(m_amount, m_amountNde, v); }
    double AmountNde() const { return m_amountNde; }
    double Plain() const { return m_plain; }
    void SetPlain(double v) { changed = SetCurSum(m_plain, v); }
    bool changed = false;

private:
    double m_amount = 0;
    double m_amountNde = 0;
    double m_plain = 0;
};

namespace zelmar::testing {

// Currencies: BYN national (2 digits), USD base (2), JPY (0), KWD (3), EUR (2, no rates).
constexpr qint64 BynId = 9104;
constexpr qint64 UsdId = 9101;
constexpr qint64 EurId = 9102;
constexpr qint64 JpyId = 9105;
constexpr qint64 KwdId = 9106;

class CurDocTest : public FlowTest
{
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    static TDateTime day(int d, int m = 3) { return TDateTime::fromDate(QDate(2026, m, d)); }
    static TObjectID id(qint64 v) { return TObjectID::fromInt(v); }
    // A new document in the currency on the date (idle, so it takes the rate).
    TpdTestSumDoc *newDoc(qint64 currency, TDateTime dat);
};

} // namespace zelmar::testing
