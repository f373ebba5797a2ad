#pragma once

// Every text a front end shows, in one list, so that the fonts shipped for devices without the
// design's typefaces (subsets holding just these characters) cover them all.

#include "melody/midifile.h"

#include <string>
#include <string_view>
#include <vector>

namespace design {

// The one message at start-up, when nothing could sound.
inline constexpr std::string_view noDeviceMessage = "ご使用の環境では、MIDI音源を使用できません。";

// Where a browser cannot close the page itself, the end leaves this, and a button to start again.
inline constexpr std::string_view endedText = "終了しました";
inline constexpr std::string_view startAgainText = "もう一度始める";
// Where the page stopped of itself (a fault of the program's), this, and a button that opens it
// again with the melody as it was.
inline constexpr std::string_view stoppedText
    = "問題が起きたため、止まりました。もう一度開くと、旋律はそのまま続けられます。";
inline constexpr std::string_view openAgainText = "もう一度開く";
// Said once, where the browser's storage is full: the melody and the name are not kept there.
inline constexpr std::string_view storageFullMessage
    = "ブラウザーの保存場所がいっぱいのため、旋律と名前を残せません。";

// What a pupil is told when a melody cannot be opened, saved or pasted; nothing else changes.
std::string_view messageFor(melody::MidiFileError error);
inline constexpr std::string_view unreadableFileMessage = "ファイルを開けませんでした。";
inline constexpr std::string_view unwritableFileMessage = "ファイルを保存できませんでした。";
// A message about a file, naming it first: 「taro.mid：このファイルは…」; the message alone where
// there is no name.
std::string aboutFile(std::string_view fileName, std::string_view message);
inline constexpr std::string_view notACodeMessage
    = "旋律コードではありません。旋律コードは、0から6までの数字14けたです。";

// The file menu, the same in every front end.
namespace menu {
inline constexpr std::string_view open = "開く…";
inline constexpr std::string_view save = "保存";
inline constexpr std::string_view saveAs = "名前を付けて保存…";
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
inline constexpr std::string_view pupil = "名前…";
inline constexpr std::string_view sharedComputer = "共用のコンピューター";
inline constexpr std::string_view classOverview = "クラスの旋律を見る…";
// A check item: the exports and the printout with the note names under the notes.
inline constexpr std::string_view noteNames = "書き出しと印刷に音名を付ける";
// A check item: the exports and the printout with how to play each note under it.
inline constexpr std::string_view fingering = "書き出しと印刷に運指を付ける";
// The sound the melody is played in (sounds.h), chosen in a small dialog.
inline constexpr std::string_view sound = "音色…";
// A check item: the two- and four-bar playbacks at three quarters of their speed.
inline constexpr std::string_view slow = "ゆっくり再生";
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

// The pupil's name, once for every melody: the dialog's fields, and what a printed page says.
namespace pupil {
inline constexpr std::string_view title = "名前";
inline constexpr std::string_view name = "名前：";
inline constexpr std::string_view group = "組：";
inline constexpr std::string_view number = "番号：";
// After the number, on a page and in a file's track name: 「7番」.
inline constexpr std::string_view numberSuffix = "番";
// What a screen reader says of the two boxes 組 is chosen in.
inline constexpr std::string_view gradeName = "学年";
inline constexpr std::string_view className = "組";
} // namespace pupil

// The teacher's overview of a class's melodies, and its printout.
namespace overview {
inline constexpr std::string_view title = "クラスの旋律";
inline constexpr std::string_view addFiles = "ファイルを追加…";
inline constexpr std::string_view addFolder = "フォルダーを追加…";
inline constexpr std::string_view addCodes = "リンク・旋律コードを追加…";
inline constexpr std::string_view codesPrompt
    = "旋律のリンクか旋律コードを、1行に1つずつ貼り付けてください：";
inline constexpr std::string_view clear = "空にする";
inline constexpr std::string_view play = "再生";
inline constexpr std::string_view print = "印刷…";
inline constexpr std::string_view pdf = "PDFに書き出す…";
inline constexpr std::string_view onePerPage = "1ページに1つ";
inline constexpr std::string_view sixPerPage = "1ページに6つ";
inline constexpr std::string_view close = "閉じる";
inline constexpr std::string_view empty
    = "旋律のファイル（."
      "mid）、そのフォルダーやZIPファイルを追加するか、ここにドロップしてください。";
inline constexpr std::string_view failedHeading = "開けなかったファイル";
inline constexpr std::string_view comment = "先生から";
inline constexpr std::string_view brokenZipMessage = "このZIPファイルは壊れています。";
inline constexpr std::string_view emptyZipMessage
    = "このZIPファイルには、旋律のファイルがありません。";
inline constexpr std::string_view emptyFolderMessage
    = "このフォルダーには、旋律のファイルがありません。";
inline constexpr std::string_view zipTooLargeMessage = "このZIPファイルは大きすぎて読めません。";
inline constexpr std::string_view encryptedMessage
    = "パスワードが付いているので、このファイルは読めません。";
inline constexpr std::string_view damagedEntryMessage
    = "ZIPファイルの中の、このファイルは壊れています。";
inline constexpr std::string_view unreadableFolderMessage = "このフォルダーを開けませんでした。";
inline constexpr std::string_view tooDeepMessage
    = "フォルダーが深すぎるので、この中は読みませんでした。";
// Each limit reached, said where it was reached (the numbers are the limits).
inline constexpr std::string_view tooManyMelodiesMessage
    = "旋律が多すぎるので、読みませんでした（一度に見られるのは%zuまでです）。";
inline constexpr std::string_view tooManyEntriesMessage
    = "ファイルが多すぎるので、初めの%zu個の後は読みませんでした。";
inline constexpr std::string_view unpackedTooLargeMessage
    = "ZIPファイルの中身が大きすぎるので、このファイルは読みませんでした。";
inline constexpr std::string_view tooManyLinesMessage
    = "行が多すぎるので、読みませんでした（一度に貼り付けられるのは%zu行までです）。";
inline constexpr std::string_view linesFromFormat = "%zu行目から後";
inline constexpr std::string_view lineTooLongMessage
    = "この行は長すぎます。旋律のリンクや旋律コードではありません。";
// A row's controls: its melody played or stopped, the row taken out; the removal taken back.
inline constexpr std::string_view stop = "停止";
inline constexpr std::string_view remove = "取り除く";
inline constexpr std::string_view undo = "元に戻す";
// A pupil who handed in more than once: each file marked, with when it was saved.
inline constexpr std::string_view samePupil = "同じ人の旋律がほかにもあります";
inline constexpr std::string_view savedFormat = "%Y年%m月%d日 %H時%M分に保存";
// The class list, and who on it has handed nothing in.
inline constexpr std::string_view classList = "名簿…";
inline constexpr std::string_view classListPrompt
    = "名簿を、1行に1人ずつ（番号と名前）貼り付けてください。人数だけでもかまいません：";
inline constexpr std::string_view missingHeading = "未提出";
inline constexpr std::string_view allHandedIn = "名簿の全員の旋律があります。";
// A printed page's date, and its number among the pages: 「2 / 7」.
inline constexpr std::string_view dateFormat = "%Y年%m月%d日";
inline constexpr std::string_view pageNumberFormat = "%d / %d";
// For the class to hear the melodies together: each on the classroom's screen, and several
// chosen (a row's check box) and joined into one piece.
inline constexpr std::string_view present = "発表";
inline constexpr std::string_view join = "つなげる";
inline constexpr std::string_view playJoined = "つなげて再生";
inline constexpr std::string_view writeJoined = "つなげて書き出す…";
inline constexpr std::string_view joinedMidi = "つなげてMIDIファイルに保存";
inline constexpr std::string_view joinedSound = "つなげて音を書き出す（WAV）";
inline constexpr std::string_view printJoined = "つなげて印刷…";
inline constexpr std::string_view hideNames = "名前をかくす";
// The joined piece's title, its files' name and its score's heading.
inline constexpr std::string_view joinedTitle = "つなげた旋律";
} // namespace overview

// The presentation's own controls, and where the melody shown stands: among the class's
// (「12 / 38」, as the pages are numbered), or in the joined piece while it plays.
namespace presentation {
inline constexpr std::string_view previous = "前へ";
inline constexpr std::string_view next = "次へ";
inline constexpr std::string_view noteNames = "音名";
inline constexpr std::string_view fingering = "運指";
inline constexpr std::string_view joinedPositionFormat = "つなげて再生　%d / %d";
} // namespace presentation

// The dialog a code is typed into, and the list of the melodies kept from earlier sessions.
inline constexpr std::string_view typeCodePrompt = "旋律コード（0から6までの数字14けた）：";
inline constexpr std::string_view earlierMelodiesTitle = "以前の旋律";
inline constexpr std::string_view cancelText = "キャンセル";
// The dialog the sound is chosen in.
inline constexpr std::string_view soundTitle = "音色";
// A new melody's name after the grid was emptied: 「旋律」 and when it was begun.
inline constexpr std::string_view freshTitleFormat = "旋律 %Y年%m月%d日 %H時%M分";

// The caption, every control's text, and every text the front ends add (messages, menus).
std::vector<std::string_view> texts();

} // namespace design
