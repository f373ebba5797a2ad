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

// The file menu, the same in every front end.
namespace menu {
inline constexpr std::string_view open = "開く…";
inline constexpr std::string_view save = "保存…";
inline constexpr std::string_view exportAs = "書き出し（音・画像・PDF）…";
inline constexpr std::string_view print = "印刷…";
inline constexpr std::string_view copyCode = "旋律コードをコピー";
inline constexpr std::string_view pasteCode = "旋律コードを貼り付け";
inline constexpr std::string_view openLast = "前回の旋律を開く";
inline constexpr std::string_view copyLink = "旋律のリンクをコピー";
inline constexpr std::string_view undo = "元に戻す";
inline constexpr std::string_view redo = "やり直す";
inline constexpr std::string_view typeCode = "旋律コードを入力…";
inline constexpr std::string_view openEarlier = "以前の旋律…";
// The web page's exports, an item each.
inline constexpr std::string_view exportSound = "音を書き出す（WAV）";
inline constexpr std::string_view exportPicture = "楽譜を画像に書き出す（PNG）";
inline constexpr std::string_view exportLargePicture = "楽譜を2倍の画像に書き出す（PNG）";
// The page's arrangements: large buttons for fingers, or as designed.
inline constexpr std::string_view largeButtons = "表示：大きいボタン";
inline constexpr std::string_view asDesigned = "表示：設計どおり";
} // namespace menu

// The kinds of file offered when saving, opening and exporting.
namespace files {
inline constexpr std::string_view midi = "MIDIファイル";
inline constexpr std::string_view sound = "音（WAV）";
inline constexpr std::string_view picture = "楽譜の画像（PNG）";
inline constexpr std::string_view largePicture = "楽譜の画像・2倍の大きさ（PNG）";
inline constexpr std::string_view pdf = "楽譜（PDF）";
// A new file's name, before the pupil changes it.
inline constexpr std::string_view untitled = "旋律";
// Before the melody code on a printed page.
inline constexpr std::string_view codeLabel = "旋律コード　";
} // namespace files

inline constexpr std::string_view noLastMelodyMessage = "前回の旋律はありません。";

// The dialog a code is typed into, and the list of the melodies kept from earlier sessions.
inline constexpr std::string_view typeCodePrompt = "旋律コード（0から6までの数字14けた）：";
inline constexpr std::string_view earlierMelodiesTitle = "以前の旋律";
inline constexpr std::string_view cancelText = "キャンセル";
// A new melody's name after the grid was emptied: 「旋律」 and when it was begun.
inline constexpr std::string_view freshTitleFormat = "旋律 %Y年%m月%d日 %H時%M分";

// The caption, every control's text, and every text the front ends add (messages, menus).
std::vector<std::string_view> texts();

} // namespace design
