#pragma once

// The page's file menu: what each of its actions does with the melody. The browser's side of
// it (the menu, the file picker and drops, downloads, the clipboard, printing, the melody kept
// for the next visit, the sound file's rendering) is site/files.js; the desktop's menu is
// src/window/melodyfiles.h, with the same items where a browser allows them.

#include "melody/melodycode.h"

#include <emscripten/val.h>

#include <functional>
#include <string>

class PageFiles {
public:
    struct Window {
        std::function<const melody::Choices &()> melody;
        // The melody as if the pupil had pressed it into an empty grid, without a sound.
        std::function<void(const melody::Choices &)> open;
        std::function<void(const std::string &)> tell;
        // A canvas of the staff with the melody drawn on it, `scale` times the design's size.
        std::function<emscripten::val(double scale)> score;
    };
    explicit PageFiles(Window window);

    // Puts the menu's items on the page.
    void setup();
    void showMenuUnder(const emscripten::val &element);
    // A menu action, by its id.
    void run(const std::string &action);
    // A file chosen in the picker or dropped on the page.
    void openFile(const std::string &name, const emscripten::val &bytes);
    void pasteCode(const std::string &text);
    // The melody as it stands now, kept when the page is left or ended.
    void melodyChanged();
    void keepLastMelody();

private:
    std::string fileName(const std::string &extension) const;

    Window m_window;
    emscripten::val m_files;
    // The name of the file the melody came from, for the files made from it.
    std::string m_title;
};
