#pragma once

// Every text a front end shows, in one list, so that the fonts shipped for devices without the
// design's typefaces (subsets holding just these characters) cover them all.

#include "melody/midifile.h"

#include <string_view>
#include <vector>

namespace design {

// The one message at start-up, when nothing could sound.
inline constexpr std::string_view noDeviceMessage = "ご使用の環境では、MIDI音源を使用できません。";

// Where a browser cannot close the page itself, the end leaves this, and a button to start again.
inline constexpr std::string_view endedText = "終了しました";
inline constexpr std::string_view startAgainText = "もう一度始める";

// What a pupil is told when a melody cannot be opened, saved or pasted; nothing else changes.
std::string_view messageFor(melody::MidiFileError error);
inline constexpr std::string_view unreadableFileMessage = "ファイルを開けませんでした。";
inline constexpr std::string_view unwritableFileMessage = "ファイルを保存できませんでした。";
inline constexpr std::string_view notACodeMessage
    = "旋律コードではありません。旋律コードは、0から6までの数字14けたです。";

// The caption, every control's text, and every text the front ends add (messages, menus).
std::vector<std::string_view> texts();

} // namespace design
