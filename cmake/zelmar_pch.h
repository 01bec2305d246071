// The shared precompiled header of GUI-free code: the Qt Core and standard headers that most
// sources include, and no more. Loading a precompiled header costs about as much as parsing
// what it holds, so headers that only a few sources use stay out: with every Qt Core header
// it held, each compile loaded a header larger than most of them need and the precompiled
// header paid nothing. Only headers whose text does not depend on which Qt modules a target
// links (Qt Test's headers do, so they stay out).
#pragma once

#ifdef __cplusplus
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#endif
