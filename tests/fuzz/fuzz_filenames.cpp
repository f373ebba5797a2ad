// The file names' conversion, on any bytes a file system may hold: the name goes round to the
// same bytes, holds escapes exactly where the bytes are no UTF-8, and has a title of text.

#include "fuzzing.h"

#include "desktop/filenames.h"
#include "melody/pupil.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString name = nameFromBytes(bytes);
    expect(nativePath(name).string() == bytes.toStdString(), "the name goes round unchanged");
    expect(hasEscapedBytes(name) != melody::isUtf8(bytes.toStdString()),
        "escapes where the bytes are no UTF-8, and only there");
    expect(shownName(name).size() >= name.size() && !hasEscapedBytes(readableName(name)),
        "shown, and titled without escapes");
    return 0;
}
