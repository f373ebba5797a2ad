#include "classform.h"

#include "design/texts.h"
#include "melody/playback.h"
#include "melody/rhythmtemplate.h"

#include <ctime>

namespace form {

ClassForm::ClassForm(ClassView &view, FileService &files)
    : m_view(view)
    , m_files(files)
    , m_now([] { return std::int64_t(std::time(nullptr)); })
{
}

void ClassForm::changed()
{
    m_view.showClass(m_work);
    m_view.showPlaying(playing());
    m_view.showUndoable(canUndo());
}

// The list as it is now, to come back to.
void ClassForm::step()
{
    m_undo.push_back(m_work);
    if (m_undo.size() > undoSteps)
        m_undo.erase(m_undo.begin());
}

void ClassForm::Add(ClassFiles &files, const std::vector<ClassFiles::Item> &chosen)
{
    readClass(m_work, files, chosen, m_inputs);
    m_inputs += chosen.size();
    changed();
}

void ClassForm::AddCodes(std::string_view text)
{
    m_work.addCodes(text, m_inputs++);
    changed();
}

void ClassForm::AddFailure(std::string_view name, std::string_view reason)
{
    m_work.addFailure(std::string(name), std::string(reason), m_inputs++);
    changed();
}

void ClassForm::SetClassList(std::string_view text)
{
    m_work.setClassList(parseClassList(text));
    changed();
}

std::optional<std::size_t> ClassForm::rowOf(std::uint64_t id) const
{
    const auto &melodies = m_work.melodies();
    for (std::size_t i = 0; i < melodies.size(); ++i)
        if (melodies[i].id == id)
            return i;
    return std::nullopt;
}

std::optional<std::size_t> ClassForm::playing() const
{
    return m_playing ? rowOf(*m_playing) : std::nullopt;
}

void ClassForm::Play(std::size_t row)
{
    if (row >= m_work.melodies().size())
        return;
    const std::uint64_t id = m_work.melodies()[row].id;
    if (m_playing) {
        // Inside the playing one's wait: it stops at its next note, and this one follows it,
        // unless this is the playing row's own button.
        m_next = id == *m_playing ? std::nullopt : std::optional(id);
        m_stop = true;
        return;
    }
    m_next = id;
    while (m_next) {
        const auto at = rowOf(*m_next);
        m_next.reset();
        if (!at)
            break;
        // A model of its own: a click during the playback may change the list or the pupil's
        // melody, and neither changes what this playback plays.
        melody::MelodyModel played;
        played.ColumnChoice = m_work.melodies()[*at].choices;
        played.PitchTable = melody::scalePitches;
        m_playing = m_work.melodies()[*at].id;
        m_stop = false;
        m_view.showPlaying(at);
        melody::PlayEvents(played, melody::FourBarEvents, [this] { return !m_stop; });
        m_playing.reset();
    }
    m_stop = false;
    m_view.showPlaying(std::nullopt);
}

void ClassForm::Stop()
{
    if (m_playing) {
        m_next.reset();
        m_stop = true;
    }
}

void ClassForm::Remove(std::size_t row)
{
    if (row >= m_work.melodies().size())
        return;
    if (m_playing && *m_playing == m_work.melodies()[row].id)
        Stop();
    step();
    m_work.remove(row);
    changed();
}

void ClassForm::Clear()
{
    if (m_work.empty())
        return;
    Stop();
    step();
    m_work.clear();
    changed();
}

void ClassForm::Undo()
{
    if (m_undo.empty())
        return;
    m_work = std::move(m_undo.back());
    m_undo.pop_back();
    changed();
}

std::vector<PrintedPage> ClassForm::pages(int perPage) const
{
    return classPages(m_work, perPage, printedDate(m_now()), m_noteNames, m_fingering);
}

void ClassForm::Print(int perPage)
{
    if (!m_work.empty())
        m_files.printPages(pages(perPage), std::string(design::overview::title));
}

void ClassForm::Write(int perPage)
{
    if (!m_work.empty())
        m_files.writePages(pages(perPage), std::string(design::overview::title));
}

} // namespace form
