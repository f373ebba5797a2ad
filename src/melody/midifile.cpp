#include "midifile.h"

#include "rhythmtemplate.h"

#include <optional>

namespace melody {

namespace {

void put32(std::vector<std::uint8_t> &out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(std::uint8_t(value >> shift));
}

// Seven bits to a byte, highest group first, with the top bit set on all but the last. The first
// loop collects the groups lowest first, so the second sends them out in reverse: 480 is 3 * 128 +
// 96 and becomes 0x83 0x60.
void putVariable(std::vector<std::uint8_t> &out, std::uint32_t value)
{
    // Five groups of seven bits hold any 32-bit value.
    std::uint8_t bytes[5];
    int n = 0;
    do {
        bytes[n++] = std::uint8_t(value & 0x7F);
        value >>= 7;
    } while (value != 0);
    while (n-- > 0)
        out.push_back(std::uint8_t(bytes[n] | (n > 0 ? 0x80 : 0)));
}

void putMeta(std::vector<std::uint8_t> &out, std::uint32_t delta, std::uint8_t type,
    std::span<const std::uint8_t> data)
{
    putVariable(out, delta);
    out.push_back(0xFF);
    out.push_back(type);
    putVariable(out, std::uint32_t(data.size()));
    out.insert(out.end(), data.begin(), data.end());
}

// Multiplies before dividing, so the integer division loses nothing here: a quarter gives 400 *
// 480 / 400 = 480 ticks, an eighth 240.
int ticksOf(const RhythmEvent &event)
{
    return event.milliseconds * ticksPerQuarter / QuarterMs;
}

// Reads big-endian numbers and variable-length quantities, and never past its end.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes)
        : m_bytes(bytes)
    {
    }

    bool atEnd() const { return m_at == m_bytes.size(); }
    std::size_t left() const { return m_bytes.size() - m_at; }

    std::optional<std::uint8_t> byte()
    {
        if (atEnd())
            return std::nullopt;
        return m_bytes[m_at++];
    }
    std::optional<std::uint32_t> number(int size)
    {
        if (left() < std::size_t(size))
            return std::nullopt;
        std::uint32_t value = 0;
        for (int i = 0; i < size; ++i)
            value = value << 8 | m_bytes[m_at++];
        return value;
    }
    // At most four bytes, as the file format allows.
    std::optional<std::uint32_t> variable()
    {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            const auto b = byte();
            if (!b)
                return std::nullopt;
            value = value << 7 | (*b & 0x7F);
            if (!(*b & 0x80))
                return value;
        }
        // The fourth byte still announced another one.
        return std::nullopt;
    }
    std::optional<std::span<const std::uint8_t>> take(std::size_t size)
    {
        // Compares with what is left instead of adding to the position, so a huge size from the
        // file cannot overflow a sum.
        if (left() < size)
            return std::nullopt;
        const auto part = m_bytes.subspan(m_at, size);
        m_at += size;
        return part;
    }

private:
    std::span<const std::uint8_t> m_bytes;
    std::size_t m_at = 0;
};

// The five characters are four letters and the terminator. The length of id decides how many are
// compared, so it must not exceed that.
bool isChunk(std::span<const std::uint8_t> id, const char (&name)[5])
{
    return std::equal(id.begin(), id.end(), name);
}

std::optional<Choices> codeIn(std::span<const std::uint8_t> text)
{
    const std::string_view view(reinterpret_cast<const char *>(text.data()), text.size());
    if (!view.starts_with(midiFileCodePrefix))
        return std::nullopt;
    const std::string_view code = view.substr(midiFileCodePrefix.size());
    // Only the bare code: an address or spaces are not what this program writes.
    if (code.size() != std::size_t(ColumnCount))
        return std::nullopt;
    return parseMelodyCode(code);
}

