/*
 * Puts the window's controls and the melody into Japanese words. A control's name leads to its
 * accessible name and description, and a set of column choices becomes one line of text, bar by
 * bar. Both take note names from the same table and follow the order of the rhythm template, so a
 * button and the staff's text agree on what a note is called. Nothing here keeps state.
 */
#include "access.h"

#include "layout.h"

#include "melody/rhythmtemplate.h"

#include <cstdlib>

namespace design {

namespace {

// Indexed by row from the top. レ stands at both ends, so the upper octave is marked.
constexpr std::string_view rowNames[melody::RowCount]
    = { "レ（高）", "ド（高）", "ラ", "ソ", "ミ", "レ" };

std::string number(int n)
{
    return std::to_string(n);
}

// Where a column's event stands: its bar, and its place among the bar's events.
std::pair<int, int> placeOf(int column)
{
    int bar = 0, place = 0;
    for (const melody::RhythmEvent &event : melody::RhythmTemplate) {
        if (event.bar != bar) {
            bar = event.bar;
            place = 0;
        }
        // Fixed notes and rests count too: a column after one fixed note in its bar is number 2.
        ++place;
        if (event.kind == melody::RhythmEvent::Kind::Column && event.column == column)
            return { bar, place };
    }
    // A column the template lacks has no place to report, so the program stops.
    std::abort();
}

} // namespace

// The row is not checked and must lie within the table.
std::string_view noteName(int row)
{
    return rowNames[row];
}

Accessible accessibleFor(std::string_view controlName)
{
    const Control &c = control(controlName);
    if (c.array == "Command4") {
        const int column = melody::columnOf(c.index);
        const auto [bar, place] = placeOf(column);
        return { std::string(noteName(melody::rowOf(c.index))) + "、" + number(bar) + "小節目 "
                + number(place) + "番目",
            melody::isQuarterColumn(column) ? "4分音符" : "8分音符" };
    }
    if (c.array == "Text1")
        return { "ラ", "固定の音（4分音符）" };
    if (c.array == "Text2")
        return { "休符", "4分休符" };
    if (controlName == "Command1")
        return { c.text, "旋律を消して、最初の画面に戻します" };
    if (controlName == "Command5")
        return { c.text, "Tonveloを終了します" };
    if (controlName == "Command6")
        return { c.text, "旋律を開く、保存する、書き出す、印刷する" };
    if (controlName == "Command2")
        return { "2小節再生", "1小節目と2小節目を再生します" };
    if (controlName == "Command3")
        return { "4小節再生", "4小節すべてを再生します" };
    if (controlName == "Picture1")
        return { "楽譜", "作った旋律の楽譜" };
    // The labels say what they show.
    return { c.text, {} };
}

// A choice of 0 is an empty column and 1 to 6 are rows 0 to 5. A bar holding choice 3 and then a
// rest reads 1小節目：ラ、休符。
std::string staffText(const std::array<std::int16_t, melody::ColumnCount> &choices)
{
    std::string text;
    int bar = 0;
    for (const melody::RhythmEvent &event : melody::RhythmTemplate) {
        if (event.bar != bar) {
            // Closes the bar before; the last bar gets its 。 at the return.
            if (bar != 0)
                text += "。";
            bar = event.bar;
            text += number(bar) + "小節目：";
        } else {
            text += "、";
        }
        switch (event.kind) {
        case melody::RhythmEvent::Kind::FixedNote:
            text += noteName(melody::FixedNoteChoice - 1);
            break;
        case melody::RhythmEvent::Kind::Rest:
            text += "休符";
            break;
        case melody::RhythmEvent::Kind::Column: {
            const int choice = choices[std::size_t(event.column)];
            text += choice == 0 ? std::string_view("空き") : noteName(choice - 1);
            break;
        }
        }
    }
    return text + "。";
}

} // namespace design
