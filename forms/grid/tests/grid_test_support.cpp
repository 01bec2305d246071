// Small fixtures of the grid tests.
#include "grid_test_support.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QPixmap>
#include <QStandardItemModel>
#include <QWidget>
#include <QXmlStreamReader>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

namespace GridTest {

QStandardItemModel *makeModel(QObject *parent, const QStringList &fields, const QList<QVariantList> &rows)
{
    auto *model = new QStandardItemModel(int(rows.size()), int(fields.size()), parent);
    model->setHorizontalHeaderLabels(fields);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < fields.size(); ++c)
            model->setData(model->index(r, c), rows.at(r).value(c), Qt::EditRole);
    return model;
}

QString saveScreenshot(QWidget *widget, const QString &name)
{
    const QString root = qEnvironmentVariable("ZELMAR_BINARY_DIR", QDir::currentPath());
    const QString folder = root + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    QApplication::processEvents();
    const QString path = folder + u'/' + name + QStringLiteral(".png");
    widget->grab().save(path);
    return path;
}

QByteArray zipEntry(const QString &zipPath, const QString &name)
{
    QuaZip zip(zipPath);
    if (!zip.open(QuaZip::mdUnzip) || !zip.setCurrentFile(name))
        return QByteArray();
    QuaZipFile file(&zip);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

static int columnOf(const QString &ref)
{
    int c = 0;
    for (const QChar ch : ref) {
        if (!ch.isLetter())
            break;
        c = c * 26 + (ch.unicode() - 'A' + 1);
    }
    return c - 1;
}

QMap<int, QMap<int, QString>> sheetCells(const QString &xlsx)
{
    QStringList shared;
    QXmlStreamReader sst(zipEntry(xlsx, QStringLiteral("xl/sharedStrings.xml")));
    QString current;
    bool inSi = false;
    while (!sst.atEnd()) {
        sst.readNext();
        if (sst.isStartElement() && sst.name() == QLatin1String("si")) {
            inSi = true;
            current.clear();
        } else if (sst.isStartElement() && sst.name() == QLatin1String("t") && inSi) {
            current += sst.readElementText();
        } else if (sst.isEndElement() && sst.name() == QLatin1String("si")) {
            shared << current;
            inSi = false;
        }
    }
    QMap<int, QMap<int, QString>> cells;
    QXmlStreamReader xml(zipEntry(xlsx, QStringLiteral("xl/worksheets/sheet1.xml")));
    int row = 0;
    int col = 0;
    QString type;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("row")) {
            row = xml.attributes().value(QLatin1String("r")).toInt();
        } else if (xml.name() == QLatin1String("c")) {
            col = columnOf(xml.attributes().value(QLatin1String("r")).toString());
            type = xml.attributes().value(QLatin1String("t")).toString();
        } else if (xml.name() == QLatin1String("v")) {
            const QString v = xml.readElementText();
            cells[row][col] = type == QLatin1String("s") ? shared.value(v.toInt()) : v;
        } else if (xml.name() == QLatin1String("t") && type == QLatin1String("inlineStr")) {
            // the constant-memory writer puts strings inline: <c t="inlineStr"><is><t>
            cells[row][col] += xml.readElementText();
        }
    }
    return cells;
}

void typeText(QWidget *widget, const QString &text)
{
    for (const QChar ch : text) {
        const int key = ch.toUpper().unicode();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(widget, &release);
    }
}

} // namespace GridTest