std::optional<Pupil> pupilIn(std::span<const std::uint8_t> text)
{
    std::string_view view(reinterpret_cast<const char *>(text.data()), text.size());
    // Bad UTF-8 refuses the whole event; cleaned alone would drop just the bad bytes and keep the
    // rest.
    if (!view.starts_with(midiFilePupilPrefix) || !isUtf8(view))
        return std::nullopt;
    view.remove_prefix(midiFilePupilPrefix.size());
    // A missing tab leaves the later fields empty, and whatever follows a third tab is dropped.
    std::string fields[3];
    for (std::string &field : fields) {
        const auto tab = view.find('\t');
        field = std::string(view.substr(0, tab));
        view = tab == std::string_view::npos ? std::string_view() : view.substr(tab + 1);
    }
    return cleaned({ fields[0], fields[1], fields[2] });
}

void putText(std::vector<std::uint8_t> &out, std::uint8_t type, std::string_view text)
{
    putMeta(
        out, 0, type, std::span(reinterpret_cast<const std::uint8_t *>(text.data()), text.size()));
}

// Walks a track's events. False when the track is malformed; otherwise true, with the code
// and the pupil it carries, if any, in `found` and `pupil`.
bool readTrack(std::span<const std::uint8_t> track, std::optional<Choices> &found,
    std::optional<Pupil> &pupil, std::optional<std::uint8_t> &program)
{
    Reader in(track);
    std::uint8_t status = 0;
    bool noteSeen = false;
    while (!in.atEnd()) {
        if (!in.variable())
            return false;
        const auto first = in.byte();
        if (!first)
            return false;
        if (*first == 0xFF) {
            const auto type = in.byte();
            const auto size = in.variable();
            if (!type || !size)
                return false;
            const auto data = in.take(*size);
            if (!data)
                return false;
            if (*type >= 0x01 && *type <= 0x0F && !found)
                found = codeIn(*data);
            if (*type == 0x01 && !pupil)
                pupil = pupilIn(*data);
            if (*type == 0x2F)
                return true;
            status = 0;
        } else if (*first == 0xF0 || *first == 0xF7) {
            const auto size = in.variable();
            if (!size || !in.take(*size))
                return false;
            status = 0;
        } else {
            int dataBytes = 0;
            if (*first & 0x80) {
                status = *first;
            } else {
                // Running status: this byte is the first data byte.
                if (status == 0)
                    return false;
                dataBytes = -1;
            }
            if (status >= 0xF0)
                return false;
            const int needed = (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2;
            dataBytes += needed;
            const auto data = in.take(std::size_t(dataBytes));
            if (!data)
                return false;
            // With running status the byte read first was the first data byte.
            const std::uint8_t value = dataBytes == needed ? (*data)[0] : *first;
            if (status == 0xC0 && !noteSeen && !program)
                program = value;
            if ((status & 0xF0) == 0x90)
                noteSeen = true;
        }
    }
    // A track must end with its end-of-track event.
    return false;
}

// The tempo (three quarters of it for a slow playback's sound file), the time signature and,
// for any sound but the piano, its program change: at the start of every file.
void putTiming(std::vector<std::uint8_t> &track, const Sounding &sounding)
{
    const int perQuarter = sounding.slow ? microsecondsPerQuarter * 4 / 3 : microsecondsPerQuarter;
    const std::uint8_t tempo[] = { std::uint8_t(perQuarter >> 16), std::uint8_t(perQuarter >> 8),
        std::uint8_t(perQuarter) };
    putMeta(track, 0, 0x51, tempo);
    const std::uint8_t fourFour[] = { 4, 2, 24, 8 };
    putMeta(track, 0, 0x58, fourFour);
    if (sounding.program != 0) {
        putVariable(track, 0);
        track.insert(track.end(), { 0xC0, std::uint8_t(sounding.program & 0x7F) });
    }
}

// The four bars' 22 events as the four-bar playback sounds them, `delta` ticks after what the
// track holds; what is left of the last rest, to come before whatever follows, goes back in
// `delta`.
void putBars(std::vector<std::uint8_t> &track, const Choices &choices, std::uint32_t &delta)
{
    MelodyModel model;
    model.ColumnChoice = choices;
    model.PitchTable = scalePitches;
    for (const RhythmEvent &event : RhythmTemplate) {
        if (event.kind == RhythmEvent::Kind::Rest) {
            delta += std::uint32_t(ticksOf(event));
            continue;
        }
        const auto key = std::uint8_t(60 + pitchOffsetOf(event, model));
        putVariable(track, delta);
        track.insert(track.end(), { 0x90, key, 127 });
        putVariable(track, std::uint32_t(ticksOf(event)));
        track.insert(track.end(), { 0x80, key, 64 });
        delta = 0;
    }
}

// A format 0 file of the one track, which the last rest ends.
std::vector<std::uint8_t> fileOf(std::vector<std::uint8_t> &track, std::uint32_t delta)
{
    putMeta(track, delta, 0x2F, {});
    std::vector<std::uint8_t> file { 'M', 'T', 'h', 'd' };
    put32(file, 6);
    file.insert(file.end(),
        { 0, 0, 0, 1, std::uint8_t(ticksPerQuarter >> 8), std::uint8_t(ticksPerQuarter & 0xFF) });
    file.insert(file.end(), { 'M', 'T', 'r', 'k' });
    put32(file, std::uint32_t(track.size()));
    file.insert(file.end(), track.begin(), track.end());
    return file;
}

} // namespace

