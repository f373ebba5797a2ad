#include "presentation.h"

#include "design/access.h"
#include "design/sounds.h"
#include "design/texts.h"
#include "melody/playback.h"

#include <algorithm>
#include <cstdio>

namespace form {

namespace {

std::string numbered(std::string_view format, std::size_t at, std::size_t count)
{
    char text[96];
    std::snprintf(text, sizeof text, std::string(format).c_str(), int(at + 1), int(count));
    return text;
}

} // namespace

Presentation::Presentation(ClassForm &classForm, PresentationView &view)
    : m_class(classForm)
    , m_view(view)
{
    m_class.setWatcher(this);
}

Presentation::~Presentation()
{
    m_class.setWatcher(nullptr);
}

std::optional<std::size_t> Presentation::shown() const
{
    const auto &melodies = m_class.work().melodies();
    for (std::size_t i = 0; i < melodies.size(); ++i)
        if (melodies[i].id == m_shown)
            return i;
    return std::nullopt;
}

void Presentation::Open(std::size_t row)
{
    const auto &melodies = m_class.work().melodies();
    if (melodies.empty())
        return;
    m_open = true;
    m_noteNames = m_class.noteNames();
    m_fingering = m_class.fingering() != design::Fingering::None;
    m_part.reset();
    moveTo(row < melodies.size() ? row : 0);
}

void Presentation::moveTo(std::size_t row)
{
    m_shown = m_class.work().melodies()[row].id;
    m_row = row;
    show();
}

void Presentation::Next()
{
    const auto at = shown();
    if (!m_open || !at || *at + 1 >= m_class.work().melodies().size())
        return;
    m_class.Stop();
    moveTo(*at + 1);
}

void Presentation::Previous()
{
    const auto at = shown();
    if (!m_open || !at || *at == 0)
        return;
    m_class.Stop();
    moveTo(*at - 1);
}

void Presentation::First()
{
    if (!m_open || m_class.work().melodies().empty())
        return;
    m_class.Stop();
    moveTo(0);
}

void Presentation::Last()
{
    if (!m_open || m_class.work().melodies().empty())
        return;
    m_class.Stop();
    moveTo(m_class.work().melodies().size() - 1);
}

void Presentation::Play()
{
    const auto at = shown();
    if (!m_open || !at)
        return;
    // As the overview's play buttons: the melody playing stops, another stops what plays and
    // plays after it.
    if (m_class.playingJoined())
        m_class.Stop();
    else
        m_class.Play(*at);
}

void Presentation::PlayJoined()
{
    if (m_open)
        m_class.PlayJoined();
}

void Presentation::HideNames(bool hidden)
{
    m_class.HideNames(hidden);
}

void Presentation::ShowNoteNames(bool shown)
{
    m_noteNames = shown;
    if (m_open)
        show();
}

void Presentation::ShowFingering(bool shown)
{
    m_fingering = shown;
    if (m_open)
        show();
}

void Presentation::Leave()
{
    if (!m_open)
        return;
    m_open = false;
    m_part.reset();
    m_class.Stop();
    m_view.showSounding(std::nullopt);
    m_view.endPresentation();
}

bool Presentation::Key(PresentationKey key)
{
    if (!m_open)
        return false;
    switch (key) {
    case PresentationKey::Left:
    case PresentationKey::Up:
    case PresentationKey::PageUp:
        Previous();
        break;
    case PresentationKey::Right:
    case PresentationKey::Down:
    case PresentationKey::PageDown:
        Next();
        break;
    case PresentationKey::Home:
        First();
        break;
    case PresentationKey::End:
        Last();
        break;
    case PresentationKey::Space:
    case PresentationKey::Enter:
    case PresentationKey::F5:
        Play();
        break;
    case PresentationKey::Escape:
        Leave();
        break;
    }
    return true;
}

Presented Presentation::presented() const
{
    Presented p;
    const auto &melodies = m_class.work().melodies();
    const auto at = shown();
    if (!at)
        return p;
    const ClassMelody &m = melodies[*at];
    p.choices = m.choices;
    p.namesHidden = m_class.namesHidden();
    if (!p.namesHidden)
        p.who = m.shownLine();
    p.position = m_part
        ? numbered(design::presentation::joinedPositionFormat, *m_part, m_class.joined().size())
        : numbered(design::overview::pageNumberFormat, *at, melodies.size());
    p.title = (p.namesHidden ? p.position : p.who) + " — " + std::string(design::overview::present);
    p.staffText = design::staffText(m.choices);
    p.noteNames = m_noteNames;
    // The sound's instrument as it is now: the pupil may have chosen another meanwhile.
    const auto sound = design::soundWithProgram(melody::PlayedSounding().program);
    const design::Fingering instrument
        = sound ? design::sounds[*sound].fingering : design::Fingering::None;
    p.fingerable = instrument != design::Fingering::None;
    p.fingering = m_fingering ? instrument : design::Fingering::None;
    p.playing = m_class.playing().has_value();
    p.joinedPlaying = m_class.playingJoined();
    p.joinable = !m_class.joined().empty();
    p.first = *at == 0;
    p.last = *at + 1 == melodies.size();
    return p;
}

void Presentation::show()
{
    if (m_open && shown())
        m_view.showPresented(presented());
}

void Presentation::playing(std::size_t row, std::optional<std::size_t> part)
{
    if (!m_open)
        return;
    // The screen follows the sound.
    m_part = part;
    moveTo(row);
}

void Presentation::sounding(int event)
{
    if (m_open)
        m_view.showSounding(event);
}

void Presentation::stopped()
{
    m_part.reset();
    if (!m_open)
        return;
    m_view.showSounding(std::nullopt);
    show();
}

void Presentation::classChanged()
{
    if (!m_open)
        return;
    const auto &melodies = m_class.work().melodies();
    if (melodies.empty()) {
        Leave();
        return;
    }
    // A melody taken out of the list gives its place to the one after it.
    if (!shown())
        moveTo(std::min(m_row, melodies.size() - 1));
    else
        moveTo(*shown());
}

} // namespace form
