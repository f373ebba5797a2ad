// The design as data: the table of controls against the window as designed, written out here
// independently, and the score drawn through the painter interface, call by call.

#include "namedcase.h"

#include "design/access.h"
#include "design/drawing.h"
#include "design/fingering.h"
#include "design/fit.h"
#include "design/layout.h"
#include "design/menu.h"
#include "design/pictures.h"
#include "design/score.h"
#include "design/texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

using namespace design;

namespace {

// What the window must show for one control, which the inherited name looks up. A colour without a
// value means that the design sets none and the control keeps its default.
struct ControlCase : table::NamedCase {
    Kind kind;
    Rect rect;
    const char *text;
    Face face;
    double points;
    std::optional<Rgb> background;
    std::optional<Rgb> foreground;
};

class ControlTest : public ::testing::TestWithParam<ControlCase> { };

TEST_P(ControlTest, AsDesigned)
{
    const ControlCase &expected = GetParam();
    const Control &c = control(expected.name);
    EXPECT_EQ(c.kind, expected.kind);
    EXPECT_EQ(c.rect, expected.rect);
    EXPECT_EQ(c.text, expected.text);
    EXPECT_EQ(c.face, expected.face);
    EXPECT_EQ(c.points, expected.points);
    EXPECT_EQ(c.background, expected.background);
    EXPECT_EQ(c.foreground, expected.foreground);
    // Holds for the controls of this table. The markers, which are disabled, have a test of their
    // own.
    EXPECT_TRUE(c.enabled);
}

// Shared by the two playback buttons, whose rows would otherwise repeat it.
const Rgb play { 255, 128, 255 };

// The values are written out and not taken from the layout, so a changed number there fails here.
// A control without a caption has Face::None and 0 points.
INSTANTIATE_TEST_SUITE_P(Controls, ControlTest,
    ::testing::Values(
        ControlCase { "Label1", Kind::Label, { 24, 16, 1170, 80 },
            "日本の音階を使って旋律を作ろう。", Face::Gothic, 60, std::nullopt, Rgb { 0, 0, 255 } },
        ControlCase { "Command1", Kind::Button, { 1608, 48, 113, 49 }, "初期画面", Face::Gothic,
            14.25, Rgb { 0, 255, 255 }, std::nullopt },
        ControlCase { "Command5", Kind::Button, { 1752, 16, 137, 81 }, "終了", Face::Gothic, 20.25,
            Rgb { 255, 192, 255 }, std::nullopt },
        // The file menu's button, between the title and 初期画面, in 初期画面's look.
        ControlCase { "Command6", Kind::Button, { 1480, 48, 113, 49 }, "ファイル", Face::Gothic,
            14.25, Rgb { 0, 255, 255 }, std::nullopt },
        ControlCase {
            "Command2", Kind::Button, { 432, 184, 92, 88 }, "", Face::None, 0, play, std::nullopt },
        ControlCase { "Label2", Kind::Label, { 536, 240, 148, 33 }, "２小節再生", Face::Mincho, 24,
            std::nullopt, std::nullopt },
        ControlCase { "Command3", Kind::Button, { 1104, 160, 132, 112 }, "", Face::None, 0, play,
            std::nullopt },
        ControlCase { "Label3", Kind::Label, { 1256, 240, 148, 33 }, "４小節再生", Face::Mincho, 24,
            std::nullopt, std::nullopt },
        ControlCase { "Picture1", Kind::PictureBox, { 16, 312, 1852, 353 }, "", Face::None, 0,
            Rgb { 255, 255, 255 }, std::nullopt }),
    table::caseName);

TEST(Layout, Window)
{
    EXPECT_EQ(window().caption, "Tonvelo\u3000by Vaskeri");
    // The position is that of the client area inside the window's frame. The controls' places
    // count from the client area's own corner, within its 1904 by 1041 pixels.
    EXPECT_EQ(window().client, (Rect { 8, 31, 1904, 1041 }));
    EXPECT_EQ(window().background, (Rgb { 192, 255, 255 }));
    // 60, 14.25, 20.25 and 24 pt of a 96 dpi design are 80, 19, 27 and 32 pixels.
    EXPECT_EQ(pixelSize(60), 80);
    EXPECT_EQ(pixelSize(14.25), 19);
    EXPECT_EQ(pixelSize(20.25), 27);
    EXPECT_EQ(pixelSize(24), 32);
}

TEST(Layout, NoteGrid)
{
    // The left edges have no even step, because the markers stand between some of the columns.
    const int lefts[14]
        = { 256, 304, 632, 680, 920, 1032, 1080, 1144, 1256, 1304, 1408, 1456, 1520, 1568 };
    for (int n = 0; n < 84; ++n) {
        // The index runs down a column of six before going on to the next. Button 20 is in column
        // 3, row 2, and so stands at x 680, y 696 + 96 = 792.
        const int column = n / 6, row = n % 6;
        const Control &c = control("Command4(" + std::to_string(n) + ")");
        EXPECT_EQ(c.array, "Command4");
        EXPECT_EQ(c.index, n);
        EXPECT_EQ(c.kind, Kind::Button);
        // Rows are 48 apart but 49 high, so neighbours share one line of pixels. Columns 4 and 7,
        // which take quarter notes, are twice as wide as the others.
        const Rect expected { lefts[column], 696 + 48 * row, column == 4 || column == 7 ? 98 : 49,
            49 };
        EXPECT_EQ(c.rect, expected) << c.name;
        EXPECT_EQ(c.picture, Picture::NoteName);
        // The platform's face until start-up whitens it.
        EXPECT_FALSE(c.background.has_value());
    }
}

TEST(Layout, Markers)
{
    const int fixedLefts[5] = { 168, 368, 544, 744, 1632 };
    const int restLefts[3] = { 448, 824, 1720 };
    // One loop covers both arrays: 0 to 4 are the fixed notes in Text1, and 5 to 7 become the
    // rests Text2(0) to Text2(2).
    for (int i = 0; i < 8; ++i) {
        const bool rest = i >= 5;
        const Control &c = rest ? control("Text2(" + std::to_string(i - 5) + ")")
                                : control("Text1(" + std::to_string(i) + ")");
        EXPECT_EQ(c.kind, Kind::TextBox);
        // The height of 289 is that of a whole note column: six rows of 48 and the one shared
        // pixel, from 696 to 985.
        EXPECT_EQ(c.rect, (Rect { rest ? restLefts[i - 5] : fixedLefts[i], 696, 73, 289 }));
        // Three lines of spaces push the sign down to the fourth line. The mix of ordinary and
        // full-width spaces is part of the text and is compared exactly.
        EXPECT_EQ(c.text,
            rest ? "\u3000\r\n\u3000\r\n\u3000\r\n●\r\n" : " \r\n\u3000 \r\n\u3000\r\nラ\r\n");
        EXPECT_EQ(c.face, Face::Gothic);
        EXPECT_EQ(c.points, 24);
        EXPECT_EQ(c.background, (Rgb { 128, 255, 255 }));
        EXPECT_FALSE(c.enabled);
    }
}

TEST(Layout, EveryControlOnceInsideTheWindow)
{
    std::set<std::string> names;
    for (const Control &c : controls()) {
        // The insertion reports false when the name is already in the set. A double name would
        // make a lookup by name ambiguous.
        EXPECT_TRUE(names.insert(c.name).second) << c.name << " twice";
        EXPECT_GE(c.rect.left, 0) << c.name;
        EXPECT_GE(c.rect.top, 0) << c.name;
        EXPECT_LE(c.rect.right(), 1904) << c.name;
        EXPECT_LE(c.rect.bottom(), 1041) << c.name;
    }
    // Nine single controls, five fixed notes, three rests and 84 note buttons.
    EXPECT_EQ(names.size(), 9u + 5u + 3u + 84u);
    // Clear of the title, which ends at x 1194, and of 初期画面 at 1608.
    EXPECT_GE(control("Command6").rect.left, 1194);
    EXPECT_LT(control("Command6").rect.right(), 1608);
    // Where note buttons overlap, the higher index is made later and so lies on top.
    int lastNote = -1;
    // The count starts at -1, so the first button must be 0 and each later one exactly one higher.
    // This proves that none is missing as well as the order.
    for (const Control &c : controls())
        if (c.array == "Command4") {
            EXPECT_EQ(c.index, lastNote + 1);
            lastNote = c.index;
        }
}

TEST(Layout, FocusOrder)
{
    // The labels and the disabled markers are absent, since they take no focus. The order differs
    // from that of the names: Command5 comes after all the note buttons.
    std::vector<std::string> expected { "Picture1", "Command1", "Command2", "Command3" };
    for (int n = 0; n < 84; ++n)
        expected.push_back("Command4(" + std::to_string(n) + ")");
    expected.push_back("Command5");
    // The file menu's button, added to the design, comes last.
    expected.push_back("Command6");
    EXPECT_EQ(focusOrder(), expected);
}

TEST(Pictures, NamesOfEachRowAndLook)
{
    // The first digit stands for the look, 2 for normal and 3 for chosen, and the second for the
    // row, 0 to 5. The built-in pictures carry the same row number under other names.
    EXPECT_EQ(pictureFileName(0, melody::Look::Normal), "20.jpg");
    EXPECT_EQ(pictureFileName(5, melody::Look::Normal), "25.jpg");
    EXPECT_EQ(pictureFileName(0, melody::Look::Chosen), "30.jpg");
    EXPECT_EQ(pictureFileName(5, melody::Look::Chosen), "35.jpg");
    EXPECT_EQ(builtInPictureName(2, melody::Look::Normal), "notename2.png");
    EXPECT_EQ(builtInPictureName(3, melody::Look::Chosen), "chosen3.png");
}

TEST(Score, Geometry)
{
    const int stemXs[14]
        = { 286, 334, 642, 690, 950, 1062, 1110, 1174, 1286, 1334, 1438, 1486, 1550, 1598 };
    // Choice 0 means no note and has no head, so the first entry only fills the place and the loop
    // starts at 1. A higher choice is a lower note, with a larger y.
    const int headYs[7] = { 0, 147, 160, 183, 193, 218, 228 };
    for (int c = 0; c < 14; ++c)
        EXPECT_EQ(StemX(c), stemXs[c]) << "column " << c;
    for (int v = 1; v <= 6; ++v)
        EXPECT_EQ(HeadY(v), headYs[v]) << "choice " << v;
}

// Writes down every call, so that a drawing can be compared with the one expected.
class CallLog final : public Painter {
public:
    std::vector<std::string> calls;

