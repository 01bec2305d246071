// The user messages a test's routines posted, read back by plain SQL.
#pragma once

#include <core/base/fw_types.h>

#include <QStringList>

namespace zelmar::testing {

class FbTestDb;

// The committed messages of the user, in posting order, as "info|content|kind".
QStringList CommittedUserMessages(FbTestDb *db, const QString &database, TObjectID userId);

} // namespace zelmar::testing
