#include "fingering.h"

#include <algorithm>

namespace design {

namespace {

// Below the lowest head (D4's, at 228) and its stem's end, and below the note names' glyphs.
constexpr double topWithoutNames = 252;
constexpr double topWithNames = noteNameY + noteNameSize / 2 + 14;
// Room for the instrument's name at the band's left, before the first note (ラ, at 201).
constexpr double labelX = 24;

constexpr double recorderHeight = 2 * holeRadius + 6 + 7 * holePitch + 6 + 8;
constexpr double keyboardHeight = keyboardRowPitch + whiteKeyHeight + 8;
constexpr double kotoStringsHeight = kotoStringSize + 12;
constexpr double kotoHeight = kotoStringSize + 14 + kotoTuningSize + 12;

double bandHeight(Fingering fingering, Band band)
{
    switch (fingering) {
    case Fingering::Recorder:
        return recorderHeight;
    case Fingering::Keyboard:
        return keyboardHeight;
    case Fingering::Koto:
        return band == Band::Whole ? kotoHeight : kotoStringsHeight;
    case Fingering::None:
        break;
    }
    return 0;
}

std::string_view labelOf(Fingering fingering)
{
    switch (fingering) {
    case Fingering::Recorder:
        return "リコーダー";
    case Fingering::Keyboard:
        return "鍵盤";
    case Fingering::Koto:
        return "箏";
    case Fingering::None:
        break;
    }
    return {};
}

bool isBlack(int key)
{
    const int n = key % 12;
    return n == 1 || n == 3 || n == 6 || n == 8 || n == 10;
}

// The white keys below `key`, from the keyboard's lowest.
int whiteKeysBelow(int key)
{
    int count = 0;
    for (int k = keyboardLowKey; k < key; ++k)
        count += isBlack(k) ? 0 : 1;
    return count;
}

constexpr int whiteKeyCount = 10; // C4 to E5
constexpr double keyboardWidth = whiteKeyCount * whiteKeyWidth;

void hole(Painter &painter, Point centre, double radius, bool closed)
{
    painter.setFillColor(closed ? black : Rgb { 255, 255, 255 });
    painter.drawEllipse(centre, radius, 1, black);
}

void drawRecorder(Painter &painter, double x, double top, int key)
{
    const RecorderHoles holes = recorderHoles(key);
    painter.setDrawWidth(2);
    // The thumb's hole, at the back: first, and a little to the left.
    hole(painter, { x - 7, top + holeRadius }, holeRadius, holes[0]);
    for (int h = 1; h <= 7; ++h) {
        // The left hand's three, then a gap, then the right hand's four.
        const double y
            = top + 2 * holeRadius + 6 + holeRadius + (h - 1) * holePitch + (h > 3 ? 6 : 0);
        if (h >= 6) {
            // A double hole: two small ones side by side, both closed or both open here.
            hole(painter, { x - holeRadius * 0.5, y }, holeRadius * 0.45, holes[std::size_t(h)]);
            hole(painter, { x + holeRadius * 0.55, y }, holeRadius * 0.4, holes[std::size_t(h)]);
        } else {
            hole(painter, { x, y }, holeRadius, holes[std::size_t(h)]);
        }
    }
}

// A rectangle's outline, or, with `filled`, the rectangle as one broad line.
void box(Painter &painter, double left, double top, double width, double height, bool filled)
{
    if (filled) {
        // A line's round ends reach half its width beyond them.
        const int pen = std::max(1, int(width));
        painter.setDrawWidth(pen);
        painter.drawLine({ left + width / 2, top + pen / 2.0 },
            { left + width / 2, top + height - pen / 2.0 }, black);
        return;
    }
    painter.setDrawWidth(1);
    painter.drawLine({ left, top }, { left + width, top }, black);
    painter.drawLine({ left + width, top }, { left + width, top + height }, black);
    painter.drawLine({ left + width, top + height }, { left, top + height }, black);
    painter.drawLine({ left, top + height }, { left, top }, black);
}

void drawKeyboard(Painter &painter, double x, double top, int key)
{
    const double left = x - keyboardWidth / 2;
    for (int w = 0; w < whiteKeyCount; ++w)
        box(painter, left + w * whiteKeyWidth, top, whiteKeyWidth, whiteKeyHeight, false);
    for (int k = keyboardLowKey; k <= keyboardHighKey; ++k)
        if (isBlack(k))
            box(painter, left + whiteKeysBelow(k) * whiteKeyWidth - blackKeyWidth / 2, top,
                blackKeyWidth, blackKeyHeight, true);
    // The key to press: a dot below the black keys, where a white key is seen whole.
    if (isBlack(key))
        return;
    const double keyCentre = left + (whiteKeysBelow(key) + 0.5) * whiteKeyWidth;
    painter.setDrawWidth(1);
    painter.setFillColor(black);
    painter.drawEllipse(
        { keyCentre, top + (blackKeyHeight + whiteKeyHeight) / 2 }, keyMarkRadius, 1, black);
}

} // namespace

RecorderHoles recorderHoles(int key)
{
    switch (key) {
    case 62: // every hole but the lowest
        return { true, true, true, true, true, true, true, false };
    case 64: // the thumb and 1 to 5
        return { true, true, true, true, true, true, false, false };
    case 67: // the thumb and 1 to 3
        return { true, true, true, true, false, false, false, false };
    case 69: // the thumb, 1 and 2
        return { true, true, true, false, false, false, false, false };
    case 72: // the thumb and 2
        return { true, false, true, false, false, false, false, false };
    case 74: // 2 alone, the thumb's hole open
        return { false, false, true, false, false, false, false, false };
    default:
        return {};
    }
}

int kotoString(int key)
{
    // From 五 upwards, where the scale's notes lie in order.
    for (std::size_t s = 4; s < kotoTuning.size(); ++s)
        if (kotoTuning[s] == key)
            return int(s);
    for (std::size_t s = 0; s < 4; ++s)
        if (kotoTuning[s] == key)
            return int(s);
    return -1;
}

std::string_view kotoTuningText()
{
    return "調弦　一レ　二ソ　三ラ　四ド　五レ　六ミ　七ソ　八ラ　九ド　十レ　斗ミ　為ソ　巾ラ";
}

std::vector<FingeredNote> fingeredNotes(const melody::Choices &choices, Fingering fingering)
{
    std::vector<FingeredNote> notes;
    if (fingering == Fingering::None)
        return notes;
    // A keyboard's diagram is wider than two eighths stand apart: each goes in the first row
    // where it clears the one before it.
    std::array<double, 2> rowEnd { -1e9, -1e9 };
    for (const ShownNote &shown : shownNotes(choices)) {
        FingeredNote note { shown.x, shown.key, 0 };
        if (fingering == Fingering::Keyboard) {
            const double left = shown.x - keyboardWidth / 2;
            note.row = left >= rowEnd[0] + 4 ? 0 : 1;
            rowEnd[std::size_t(note.row)] = left + keyboardWidth;
        }
        notes.push_back(note);
    }
    return notes;
}

double fingeringTop(bool noteNames)
{
    return noteNames ? topWithNames : topWithoutNames;
}

double fingeringBottom(bool noteNames, Fingering fingering, Band band)
{
    return fingeringTop(noteNames) + bandHeight(fingering, band);
}

double scorePictureHeight(bool noteNames, Fingering fingering, Band band)
{
    if (fingering == Fingering::None)
        return staffHeight;
    return std::max<double>(staffHeight, fingeringBottom(noteNames, fingering, band));
}

void drawFingering(
    const melody::Choices &choices, Fingering fingering, bool noteNames, Painter &painter)
{
    const double top = fingeringTop(noteNames);
    for (const FingeredNote &note : fingeredNotes(choices, fingering)) {
        if (fingering == Fingering::Recorder)
            drawRecorder(painter, note.x, top, note.key);
        else if (fingering == Fingering::Keyboard)
            drawKeyboard(painter, note.x, top + note.row * keyboardRowPitch, note.key);
    }
}

std::vector<ScoreText> fingeringTexts(
    const melody::Choices &choices, Fingering fingering, bool noteNames, Band band)
{
    std::vector<ScoreText> texts;
    if (fingering == Fingering::None)
        return texts;
    const double top = fingeringTop(noteNames);
    const bool whole = band == Band::Whole;
    if (whole)
        texts.push_back({ { labelX, top + fingeringLabelSize / 2 + 2 }, labelOf(fingering), false,
            fingeringLabelSize, true });
    if (fingering != Fingering::Koto)
        return texts;
    for (const FingeredNote &note : fingeredNotes(choices, fingering))
        if (const int s = kotoString(note.key); s >= 0)
            texts.push_back({ { note.x, top + kotoStringSize / 2 + 2 }, kotoStrings[std::size_t(s)],
                false, kotoStringSize });
    if (whole)
        texts.push_back({ { labelX, top + kotoStringSize + 14 + kotoTuningSize / 2 },
            kotoTuningText(), false, kotoTuningSize, true });
    return texts;
}

} // namespace design