    void clear() override { calls.push_back("clear"); }
    void setDrawWidth(int width) override { calls.push_back("width " + std::to_string(width)); }
    void setFillColor(Rgb c) override { calls.push_back("fill " + describe(c)); }
    void drawLine(Point from, Point to, Rgb c) override
    {
        calls.push_back("line " + describe(from) + " " + describe(to) + " " + describe(c));
    }
    void drawEllipse(Point centre, double radius, double aspect, Rgb c) override
    {
        calls.push_back("ellipse " + describe(centre) + " r" + number(radius) + " a"
            + number(aspect) + " " + describe(c));
    }
    void drawArc(
        Point centre, double radius, double aspect, double start, double end, Rgb c) override
    {
        calls.push_back("arc " + describe(centre) + " r" + number(radius) + " a" + number(aspect)
            + " " + number(start) + ".." + number(end) + " " + describe(c));
    }

private:
    // The %g format drops trailing zeros, so 183.0 reads "183" and 0.7 stays "0.7". The expected
    // calls can then be written as plain numbers.
    static std::string number(double v)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%g", v);
        return text;
    }
    static std::string describe(Point p) { return number(p.x) + "," + number(p.y); }
    // A default Rgb is black and is named so. For other colours the red part alone is written,
    // which is enough here because the expected calls are all black.
    static std::string describe(Rgb c)
    {
        return c == Rgb {} ? "black" : "rgb(" + std::to_string(c.red) + ")";
    }
};

