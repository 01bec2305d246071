// The user messages a test's routines posted, read back by plain SQL.
#include "user_messages.h"

#include <testing/fbtestdb.h>
#include <testing/zelmar_test.h>

#include <QSqlDatabase>
#include <QSqlQuery>

namespace zelmar::testing {

QStringList CommittedUserMessages(FbTestDb *db, const QString &database, TObjectID userId)
{
    QStringList out;
    QSqlDatabase connection = db->connect(database);
    QSqlQuery q(connection);
    q.prepare(QStringLiteral("select m.info, m.content, m.gtype from zelmar_message m "
                             "join zelmar_message_recipient r on r.zelmar_message_id = m.zelmar_message_id "
                             "where r.user_recipient_id = ? order by m.zelmar_message_id"));
    q.addBindValue(userId.toDouble());
    EXPECT_TRUE(q.exec());
    while (q.next())
        out << q.value(0).toString() + QLatin1Char('|') + q.value(1).toString() + QLatin1Char('|')
                + q.value(2).toString();
    return out;
}

} // namespace zelmar::testing
