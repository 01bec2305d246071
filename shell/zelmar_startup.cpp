// The files beside the client read at start-up: settings.bin and mssql.bin.
#include "zelmar_startup.h"

#include "zelmar_init.h"

#include <core/base/fw_exceptions.h>
#include <core/model/zelmar_bin.h>
#include <core/system/sys_pd_routines.h>
#include <finance/model/fin_check_fiscal.h>

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QXmlStreamReader>

namespace {

// One element of a parsed text: its path from the root ("root/news/url"), text and attributes.
struct TStartupXmlElement
{
    // Element names joined with "/" and no leading slash; repeated siblings share the same path.
    QString path;
    QString text;
    QXmlStreamAttributes attributes;
};

// The elements of the named text of a container file in document order; false when the text
// is missing or does not parse.
bool startupReadXml(const QString &path, const QString &name, QList<TStartupXmlElement> &elements)
{
    TZelmarBin container;
    container.LoadFromFile(path);
    // An empty text counts as a missing one.
    const QString text = container.GetText(name);
    if (text.isEmpty())
        return false;
    QXmlStreamReader xml(text);
    // stack holds the names of the elements now open and open holds their indexes in elements.
    // Both are pushed and popped together, so their last entries describe the same element.
    QStringList stack;
    QList<int> open;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            stack << xml.name().toString();
            // The size before the append is the index of the element added next. Indexes are kept
            // because an append can move the list's storage and leave pointers dangling.
            open << int(elements.size());
            elements.append({stack.join(u'/'), QString(), xml.attributes()});
        } else if (xml.isCharacters() && !open.isEmpty()) {
            // Text goes to the innermost open element and may arrive in several pieces, hence the
            // append. For <a>x<b>y</b>z</a>, a gets "xz" and b gets "y".
            elements[open.last()].text += xml.text();
        } else if (xml.isEndElement()) {
            stack.removeLast();
            open.removeLast();
        }
    }
    // After a parse error the list still holds the elements read before it, so callers must go by
    // the answer and not by the list.
    return !xml.hasError();
}

// The first match in document order, or null. The pointer refers into the list, so it is valid
// only while the list lives and is not changed.
const TStartupXmlElement *startupFirst(const QList<TStartupXmlElement> &elements, const QString &path)
{
    for (const TStartupXmlElement &e : elements) {
        if (e.path == path)
            return &e;
    }
    return nullptr;
}

// A missing element and an empty one both come back as an empty string.
QString startupTextOf(const QList<TStartupXmlElement> &elements, const QString &path)
{
    const TStartupXmlElement *e = startupFirst(elements, path);
    return e ? e->text.trimmed() : QString();
}

// An EFWError raised while decoding turns into an empty string, so one bad attribute does not stop
// the reading of the others; other exceptions pass through.
QString startupDecoded(const TStartupXmlElement &element, const QString &attribute)
{
    try {
        return DecodeText(element.attributes.value(attribute).toString());
    } catch (const EFWError &) {
        return QString();
    }
}

// A value of upgrade.ini as written (QSettings reads a value with commas as a list).
QString upgradeIniText(const QSettings &ini, const QString &key, const QString &fallback)
{
    // The fallback applies only when the key is absent; a key present with no value gives an empty
    // text. A value a,b arrives as a list of two and is joined back to "a,b".
    const QVariant value = ini.value(key, fallback);
    return value.typeId() == QMetaType::QStringList ? value.toStringList().join(u',')
                                                     : value.toString().trimmed();
}

// A flag of upgrade.ini: a non-zero number or "true".
bool upgradeIniFlag(const QSettings &ini, const QString &key)
{
    // "2" is true and "0" is false; a text that is no number is true only if it is "true" in any
    // letter case. A missing key reads as empty and so is false.
    const QString text = upgradeIniText(ini, key, QString());
    bool number = false;
    const int value = text.toInt(&number);
    return number ? value != 0 : text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

} // namespace

// Returns a reference to one list for the whole program, created on first use; ReadSettingsBin
// refills it in place.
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
    // The default accepts any address without contacting it. Assigning through the returned
    // reference replaces the check for the whole program.
    static std::function<bool(const QString &)> check = [](const QString &) { return true; };
    return check;
}

bool ReadSettingsBin(const QString &path, bool withNews)
{
    // This test comes before the clearing below, so a missing file leaves the earlier news list
    // and server address as they were.
    if (!QFileInfo(path).isFile())
        throw EFWError(QStringLiteral("Файл настройки settings.bin не найден!\r\nТребуется "
                                      "повторная переустановка приложения!"));
    // Cleared before parsing, so a text that fails to parse leaves no old news pages behind. The
    // fiscal server address keeps its earlier value in that case.
    NewsUrlList().clear();
    QList<TStartupXmlElement> elements;
    if (!startupReadXml(path, QStringLiteral("settings.xml"), elements))
        return false;
    if (withNews) {
        int i = 0;
        for (const TStartupXmlElement &e : elements) {
            if (e.path != u"root/news/url")
                continue;
            // The counter advances on each news address, so only the first is checked. If that
            // check fails, the loop ends with the list still empty. An empty check function counts
            // as a pass.
            const QString url = e.text.trimmed();
            // Later addresses are taken whether they answer or not.
            if (i++ == 0 && NewsUrlCheck() && !NewsUrlCheck()(url))
                break;
            // Only the exact lower-case "true" turns automatic login on; a missing attribute
            // leaves it off.
            NewsUrlList().append({url, e.attributes.value(QStringLiteral("caption")).toString(),
                e.attributes.value(QStringLiteral("autolog")) == u"true"});
        }
    }
    // Set whatever withNews says. A missing host or server name becomes empty, and a missing or
    // non-numeric port becomes 0.
    FiscalServerAddress() = {startupTextOf(elements, QStringLiteral("root/fr/frhost")),
        startupTextOf(elements, QStringLiteral("root/fr/frport")).toInt(),
        startupTextOf(elements, QStringLiteral("root/fr/frserv"))};
    // The receipts of finance checks go to the same server.
    FinFiscalServer() = {FiscalServerAddress().host, FiscalServerAddress().port};
    return true;
}