// Choices left out at the end of the list are filled with 0, so a case needs to spell out only the
// columns up to its last note.
struct DrawingCase : table::NamedCase {
    std::array<std::int16_t, 14> choices;
    std::vector<std::string> calls;
};

class DrawingTest : public ::testing::TestWithParam<DrawingCase> { };

TEST_P(DrawingTest, CallsInOrder)
{
    CallLog painter;
    RedrawScore(GetParam().choices, painter);
    EXPECT_EQ(painter.calls, GetParam().calls);
}

// Every drawing starts like this, since a surface may still hold an earlier melody and other pens.
// The empty melody makes these three calls and no more.
const std::vector<std::string> preamble { "clear", "width 4", "fill black" };

// Takes the calls by value, so the common opening can be put in front without touching the
// caller's list.
std::vector<std::string> with(std::vector<std::string> calls)
{
    calls.insert(calls.begin(), preamble.begin(), preamble.end());
    return calls;
}

// Choice 3 in column 0 has its head at y 183, centred 13 left of the stem at 286. The stem rises
// 80 to y 103. The beam joins the stem tops a little inside them, from 288 to 330. A flag's arc is
// centred 2 right of the stem and 20 above the head: 1064, 140 for the head at y 160.
INSTANTIATE_TEST_SUITE_P(Melodies, DrawingTest,
    ::testing::Values(DrawingCase { "empty", {}, preamble },
        // Pair (0, 1) on A4 and D5: two heads and stems, then one beam sloping up.
        DrawingCase { "beamed_pair", { 3, 1 },
            with({ "line 286,183 286,103 black", "ellipse 273,183 r13 a0.7 black",
                "line 334,147 334,67 black", "ellipse 321,147 r13 a0.7 black", "width 10",
                "line 288,103 330,67 black" }) },
        // The first of pair (5, 6) alone: its flag with the heavier pen.
        DrawingCase { "lone_first_eighth", { 0, 0, 0, 0, 0, 2 },
            with({ "line 1062,160 1062,80 black", "ellipse 1049,160 r13 a0.7 black", "width 6",
                "arc 1064,140 r55 a4 0..1.57 black" }) },
        // The second of pair (12, 13) alone: the lighter pen.
        DrawingCase { "lone_second_eighth", { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 6 },
            with({ "line 1598,228 1598,148 black", "ellipse 1585,228 r13 a0.7 black", "width 5",
                "arc 1600,208 r55 a4 0..1.57 black" }) },
        // Quarter column 7: head and stem only.
        DrawingCase { "quarter_column", { 0, 0, 0, 0, 0, 0, 0, 4 },
            with({ "line 1174,193 1174,113 black", "ellipse 1161,193 r13 a0.7 black" }) }),
    table::caseName);

