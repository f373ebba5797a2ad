#include "texts.h"

#include "fingering.h"
#include "layout.h"
#include "sounds.h"

namespace design {

namespace {

// This text and the next three are private here: messageFor hands them out by error, and
// frontEndTexts lists them for texts().
constexpr std::string_view tooLargeMessage
    = "このファイルは大きすぎます。旋律のファイルではありません。";
constexpr std::string_view notMidiMessage = "このファイルはMIDIファイルではありません。";
constexpr std::string_view damagedMessage = "このMIDIファイルは壊れています。";
constexpr std::string_view noMelodyMessage
    = "このMIDIファイルには、Tonveloの旋律が入っていません。";

// What the front ends show besides the controls' own texts.
constexpr std::string_view frontEndTexts[] = {
    noDeviceMessage,
    tooLargeMessage,
    notMidiMessage,
    damagedMessage,
    noMelodyMessage,
    unreadableFileMessage,
    unwritableFileMessage,
    notACodeMessage,
    noLastMelodyMessage,
    menu::open,
    menu::save,
    menu::saveAs,
    menu::exportAs,
    menu::print,
    menu::copyCode,
    menu::pasteCode,
    menu::openLast,
    menu::copyLink,
    menu::exportSound,
    menu::exportPicture,
    menu::exportLargePicture,
    menu::undo,
    menu::redo,
    menu::typeCode,
    menu::openEarlier,
    menu::pupil,
    menu::sharedComputer,
    menu::classOverview,
    menu::noteNames,
    menu::fingering,
    menu::sound,
    menu::slow,
    soundTitle,
    pupil::title,
    pupil::name,
    pupil::group,
    pupil::number,
    pupil::numberSuffix,
    overview::title,
    overview::addFiles,
    overview::addFolder,
    overview::addCodes,
    overview::codesPrompt,
    overview::clear,
    overview::play,
    overview::print,
    overview::pdf,
    overview::onePerPage,
    overview::sixPerPage,
    overview::close,
    overview::empty,
    overview::failedHeading,
    overview::comment,
    overview::brokenZipMessage,
    overview::emptyZipMessage,
    overview::emptyFolderMessage,
    overview::zipTooLargeMessage,
    overview::encryptedMessage,
    overview::damagedEntryMessage,
    overview::unreadableFolderMessage,
    overview::tooDeepMessage,
    overview::tooManyMelodiesMessage,
    overview::tooManyEntriesMessage,
    overview::unpackedTooLargeMessage,
    overview::tooManyLinesMessage,
    overview::linesFromFormat,
    overview::lineTooLongMessage,
    overview::stop,
    overview::remove,
    overview::undo,
    overview::samePupil,
    overview::savedFormat,
    overview::classList,
    overview::classListPrompt,
    overview::missingHeading,
    overview::allHandedIn,
    overview::dateFormat,
    overview::pageNumberFormat,
    overview::present,
    overview::join,
    overview::playJoined,
    overview::writeJoined,
    overview::joinedMidi,
    overview::joinedSound,
    overview::printJoined,
    overview::hideNames,
    overview::joinedTitle,
    presentation::previous,
    presentation::next,
    presentation::noteNames,
    presentation::fingering,
    presentation::joinedPositionFormat,
    // What pupils type into the name's fields: the digits, full-width too, and the letters.
    "0123456789０１２３４５６７８９年組-ー・ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz",
    // Names written in kana: every hiragana and katakana.
    "ぁあぃいぅうぇえぉおかがきぎくぐけげこごさざしじすずせぜそぞただちぢっつづてでとどなにぬねのは"
    "ばぱひびぴふぶぷへべぺほぼぽまみむめもゃやゅゆょよらりるれろゎわゐゑをんゔゕゖ",
    "ァアィイゥウェエォオカガキギクグケゲコゴサザシジスズセゼソゾタダチヂッツヅテデトドナニヌネノハ"
    "バパヒビピフブプヘベペホボポマミムメモャヤュユョヨラリルレロヮワヰヱヲンヴヵヶヷヸヹヺー",
    typeCodePrompt,
    earlierMelodiesTitle,
    cancelText,
    "年月日時分",
    menu::largeButtons,
    menu::asDesigned,
    files::midi,
    files::sound,
    files::picture,
    files::largePicture,
    files::pdf,
    files::untitled,
    files::codeLabel,
    endedText,
    startAgainText,
    stoppedText,
    openAgainText,
    storageFullMessage,
};

} // namespace

std::string_view messageFor(melody::MidiFileError error)
{
    switch (error) {
    case melody::MidiFileError::TooLarge:
        return tooLargeMessage;
    case melody::MidiFileError::NotMidi:
        return notMidiMessage;
    case melody::MidiFileError::Damaged:
        return damagedMessage;
    // Leaves the switch for the return below, which also answers a value outside the enumerators.
    case melody::MidiFileError::NoMelody:
        break;
    }
    return noMelodyMessage;
}

std::string aboutFile(std::string_view fileName, std::string_view message)
{
    if (fileName.empty())
        return std::string(message);
    return std::string(fileName) + "：" + std::string(message);
}

std::vector<std::string_view> texts()
{
    std::vector<std::string_view> all { window().caption };
    for (const Control &c : controls())
        if (!c.text.empty())
            all.push_back(c.text);
    all.insert(all.end(), std::begin(frontEndTexts), std::end(frontEndTexts));
    for (const Sound &sound : sounds)
        all.push_back(sound.name);
    // The fingering's labels and the koto's strings (fingering.h).
    all.push_back("リコーダー鍵盤箏");
    all.insert(all.end(), kotoStrings.begin(), kotoStrings.end());
    all.push_back(kotoTuningText());
    return all;
}

} // namespace design
