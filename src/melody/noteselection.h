#pragma once

// Choosing notes in the grid, and emptying it.
//
// A press on a button chooses its note for the column, replacing an earlier choice there, and
// lets it sound for a moment; a press on the chosen button empties the column. The preview
// pumps events, so presses can nest: one handled during another's preview may change the same
// column, and the outer press then finds its button no longer on.

#include "melodymodel.h"

#include <array>
#include <cstdint>

namespace melody {

enum class Look { Normal, Chosen };

// The grid as a press changes it on screen. A button's picture depends on its row and look.
class NoteButtons {
public:
    virtual ~NoteButtons() = default;
    virtual void setPicture(int button, Look look) = 0;
    virtual void setBackground(int button, Look look) = 0;
};

// The note each row sounds when chosen: the scale's pitch for the row, as a constant (the
// pitch table stays empty when there is no output).
inline constexpr std::array<std::int16_t, RowCount> previewOffsets = [] {
    std::array<std::int16_t, RowCount> offsets {};
    for (int r = 0; r < RowCount; ++r)
        offsets[std::size_t(r)] = scalePitches[std::size_t(r + 1)];
    return offsets;
}();
inline constexpr std::int16_t previewMs = 100;
// Presses nest in each other's previews. A press while this many previews are under way is
// handled without its own, so that the stack stays bounded however fast the clicks come.
inline constexpr int MaxNestedPreviews = 64;

// A press on note button `button`; the caller redraws the score afterwards.
void PressNoteButton(MelodyModel &model, NoteButtons &buttons, int button);
// Every button back to normal and every column empty.
void ResetNoteGrid(MelodyModel &model, NoteButtons &buttons);
// The grid emptied, then the notes of `choices` (0 … 6 per column) chosen in it at once and in
// silence: a melody opened rather than played in.
void ChooseMelody(
    MelodyModel &model, NoteButtons &buttons, const std::array<std::int16_t, ColumnCount> &choices);

} // namespace melody