// The space on the screen, what the window's frame takes from it, and the scale that must result
// for the client area.
struct FitCase : table::NamedCase {
    Size available;
    Size frame;
    double scale;
};

class FitTest : public ::testing::TestWithParam<FitCase> { };

TEST(Drawing, KeptWithThePenItWasDrawnWithAndPaintedAgainAlike)
{
    // Bar 1's pair beamed, bar 2's first eighth alone, a quarter in column 4.
    std::array<std::int16_t, 14> choices {};
    choices[0] = 3;
    choices[1] = 1;
    choices[2] = 6;
    choices[4] = 2;
    // Records each operation together with the pen width and fill in force at that moment, so the
    // drawing no longer depends on the order in which pens were set.
    RecordingPainter kept;
    RedrawScore(choices, kept);
    std::vector<std::string> seen;
    for (const DrawnOperation &operation : kept.drawing()) {
        if (const auto *line = std::get_if<DrawnLine>(&operation))
            seen.push_back("line " + std::to_string(line->width));
        else if (const auto *ellipse = std::get_if<DrawnEllipse>(&operation))
            seen.push_back("head " + std::to_string(ellipse->width)
                + (ellipse->fill == black ? " filled" : " unfilled"));
        else
            seen.push_back("flag " + std::to_string(std::get<DrawnArc>(operation).width));
    }
    // Heads and stems of all four notes come first, with pen 4. The beam of bar 1 and the flag of
    // bar 2 follow with heavier pens. The quarter in column 4 adds neither.
    EXPECT_EQ(seen,
        (std::vector<std::string> { "line 4", "head 4 filled", "line 4", "head 4 filled", "line 4",
            "head 4 filled", "line 4", "head 4 filled", "line 10", "flag 6" }));

    // Painted again, on a surface that was drawn on with other pens meanwhile, it is the same.
    RecordingPainter again;
    // A pen and a colour that the melody does not use. If the replay relied on what the surface
    // had set before, the recorded widths and fills would differ.
    again.setDrawWidth(1);
    again.setFillColor(white);
    replay(kept.drawing(), again);
    EXPECT_TRUE(again.drawing() == kept.drawing());
    kept.clear();
    EXPECT_TRUE(kept.drawing().empty());
}

TEST(Menu, EachFrontEndShowsItsItemsInGroups)
{
    // As each menu shows them, "|" where a separator stands, each shortcut's letter after "^",
    // with "+" for Shift.
    const auto shown = [](FrontEnd frontEnd) {
        std::string text;
        const std::vector<MenuItem> items = menuItems(frontEnd);
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (startsGroup(frontEnd, i))
                text += "| ";
            text += std::string(items[i].text);
            for (const Shortcut &shortcut : items[i].shortcuts)
                if (shortcut.key)
                    text += std::string(shortcut.shift ? "^+" : "^") + shortcut.key;
            text += " ";
        }
        return text;
    };
    EXPECT_EQ(shown(FrontEnd::Window),
        "開く…^O 保存^S 名前を付けて保存…^+S 書き出し（音・画像・PDF）…^E 印刷…^P | 元に戻す^Z "
        "やり直す^+Z^Y | "
        "旋律コードをコピー^C 旋律コードを貼り付け^V 旋律コードを入力… | 前回の旋律を開く "
        "以前の旋律… | 名前… 共用のコンピューター 書き出しと印刷に音名を付ける "
        "書き出しと印刷に運指を付ける | 音色… ゆっくり再生 | クラスの旋律を見る… ");
    EXPECT_EQ(shown(FrontEnd::Page),
        "開く…^O 保存^S | 音を書き出す（WAV） 楽譜を画像に書き出す（PNG） "
        "楽譜を2倍の画像に書き出す（PNG） 印刷…^P | 元に戻す^Z やり直す^+Z^Y | "
        "旋律コードをコピー^C 旋律コードを貼り付け^V 旋律コードを入力… 旋律のリンクをコピー | "
        "前回の旋律を開く 以前の旋律… | 名前… 共用のコンピューター 書き出しと印刷に音名を付ける "
        "書き出しと印刷に運指を付ける | 音色… ゆっくり再生 | クラスの旋律を見る… | "
        "表示：大きいボタン 表示：設計どおり ");
    // The page's events name an item by its id.
    for (FrontEnd frontEnd : { FrontEnd::Window, FrontEnd::Page })
        for (const MenuItem &item : menuItems(frontEnd)) {
            ASSERT_NE(menuItem(item.id), nullptr) << item.id;
            EXPECT_EQ(menuItem(item.id)->action, item.action) << item.id;
        }
    EXPECT_EQ(menuItem("nothing"), nullptr);
}

