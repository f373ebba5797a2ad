#include "filenames.h"

#include <QStringDecoder>

namespace {

constexpr char16_t firstEscape = 0xDC80;

bool isEscape(QChar c)
{
    return c.unicode() >= firstEscape && c.unicode() <= firstEscape + 0x7F;
}

QByteArray bytesOf(const QString &name)
{
    QByteArray bytes;
    qsizetype from = 0;
    for (qsizetype i = 0; i <= name.size(); ++i) {
        if (i < name.size() && !isEscape(name[i]))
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
    QString name;
    qsizetype at = 0;
    while (at < bytes.size()) {
        // The longest run of valid UTF-8 from here, then one byte that is not.
        qsizetype end = at;
        while (end < bytes.size()) {
            const auto lead = static_cast<unsigned char>(bytes[end]);
            const int length = lead < 0x80 ? 1
                : (lead >> 5) == 0x6       ? 2
                : (lead >> 4) == 0xE       ? 3
                : (lead >> 3) == 0x1E      ? 4
                                           : 0;
            if (length == 0 || end + length > bytes.size())
                break;
            QStringDecoder check(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            const QString decoded = check(bytes.mid(end, length));
            if (check.hasError() || decoded.contains(QChar::ReplacementCharacter))
                break;
            end += length;
        }
        name += QString::fromUtf8(bytes.mid(at, end - at));
        if (end < bytes.size())
            name += QChar(char16_t(firstEscape + (static_cast<unsigned char>(bytes[end]) - 0x80)));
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
    for (QChar c : name)
        if (isEscape(c))
            return true;
    return false;
}

QString shownName(const QString &name)
{
    QString shown;
    for (QChar c : name)
        shown += isEscape(c) ? QStringLiteral("\\x%1").arg(
                     0x80 + (c.unicode() - firstEscape), 2, 16, QLatin1Char('0'))
                             : QString(c);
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
    return shownName(name);
}
