#pragma once

// Qt's own texts in Japanese: the buttons and labels of its dialogs (files, printing, messages)
// and its command line parser's lines and messages, from the translation Qt ships (Debian's
// qt6-translations-l10n), and the program's own for the few that translation lacks.

#include <QTranslator>

// Installed into the running application for as long as it lives; one must exist first.
class JapaneseQtTexts {
public:
    JapaneseQtTexts();
    ~JapaneseQtTexts();
    JapaneseQtTexts(const JapaneseQtTexts &) = delete;
    JapaneseQtTexts &operator=(const JapaneseQtTexts &) = delete;

private:
    // Asked before Qt's: it answers only what Qt's has no Japanese for.
    class Missing final : public QTranslator {
    public:
        QString translate(const char *context, const char *sourceText,
            const char *disambiguation = nullptr, int n = -1) const override;
        bool isEmpty() const override { return false; }
    };

    QTranslator m_qt;
    Missing m_missing;
};
