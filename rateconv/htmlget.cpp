// The download of one page into a file over HTTP, with libcurl.
#include <rateconv/htmlget.h>

#include <rateconv/html/rateconv_error.h>

#include <QFile>
#include <curl/curl.h>
#include <memory>

namespace {

// The name the program gives itself as the user agent.
constexpr const char *kUserAgent = "rateconv";
constexpr long kConnectTimeoutSeconds = 30;
constexpr long kTotalTimeoutSeconds = 120;

QString tooLargeText(const QString &address)
{
    return QStringLiteral("Страница ") + address + QStringLiteral(" больше ")
        + QString::number(kMaxPageBytes / (1024 * 1024)) + QStringLiteral(" МБ");
}

// Receives the body; the file is created when the first bytes arrive, so that a server that
// cannot be reached leaves no file behind.
struct TFileSink
{
    TFileSink(const QString &fileName, const QString &address)
        : file(fileName)
        , address(address)
    {
    }

    bool open()
    {
        if (file.isOpen())
            return true;
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            error = QStringLiteral("Не могу создать файл ") + file.fileName()
                + QStringLiteral(": ") + file.errorString();
            return false;
        }
        return true;
    }

    bool write(const char *data, qint64 size)
    {
        received += size;
        if (received > kMaxPageBytes) {
            error = tooLargeText(address);
            return false;
        }
        if (!open())
            return false;
        if (file.write(data, size) != size) {
            error = QStringLiteral("Ошибка записи в файл ") + file.fileName()
                + QStringLiteral(": ") + file.errorString();
            return false;
        }
        return true;
    }

    bool close()
    {
        if (!file.isOpen())
            return true;
        const bool flushed = file.flush();
        if (!flushed && error.isEmpty()) {
            error = QStringLiteral("Ошибка записи в файл ") + file.fileName()
                + QStringLiteral(": ") + file.errorString();
        }
        file.close();
        return flushed;
    }

    QFile file;
    QString address;
    QString error;
    qint64 received = 0;
};

size_t writeBody(char *data, size_t size, size_t count, void *userData)
{
    auto *sink = static_cast<TFileSink *>(userData);
    const size_t bytes = size * count;
    // Anything short of the full count makes libcurl abort the transfer with a write error.
    return sink->write(data, qint64(bytes)) ? bytes : 0;
}

struct TCurlCleanup
{
    void operator()(CURL *curl) const { curl_easy_cleanup(curl); }
};

} // namespace

bool DownloadToFile(const QString &address, const QString &fileName)
{
    const std::unique_ptr<CURL, TCurlCleanup> curl(curl_easy_init());
    if (!curl)
        return false;
    TFileSink sink(fileName, address);
    const QByteArray url = address.toUtf8();
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.constData());
    curl_easy_setopt(curl.get(), CURLOPT_USERAGENT, kUserAgent);
    curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl.get(), CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(curl.get(), CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl.get(), CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, kTotalTimeoutSeconds);
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    // a length the server announces past the cap ends the transfer before the body
    curl_easy_setopt(curl.get(), CURLOPT_MAXFILESIZE_LARGE, curl_off_t(kMaxPageBytes));
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, writeBody);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &sink);

    const CURLcode result = curl_easy_perform(curl.get());
    if (!sink.error.isEmpty()) {
        sink.close();
        throw ERateconvError(sink.error);
    }
    if (result == CURLE_FILESIZE_EXCEEDED) {
        sink.close();
        throw ERateconvError(tooLargeText(address));
    }
    if (result != CURLE_OK) {
        sink.close();
        return false;
    }
    // An empty body still gives an empty file.
    if (!sink.open() || !sink.close())
        throw ERateconvError(sink.error);
    return true;
}