TEST(Typefaces, TheDesignsFirstThenTheStandInsThenTheProgramsOwn)
{
    // The order is the order of preference. The program's own family stands last, as the one to
    // use when none of the others is installed.
    EXPECT_EQ(familiesOf(Face::Gothic),
        (std::vector<std::string_view> {
            "ＭＳ Ｐゴシック", "MS PGothic", "IPAPGothic", "IPA Pゴシック", "Tonvelo Gothic" }));
    EXPECT_EQ(familiesOf(Face::Mincho),
        (std::vector<std::string_view> {
            "ＭＳ Ｐ明朝", "MS PMincho", "IPAPMincho", "IPA P明朝", "Tonvelo Mincho" }));
    EXPECT_EQ(typefaceOf(Face::Gothic).shippedFile, "TonveloGothic.ttf");
}

TEST_P(FitTest, LargestUniformScaleNeverAboveOne)
{
    EXPECT_NEAR(fitScale(GetParam().available, GetParam().frame), GetParam().scale, 1e-9);
}

// On the laptop the height leaves 744 - 30 = 714 of 1041, about 0.686, and the width 1358 of 1904,
// about 0.713; the smaller one lets both fit. A frame larger than the screen leaves less than
// nothing, and the scale then stops at 0.25.
INSTANTIATE_TEST_SUITE_P(Areas, FitTest,
    ::testing::Values(FitCase { "exactly_the_design", { 1904, 1041 }, {}, 1.0 },
        FitCase { "screen_with_the_designed_frame", { 1920, 1080 }, { 16, 39 }, 1.0 },
        FitCase { "larger_screen_stays_as_designed", { 3840, 2160 }, {}, 1.0 },
        // 1366 x 768 with a 24 px panel and a 4 + 4 wide, 26 + 4 high frame: the height decides.
        FitCase { "laptop_panel_height_decides", { 1366, 744 }, { 8, 30 }, 714.0 / 1041 },
        FitCase { "portrait_width_decides", { 820, 1180 }, {}, 820.0 / 1904 },
        FitCase { "nothing_left_keeps_a_usable_minimum", { 100, 50 }, { 200, 100 }, 0.25 }),
    table::caseName);

TEST(Fit, ScaledPlacesKeepTheirEdgesTogether)
{
    // As designed, nothing moves.
    EXPECT_EQ(scaled({ 1568, 936, 49, 49 }, 1.0), (Rect { 1568, 936, 49, 49 }));
    // The far corner note button at 0.66: edges 1034.88, 617.76, 1067.22, 650.1 rounded.
    EXPECT_EQ(scaled({ 1568, 936, 49, 49 }, 0.66), (Rect { 1035, 618, 32, 32 }));
    // Columns 0 and 1 share a pixel (256 to 304 and 304 to 352); at half size they still do.
    EXPECT_EQ(scaled(noteButtonRect(0), 0.5), (Rect { 128, 348, 25, 25 }));
    // The edges are rounded, not the sizes. Column 0 ends at 305, which halves to 152.5 and rounds
    // to 153, while column 1 starts at 152, so one pixel stays shared and no gap opens between
    // them.
    EXPECT_EQ(scaled(noteButtonRect(6), 0.5), (Rect { 152, 348, 25, 25 }));
    EXPECT_EQ(scaledClient(1.0).width, 1904);
    EXPECT_EQ(scaledClient(1.0).height, 1041);
    // 1904 × 0.66 is 1256.64 and 1041 × 0.66 is 687.06, each rounded to the nearest pixel.
    EXPECT_EQ(scaledClient(0.66).width, 1257);
    EXPECT_EQ(scaledClient(0.66).height, 687);
}

TEST(Fit, FontsScaleWithTheDesign)
{
    EXPECT_EQ(pixelSize(60), 80);
    // The 80 pixels of the design become 52.8 and round to 53.
    EXPECT_EQ(pixelSize(60, 0.66), 53);
    EXPECT_EQ(pixelSize(14.25, 0.25), 5);
    // 19 × 0.01 would round to 0, but a size never falls below one pixel.
    EXPECT_EQ(pixelSize(14.25, 0.01), 1);
}

