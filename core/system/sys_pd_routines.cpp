// Common routines of the domain model: messages and questions, the value codec, month names, the
// maker's flag.
#include "sys_pd_routines.h"

#include <core/base/fw_exceptions.h>

#include <QStringDecoder>
#include <QStringEncoder>

#include <cstdio>

namespace {

// Keeps the message and question handlers, the administration flag and the name tables in
// function-local statics, one copy for the program, created on first use. Messages and questions
// go to the installed handler or to a fixed fallback. The codec turns text into code page bytes,
// scrambles each by its position and writes hexadecimal digits; decoding runs these steps
// backwards, so the two scramble functions must change together.
TShowInfoHandler &infoHandler()
{
    static TShowInfoHandler h;
    return h;
}

TAskYesNoHandler &questionHandler()
{
    static TAskYesNoHandler h;
    return h;
}

// The scramble key. Kept in the program on purpose: the codec only hides values from a glance.
constexpr unsigned char Key[] = {0x5B, 0xA7, 0x3C, 0xE1, 0x29, 0x94, 0x6D, 0xF2, 0x17};
constexpr int KeySize = int(sizeof(Key));

// XORs with the key, which repeats every KeySize bytes, then adds seven times the position, modulo
// 256. Position 40 uses Key[4] and adds 280, which the cast cuts to 24.
unsigned char scramble(unsigned char byte, int position)
{
    return static_cast<unsigned char>((byte ^ Key[position % KeySize]) + position * 7);
}

// Undoes scramble in reverse order: the subtraction comes first, and the cast brings a negative
// result back to a byte before the XOR. Byte 10 at position 40 gives 10 - 280 = -270, which
// becomes 242.
unsigned char unscramble(unsigned char byte, int position)
{
    return static_cast<unsigned char>(byte - position * 7) ^ Key[position % KeySize];
}

const char *const CodePage = "windows-1251";

} // namespace

void ShowInfo(const QString &text)
{
    if (infoHandler()) {
        infoHandler()(text);
        return;
    }
    std::fprintf(stdout, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stdout);
}

TShowInfoHandler SetShowInfoHandler(TShowInfoHandler handler)
{
    TShowInfoHandler old = std::move(infoHandler());
    infoHandler() = std::move(handler);
    return old;
}

bool AskYesNo(const QString &text, TQuestionKind kind)
{
    return questionHandler() ? questionHandler()(text, kind) : false;
}

TAskYesNoHandler SetAskYesNoHandler(TAskYesNoHandler handler)
{
    TAskYesNoHandler old = std::move(questionHandler());
    questionHandler() = std::move(handler);
    return old;
}

QString EncodeText(const QString &text)
{
    QStringEncoder encoder(CodePage);
    const QByteArray bytes = encoder.encode(text);
    // The codec relies on one byte per character, so a differing length is refused like a
    // character the page lacks.
    if (encoder.hasError() || bytes.size() != text.size())
        throw EFWError(QStringLiteral("Текст содержит символы, которые нельзя закодировать."));
    QByteArray out(bytes.size(), Qt::Uninitialized);
    for (int i = 0; i < bytes.size(); ++i)
        out[i] = char(scramble(static_cast<unsigned char>(bytes.at(i)), i));
    return QString::fromLatin1(out.toHex().toUpper());
}

QString DecodeText(const QString &text)
{
    static const QString bad = QStringLiteral("Неверный закодированный текст.");
    if (text.size() % 2 != 0)
        throw EFWError(bad);
    // Needed because fromHex skips characters that are not digits: "4GG1" has an even length and
    // would quietly become the single byte 0x41. An empty text passes both checks and decodes to
    // an empty one.
    for (const QChar c : text) {
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
                || (c >= QLatin1Char('A') && c <= QLatin1Char('F'))))
            throw EFWError(bad);
    }
    QByteArray bytes = QByteArray::fromHex(text.toLatin1());
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(unscramble(static_cast<unsigned char>(bytes.at(i)), i));
    QStringDecoder decoder(CodePage);
    return decoder.decode(bytes);
}

const QStringList &MonthNames()
{
    static const QStringList names {QString(), QStringLiteral("Январь"), QStringLiteral("Февраль"),
        QStringLiteral("Март"), QStringLiteral("Апрель"), QStringLiteral("Май"),
        QStringLiteral("Июнь"), QStringLiteral("Июль"), QStringLiteral("Август"),
        QStringLiteral("Сентябрь"), QStringLiteral("Октябрь"), QStringLiteral("Ноябрь"),
        QStringLiteral("Декабрь")};
    return names;
}

const QStringList &MonthQuarterNames()
{
    static const QStringList names = [] {
        QStringList list {QString()};
        // Integer division groups the months by three: month 3 gives 2 / 3 + 1 = 1, month 4 gives
        // 3 / 3 + 1 = 2.
        for (int month = 1; month <= 12; ++month)
            list << QString::number((month - 1) / 3 + 1) + QStringLiteral("-й квартал");
        return list;
    }();
    return names;
}

// Returned by reference, so callers set the flag by assigning to the result.
bool &BrxAdminMode()
{
    static bool mode = false;
    return mode;
}
