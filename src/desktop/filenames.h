#pragma once

// File names as the system has them: bytes, which need not be valid UTF-8 (a Shift-JIS
// 「たろう.mid」 out of a Windows ZIP, a Latin-1 「été.mid」). Qt's own file functions lose such
// names; here each byte that is no UTF-8 stands in a QString as a code unit of its own (U+DC80
// and up, as the byte's "escape"; only a lone one, never the second half of a real character),
// so that the name goes round to the file system unchanged, is shown escaped, and is given a
// readable title.

#include <QString>

#include <filesystem>

// A name or a command-line argument from the system's bytes.
QString nameFromBytes(const QByteArray &bytes);
// The system's path again, byte for byte.
std::filesystem::path nativePath(const QString &name);
// Whether the name holds bytes that are no UTF-8.
bool hasEscapedBytes(const QString &name);
// For messages: each such byte as \xNN.
QString shownName(const QString &name);
// For titles: the name read as Shift-JIS where its bytes are that, else those bytes as Latin-1.
QString readableName(const QString &name);
