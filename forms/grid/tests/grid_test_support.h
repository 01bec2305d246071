// Small fixtures of the grid tests: item models of known values and screenshots.
#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

class QStandardItemModel;
class QObject;
class QWidget;

namespace GridTest {

// A flat model whose header names the fields and whose rows hold the given values.
QStandardItemModel *makeModel(QObject *parent, const QStringList &fields, const QList<QVariantList> &rows);
// Writes the widget as drawn into <build folder>/screenshots/<name>.png; answers the path.
QString saveScreenshot(QWidget *widget, const QString &name);
// One entry of a zip file ("xl/worksheets/sheet1.xml" of a spreadsheet); empty when missing.
QByteArray zipEntry(const QString &zipPath, const QString &name);
// The cells of the first worksheet of an XLSX file as texts (shared strings resolved), by
// row (from 1) and column (from 0).
QMap<int, QMap<int, QString>> sheetCells(const QString &xlsxPath);
// Types any text (Cyrillic included) into a widget as key presses.
void typeText(QWidget *widget, const QString &text);

} // namespace GridTest