// Both places are note button indices from 0 to 83, counted as column × 6 + row.
struct MoveCase : table::NamedCase {
    int from;
    GridMove move;
    int to;
};

class GridMoveTest : public ::testing::TestWithParam<MoveCase> { };

TEST_P(GridMoveTest, LeadsToTheButtonOfTheGrid)
{
    EXPECT_EQ(gridNeighbour(GetParam().from, GetParam().move), GetParam().to);
}

// A step sideways changes the index by 6 and a step up or down by 1. Button 23 is the bottom of
// column 3, so moving down must not run on to 24, the top of the next column. From 47, in row 5,
// the first column is button 5; from 2 the last is 13 × 6 + 2 = 80.
INSTANTIATE_TEST_SUITE_P(Moves, GridMoveTest,
    ::testing::Values(MoveCase { "right_keeps_the_row", 20, GridMove::Right, 26 },
        // Between columns 1 and 2 stand the markers of bar 1; they take no focus.
        MoveCase { "right_across_the_markers", 8, GridMove::Right, 14 },
        MoveCase { "left_into_a_quarter_column", 30, GridMove::Left, 24 },
        MoveCase { "down_from_the_bottom_row_stays", 23, GridMove::Down, 23 },
        MoveCase { "up_from_the_top_row_stays", 18, GridMove::Up, 18 },
        MoveCase { "down_within_the_column", 18, GridMove::Down, 19 },
        MoveCase { "left_at_the_first_column_stays", 3, GridMove::Left, 3 },
        MoveCase { "right_at_the_last_column_stays", 83, GridMove::Right, 83 },
        MoveCase { "first_column_of_the_row", 47, GridMove::First, 5 },
        MoveCase { "last_column_of_the_row", 2, GridMove::Last, 80 }),
    table::caseName);

// Named after the control.
struct NameCase : table::NamedCase {
    const char *accessibleName;
    const char *description;
};

class AccessibleTest : public ::testing::TestWithParam<NameCase> { };

TEST_P(AccessibleTest, NamesInJapanese)
{
    const Accessible a = accessibleFor(GetParam().name);
    EXPECT_EQ(a.name, GetParam().accessibleName);
    EXPECT_EQ(a.description, GetParam().description);
}

// The place in the bar counts the fixed notes too. Column 0 is the second note of bar 1 because
// the fixed ラ comes before it. Button 11 is column 1, row 5: the third note, and the low レ, which
// unlike row 0 has no 高 in its name.
INSTANTIATE_TEST_SUITE_P(Controls, AccessibleTest,
    ::testing::Values(NameCase { "Command4(0)", "レ（高）、1小節目 2番目", "8分音符" },
        NameCase { "Command4(11)", "レ、1小節目 3番目", "8分音符" },
        NameCase { "Command4(20)", "ラ、2小節目 3番目", "8分音符" },
        NameCase { "Command4(24)", "レ（高）、3小節目 1番目", "4分音符" },
        NameCase { "Command4(83)", "レ、4小節目 4番目", "8分音符" },
        NameCase { "Command2", "2小節再生", "1小節目と2小節目を再生します" },
        NameCase { "Command3", "4小節再生", "4小節すべてを再生します" },
        NameCase { "Command1", "初期画面", "旋律を消して、最初の画面に戻します" },
        NameCase { "Text2(1)", "休符", "4分休符" }),
    table::caseName);

TEST(Accessible, StaffSaysTheMelodyBarByBar)
{
    // Even with nothing chosen the fixed notes and rests are read out. Bars 1 and 2 have two free
    // columns each, bar 3 has six and no fixed note, and bar 4 has four before its ラ and rest.
    EXPECT_EQ(staffText({}),
        "1小節目：ラ、空き、空き、ラ、休符。2小節目：ラ、空き、空き、ラ、休符。"
        "3小節目：空き、空き、空き、空き、空き、空き。4小節目：空き、空き、空き、空き、ラ、休符。");
    std::array<std::int16_t, 14> melody {};
    melody[0] = 1;
    melody[1] = 5;
    // Column 7 is the fourth of bar 3, whose columns run from 4 to 9, so ソ follows three empty
    // places.
    melody[7] = 4;
    melody[13] = 6;
    EXPECT_EQ(staffText(melody),
        "1小節目：ラ、レ（高）、ミ、ラ、休符。2小節目：ラ、空き、空き、ラ、休符。"
        "3小節目：空き、空き、空き、ソ、空き、空き。4小節目：空き、空き、空き、レ、ラ、休符。");
}

