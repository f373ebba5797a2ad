#include "printout.h"

#include "form.h"

#include "design/fingering.h"
#include "design/layout.h"
#include "design/texts.h"

#include <algorithm>
#include <cstdio>

namespace form {

namespace {

// The score's height to its width, the band of the fingering under it included.
double aspectOf(bool noteNames, design::Fingering fingering)
{
    return design::scorePictureHeight(noteNames, fingering) / design::staffWidth;
}
// The footer's line, under everything else.
constexpr double footerHeight = 7;
constexpr double footerSize = 3.5;

std::string codeLine(const melody::Choices &choices)
{
    return std::string(design::files::codeLabel) + melody::melodyCode(choices);
}

std::string numbered(const melody::Pupil &pupil)
{
    if (pupil.number.empty())
        return {};
    return pupil.number + std::string(design::pupil::numberSuffix);
}

std::string groupAndNumber(const melody::Pupil &pupil)
{
    std::string text = pupil.group;
    if (const std::string n = numbered(pupil); !n.empty())
        text += (text.empty() ? "" : "　") + n;
    return text;
}

std::string nameOf(const PrintedMelody &melody)
{
    return melody.pupil.name.empty() ? melody.title : melody.pupil.name;
}

void addFooter(PrintedPage &page, int number, int count)
{
    char text[64];
    std::snprintf(
        text, sizeof text, std::string(design::overview::pageNumberFormat).c_str(), number, count);
    page.texts.push_back({ { 0, printedHeight - footerHeight, printedWidth, footerHeight }, text,
        footerSize, Align::Centre });
}

// The one-to-a-page layout: the name large, 組 and 番号 and the date beside it, the staff the
// page's width, the code, and a large box for the comment.
PrintedPage singlePage(
    const PrintedMelody &melody, std::string_view date, bool noteNames, design::Fingering fingering)
{
    PrintedPage page;
    page.texts.push_back({ { 0, 0, printedWidth * 0.6, 16 }, nameOf(melody), 10 });
    page.texts.push_back({ { printedWidth * 0.6, 0, printedWidth * 0.4, 8 },
        groupAndNumber(melody.pupil), 5, Align::Right });
    page.texts.push_back(
        { { printedWidth * 0.6, 8, printedWidth * 0.4, 8 }, std::string(date), 4, Align::Right });
    const double staffTop = 22;
    const double staffHeight = printedWidth * aspectOf(noteNames, fingering);
    page.scores.push_back(
        { { 0, staffTop, printedWidth, staffHeight }, melody.choices, noteNames, fingering });
    page.texts.push_back(
        { { 0, staffTop + staffHeight + 2, printedWidth, 7 }, codeLine(melody.choices), 3.5 });
    const double commentTop = staffTop + staffHeight + 13;
    page.texts.push_back(
        { { 2, commentTop + 1, 60, 7 }, std::string(design::overview::comment), 4 });
    page.frames.push_back(
        { 0, commentTop, printedWidth, printedHeight - footerHeight - 2 - commentTop });
    return page;
}

// Several to a page: a row each, the name and code at the left, the staff, the comment box
// at the right; the class's heading and the date across the top.
PrintedPage severalPage(const std::vector<ClassMelody> &melodies, std::size_t from, int perPage,
    std::string_view date, bool noteNames, design::Fingering fingering)
{
    const double staffAspect = aspectOf(noteNames, fingering);
    PrintedPage page;
    const double headerHeight = 10;
    // The class's 組 beside the heading, where its pupils gave one and the same.
    std::string heading(design::overview::title);
    const std::string &group = melodies[from].pupil.group;
    if (!group.empty() && std::all_of(melodies.begin(), melodies.end(), [&](const ClassMelody &m) {
            return m.pupil.group == group;
        }))
        heading += "　" + group;
    page.texts.push_back({ { 0, 0, printedWidth / 2, headerHeight }, heading, 5 });
    page.texts.push_back({ { printedWidth / 2, 0, printedWidth / 2, headerHeight },
        std::string(date), 4, Align::Right });
    const double rowsTop = headerHeight + 2;
    const double rowHeight = (printedHeight - footerHeight - rowsTop) / perPage;
    const double nameWidth = 48, gap = 3;
    // The staff as tall as the row allows, leaving the comment at least a fifth of the width.
    const double staffHeight
        = std::min(rowHeight - 2, (printedWidth * 0.8 - nameWidth - 2 * gap) * staffAspect);
    const double staffWidth = staffHeight / staffAspect;
    const double textSize = std::min(4.5, rowHeight / 5);
    for (int r = 0; r < perPage && from + std::size_t(r) < melodies.size(); ++r) {
        const ClassMelody &m = melodies[from + std::size_t(r)];
        const double top = rowsTop + r * rowHeight;
        const double line = rowHeight / 4;
        page.texts.push_back(
            { { 0, top, nameWidth, line }, groupAndNumber(m.pupil), textSize * 0.8 });
        page.texts.push_back({ { 0, top + line, nameWidth, line * 1.4 }, m.shownName(), textSize });
        page.texts.push_back({ { 0, top + line * 2.6, nameWidth, line }, codeLine(m.choices),
            std::min(2.8, textSize * 0.7) });
        page.scores.push_back(
            { { nameWidth + gap, top + (rowHeight - staffHeight) / 2, staffWidth, staffHeight },
                m.choices, noteNames, fingering });
        const double commentLeft = nameWidth + 2 * gap + staffWidth;
        const Area box { commentLeft, top + 1, printedWidth - commentLeft, rowHeight - 2 };
        page.frames.push_back(box);
        page.texts.push_back({ { box.left + 1.5, box.top + 0.5, box.width - 3, textSize * 1.4 },
            std::string(design::overview::comment), textSize * 0.6 });
    }
    return page;
}

// The inputs that could not be read, a line each, on as many pages as they need.
std::vector<PrintedPage> failedPages(const std::vector<FailedInput> &failed)
{
    std::vector<PrintedPage> pages;
    const double headerHeight = 12, lineHeight = 7;
    const auto perPage = std::size_t((printedHeight - footerHeight - headerHeight) / lineHeight);
    for (std::size_t from = 0; from < failed.size(); from += perPage) {
        PrintedPage page;
        page.texts.push_back({ { 0, 0, printedWidth, headerHeight },
            std::string(design::overview::failedHeading), 6 });
        for (std::size_t i = from; i < std::min(failed.size(), from + perPage); ++i) {
            const double top = headerHeight + double(i - from) * lineHeight;
            page.texts.push_back(
                { { 0, top, printedWidth * 0.45, lineHeight }, failed[i].name, 4 });
            page.texts.push_back({ { printedWidth * 0.47, top, printedWidth * 0.53, lineHeight },
                failed[i].reason, 4 });
        }
        pages.push_back(std::move(page));
    }
    return pages;
}

} // namespace

std::vector<PrintedPage> classPages(const ClassWork &work, int perPage, std::string_view date,
    bool noteNames, design::Fingering fingering)
{
    perPage = std::clamp(perPage, 1, maxPerPage);
    const std::vector<ClassMelody> &melodies = work.melodies();
    std::vector<PrintedPage> pages;
    for (std::size_t from = 0; from < melodies.size(); from += std::size_t(perPage)) {
        if (perPage == 1) {
            const ClassMelody &m = melodies[from];
            pages.push_back(
                singlePage({ m.choices, m.pupil, m.title }, date, noteNames, fingering));
        } else {
            pages.push_back(severalPage(melodies, from, perPage, date, noteNames, fingering));
        }
    }
    for (PrintedPage &page : failedPages(work.failed()))
        pages.push_back(std::move(page));
    for (std::size_t i = 0; i < pages.size(); ++i)
        addFooter(pages[i], int(i + 1), int(pages.size()));
    return pages;
}

std::string printedDate(std::int64_t time)
{
    return localTimeText(time, design::overview::dateFormat);
}

PrintedPage pageOf(const Melody &melody)
{
    PrintedPage page = singlePage({ melody.choices, melody.pupil, melody.title }, melody.date,
        melody.noteNames, melody.fingering);
    addFooter(page, 1, 1);
    return page;
}

} // namespace form
