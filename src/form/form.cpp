#include "form.h"

#include "design/access.h"
#include "design/score.h"
#include "design/texts.h"
#include "melody/midifile.h"
#include "melody/playback.h"
#include "melody/startup.h"
#include "sound/module1.h"

#include <ctime>

namespace form {

Form::Form(FormView &view, FileService &files)
    : m_view(view)
    , m_files(files)
    , m_document(
          std::make_shared<Document>(Document { .untitled = std::string(design::files::untitled) }))
    , m_shown { {}, m_document }
    , m_now([] { return std::int64_t(std::time(nullptr)); })
{
}

Melody Form::melody() const
{
    const melody::Pupil &whose = m_pupil.empty() ? m_document->pupil : m_pupil;
    std::string title = m_document->fileName;
    if (title.empty()) {
        title = m_document->untitled;
        // The pupil's number and name in place of the word 「旋律」.
        if (!m_pupil.name.empty() && title.starts_with(design::files::untitled))
            title = (m_pupil.number.empty() ? "" : m_pupil.number + " ") + m_pupil.name
                + title.substr(design::files::untitled.size());
    }
    Melody melody { title, m_model.ColumnChoice, whose, m_noteNames, printedDate(m_now()),
        fingering(), melody::PlayedSounding() };
    melody.path = m_document->path;
    return melody;
}

design::Fingering Form::fingering() const
{
    return m_fingering ? design::sounds[m_sound].fingering : design::Fingering::None;
}

void Form::Load()
{
    m_shared = m_files.sharedComputer();
    if (!m_shared)
        m_pupil = melody::cleaned(m_files.pupil());
    if (const std::vector<KeptMelody> kept = m_files.keptMelodies(); !kept.empty())
        m_keptBefore = kept.front().choices;
    // The sound kept goes out as the output opens, before any note.
    if (const auto kept = design::soundWithId(m_files.keptSound()))
        soundIn(*kept);
    showFileName();
    if (!Module1::OutputDeviceExists()) {
        m_view.showStartUpMessage(design::noDeviceMessage);
        return;
    }
    melody::StartUp(m_model, m_view);
}

void Form::Shown()
{
    if (m_shared)
        m_files.askPupil(m_pupil);
}

void Form::Command1_Click()
{
    melody::ResetNoteGrid(m_model, m_view);
    // The staff back to its picture: no redraw follows, none is needed.
    m_view.staff().clear();
    m_view.showStaffText(design::staffText(m_model.ColumnChoice));
    // A new piece of work: it belongs to no file, and a save does not offer the last one's.
    m_document = std::make_shared<Document>(Document { .untitled = freshTitle(m_now()) });
    stepDone();
}

void Form::Command2_Click()
{
    melody::PlayTwoBars(m_model);
}

void Form::Command3_Click()
{
    melody::PlayFourBars(m_model);
}

void Form::Command4_Click(int index)
{
    melody::PressNoteButton(m_model, m_view, index);
    RedrawScore();
    // If a click ran nested during the press, its step is already recorded; compared with m_shown,
    // this call adds only what changed since.
    stepDone();
}

void Form::Command5_Click()
{
    // Nothing is lost by a click: the melody is kept for the menu's "last melody".
    m_files.keepNow();
    Module1::CloseOutput();
    m_view.endProgram();
}

void Form::Command6_Click()
{
    m_view.showMenu();
}

void Form::Menu(design::MenuAction item)
{
    switch (item) {
    case design::MenuAction::Open:
        m_files.chooseFile();
        break;
    case design::MenuAction::Save:
        m_files.write(m_document->path.empty() ? design::MenuAction::SaveAs : item, melody());
        break;
    case design::MenuAction::SaveAs:
    case design::MenuAction::Export:
    case design::MenuAction::ExportSound:
    case design::MenuAction::ExportPicture:
    case design::MenuAction::ExportLargePicture:
        m_files.write(item, melody());
        break;
    case design::MenuAction::Print:
        m_files.print(melody());
        break;
    case design::MenuAction::Undo:
        Undo();
        break;
    case design::MenuAction::Redo:
        Redo();
        break;
    case design::MenuAction::TypeCode:
        m_files.requestCode();
        break;
    case design::MenuAction::OpenEarlier:
        if (const auto kept = m_files.keptMelodies(); kept.empty())
            m_view.tell(design::noLastMelodyMessage);
        else
            m_files.chooseKept(kept);
        break;
    case design::MenuAction::CopyCode:
        m_files.copyText(melody::melodyCode(m_model.ColumnChoice));
        break;
    case design::MenuAction::PasteCode:
        m_files.requestPaste();
        break;
    case design::MenuAction::CopyLink:
        m_files.copyText(m_files.link());
        break;
    case design::MenuAction::OpenLast:
        openLast();
        break;
    case design::MenuAction::LargeButtons:
        m_view.chooseArrangement(design::ArrangementChoice::LargeButtons);
        break;
    case design::MenuAction::AsDesigned:
        m_view.chooseArrangement(design::ArrangementChoice::Designed);
        break;
    case design::MenuAction::Pupil:
        m_files.askPupil(m_pupil);
        break;
    case design::MenuAction::SharedComputer:
        // The name stays for this session; the device keeps it only where it is not shared.
        m_shared = !m_shared;
        m_files.keepSharedComputer(m_shared);
        m_files.keepPupil(m_shared ? melody::Pupil {} : m_pupil);
        break;
    case design::MenuAction::NoteNames:
        m_noteNames = !m_noteNames;
        break;
    case design::MenuAction::Fingering:
        m_fingering = !m_fingering;
        break;
    case design::MenuAction::Sound:
        m_files.askSound(m_sound);
        break;
    case design::MenuAction::Slow:
        melody::SetSlow(!melody::IsSlow());
        break;
    case design::MenuAction::ClassOverview:
        m_view.showClassOverview(m_noteNames, fingering());
        break;
    }
}

bool Form::isChecked(design::MenuAction item) const
{
    switch (item) {
    case design::MenuAction::NoteNames:
        return m_noteNames;
    case design::MenuAction::Fingering:
        return m_fingering;
    case design::MenuAction::Slow:
        return melody::IsSlow();
    case design::MenuAction::SharedComputer:
        return m_shared;
    default:
        return false;
    }
}

void Form::ChooseSound(std::size_t sound)
{
    if (sound >= design::sounds.size())
        return;
    soundIn(sound);
    m_files.keepSound(design::sounds[sound].id);
}

void Form::soundIn(std::size_t sound)
{
    m_sound = sound;
    Module1::ChooseProgram(design::sounds[sound].program);
}

void Form::SetPupil(const melody::Pupil &pupil)
{
    m_pupil = melody::cleaned(pupil);
    if (!m_shared)
        m_files.keepPupil(m_pupil);
    showFileName();
}

void Form::RedrawScore()
{
    design::RedrawScore(m_model.ColumnChoice, m_view.staff());
    m_view.showStaffText(design::staffText(m_model.ColumnChoice));
}

void Form::OpenMelody(const melody::Choices &choices)
{
    melody::ChooseMelody(m_model, m_view, choices);
    RedrawScore();
    stepDone();
}

void Form::restore(const Step &step)
{
    melody::ChooseMelody(m_model, m_view, step.choices);
    RedrawScore();
    m_document = step.document;
    m_shown = step;
    changed();
}

void Form::stepDone()
{
    const Step now { m_model.ColumnChoice, m_document };
    if (now != m_shown) {
        m_undo.push_back(m_shown);
        if (m_undo.size() > undoSteps)
            m_undo.erase(m_undo.begin());
        m_redo.clear();
        m_shown = now;
    }
    changed();
}

void Form::changed()
{
    m_view.melodyChanged();
    showFileName();
    keep();
}

void Form::Undo()
{
    travel(m_undo, m_redo);
}

void Form::Redo()
{
    travel(m_redo, m_undo);
}

// One step from the steps of `from`, the melody as it is now going onto `to`.
void Form::travel(std::vector<Step> &from, std::vector<Step> &to)
{
    if (from.empty())
        return;
    to.push_back({ m_model.ColumnChoice, m_document });
    const Step step = from.back();
    from.pop_back();
    restore(step);
}

void Form::showFileName()
{
    const Document &file = *m_document;
    m_view.showFileName(file.fileName,
        !file.fileName.empty() && m_model.ColumnChoice != file.inFile,
        melody::pupilLine(melody().pupil));
}

void Form::OpenFile(const FileRead &file)
{
    const auto opened = openMelodyFile(file);
    if (const auto *message = std::get_if<std::string>(&opened)) {
        m_view.tell(design::aboutFile(file.name, *message));
        return;
    }
    const Opened &melody = std::get<Opened>(opened);
    m_document = std::make_shared<Document>(
        Document { melody.title, file.path, melody.choices, melody.pupil, {} });
    // A file in another instrument brings its sound; one without brings none.
    if (melody.program != 0)
        if (const auto sound = design::soundWithProgram(melody.program))
            ChooseSound(*sound);
    OpenMelody(melody.choices);
}

void Form::openLast()
{
    const std::vector<KeptMelody> kept = m_files.keptMelodies();
    if (kept.empty()) {
        m_view.tell(design::noLastMelodyMessage);
        return;
    }
    // The melody comes back; the name of the file it belongs to, if any, stays.
    OpenMelody(kept.front().choices);
}

// Never an empty melody over a kept one, nor, before the session changed it, the melody an
// earlier session kept again: what was kept before stays worth more.
void Form::keep()
{
    const melody::Choices &melody = m_model.ColumnChoice;
    if (melody == melody::Choices {} || melody == m_kept || (!m_kept && melody == m_keptBefore))
        return;
    m_kept = melody;
    m_files.keepMelody({ melody, m_now() });
}

// A code carries notes only, so the file name stays, and the title shows a change where the notes
// differ from that file's. Text that does not parse changes nothing.
void Form::PasteCode(std::string_view text)
{
    if (const auto choices = melody::parseMelodyCode(text))
        OpenMelody(*choices);
    else
        m_view.tell(design::notACodeMessage);
}

// Every step of this piece of work belongs to the file now, as it does in an editor.
void Form::Saved(std::string_view fileName, std::string_view path)
{
    m_document->fileName = titleOf(fileName);
    m_document->path = path;
    m_document->inFile = m_model.ColumnChoice;
    showFileName();
}

void Form::WriteFailed(std::string_view fileName)
{
    m_view.tell(design::aboutFile(fileName, design::unwritableFileMessage));
}

void Form::Closing()
{
    m_files.keepNow();
}

std::variant<Opened, std::string> openMelodyFile(const FileRead &file)
{
    if (file.tooLarge)
        return std::string(design::messageFor(melody::MidiFileError::TooLarge));
    if (!file.bytes)
        return std::string(design::unreadableFileMessage);
    const auto read = melody::ReadMidiFile(*file.bytes);
    if (const auto *error = std::get_if<melody::MidiFileError>(&read))
        return std::string(design::messageFor(*error));
    const melody::MelodyFile &melody = std::get<melody::MelodyFile>(read);
    return Opened { melody.choices, titleOf(file.name), melody.pupil, melody.program };
}

std::string localTimeText(std::int64_t time, std::string_view format)
{
    const std::time_t t = std::time_t(time);
    std::tm local {};
#ifdef _WIN32
    localtime_s(&local, &t);
#else
    localtime_r(&t, &local);
#endif
    // strftime returns 0 when the text and its terminating zero do not fit these 128 bytes; the
    // buffer is then unspecified, hence the empty result. The copy in f gives the format the
    // terminating zero that a string_view need not have.
    char text[128];
    const std::string f(format);
    if (std::strftime(text, sizeof text, f.c_str(), &local) == 0)
        return {};
    return text;
}

std::string freshTitle(std::int64_t time)
{
    const std::string title = localTimeText(time, design::freshTitleFormat);
    return title.empty() ? std::string(design::files::untitled) : title;
}

std::string titleOf(std::string_view fileName)
{
    // Folders go first, so that a dot in a folder's name is not taken for the extension: a.b/song
    // gives song, x/song.v2.mid gives song.v2.
    if (const auto slash = fileName.find_last_of("/\\"); slash != std::string_view::npos)
        fileName.remove_prefix(slash + 1);
    const auto dot = fileName.rfind('.');
    if (dot == std::string_view::npos || dot == 0)
        return std::string(fileName);
    return std::string(fileName.substr(0, dot));
}

std::string fileNameOf(std::string_view title)
{
    // ASCII stands alone in UTF-8; the C1 controls are U+0080 to U+009F, 0xC2 then 0x80 to 0x9F.
    constexpr std::string_view reserved = "/\\:*?\"<>|";
    std::string name;
    bool leading = true;
    for (std::size_t at = 0; at < title.size(); ++at) {
        const auto c = static_cast<unsigned char>(title[at]);
        const auto next = at + 1 < title.size() ? static_cast<unsigned char>(title[at + 1]) : 0;
        // A leading dot would hide the file from the pupil.
        leading = leading && c == '.';
        if (reserved.find(char(c)) != std::string_view::npos || leading) {
            // The full-width forms: U+FF01 for "!" on.
            const unsigned wide = 0xFF00 + c - 0x20;
            name += char(0xE0 | (wide >> 12));
            name += char(0x80 | ((wide >> 6) & 0x3F));
            name += char(0x80 | (wide & 0x3F));
        } else if (c < 0x20 || c == 0x7F) {
            name += ' ';
        } else if (c == 0xC2 && next >= 0x80 && next <= 0x9F) {
            name += ' ';
            ++at;
        } else {
            name += char(c);
        }
    }
    return name;
}

} // namespace form