std::vector<std::uint8_t> WriteMidiFile(
    const Choices &choices, const Pupil &pupil, const Sounding &sounding)
{
    std::vector<std::uint8_t> track;
    const Pupil named = cleaned(pupil);
    // The track name first, where other programs look for it.
    if (!named.empty())
        putText(track, 0x03, pupilLine(named));
    putText(track, 0x01, std::string(midiFileCodePrefix) + melodyCode(choices));
    if (!named.empty())
        putText(track, 0x01,
            std::string(midiFilePupilPrefix) + named.name + '\t' + named.group + '\t'
                + named.number);
    putTiming(track, sounding);
    std::uint32_t delta = 0;
    putBars(track, choices, delta);
    return fileOf(track, delta);
}

std::vector<std::uint8_t> WriteJoinedMidiFile(
    std::span<const JoinedPart> parts, std::string_view title, const Sounding &sounding)
{
    std::vector<std::uint8_t> track;
    putText(track, 0x03, plainText(title, maxJoinedNameBytes));
    putTiming(track, sounding);
    std::uint32_t delta = 0;
    for (const JoinedPart &part : parts) {
        const std::string name = plainText(part.name, maxJoinedNameBytes);
        putMeta(track, delta, 0x06,
            std::span(reinterpret_cast<const std::uint8_t *>(name.data()), name.size()));
        delta = 0;
        putBars(track, part.choices, delta);
    }
    return fileOf(track, delta);
}

std::variant<MelodyFile, MidiFileError> ReadMidiFile(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() > maxMidiFileBytes)
        return MidiFileError::TooLarge;
    Reader in(bytes);
    const auto id = in.take(4);
    if (!id || !isChunk(*id, "MThd"))
        return MidiFileError::NotMidi;
    const auto headerSize = in.number(4);
    if (!headerSize || *headerSize < 6)
        return MidiFileError::Damaged;
    const auto header = in.take(*headerSize);
    if (!header)
        return MidiFileError::Damaged;
    const int format = (*header)[0] << 8 | (*header)[1];
    const int tracks = (*header)[2] << 8 | (*header)[3];
    if (format > 2 || tracks == 0)
        return MidiFileError::Damaged;

    std::optional<Choices> found;
    std::optional<Pupil> pupil;
    std::optional<std::uint8_t> program;
    int tracksRead = 0;
    while (!in.atEnd() && tracksRead < tracks) {
        const auto chunk = in.take(4);
        const auto size = in.number(4);
        if (!chunk || !size)
            return MidiFileError::Damaged;
        const auto data = in.take(*size);
        if (!data)
            return MidiFileError::Damaged;
        // Chunks of other kinds are skipped, as the file format asks.
        if (!isChunk(*chunk, "MTrk"))
            continue;
        if (!readTrack(*data, found, pupil, program))
            return MidiFileError::Damaged;
        ++tracksRead;
    }
    if (tracksRead < tracks)
        return MidiFileError::Damaged;
    if (!found)
        return MidiFileError::NoMelody;
    return MelodyFile { *found, pupil.value_or(Pupil {}), program.value_or(0) };
}

} // namespace melody
