#include "qttexts.h"

#include <QCoreApplication>
#include <QLibraryInfo>

#include <cstring>

namespace {

struct Text {
    const char *context;
    const char *english;
    const char *japanese;
};

// What Qt 6 shows that its Japanese translation (made for an earlier Qt) does not have.
constexpr Text missing[] = {
    { "QCommandLineParser", "Displays help on commandline options.",
        "オプションの説明を表示します。" },
};

} // namespace

QString JapaneseQtTexts::Missing::translate(
    const char *context, const char *sourceText, const char *, int) const
{
    for (const Text &text : missing)
        if (std::strcmp(context, text.context) == 0 && std::strcmp(sourceText, text.english) == 0)
            return QString::fromUtf8(text.japanese);
    return {};
}

JapaneseQtTexts::JapaneseQtTexts()
{
    if (m_qt.load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&m_qt);
    QCoreApplication::installTranslator(&m_missing);
}

JapaneseQtTexts::~JapaneseQtTexts()
{
    QCoreApplication::removeTranslator(&m_missing);
    QCoreApplication::removeTranslator(&m_qt);
}
