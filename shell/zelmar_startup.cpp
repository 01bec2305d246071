// The files beside the client read at start-up: settings.bin and mssql.bin.
#include "zelmar_startup.h"

#include <core/base/fw_exceptions.h>
#include <core/model/zelmar_bin.h>
#include <core/system/sys_pd_routines.h>

#include <QFileInfo>
#include <QXmlStreamReader>

namespace {

// One element of a parsed text: its path from the root ("root/news/url"), text and attributes.
struct TXmlElement
{
    QString path;
    QString text;
    QXmlStreamAttributes attributes;
};

// The elements of the named text of a container file in document order; false when the text
// is missing or does not parse.
bool readXml(const QString &path, const QString &name, QList<TXmlElement> &elements)
{
    TZelmarBin container;
    container.LoadFromFile(path);
    const QString text = container.GetText(name);
    if (text.isEmpty())
        return false;
    QXmlStreamReader xml(text);
    QStringList stack;
    QList<int> open;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            stack << xml.name().toString();
            open << int(elements.size());
            elements.append({stack.join(u'/'), QString(), xml.attributes()});
        } else if (xml.isCharacters() && !open.isEmpty()) {
            elements[open.last()].text += xml.text();
        } else if (xml.isEndElement()) {
            stack.removeLast();
            open.removeLast();
        }
    }
    return !xml.hasError();
}

const TXmlElement *first(const QList<TXmlElement> &elements, const QString &path)
{
    for (const TXmlElement &e : elements) {
        if (e.path == path)
            return &e;
    }
    return nullptr;
}

QString textOf(const QList<TXmlElement> &elements, const QString &path)
{
    const TXmlElement *e = first(elements, path);
    return e ? e->text.trimmed() : QString();
}

QString decoded(const TXmlElement &element, const QString &attribute)
{
    try {
        return DecodeText(element.attributes.value(attribute).toString());
    } catch (const EFWError &) {
        return QString();
    }
}

} // namespace

QList<TNewsUrl> &NewsUrlList()
{
    static QList<TNewsUrl> list;
    return list;
}

TFiscalServerAddress &FiscalServerAddress()
{
    static TFiscalServerAddress address;
    return address;
}

TMsSqlLinkSettings &MsSqlLinkSettings()
{
    static TMsSqlLinkSettings settings;
    return settings;
}

std::function<bool(const QString &url)> &NewsUrlCheck()
{
    static std::function<bool(const QString &)> check = [](const QString &) { return true; };
    return check;
}

bool ReadSettingsBin(const QString &path, bool withNews)
{
    if (!QFileInfo(path).isFile())
        throw EFWError(QStringLiteral("Файл настройки settings.bin не найден!\r\nТребуется "
                                      "повторная переустановка приложения!"));
    NewsUrlList().clear();
    QList<TXmlElement> elements;
    if (!readXml(path, QStringLiteral("settings.xml"), elements))
        return false;
    if (withNews) {
        int i = 0;
        for (const TXmlElement &e : elements) {
            if (e.path != u"root/news/url")
                continue;
            const QString url = e.text.trimmed();
            // Later addresses are taken whether they answer or not.
            if (i++ == 0 && NewsUrlCheck() && !NewsUrlCheck()(url))
                break;
            NewsUrlList().append({url, e.attributes.value(QStringLiteral("caption")).toString(),
                e.attributes.value(QStringLiteral("autolog")) == u"true"});
        }
    }
    FiscalServerAddress() = {textOf(elements, QStringLiteral("root/fr/frhost")),
        textOf(elements, QStringLiteral("root/fr/frport")).toInt(),
        textOf(elements, QStringLiteral("root/fr/frserv"))};
    return true;
}

bool ReadMsSqlBin(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return false;
    QList<TXmlElement> elements;
    if (!readXml(path, QStringLiteral("mssql.xml"), elements))
        return false;
    const TXmlElement *mssql = first(elements, QStringLiteral("root/main/mssql"));
    if (!mssql)
        return false;
    MsSqlLinkSettings() = {mssql->text.trimmed(), decoded(*mssql, QStringLiteral("Fuser")),
        decoded(*mssql, QStringLiteral("Fpass")), decoded(*mssql, QStringLiteral("FDATABASE"))};
    return true;
}
