// The schema scripts: the Firebird and Oracle scripts of every module declare the same tables
// and columns, and the Firebird scripts build a database (the test fixture does that).
#include <core/sql/db_schema.h>
#include <testing/zelmar_test.h>

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>

namespace {

// table -> sorted column names, from the CREATE TABLE statements of a script.
QMap<QString, QStringList> declaredTables(const QString &path)
{
    // A script that cannot be opened counts as one without tables. The test notices this: the
    // Firebird side must not be empty, and both sides must have the same keys.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(f.readAll());
    // Comments go first, since a parenthesis or comma inside one would upset the depth count and
    // the split below.
    text.remove(QRegularExpression(QStringLiteral("/\\*.*?\\*/"), QRegularExpression::DotMatchesEverythingOption));
    text.remove(QRegularExpression(QStringLiteral("--[^\\n]*")));
    QMap<QString, QStringList> tables;
    static const QRegularExpression create(QStringLiteral("CREATE\\s+TABLE\\s+(\\w+)\\s*\\("),
                                           QRegularExpression::CaseInsensitiveOption);
    auto it = create.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        // The column list runs to the parenthesis that closes the one after the name.
        int depth = 1;
        // The match ends just after the opening parenthesis, so the scan starts inside it at depth
        // 1. It stops one past the closing one, hence the -1 in mid().
        int pos = int(m.capturedEnd());
        const int start = pos;
        while (pos < text.size() && depth > 0) {
            if (text.at(pos) == QLatin1Char('('))
                ++depth;
            else if (text.at(pos) == QLatin1Char(')'))
                --depth;
            ++pos;
        }
        QString body = text.mid(start, pos - start - 1);
        // The sizes must go before the split at commas: "id NUMERIC(18,0), name VARCHAR(50)"
        // becomes "id NUMERIC, name VARCHAR", two items instead of three.
        body.remove(QRegularExpression(QStringLiteral("\\([^()]*\\)")));
        QStringList columns;
        for (const QString &item : body.split(QLatin1Char(','))) {
            const QString word = item.trimmed().section(QRegularExpression(QStringLiteral("\\s+")), 0, 0).toLower();
            static const QStringList constraints{QStringLiteral("primary"), QStringLiteral("foreign"),
                                                 QStringLiteral("unique"), QStringLiteral("constraint"),
                                                 QStringLiteral("check")};
            // A table constraint is an item of the list too, but its first word is a keyword and
            // not a column.
            if (!word.isEmpty() && !constraints.contains(word))
                columns << word;
        }
        // Sorted, so that the two scripts may list the columns in different orders. Types are
        // dropped and not compared.
        columns.sort();
        tables.insert(m.captured(1).toLower(), columns);
    }
    return tables;
}

} // namespace

// The two lists are paired by position, so script i of ora.list must belong to the same module as
// script i of the Firebird list.
TEST(Schema, OracleScriptsDeclareWhatTheFirebirdScriptsDeclare)
{
    const QString ibList = qEnvironmentVariable("ZELMAR_SCHEMA_LIST");
    const QString oraList = QFileInfo(ibList).dir().filePath(QStringLiteral("ora.list"));
    const QStringList ib = SchemaScripts(ibList);
    const QStringList ora = SchemaScripts(oraList);
    // An ASSERT, because the loop indexes both lists with one counter.
    ASSERT_EQ(ib.size(), ora.size());
    ASSERT_FALSE(ib.isEmpty());
    for (int i = 0; i < ib.size(); ++i) {
        const auto ibTables = declaredTables(ib.at(i));
        const auto oraTables = declaredTables(ora.at(i));
        EXPECT_FALSE(ibTables.isEmpty()) << ib.at(i).toStdString();
        EXPECT_EQ(ibTables.keys(), oraTables.keys()) << ib.at(i).toStdString();
        for (auto t = ibTables.cbegin(); t != ibTables.cend(); ++t)
            EXPECT_EQ(t.value(), oraTables.value(t.key())) << t.key().toStdString();
    }
}
