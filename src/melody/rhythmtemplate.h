#pragma once

// The fixed rhythm of the four bars: 22 events, a quarter 400 ms and an eighth 200 ms, so that
// every bar lasts 1600 ms. Fixed notes are ラ (A4), rests sit on key 60, and column events
// sound what the pupil chose there.

#include "melodymodel.h"

#include <array>
#include <cstdint>

namespace melody {

struct RhythmEvent {
    enum class Kind { FixedNote, Column, Rest };
    Kind kind;
    int bar;
    int column; // -1 unless kind is Column
    std::int16_t milliseconds;
};

inline constexpr std::int16_t QuarterMs = 400;
inline constexpr std::int16_t EighthMs = 200;
inline constexpr int FixedNoteChoice = 3; // the ラ row's choice value

namespace detail {
constexpr RhythmEvent fixed(int bar)
{
    return { RhythmEvent::Kind::FixedNote, bar, -1, QuarterMs };
}
constexpr RhythmEvent rest(int bar)
{
    return { RhythmEvent::Kind::Rest, bar, -1, QuarterMs };
}
constexpr RhythmEvent slot(int bar, int column)
{
    return { RhythmEvent::Kind::Column, bar, column,
        isQuarterColumn(column) ? QuarterMs : EighthMs };
}
} // namespace detail

inline constexpr std::array<RhythmEvent, 22> RhythmTemplate { {
    detail::fixed(1),
    detail::slot(1, 0),
    detail::slot(1, 1),
    detail::fixed(1),
    detail::rest(1),
    detail::fixed(2),
    detail::slot(2, 2),
    detail::slot(2, 3),
    detail::fixed(2),
    detail::rest(2),
    detail::slot(3, 4),
    detail::slot(3, 5),
    detail::slot(3, 6),
    detail::slot(3, 7),
    detail::slot(3, 8),
    detail::slot(3, 9),
    detail::slot(4, 10),
    detail::slot(4, 11),
    detail::slot(4, 12),
    detail::slot(4, 13),
    detail::fixed(4),
    detail::rest(4),
} };

// The four bars' length, their last rest included.
constexpr int fourBarMs()
{
    int at = 0;
    for (const RhythmEvent &event : RhythmTemplate)
        at += event.milliseconds;
    return at;
}

// When the last note of the four bars ends: the last rest follows it.
constexpr int lastNoteEndMs()
{
    int at = 0, end = 0;
    for (const RhythmEvent &event : RhythmTemplate) {
        at += event.milliseconds;
        if (event.kind != RhythmEvent::Kind::Rest)
            end = at;
    }
    return end;
}

inline constexpr int TwoBarEvents = 10;
inline constexpr int FourBarEvents = int(RhythmTemplate.size());

// The semitone offset the event sounds with the model as it is now.
constexpr std::int16_t pitchOffsetOf(const RhythmEvent &event, const MelodyModel &model)
{
    switch (event.kind) {
    case RhythmEvent::Kind::FixedNote:
        return model.PitchTable[FixedNoteChoice];
    case RhythmEvent::Kind::Rest:
        return model.PitchTable[0];
    case RhythmEvent::Kind::Column:
        break;
    }
    return model.PitchTable[model.ColumnChoice[event.column]];
}

} // namespace melody