TEST(Texts, EveryShownTextIsListed)
{
    const auto all = texts();
    auto listed = [&](std::string_view text) {
        return std::find(all.begin(), all.end(), text) != all.end();
    };
    EXPECT_TRUE(listed("Tonvelo\u3000by Vaskeri"));
    EXPECT_TRUE(listed("ご使用の環境では、MIDI音源を使用できません。"));
    // Goes through the whole layout, so a control added with a new caption fails here until the
    // list has it. Controls without a caption have nothing to list.
    for (const Control &c : controls())
        EXPECT_TRUE(c.text.empty() || listed(c.text)) << c.name;
}

} // namespace

namespace {

// The note names the exports put under the notes: each chosen column's under its head, ラ under
// the fixed notes, left to right, a bar over the high レ and ド only.
TEST(NoteNames, UnderEveryNoteLeftToRight)
{
    // Three chosen columns, with both of the notes that take a bar and the low レ, which shares its
    // letter with the high one but must stay without a bar.
    std::array<std::int16_t, melody::ColumnCount> choices {};
    choices[0] = 1; // high レ
    choices[1] = 2; // high ド
    choices[4] = 6; // low レ
    const std::vector<design::NoteName> names = design::noteNames(choices);
    ASSERT_EQ(names.size(), 3u + design::fixedHeads.size());
    // The comparison is strict, so the names must be sorted by place and no two may stand on the
    // same spot.
    for (std::size_t i = 1; i < names.size(); ++i)
        EXPECT_LT(names[i - 1].centre.x, names[i].centre.x);
    std::string text;
    for (const design::NoteName &name : names)
        text += std::string(name.text) + (name.barOver ? "^" : "") + " ";
    // The chosen names are merged among the five fixed ones: レ and ド of bar 1 stand between its
    // two ラ, and the low レ of column 4 comes just before the last ラ.
    EXPECT_EQ(text, "ラ レ^ ド^ ラ ラ ラ レ ラ ");
    // A name is centred under the head and not under the stem, which stands one head radius to the
    // right.
    EXPECT_EQ(names[1].centre.x, design::StemX(0) - design::headRadius);
    EXPECT_EQ(names[0].centre.x, 201.5) << "the first fixed head, over pixels 189 to 213";
    // Below the lowest head, inside the staff picture.
    for (const design::NoteName &name : names) {
        // The y given is the name's middle, so half its size is taken off for the top edge and
        // added for the bottom. Measuring from choice 6, the lowest head, keeps the names clear of
        // the other heads too.
        EXPECT_GT(name.centre.y - design::noteNameSize / 2, design::HeadY(6) + design::headRadius);
        EXPECT_LT(name.centre.y + design::noteNameSize / 2, design::staffHeight);
    }
}

// How each of the scale's six notes is played: the recorder's holes (the thumb's first, then 1
// to 7 from the top; 1 closed), the keyboard's key and the koto's string.
struct FingeringCase {
    const char *name;
    int choice;
    int key;
    const char *holes;
    int whiteKey; // counted from C4
    std::string_view string;
};

TEST(Fingering, EachNoteOfTheScale)
{
    const FingeringCase cases[] = {
        { "low re: every hole but the lowest", 6, 62, "11111110", 1, "五" },
        { "mi: the thumb and 1 to 5", 5, 64, "11111100", 2, "六" },
        { "so: the thumb and 1 to 3", 4, 67, "11110000", 4, "七" },
        { "la: the thumb, 1 and 2", 3, 69, "11100000", 5, "八" },
        { "do: the thumb and 2", 2, 72, "10100000", 7, "九" },
        { "high re: 2, the thumb open", 1, 74, "00100000", 8, "十" },
    };
    for (const FingeringCase &c : cases) {
        SCOPED_TRACE(c.name);
        melody::Choices choices {};
        choices[4] = std::int16_t(c.choice); // the quarter opening bar 3, alone at x 937
        const double x = StemX(4) - headRadius;
        const auto notes = fingeredNotes(choices, Fingering::Recorder);
        const auto at = std::find_if(
            notes.begin(), notes.end(), [&](const FingeredNote &n) { return n.x == x; });
        ASSERT_NE(at, notes.end());
        EXPECT_EQ(at->key, c.key);

        std::string holes;
        for (const bool closed : recorderHoles(c.key))
            holes += closed ? '1' : '0';
        EXPECT_EQ(holes, c.holes);
        // Drawn: a filled circle for each closed hole, two for a closed double hole.
        RecordingPainter recorder;
        drawFingering(choices, Fingering::Recorder, false, recorder);
        int filled = 0, open = 0;
        for (const DrawnOperation &op : recorder.drawing()) {
            const auto *hole = std::get_if<DrawnEllipse>(&op);
            ASSERT_NE(hole, nullptr);
            if (std::abs(hole->centre.x - x) > 2 * holeRadius)
                continue;
            (hole->fill == black ? filled : open) += 1;
            EXPECT_GE(hole->centre.y - holeRadius, fingeringTop(false));
            EXPECT_LE(hole->centre.y + holeRadius, scorePictureHeight(false, Fingering::Recorder));
        }
        const int closed = int(std::count(holes.begin(), holes.end(), '1'));
        const int doubleClosed = int(holes[6] == '1') + int(holes[7] == '1');
        EXPECT_EQ(filled, closed + doubleClosed);
        EXPECT_EQ(filled + open, 10);

        // The keyboard: a dot on the note's white key, below the black keys.
        RecordingPainter keyboard;
        drawFingering(choices, Fingering::Keyboard, true, keyboard);
        const double left = x - 10 * whiteKeyWidth / 2;
        const double keyCentre = left + (c.whiteKey + 0.5) * whiteKeyWidth;
        int marks = 0;
        for (const DrawnOperation &op : keyboard.drawing()) {
            const auto *dot = std::get_if<DrawnEllipse>(&op);
            if (!dot || std::abs(dot->centre.x - x) > 10 * whiteKeyWidth / 2)
                continue;
            ++marks;
            EXPECT_DOUBLE_EQ(dot->centre.x, keyCentre);
            EXPECT_GT(dot->centre.y - dot->radius, fingeringTop(true) + blackKeyHeight);
            EXPECT_EQ(dot->fill, black);
        }
        EXPECT_EQ(marks, 1);

        // The koto: the string's kanji under the head.
        const auto texts = fingeringTexts(choices, Fingering::Koto, false);
        const auto string = std::find_if(texts.begin(), texts.end(),
            [&](const ScoreText &t) { return t.centre.x == x && !t.fromLeft; });
        ASSERT_NE(string, texts.end());
        EXPECT_EQ(string->text, c.string);
        EXPECT_EQ(kotoTuning[std::size_t(kotoString(c.key))], c.key);
    }
}

// The band under the notes: below the heads, or below their names; every fixed ラ and chosen
// note has its diagram; a keyboard's diagrams never overlap within a row; the picture grows
// to hold the band, and only where one is shown.
TEST(Fingering, TheBandStandsUnderTheNotesAndFitsItsPicture)
{
    const melody::Choices full { 1, 6, 2, 5, 3, 4, 1, 6, 2, 5, 3, 4, 1, 6 };
    EXPECT_EQ(scorePictureHeight(true, Fingering::None), staffHeight);
    EXPECT_GT(fingeringTop(false), HeadY(6) + headRadius);
    EXPECT_GT(fingeringTop(true), noteNameY + noteNameSize / 2);
    for (const Fingering fingering :
        { Fingering::Recorder, Fingering::Keyboard, Fingering::Koto }) {
        SCOPED_TRACE(int(fingering));
        const auto notes = fingeredNotes(full, fingering);
        EXPECT_EQ(notes.size(), 14u + fixedHeads.size());
        for (std::size_t i = 1; i < notes.size(); ++i) {
            EXPECT_LT(notes[i - 1].x, notes[i].x);
            for (std::size_t j = 0; j < i; ++j)
                if (fingering == Fingering::Keyboard && notes[i].row == notes[j].row)
                    EXPECT_GE(notes[i].x - notes[j].x, 10 * whiteKeyWidth) << i << " " << j;
        }
        for (const bool names : { false, true }) {
            RecordingPainter painter;
            drawFingering(full, fingering, names, painter);
            const double height = scorePictureHeight(names, fingering);
            EXPECT_GT(height, staffHeight - 100.0);
            for (const DrawnOperation &op : painter.drawing()) {
                double y = 0;
                if (const auto *line = std::get_if<DrawnLine>(&op))
                    y = std::max(line->from.y, line->to.y);
                else if (const auto *hole = std::get_if<DrawnEllipse>(&op))
                    y = hole->centre.y + hole->radius;
                EXPECT_LE(y, height);
                EXPECT_GE(y, fingeringTop(names));
            }
            for (const ScoreText &text : fingeringTexts(full, fingering, names)) {
                EXPECT_LE(text.centre.y + text.size / 2, height) << text.text;
                EXPECT_GE(text.centre.y - text.size / 2, fingeringTop(names)) << text.text;
            }
        }
    }
    // The koto's tuning is written under its band: every string named with its note.
    const auto koto = fingeringTexts(full, Fingering::Koto, false);
    EXPECT_EQ(koto.back().text, kotoTuningText());
    EXPECT_EQ(kotoTuningText(),
        "調弦　一レ　二ソ　三ラ　四ド　五レ　六ミ　七ソ　八ラ　九ド　十レ　斗ミ　為ソ　巾ラ");
}

} // namespace
