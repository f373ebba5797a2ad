#pragma once

// What the class's forms are seen and fed through in their tests: a view that records what
// the overview shows, the files of which only the printing and the writing are asked, and three
// pupils' files as a folder of hand-ins gives them.

#include "form/classform.h"
#include "melody/midifile.h"

#include <string>
#include <tuple>
#include <vector>

namespace classfakes {

using namespace form;

class RecordingClassView final : public ClassView {
public:
    void showClass(const ClassWork &work) override
    {
        names.clear();
        for (const ClassMelody &m : work.melodies())
            names.push_back(m.shownName());
    }
    void showPlaying(std::optional<std::size_t> row) override
    {
        playing.push_back(row ? int(*row) : -1);
    }
    void showUndoable(bool can) override { undoable = can; }
    void showJoined(const std::vector<std::size_t> &rows, bool playing) override
    {
        joined = rows;
        joinedPlaying.push_back(playing);
    }
    void showNamesHidden(bool hidden) override { namesHidden = hidden; }

    std::vector<std::string> names;
    std::vector<std::size_t> joined;
    // Whether the joined piece was shown playing, each time it was shown.
    std::vector<bool> joinedPlaying;
    bool namesHidden = false;
    // Each row shown playing, -1 for none.
    std::vector<int> playing;
    bool undoable = false;
};

// Only the printing and the writing are asked of the files here.
class PrintingFiles final : public FileService {
public:
    void chooseFile() override { }
    void write(design::MenuAction, const Melody &) override { }
    void print(const Melody &) override { }
    void copyText(const std::string &) override { }
    void requestPaste() override { }
    void requestCode() override { }
    std::string link() override { return {}; }
    std::vector<KeptMelody> keptMelodies() override { return {}; }
    void keepMelody(const KeptMelody &) override { }
    void chooseKept(const std::vector<KeptMelody> &) override { }
    void keepNow() override { }
    melody::Pupil pupil() override { return {}; }
    void keepPupil(const melody::Pupil &) override { }
    bool sharedComputer() override { return false; }
    void keepSharedComputer(bool) override { }
    void askPupil(const melody::Pupil &) override { }
    std::string keptSound() override { return {}; }
    void keepSound(std::string_view) override { }
    void askSound(std::size_t) override { }
    void printPages(const std::vector<PrintedPage> &pages, const std::string &title) override
    {
        calls.push_back("print " + std::to_string(pages.size()) + " pages of " + title);
    }
    void writePages(const std::vector<PrintedPage> &pages, const std::string &proposed) override
    {
        calls.push_back("write " + std::to_string(pages.size()) + " pages as " + proposed);
    }
    void writePiece(const JoinedPiece &written, PieceFile file) override
    {
        calls.push_back(
            "write the piece " + written.title + (file == PieceFile::Sound ? " as sound" : ""));
        piece = written;
    }
    std::vector<std::string> calls;
    JoinedPiece piece;
};

// Three pupils of 3年1組 whose files name them, flat, as a folder of hand-ins gives them.
class PupilsFiles final : public ClassFiles {
public:
    std::optional<std::vector<Item>> list(const Item &) override { return std::nullopt; }
    FileRead read(const Item &file, std::size_t) override
    {
        for (const auto &[name, code, pupil] : files)
            if (name == file.path)
                return { name, melody::WriteMidiFile(*melody::parseMelodyCode(code), pupil) };
        return { file.path, std::nullopt };
    }
    std::unique_ptr<ZipArchive> openZip(std::vector<std::uint8_t>) override { return nullptr; }
    std::vector<Item> items() const
    {
        std::vector<Item> all;
        for (const auto &[name, code, pupil] : files)
            all.push_back({ name, name });
        return all;
    }

    const std::vector<std::tuple<std::string, std::string, melody::Pupil>> files {
        { "a.mid", "16253416253416", { "あおき", "3年1組", "1" } },
        { "b.mid", "61524361524361", { "いとう", "3年1組", "2" } },
        { "c.mid", "33333333333333", { "うえだ", "3年1組", "3" } },
    };
};

} // namespace classfakes
