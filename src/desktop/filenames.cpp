#include "filenames.h"

#include "designlook.h"

#include "melody/pupil.h"

#include <QStringDecoder>

namespace {

constexpr char16_t firstEscape = 0xDC80;

// A lone low surrogate from U+DC80 on: the second half of a real character (💖 is U+D83D
// U+DC96) is none.
bool isEscape(const QString &name, qsizetype at)
{
    const char16_t c = name[at].unicode();
    return c >= firstEscape && c <= firstEscape + 0x7F
        && (at == 0 || !name[at - 1].isHighSurrogate());
}

QByteArray bytesOf(const QString &name)
{
    QByteArray bytes;
    qsizetype from = 0;
    for (qsizetype i = 0; i <= name.size(); ++i) {
        if (i < name.size() && !isEscape(name, i))
            continue;
        bytes += name.mid(from, i - from).toUtf8();
        if (i < name.size())
            bytes += char(0x80 + (name[i].unicode() - firstEscape));
        from = i + 1;
    }
    return bytes;
}

} // namespace

QString nameFromBytes(const QByteArray &bytes)
{
    const std::string_view text(bytes.constData(), std::size_t(bytes.size()));
    QString name;
    std::size_t at = 0;
    while (at < text.size()) {
        // The longest run of UTF-8 from here, then one byte that is none.
        std::size_t end = at;
        while (end < text.size()) {
            const std::size_t length = melody::utf8CharacterAt(text, end);
            if (length == 0)
                break;
            end += length;
        }
        name += toText(text.substr(at, end - at));
        if (end < text.size())
            name += QChar(char16_t(firstEscape + (static_cast<unsigned char>(text[end]) - 0x80)));
        at = end + 1;
    }
    return name;
}

std::filesystem::path nativePath(const QString &name)
{
#ifdef _WIN32
    return std::filesystem::path(name.toStdWString());
#else
    const QByteArray bytes = bytesOf(name);
    return std::filesystem::path(std::string(bytes.constData(), std::size_t(bytes.size())));
#endif
}

bool hasEscapedBytes(const QString &name)
{
    for (qsizetype i = 0; i < name.size(); ++i)
        if (isEscape(name, i))
            return true;
    return false;
}

QString shownName(const QString &name)
{
    QString shown;
    for (qsizetype i = 0; i < name.size(); ++i)
        shown += isEscape(name, i) ? QStringLiteral("\\x%1").arg(
                     0x80 + (name[i].unicode() - firstEscape), 2, 16, QLatin1Char('0'))
                                   : QString(name[i]);
    return shown;
}

QString readableName(const QString &name)
{
    if (!hasEscapedBytes(name))
        return name;
    QStringDecoder shiftJis("Shift_JIS");
    if (shiftJis.isValid()) {
        const QString read = shiftJis(bytesOf(name));
        if (!shiftJis.hasError() && !read.contains(QChar::ReplacementCharacter))
            return read;
    }
    // Each escaped byte as Latin-1, as an old European computer named it (「été」): not as
    // shown, whose backslashes a title would take for folders.
    QString read;
    for (qsizetype i = 0; i < name.size(); ++i)
        read += isEscape(name, i) ? QChar(char16_t(0x80 + (name[i].unicode() - firstEscape)))
                                  : name[i];
    return read;
}
