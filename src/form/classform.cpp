#include "classform.h"

#include "design/texts.h"
#include "melody/midifile.h"
#include "melody/playback.h"
#include "melody/rhythmtemplate.h"

#include <algorithm>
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
    joinedChanged();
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

std::vector<std::size_t> ClassForm::joined() const
{
    std::vector<std::size_t> rows;
    for (const std::uint64_t id : m_joined)
        if (const auto at = rowOf(id))
            rows.push_back(*at);
    return rows;
}

void ClassForm::Play(std::size_t row)
{
    if (row >= m_work.melodies().size())
        return;
    const std::uint64_t id = m_work.melodies()[row].id;
    if (m_playing) {
        // Inside the playing one's wait: it stops at its next note, and this one follows it,
        // unless this is the playing row's own button.
        m_next.clear();
        if (id != *m_playing)
            m_next.push_back(id);
        m_nextJoined = false;
        m_stop = true;
        return;
    }
    play({ id }, false);
}

void ClassForm::PlayJoined()
{
    if (m_playing) {
        m_next = m_joinedPlaying ? std::vector<std::uint64_t>() : m_joined;
        m_nextJoined = true;
        m_stop = true;
        return;
    }
    if (!joined().empty())
        play(m_joined, true);
}

void ClassForm::play(std::vector<std::uint64_t> ids, bool joined)
{
    m_next = std::move(ids);
    m_nextJoined = joined;
    while (!m_next.empty()) {
        const std::vector<std::uint64_t> piece = std::move(m_next);
        m_next.clear();
        m_joinedPlaying = m_nextJoined;
        m_stop = false;
        if (m_joinedPlaying)
            m_view.showJoined(this->joined(), true);
        for (std::size_t part = 0; part < piece.size() && !m_stop; ++part) {
            // A row taken out meanwhile is passed over.
            const auto at = rowOf(piece[part]);
            if (!at)
                continue;
            // A model of its own: a click during the playback may change the list or the
            // pupil's melody, and neither changes what this playback plays.
            melody::MelodyModel played;
            played.ColumnChoice = m_work.melodies()[*at].choices;
            played.PitchTable = melody::scalePitches;
            m_playing = piece[part];
            m_view.showPlaying(at);
            if (m_watcher)
                m_watcher->playing(*at, m_joinedPlaying ? std::optional(part) : std::nullopt);
            // The next melody's first note follows this one's last rest at once: one timeline.
            melody::PlayEvents(played, melody::FourBarEvents, [this](int event) {
                if (m_stop)
                    return false;
                if (m_watcher)
                    m_watcher->sounding(event);
                return true;
            });
        }
        m_playing.reset();
        if (m_joinedPlaying) {
            m_joinedPlaying = false;
            m_view.showJoined(this->joined(), false);
        }
    }
    m_stop = false;
    m_view.showPlaying(std::nullopt);
    if (m_watcher)
        m_watcher->stopped();
}

void ClassForm::Stop()
{
    if (m_playing) {
        m_next.clear();
        m_stop = true;
    }
}

void ClassForm::Join(std::size_t row, bool joined)
{
    if (row >= m_work.melodies().size())
        return;
    const std::uint64_t id = m_work.melodies()[row].id;
    const bool chosen = std::find(m_joined.begin(), m_joined.end(), id) != m_joined.end();
    if (!joined)
        std::erase(m_joined, id);
    else if (!chosen && this->joined().size() < maxJoined)
        m_joined.push_back(id);
    joinedChanged();
}

void ClassForm::joinedChanged()
{
    // The ids of rows gone for good (not to be taken back) go too.
    std::erase_if(m_joined, [this](std::uint64_t id) {
        if (rowOf(id))
            return false;
        for (const ClassWork &kept : m_undo)
            for (const ClassMelody &m : kept.melodies())
                if (m.id == id)
                    return false;
        return true;
    });
    m_view.showJoined(joined(), playingJoined());
    if (m_watcher)
        m_watcher->classChanged();
}

void ClassForm::HideNames(bool hidden)
{
    m_namesHidden = hidden;
    m_view.showNamesHidden(hidden);
    if (m_watcher)
        m_watcher->classChanged();
}

std::string joinedPartName(const ClassMelody &melody, std::size_t part, bool namesHidden)
{
    if (namesHidden)
        return std::string(design::files::untitled) + "　" + std::to_string(part + 1);
    return melody.shownLine();
}

JoinedPiece ClassForm::joinedPiece() const
{
    std::vector<melody::JoinedPart> parts;
    std::vector<melody::Choices> melodies;
    std::vector<std::string> names;
    for (const std::size_t row : joined()) {
        const ClassMelody &m = m_work.melodies()[row];
        names.push_back(joinedPartName(m, names.size(), m_namesHidden));
        melodies.push_back(m.choices);
        parts.push_back({ m.choices, names.back() });
    }
    const std::string title(design::overview::joinedTitle);
    // As a melody's own files: the instrument in both, the slowness in the sound file alone.
    const melody::Sounding sounding = melody::PlayedSounding();
    return { title, melody::WriteJoinedMidiFile(parts, title, { sounding.program, false }),
        melody::WriteJoinedMidiFile(parts, title, sounding),
        melody::soundFileSeconds(parts.size(), sounding.slow), sounding.program,
        form::joinedPages(melodies, names, printedDate(m_now()), m_noteNames, m_fingering) };
}

void ClassForm::PrintJoined()
{
    if (!joined().empty())
        m_files.printPages(joinedPiece().pages, std::string(design::overview::joinedTitle));
}

void ClassForm::WriteJoined(PieceFile file)
{
    if (!joined().empty())
        m_files.writePiece(joinedPiece(), file);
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