QString BuiltInNewsPage()
{
    return QStringLiteral(
        "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>Зелмар 3</title>\n"
        "</head>\n<body style=\"font-family: sans-serif; background: #f0f4fa;\">\n"
        "<h2 style=\"color: #1f4e8c;\">АСУ \"Зелмар 3\"</h2>\n"
        "<p>Система учёта агентства по продаже авиабилетов и туров.</p>\n"
        "<p>Откройте нужное окно в дереве задач слева. Новости сервера появятся здесь, когда "
        "их адрес будет указан в настройках программы.</p>\n"
        "</body>\n</html>\n");
}

void ShowBuiltInNewsPage(const QString &folder, const std::function<void(const QString &file)> &show)
{
    // The name is appended directly, so folder must already end with a separator.
    const QString file = folder + QStringLiteral("zelmar_main.html");
    QFile page(file);
    if (!page.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EFWError(QStringLiteral("Не могу создать файл ") + file);
    page.write(BuiltInNewsPage().toUtf8());
    // Closed before show runs, so the whole page is on disk when the file is opened by name.
    page.close();
    // The file exists only for the duration of the call, so show must finish reading it before it
    // returns. An exception from show also removes the file and is then passed on. An empty
    // function just skips the display.
    try {
        if (show)
            show(file);
    } catch (...) {
        QFile::remove(file);
        throw;
    }
    QFile::remove(file);
}

bool ReadMsSqlBin(const QString &path)
{
    // The connection is optional, so a missing file answers false here, whereas ReadSettingsBin
    // throws. Each false answer leaves MsSqlLinkSettings unchanged.
    if (!QFileInfo(path).isFile())
        return false;
    QList<TStartupXmlElement> elements;
    if (!startupReadXml(path, QStringLiteral("mssql.xml"), elements))
        return false;
    const TStartupXmlElement *mssql = startupFirst(elements, QStringLiteral("root/main/mssql"));
    if (!mssql)
        return false;
    // The caption is the element's own text; the other three values are decoded attributes. One
    // that cannot be decoded becomes empty and the answer is still true.
    MsSqlLinkSettings() = {mssql->text.trimmed(), startupDecoded(*mssql, QStringLiteral("Fuser")),
        startupDecoded(*mssql, QStringLiteral("Fpass")), startupDecoded(*mssql, QStringLiteral("FDATABASE"))};
    return true;
}

TUpgradeSettings &UpgradeSettings()
{
    static TUpgradeSettings settings;
    return settings;
}

bool ReadUpgradeIni(const QString &path)
{
    // Values are collected in a local object that starts with the defaults and replaces the shared
    // one as a whole, so nothing from an earlier reading survives.
    TUpgradeSettings settings;
    if (!QFileInfo(path).isFile()) {
        UpgradeSettings() = settings;
        return false;
    }
    const QSettings ini(path, QSettings::IniFormat);
    // A missing type reads as "direct". With the file present, the Designed access therefore
    // remains only for a type that matches none of the three names.
    const QString type = upgradeIniText(ini, QStringLiteral("proxy/type"), QStringLiteral("direct"));
    if (type.compare(QLatin1String("direct"), Qt::CaseInsensitive) == 0) {
        settings.proxy.access = TProxyAccess::Direct;
    } else if (type.compare(QLatin1String("proxy"), Qt::CaseInsensitive) == 0) {
        settings.proxy.access = TProxyAccess::Proxy;
        // Server, port and bypass are read for this type only; the other types keep the defaults
        // of TProxySettings.
        settings.proxy.server
            = upgradeIniText(ini, QStringLiteral("proxy/server"), QStringLiteral("127.0.0.1"));
        bool number = false;
        const int port
            = upgradeIniText(ini, QStringLiteral("proxy/port"), QStringLiteral("8080")).toInt(&number);
        // A port that is not a number, such as "abc", falls back to 8080; a numeric one is taken
        // without a range check.
        settings.proxy.port = number ? port : 8080;
        settings.proxy.bypass
            = upgradeIniText(ini, QStringLiteral("proxy/bypass"), QStringLiteral("127.0.0.1"));
    } else if (type.compare(QLatin1String("preconfig"), Qt::CaseInsensitive) == 0) {
        settings.proxy.access = TProxyAccess::Preconfig;
    }
    settings.appUrl = upgradeIniText(ini, QStringLiteral("app/url"), QString());
    settings.appAutoCheck = upgradeIniFlag(ini, QStringLiteral("app/autocheck"));
    settings.repUrl = upgradeIniText(ini, QStringLiteral("rep/url"), QString());
    settings.repAutoCheck = upgradeIniFlag(ini, QStringLiteral("rep/autocheck"));
    settings.dbUrl = upgradeIniText(ini, QStringLiteral("db/url"), QString());
    settings.repVersion = QStringLiteral("0");
    settings.appVersion = TZelmarInit::GetVersion() + TZelmarInit::GetBuild();
    UpgradeSettings() = settings;
    return true;
}
