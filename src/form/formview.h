#pragma once

// What the program's behaviour (form.h) needs from a front end: FormView is the window on the
// screen, FileService the front end's way with files (its dialogs or the browser's picker and
// downloads, its clipboard, its printer, the place it keeps a melody between sessions).

#include "design/arrangement.h"
#include "design/menu.h"
#include "design/score.h"
#include "design/sounds.h"
#include "melody/melodycode.h"
#include "melody/midifile.h"
#include "melody/noteselection.h"
#include "melody/pupil.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace form {

struct PrintedPage;
struct JoinedPiece;

// How a joined piece is written: as the user chooses in the front end's dialog, or as one MIDI
// file or one sound file.
enum class PieceFile { Chosen, Midi, Sound };

// The note buttons' looks come from melody::NoteButtons; the rest is the window around them.
class FormView : public melody::NoteButtons {
public:
    // Picture1: the staff the melody is drawn on, with retained drawing.
    virtual design::Painter &staff() = 0;
    // The melody as the staff shows it, written out for assistive technology.
    virtual void showStaffText(const std::string &text) = 0;
    // A message over the window with an OK button, when a file cannot be opened or written.
    virtual void tell(std::string_view message) = 0;
    // The one message at start-up, when nothing can sound: a beep, then a box with no icon.
    virtual void showStartUpMessage(std::string_view message) = 0;
    // The file menu, under its button (Command6).
    virtual void showMenu() = 0;
    // The end of the program, at once: no handler runs after it.
    virtual void endProgram() = 0;
    // The melody on the screen is another now (a press, a reset, a melody opened).
    virtual void melodyChanged() = 0;
    // The name of the file the melody belongs to, empty while it has none, whether the
    // melody was changed since that file was opened or saved, and whose it is (the pupil's
    // line, empty for nobody): for the window's title.
    virtual void showFileName(const std::string &name, bool changed, const std::string &pupil) = 0;
    // The teacher's overview of a class's melodies (classform.h), shown; the note names and
    // how to play the notes under them on its printout as on the pupil's.
    virtual void showClassOverview(bool noteNames, design::Fingering fingering) = 0;
    // The arrangement the pupil asks for (design/arrangement.h), to show from now on and in
    // the sessions after; nothing else changes. A front end with only the design keeps it.
    virtual void chooseArrangement(design::ArrangementChoice choice) = 0;
};

// A melody with the name the files made from it take (the file it came from, for example),
// who made it, and how its printed page looks: the date on it, and whether the note names
// stand under the notes.
struct Melody {
    // Given as far as is known: a melody made from a code has only its title and notes.
    Melody(std::string title = {}, const melody::Choices &choices = {}, melody::Pupil pupil = {},
        bool noteNames = false, std::string date = {},
        design::Fingering fingering = design::Fingering::None, melody::Sounding sounding = {})
        : title(std::move(title))
        , choices(choices)
        , pupil(std::move(pupil))
        , noteNames(noteNames)
        , date(std::move(date))
        , fingering(fingering)
        , sounding(sounding)
    {
    }

    std::string title;
    melody::Choices choices {};
    melody::Pupil pupil;
    bool noteNames = false;
    std::string date;
    // How to play it, under the notes of its pictures and pages (design/fingering.h).
    design::Fingering fingering = design::Fingering::None;
    // Its sound: the instrument its files carry, and whether its sound file is played slowly.
    melody::Sounding sounding;
    // The file it belongs to, as the front end found it (FileRead::path); empty for none.
    std::string path;
};

// A file as a front end read it: its name, and its bytes or nothing where it could not be read;
// a file far too large to be what was looked for is not read, only said to be too large; and
// where a front end can write it again, the place it knows it by (the window's path, as the
// system has it), empty where it cannot (the page).
struct FileRead {
    std::string name;
    std::optional<std::vector<std::uint8_t>> bytes;
    std::string path {};
    bool tooLarge = false;
};

// A session's melody as it was kept, and when (seconds since 1970).
struct KeptMelody {
    melody::Choices choices {};
    std::int64_t time = 0;
    bool operator==(const KeptMelody &) const = default;
};
// How many sessions' melodies the front ends keep; the oldest go first.
inline constexpr std::size_t keptMelodyCount = 10;

class FileService {
public:
    virtual ~FileService() = default;
    // Asks for a melody file to open; the front end hands what it read to Form::OpenFile.
    virtual void chooseFile() = 0;
    // Writes `melody` as the menu item asks: Save to its own file (melody.path), SaveAs under a
    // name asked for, an export; the front end reports the outcome through Form::Saved or
    // Form::WriteFailed.
    virtual void write(design::MenuAction item, const Melody &melody) = 0;
    virtual void print(const Melody &melody) = 0;
    virtual void copyText(const std::string &text) = 0;
    // The front end hands the clipboard's text to Form::PasteCode.
    virtual void requestPaste() = 0;
    // Asks for a code to be typed in; the front end hands it to Form::PasteCode.
    virtual void requestCode() = 0;
    // The page's own address, the melody in it; empty where there is none.
    virtual std::string link() = 0;
    // The melodies the other sessions kept (those that ended, and any still running), newest
    // first, at most keptMelodyCount. Each session keeps one, beside any other's kept at the
    // same time.
    virtual std::vector<KeptMelody> keptMelodies() = 0;
    // This session's melody, in place of what it kept before, kept within a second (written
    // whole, so that a crash or a power cut leaves the one before), the oldest sessions' going
    // beyond keptMelodyCount; keeping it reads no more than the front end remembers.
    virtual void keepMelody(const KeptMelody &melody) = 0;
    // The session ends: what keepMelody was given is kept now.
    virtual void keepNow() = 0;
    // Offers `melodies` (the kept ones, newest first) to choose from; the front end hands the
    // one chosen to Form::OpenMelody.
    virtual void chooseKept(const std::vector<KeptMelody> &melodies) = 0;

    // The pupil as the device keeps it between sessions (nobody at first), and kept anew.
    virtual melody::Pupil pupil() = 0;
    virtual void keepPupil(const melody::Pupil &pupil) = 0;
    // Whether the device is shared by pupils, as it keeps that (not at first), and kept anew.
    virtual bool sharedComputer() = 0;
    virtual void keepSharedComputer(bool shared) = 0;
    // Asks for the pupil's name, 組 and 番号, `current` filled in; the front end hands what was
    // entered to Form::SetPupil.
    virtual void askPupil(const melody::Pupil &current) = 0;
    // The sound the device keeps between sessions, by its id (design/sounds.h; empty at first),
    // and kept anew.
    virtual std::string keptSound() = 0;
    virtual void keepSound(std::string_view id) = 0;
    // Offers the sounds to choose from, `current` marked; the front end hands the one chosen
    // to Form::ChooseSound.
    virtual void askSound(std::size_t current) = 0;
    // A class's pages, printed or written as a PDF (under a name the front end asks for,
    // `proposed` proposed).
    virtual void printPages(const std::vector<PrintedPage> &pages, const std::string &title) = 0;
    virtual void writePages(const std::vector<PrintedPage> &pages, const std::string &proposed) = 0;
    // A class's melodies joined into one piece, written as `file` says (under a name the front
    // end asks for, the piece's title proposed).
    virtual void writePiece(const JoinedPiece &piece, PieceFile file) = 0;
};

} // namespace form
