#pragma once

// A ZIP as a Windows computer makes it, for the tests that read a class from one: each file's
// name given as its bytes (Shift-JIS, say) without the UTF-8 flag, written with libzip.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QPair>
#include <QString>

#include <zip.h>

inline bool writeZip(const QString &path, const QList<QPair<QByteArray, QByteArray>> &entries)
{
    int error = 0;
    zip_t *zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip)
        return false;
    for (const auto &[name, bytes] : entries) {
        zip_source_t *source
            = zip_source_buffer(zip, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        if (!source || zip_file_add(zip, name.constData(), source, ZIP_FL_ENC_RAW) < 0) {
            zip_source_free(source);
            zip_discard(zip);
            return false;
        }
    }
    return zip_close(zip) == 0;
}

// A ZIP written byte by byte, as a broken or hostile program could write it: entries deflated
// or stored, their sizes, checksums and flags as given, names twice.
struct RawEntry {
    QByteArray name;
    QByteArray data;
    bool deflated = false;
    bool badChecksum = false;
    bool encrypted = false;
    bool utf8 = false;
};

inline quint32 zipChecksum(const QByteArray &data)
{
    quint32 c = 0xffffffff;
    for (const char byte : data) {
        c ^= quint8(byte);
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xedb88320 & (0 - (c & 1)));
    }
    return ~c;
}

inline QByteArray rawZip(const QList<RawEntry> &entries)
{
    const auto le = [](QByteArray &out, quint32 value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out += char((value >> (8 * i)) & 0xff);
    };
    QByteArray body, directory;
    // Many entries alike are packed once.
    QByteArray last, lastStored;
    quint32 lastChecksum = 0;
    for (const RawEntry &e : entries) {
        if (e.data != last || lastStored.isEmpty()) {
            last = e.data;
            // qCompress's zlib stream without its length, header and checksum is raw deflate.
            lastStored = qCompress(e.data, 9).mid(6).chopped(4);
            lastChecksum = zipChecksum(e.data);
        }
        const QByteArray stored = e.deflated ? lastStored : e.data;
        const quint32 crc = lastChecksum ^ (e.badChecksum ? 1u : 0u);
        const quint32 flags = (e.encrypted ? 1u : 0u) | (e.utf8 ? 0x800u : 0u);
        const auto header = [&](QByteArray &out, bool central) {
            le(out, central ? 0x02014b50 : 0x04034b50, 4);
            if (central)
                le(out, 20, 2);
            le(out, 20, 2);
            le(out, flags, 2);
            le(out, e.deflated ? 8 : 0, 2);
            le(out, 0x5a210000, 4); // 2025-01-01 00:00
            le(out, crc, 4);
            le(out, quint32(stored.size()), 4);
            le(out, quint32(e.data.size()), 4);
            le(out, quint32(e.name.size()), 2);
            le(out, 0, 2);
            if (central) {
                le(out, 0, 2);
                le(out, 0, 2);
                le(out, 0, 2);
                le(out, 0, 4);
                le(out, quint32(body.size()), 4);
            }
            out += e.name;
        };
        header(directory, true);
        header(body, false);
        body += stored;
    }
    QByteArray end;
    le(end, 0x06054b50, 4);
    le(end, 0, 4);
    le(end, quint32(entries.size()), 2);
    le(end, quint32(entries.size()), 2);
    le(end, quint32(directory.size()), 4);
    le(end, quint32(body.size()), 4);
    le(end, 0, 2);
    return body + directory + end;
}
