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

std::string nameOf(const PrintedMelody &melody)
{
    return melody.pupil.name.empty() ? melody.title : melody.pupil.name;
}

void addFooter(PrintedPage &page, int number, int count)
{
    char text[64];
    // The format must take two ints, the page's number and then the count. snprintf cuts the text
    // at 63 bytes and a terminating zero.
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

// What a row says of a pupil who handed in more than once: which of them it is.
std::string samePupilLine(const ClassMelody &m)
{
    std::string line(design::overview::samePupil);
    if (const std::string saved = savedText(m.saved); !saved.empty())
        line += "　" + saved;
    return line;
}

// Several to a page: a row each, the name and code at the left, the staff, the comment box
// at the right; the class's heading with its 組 and the date across the top.
PrintedPage severalPage(const std::vector<ClassMelody> &melodies, std::size_t from,
    std::size_t count, int perPage, std::string_view date, bool noteNames,
    design::Fingering fingering)
{
    const double staffAspect = aspectOf(noteNames, fingering);
    PrintedPage page;
    const double headerHeight = 10;
    std::string heading(design::overview::title);
    if (const std::string &group = melodies[from].pupil.group; !group.empty())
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
    for (std::size_t r = 0; r < count; ++r) {
        const ClassMelody &m = melodies[from + r];
        const double top = rowsTop + double(r) * rowHeight;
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
        if (m.samePupil)
            page.texts.push_back({ { box.left + 1.5, box.top + box.height - textSize * 1.4,
                                       box.width - 3, textSize * 1.3 },
                samePupilLine(m), textSize * 0.55 });
    }
    return page;
}

// Lines under a heading (the inputs that could not be read, the pupils missing), two columns
// of a name and what is said of it, on as many pages as they need.
std::vector<PrintedPage> listPages(
    std::string_view heading, const std::vector<std::pair<std::string, std::string>> &lines)
{
    std::vector<PrintedPage> pages;
    const double headerHeight = 12, lineHeight = 7;
    const auto perPage = std::size_t((printedHeight - footerHeight - headerHeight) / lineHeight);
    for (std::size_t from = 0; from < lines.size(); from += perPage) {
        PrintedPage page;
        page.texts.push_back({ { 0, 0, printedWidth, headerHeight }, std::string(heading), 6 });
        for (std::size_t i = from; i < std::min(lines.size(), from + perPage); ++i) {
            const double top = headerHeight + double(i - from) * lineHeight;
            page.texts.push_back(
                { { 0, top, printedWidth * 0.45, lineHeight }, lines[i].first, 4 });
            page.texts.push_back({ { printedWidth * 0.47, top, printedWidth * 0.53, lineHeight },
                lines[i].second, 4 });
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
    // Each 組 from a page of its own.
    for (std::size_t from = 0; from < melodies.size();) {
        std::size_t end = from + 1;
        while (end < melodies.size()
            && compareNaturally(melodies[end].pupil.group, melodies[from].pupil.group) == 0)
            ++end;
        for (std::size_t at = from; at < end; at += std::size_t(perPage)) {
            const ClassMelody &m = melodies[at];
            if (perPage == 1) {
                pages.push_back(
                    singlePage({ m.choices, m.pupil, m.title }, date, noteNames, fingering));
                if (m.samePupil)
                    pages.back().texts.push_back(
                        { { 0, 16, printedWidth * 0.6, 6 }, samePupilLine(m), 3.5 });
            } else {
                pages.push_back(severalPage(melodies, at, std::min(std::size_t(perPage), end - at),
                    perPage, date, noteNames, fingering));
            }
        }
        from = end;
    }
    std::vector<std::pair<std::string, std::string>> missing;
    for (const ListedPupil &pupil : work.missing())
        missing.push_back({ listedLine(pupil), {} });
    for (PrintedPage &page : listPages(design::overview::missingHeading, missing))
        pages.push_back(std::move(page));
    std::vector<std::pair<std::string, std::string>> failed;
    for (const FailedInput &f : work.failed())
        failed.push_back({ f.name, f.reason });
    for (PrintedPage &page : listPages(design::overview::failedHeading, failed))
        pages.push_back(std::move(page));
    for (std::size_t i = 0; i < pages.size(); ++i)
        addFooter(pages[i], int(i + 1), int(pages.size()));
    return pages;
}

std::vector<PrintedPage> joinedPages(const std::vector<melody::Choices> &melodies,
    const std::vector<std::string> &names, std::string_view date, bool noteNames,
    design::Fingering fingering)
{
    // Three systems a page: each staff a little narrower than the page, its name above it; with
    // the band of the fingering under it, as wide as the row's height leaves room for.
    constexpr int perPage = 3;
    constexpr double headerHeight = 10, nameHeight = 7;
    const double rowHeight = (printedHeight - footerHeight - headerHeight) / perPage;
    const double aspect = aspectOf(noteNames, fingering);
    const double staffHeight = std::min(240 * aspect, rowHeight - nameHeight - 1);
    const double staffWidth = staffHeight / aspect;
    std::vector<PrintedPage> pages;
    for (std::size_t from = 0; from < melodies.size(); from += perPage) {
        PrintedPage page;
        page.texts.push_back({ { 0, 0, printedWidth / 2, headerHeight },
            std::string(design::overview::joinedTitle), 5 });
        page.texts.push_back({ { printedWidth / 2, 0, printedWidth / 2, headerHeight },
            std::string(date), 4, Align::Right });
        for (std::size_t i = from; i < std::min(melodies.size(), from + perPage); ++i) {
            const double top = headerHeight + double(i - from) * rowHeight;
            const double left = (printedWidth - staffWidth) / 2;
            page.texts.push_back({ { left, top, staffWidth, nameHeight }, names.at(i), 4.5 });
            page.scores.push_back({ { left, top + nameHeight, staffWidth, staffHeight },
                melodies[i], noteNames, fingering });
        }
        pages.push_back(std::move(page));
    }
    for (std::size_t i = 0; i < pages.size(); ++i)
        addFooter(pages[i], int(i + 1), int(pages.size()));
    return pages;
}

std::string listedLine(const ListedPupil &pupil)
{
    std::string line = groupAndNumber({ {}, {}, pupil.number });
    if (!pupil.name.empty())
        line += (line.empty() ? "" : "　") + pupil.name;
    return line;
}

std::string savedText(std::int64_t time)
{
    if (time <= 0)
        return {};
    return localTimeText(time, design::overview::savedFormat);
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
