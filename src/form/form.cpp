#include "form.h"

#include "design/access.h"
#include "design/score.h"
#include "design/texts.h"
#include "melody/midifile.h"
#include "melody/playback.h"
#include "melody/startup.h"
#include "sound/module1.h"

namespace form {

Form::Form(FormView &view, FileService &files)
    : m_view(view)
    , m_files(files)
    , m_title(design::files::untitled)
{
}

void Form::Load()
{
    if (!Module1::OutputDeviceExists()) {
        m_view.showStartUpMessage(design::noDeviceMessage);
        return;
    }
    melody::StartUp(m_model, m_view);
}

void Form::Command1_Click()
{
    melody::ResetNoteGrid(m_model, m_view);
    // The staff back to its picture: no redraw follows, none is needed.
    m_view.staff().clear();
    m_view.showStaffText(design::staffText(m_model.ColumnChoice));
    m_view.melodyChanged();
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
    m_view.melodyChanged();
}

void Form::Command5_Click()
{
    // Nothing is lost by a click: the melody is kept for the menu's "last melody".
    m_files.keepMelody(m_model.ColumnChoice);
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
    case design::MenuAction::Export:
    case design::MenuAction::ExportSound:
    case design::MenuAction::ExportPicture:
    case design::MenuAction::ExportLargePicture:
        m_files.write(item, melody());
        break;
    case design::MenuAction::Print:
        m_files.print(melody());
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
    }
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
    m_view.melodyChanged();
}

void Form::OpenFile(const FileRead &file)
{
    const auto opened = openMelodyFile(file);
    if (const auto *message = std::get_if<std::string>(&opened)) {
        m_view.tell(*message);
        return;
    }
    const Opened &melody = std::get<Opened>(opened);
    OpenMelody(melody.choices);
    m_title = melody.title;
}

void Form::openLast()
{
    const std::optional<FileRead> kept = m_files.keptMelody();
    if (!kept) {
        m_view.tell(design::noLastMelodyMessage);
        return;
    }
    // The melody comes back; the name of the file it was saved in, if any, stays.
    const auto opened = openMelodyFile(*kept);
    if (const auto *message = std::get_if<std::string>(&opened))
        m_view.tell(*message);
    else
        OpenMelody(std::get<Opened>(opened).choices);
}

void Form::PasteCode(std::string_view text)
{
    if (const auto choices = melody::parseMelodyCode(text))
        OpenMelody(*choices);
    else
        m_view.tell(design::notACodeMessage);
}

void Form::Saved(std::string_view fileName)
{
    m_title = titleOf(fileName);
}

void Form::WriteFailed()
{
    m_view.tell(design::unwritableFileMessage);
}

void Form::Closing()
{
    m_files.keepMelody(m_model.ColumnChoice);
}

std::variant<Opened, std::string> openMelodyFile(const FileRead &file)
{
    if (!file.bytes)
        return std::string(design::unreadableFileMessage);
    const auto read = melody::ReadMidiFile(*file.bytes);
    if (const auto *error = std::get_if<melody::MidiFileError>(&read))
        return std::string(design::messageFor(*error));
    return Opened { std::get<melody::Choices>(read), titleOf(file.name) };
}

std::string titleOf(std::string_view fileName)
{
    if (const auto slash = fileName.find_last_of("/\\"); slash != std::string_view::npos)
        fileName.remove_prefix(slash + 1);
    const auto dot = fileName.rfind('.');
    if (dot == std::string_view::npos || dot == 0)
        return std::string(fileName);
    return std::string(fileName.substr(0, dot));
}

} // namespace form
