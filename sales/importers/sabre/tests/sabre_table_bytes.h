// The Sabre test data written from the formats: marker tables and layout files byte for byte,
// one test layout for every kind of blank, and the ticket images placed by it. No database:
// the tests and the importers' bench share it.
#pragma once

#include <sales/importers/sabre/scs_sabre_loader.h>

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

namespace zelmar::testing {

struct SabreKind
{
    QString LayoutFile;
    QString Marker;
    qint32 Line = 0;
    int Code = 0;
};

// A marker table: the kinds in order; with pad the remaining entries name a kind no image
// holds, else they stay all zeros.
QByteArray MarkerTableBytes(const QList<SabreKind> &kinds, bool pad = true);
// A layout file of the fields given (the others all zeros).
QByteArray LayoutBytes(const QMap<int, TSabreLayoutEntry> &fields);
// The test layout: the field numbers of the reader at their places in the test images.
const QMap<int, TSabreLayoutEntry> &SabreTestLayout();
void WriteBytes(const QString &path, const QByteArray &bytes);
// A file of a feed folder, written two minutes ago.
void WriteFeedFile(const QString &path, const QByteArray &bytes);

// A ticket image: values placed by the test layout, field and row (rows below the entry's line).
class SabreImage
{
public:
    // The sale image of airline 628 ticket 2105551234 issued 05MAR24: MSQ-FRA-MSQ on B2 891/892,
    // fare EUR 250.00, equivalent USD 270.00, taxes YQ 30.00 and DE 13.30, total 313.30, cash;
    // kind "KIND<code>" on its first line.
    explicit SabreImage(int kind = 0);
    SabreImage &set(int field, const QString &value, int row = 0);
    SabreImage &kind(int code);
    QStringList lines() const;
    QByteArray bytes() const;

private:
    QMap<QPair<int, int>, QString> m_values;
    int m_kind = 0;
};

// The tables of the program folder's tickets/: the marker table knows the kinds 0, 1, 2, 3, 5
// and 6 ("KIND<code>" on the first line), all with the test layout, which is the refund layout too.
void WriteSabreTables(const QString &ticketsFolder);

} // namespace zelmar::testing
