#include "noteselection.h"

#include "sound/module1.h"

namespace melody {

namespace {

int previewsUnderWay = 0;

void preview(int row)
{
    if (previewsUnderWay >= MaxNestedPreviews)
        return;
    ++previewsUnderWay;
    Module1::PlayNote(previewOffsets[std::size_t(row)], previewMs);
    --previewsUnderWay;
}

void showNormal(MelodyModel &model, NoteButtons &buttons, int button)
{
    buttons.setPicture(button, Look::Normal);
    model.ButtonOn[button] = 0;
    buttons.setBackground(button, Look::Normal);
}

} // namespace

void PressNoteButton(MelodyModel &model, NoteButtons &buttons, int button)
{
    const int c = columnOf(button);
    const int r = rowOf(button);
    if (model.ButtonOn[button] == 0) {
        int chosenInColumn = 0;
        for (int k = 0; k < RowCount; ++k)
            chosenInColumn += model.ButtonOn[buttonAt(c, k)];
        if (chosenInColumn != 0)
            for (int k = 0; k < RowCount; ++k)
                showNormal(model, buttons, buttonAt(c, k));
        model.ButtonOn[button] = 1;
        // The chosen picture shows while the note sounds; the background follows after it.
        buttons.setPicture(button, Look::Chosen);
        preview(r);
        // A press handled during the preview may have taken this button off again (another row
        // of the column, this button once more, or the reset); then it stays as that left it.
        if (model.ButtonOn[button] == 1) {
            buttons.setBackground(button, Look::Chosen);
            model.ColumnChoice[c] = std::int16_t(r + 1);
        }
    } else {
        model.ButtonOn[button] = 0;
        buttons.setPicture(button, Look::Normal);
        buttons.setBackground(button, Look::Normal);
        model.ColumnChoice[c] = 0;
    }
}

void ResetNoteGrid(MelodyModel &model, NoteButtons &buttons)
{
    for (int c = 0; c < ColumnCount; ++c)
        for (int k = 0; k < RowCount; ++k)
            showNormal(model, buttons, buttonAt(c, k));
    model.ColumnChoice.fill(0);
}

void ChooseMelody(
    MelodyModel &model, NoteButtons &buttons, const std::array<std::int16_t, ColumnCount> &choices)
{
    ResetNoteGrid(model, buttons);
    for (int c = 0; c < ColumnCount; ++c) {
        const int choice = choices[std::size_t(c)];
        if (choice < 1 || choice > RowCount)
            continue;
        const int button = buttonAt(c, choice - 1);
        model.ButtonOn[button] = 1;
        buttons.setPicture(button, Look::Chosen);
        buttons.setBackground(button, Look::Chosen);
        model.ColumnChoice[std::size_t(c)] = std::int16_t(choice);
    }
}

} // namespace melody
