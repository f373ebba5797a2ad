#include "sf2subset.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string_view>

namespace soundfont {

namespace {

using Bytes = std::vector<std::uint8_t>;
using View = std::span<const std::uint8_t>;

// Reads a little-endian number: the bytes 3C 4A give 0x4A3C. The position is not checked here, so
// callers compare it with the size of the view first.
std::uint16_t u16(View bytes, std::size_t at)
{
    return std::uint16_t(bytes[at] | bytes[at + 1] << 8);
}

std::uint32_t u32(View bytes, std::size_t at)
{
    return std::uint32_t(u16(bytes, at)) | std::uint32_t(u16(bytes, at + 2)) << 16;
}

void put16(Bytes &out, std::uint32_t value)
{
    out.push_back(std::uint8_t(value));
    out.push_back(std::uint8_t(value >> 8));
}

void put32(Bytes &out, std::uint32_t value)
{
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

// Copies the bytes as they are, with no padding or terminator, so the view must have the full
// width of the field in the record.
void putName(Bytes &out, View name)
{
    out.insert(out.end(), name.begin(), name.end());
}

// The chunks of a RIFF list body, by id; the list's own chunks only, not nested ones.
std::optional<std::multimap<std::string, View>> chunksOf(View body)
{
    std::multimap<std::string, View> chunks;
    std::size_t at = 0;
    while (at + 8 <= body.size()) {
        const std::string id(reinterpret_cast<const char *>(&body[at]), 4);
        const std::uint32_t size = u32(body, at + 4);
        // The loop condition leaves at least 8 bytes at this place, so the subtraction cannot
        // wrap. Adding size to the position instead could overflow where std::size_t has 32 bits.
        if (size > body.size() - at - 8)
            return std::nullopt;
        chunks.emplace(id, body.subspan(at + 8, size));
        // A chunk of odd size is followed by a pad byte that its size leaves out: a size of 5
        // moves on by 8 + 5 + 1 = 14. If the last pad byte is missing, the position ends one past
        // the body and the loop stops.
        at += 8 + size + (size & 1);
    }
    return chunks;
}

// The generator operators this tool reads; the rest are copied as they are.
constexpr std::uint16_t keyRange = 43;
constexpr std::uint16_t instrumentGenerator = 41;
constexpr std::uint16_t sampleGenerator = 53;
constexpr std::uint16_t sampleModes = 54;
// These two are bits of the type field in a sample's header, not generator operators like the
// constants above.
constexpr std::uint16_t leftSample = 4;
constexpr std::uint16_t rightSample = 2;
// Every sample is followed by at least 46 zero points (the format's rule, for interpolation).
constexpr std::uint32_t samplePadding = 46;

struct Generator {
    std::uint16_t oper;
    std::uint16_t amount;
};

struct Zone {
    std::vector<Generator> generators;
    // A view into the input file, so a zone must not outlive the file's bytes.
    View modulators; // 10 bytes each, copied as they are
};

// One level of the hierarchy: presets or instruments, each a run of zones (bags).
struct Level {
    View headers, bags, modulators, generators;
    std::size_t headerSize;
    std::size_t bagField; // where a header holds the index of its first bag

    // The last header is a terminal record and not an item: 76 bytes of 38-byte headers hold one
    // preset. At least two records must be there, which subset() checks before it calls this.
    std::size_t count() const { return headers.size() / headerSize - 1; }
    std::size_t firstBag(std::size_t i) const { return u16(headers, i * headerSize + bagField); }

    // Collects the zones of item i, which run from its own first bag up to the first bag of the
    // next header. For the last item that next header is the terminal one, so i must be below
    // count(). Gives nothing if an index points outside its chunk.
    std::optional<std::vector<Zone>> zones(std::size_t i) const
    {
        std::vector<Zone> result;
        const std::size_t bagCount = bags.size() / 4;
        for (std::size_t bag = firstBag(i); bag < firstBag(i + 1); ++bag) {
            // A bag's end is read from the bag after it, so the last record can only serve as an
            // end. Twelve bytes of bags are three records, which makes two zones, and bag 2 is
            // refused.
            if (bag + 1 >= bagCount)
                return std::nullopt;
            const std::size_t g0 = u16(bags, bag * 4), g1 = u16(bags, bag * 4 + 4);
            const std::size_t m0 = u16(bags, bag * 4 + 2), m1 = u16(bags, bag * 4 + 6);
            if (g0 > g1 || g1 * 4 > generators.size() || m0 > m1 || m1 * 10 > modulators.size())
                return std::nullopt;
            Zone zone;
            for (std::size_t g = g0; g < g1; ++g)
                zone.generators.push_back({ u16(generators, g * 4), u16(generators, g * 4 + 2) });
            zone.modulators = modulators.subspan(m0 * 10, (m1 - m0) * 10);
            result.push_back(std::move(zone));
        }
        return result;
    }
};

// Gives the amount of the first generator with this operator, or nothing if the zone has none.
std::optional<std::uint16_t> generatorOf(const Zone &zone, std::uint16_t oper)
{
    for (const Generator &g : zone.generators)
        if (g.oper == oper)
            return g.amount;
    return std::nullopt;
}

// Tells whether the zone's own key range overlaps the selection; a zone without a range counts as
// sounding. The low byte is the lowest key and the high byte the highest, both included: 0x504A is
// keys 74 to 80, which meets a selection of 60 to 74 at key 74.
bool soundsKeys(const Zone &zone, const Selection &selection)
{
    const auto range = generatorOf(zone, keyRange);
    if (!range)
        return true;
    const int low = *range & 0xFF, high = *range >> 8;
    return low <= selection.highKey && high >= selection.lowKey;
}

// A kept level written out again: headers, bags, modulators, generators, with the terminal
// records the format asks for.
struct Written {
    Bytes headers, bags, modulators, generators;
    std::size_t bagCount = 0, modulatorCount = 0, generatorCount = 0;

    void addZone(const Zone &zone)
    {
        // A bag holds the indices where its zone begins, so it is written before the counts grow.
        // Zones of 3 and 2 generators give bags starting at 0 and 3, and finish() closes the run
        // with 5.
        put16(bags, std::uint32_t(generatorCount));
        put16(bags, std::uint32_t(modulatorCount));
        ++bagCount;
        for (const Generator &g : zone.generators) {
            put16(generators, g.oper);
            put16(generators, g.amount);
            ++generatorCount;
        }
        modulators.insert(modulators.end(), zone.modulators.begin(), zone.modulators.end());
        modulatorCount += zone.modulators.size() / 10;
    }

    // Call once, after the last addZone(). The extra bag marks where the last zone ends, and the
    // zero records are the terminal modulator and generator. The counts leave these terminals out,
    // so bagCount is still the number of real zones. Headers get their terminal from subset().
    void finish()
    {
        put16(bags, std::uint32_t(generatorCount));
        put16(bags, std::uint32_t(modulatorCount));
        modulators.insert(modulators.end(), 10, 0);
        generators.insert(generators.end(), 4, 0);
    }
};

void putChunk(Bytes &out, std::string_view id, const Bytes &body)
{
    out.insert(out.end(), id.begin(), id.end());
    put32(out, std::uint32_t(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    // The pad byte keeps the next chunk at an even position. The size written above does not count
    // it, which is what chunksOf() expects on reading.
    if (body.size() & 1)
        out.push_back(0);
}

// Builds the body of a LIST chunk: the four letters of its type, then the chunks in the order
// given. The caller wraps it with putChunk().
Bytes listOf(std::string_view type, const std::vector<std::pair<std::string, Bytes>> &chunks)
{
    Bytes body(type.begin(), type.end());
    for (const auto &[id, chunk] : chunks)
        putChunk(body, id, chunk);
    return body;
}

// A zero-terminated text of even length, as INFO's texts are.
Bytes infoText(std::string text)
{
    text.push_back('\0');
    // A text of four letters has five bytes with its zero and gets a second zero to make six.
    if (text.size() & 1)
        text.push_back('\0');
    return Bytes(text.begin(), text.end());
}

// Stops at the first zero, or at the end of the chunk if there is none, so padding does not get
// into the new texts.
std::string textOf(View chunk)
{
    const auto end = std::find(chunk.begin(), chunk.end(), std::uint8_t(0));
    return std::string(chunk.begin(), end);
}

} // namespace

std::variant<Bytes, std::string> subset(View file, const Selection &selection)
{
    if (file.size() < 12 || std::memcmp(file.data(), "RIFF", 4) != 0
        || std::memcmp(file.data() + 8, "sfbk", 4) != 0)
        return std::string("not a SoundFont 2 file");
    const std::uint32_t riffSize = u32(file, 4);
    if (riffSize < 4 || riffSize > file.size() - 8)
        return std::string("the file is cut short");
    const auto top = chunksOf(file.subspan(12, riffSize - 4));
    if (!top)
        return std::string("the file is cut short");
    std::map<std::string, std::multimap<std::string, View>> lists;
    for (const auto &[id, body] : *top) {
        if (id != "LIST" || body.size() < 4)
            continue;
        const auto inner = chunksOf(body.subspan(4));
        if (!inner)
            return std::string("a list of the file is damaged");
        lists[std::string(reinterpret_cast<const char *>(body.data()), 4)] = *inner;
    }
    auto one = [&](const char *list, const char *id) -> std::optional<View> {
        const auto found = lists[list].find(id);
        if (found == lists[list].end())
            return std::nullopt;
        return found->second;
    };
    const auto smpl = one("sdta", "smpl");
    const auto sm24 = one("sdta", "sm24");
    const char *pdtaIds[]
        = { "phdr", "pbag", "pmod", "pgen", "inst", "ibag", "imod", "igen", "shdr" };
    std::map<std::string, View> pdta;
    for (const char *id : pdtaIds) {
        const auto chunk = one("pdta", id);
        if (!chunk)
            return std::string("the file has no ") + id + " chunk";
        pdta[id] = *chunk;
    }
    if (!smpl)
        return std::string("the file has no samples");

    const Level presets { pdta["phdr"], pdta["pbag"], pdta["pmod"], pdta["pgen"], 38, 24 };
    const Level instruments { pdta["inst"], pdta["ibag"], pdta["imod"], pdta["igen"], 22, 20 };
    const View shdr = pdta["shdr"];
    if (presets.headers.size() < 76 || presets.headers.size() % 38
        || instruments.headers.size() % 22 || instruments.headers.size() < 44 || shdr.size() % 46
        || shdr.size() < 92)
        return std::string("the file's headers are damaged");
    const std::size_t sampleCount = shdr.size() / 46 - 1;

    std::optional<std::size_t> preset;
    for (std::size_t i = 0; i < presets.count(); ++i)
        if (u16(presets.headers, i * 38 + 20) == selection.program
            && u16(presets.headers, i * 38 + 22) == selection.bank)
            preset = i;
    if (!preset)
        return std::string("the file has no preset ") + std::to_string(selection.bank) + ":"
            + std::to_string(selection.program);

    // The preset's zones that reach the keys, and the instruments they use, renumbered in the
    // order first met; then those instruments' zones that reach the keys, and their samples.
    const auto presetZones = presets.zones(*preset);
    if (!presetZones)
        return std::string("the preset's zones are damaged");
    std::vector<std::size_t> keptInstruments; // new index -> old
    std::map<std::size_t, std::size_t> instrumentIndex; // old -> new
    Written newPresets;
    for (std::size_t z = 0; z < presetZones->size(); ++z) {
        Zone zone = (*presetZones)[z];
        const auto instrument = generatorOf(zone, instrumentGenerator);
        // A first zone without an instrument is the preset's global zone: it stays.
        if (!instrument && z != 0)
            continue;
        if (instrument && !soundsKeys(zone, selection))
            continue;
        if (instrument) {
            if (*instrument >= instruments.count())
                return std::string("a zone names an instrument the file lacks");
            auto [at, added] = instrumentIndex.emplace(*instrument, keptInstruments.size());
            if (added)
                keptInstruments.push_back(*instrument);
            for (Generator &g : zone.generators)
                if (g.oper == instrumentGenerator)
                    g.amount = std::uint16_t(at->second);
        }
        newPresets.addZone(zone);
    }

    std::vector<std::size_t> keptSamples; // new index -> old
    std::map<std::size_t, std::size_t> sampleIndex;
    auto keepSample = [&](std::size_t old) {
        auto [at, added] = sampleIndex.emplace(old, keptSamples.size());
        if (added)
            keptSamples.push_back(old);
        return at->second;
    };
    // The samples some kept zone loops, where its own or its instrument's global zone says so.
    std::set<std::size_t> looped;
    Written newInstruments;
    for (std::size_t i = 0; i < keptInstruments.size(); ++i) {
        putName(newInstruments.headers, instruments.headers.subspan(keptInstruments[i] * 22, 20));
        put16(newInstruments.headers, std::uint32_t(newInstruments.bagCount));
        const auto zones = instruments.zones(keptInstruments[i]);
        if (!zones)
            return std::string("an instrument's zones are damaged");
        std::uint16_t globalModes = 0;
        for (std::size_t z = 0; z < zones->size(); ++z) {
            Zone zone = (*zones)[z];
            const auto sample = generatorOf(zone, sampleGenerator);
            if (!sample && z == 0)
                globalModes = generatorOf(zone, sampleModes).value_or(0);
            if ((!sample && z != 0) || (sample && !soundsKeys(zone, selection)))
                continue;
            if (sample) {
                if (*sample >= sampleCount)
                    return std::string("a zone names a sample the file lacks");
                const std::uint16_t modes = generatorOf(zone, sampleModes).value_or(globalModes);
                if ((modes & 3) == 1 || (modes & 3) == 3)
                    looped.insert(*sample);
                const std::size_t kept = keepSample(*sample);
                for (Generator &g : zone.generators)
                    if (g.oper == sampleGenerator)
                        g.amount = std::uint16_t(kept);
            }
            newInstruments.addZone(zone);
        }
    }
    // Both halves of a stereo pair stay, so that the link still names its partner: where two
    // samples name each other (some soundfonts' links name nothing of the kind).
    for (std::size_t i = 0; i < keptSamples.size(); ++i) {
        const std::size_t at = keptSamples[i] * 46;
        const std::uint16_t partner = u16(shdr, at + 42);
        if ((u16(shdr, at + 44) & (leftSample | rightSample)) && partner < sampleCount
            && u16(shdr, partner * 46 + 42) == keptSamples[i])
            keepSample(partner);
    }

    const std::size_t points = smpl->size() / 2;
    // Where each kept sample ends: where it does, or where its tail has fallen quiet for good.
    std::map<std::size_t, std::uint32_t> ends;
    for (const std::size_t old : keptSamples) {
        const std::size_t at = old * 46;
        const std::uint32_t start = u32(shdr, at + 20), end = u32(shdr, at + 24);
        if (start > end || end > points)
            return std::string("a sample lies outside the sample data");
        ends[old] = end;
        if (selection.quietBelow <= 0 || looped.contains(old))
            continue;
        const auto point
            = [&](std::uint32_t i) { return std::abs(int(std::int16_t(u16(*smpl, i * 2)))); };
        int peak = 0;
        for (std::uint32_t i = start; i < end; ++i)
            peak = std::max(peak, point(i));
        const double quiet = peak * std::pow(10.0, -selection.quietBelow / 20);
        std::uint32_t last = end;
        while (last > start && point(last - 1) <= quiet)
            --last;
        ends[old] = last;
    }
    for (const std::size_t old : keptSamples) {
        const std::uint16_t partner = u16(shdr, old * 46 + 42);
        if (ends.contains(partner) && u16(shdr, partner * 46 + 42) == old) {
            // A pair's halves end at the same point of their own.
            const std::uint32_t own = ends[old] - u32(shdr, old * 46 + 20);
            const std::uint32_t theirs = ends[partner] - u32(shdr, partner * 46 + 20);
            const std::uint32_t length = std::max(own, theirs);
            ends[old] = std::min(u32(shdr, old * 46 + 24), u32(shdr, old * 46 + 20) + length);
        }
    }

    // The sample data of the kept samples, one after the other, each followed by zeros.
    Bytes samples, samples24, headers;
    for (std::size_t i = 0; i < keptSamples.size(); ++i) {
        const std::size_t at = keptSamples[i] * 46;
        const std::uint32_t start = u32(shdr, at + 20), end = ends[keptSamples[i]];
        const bool cut = end < u32(shdr, at + 24);
        // An unlooped sample's loop points are not used; cut, they stay within it.
        const std::uint32_t loopStart
            = cut ? std::min(u32(shdr, at + 28), end) : u32(shdr, at + 28);
        const std::uint32_t loopEnd = cut ? std::min(u32(shdr, at + 32), end) : u32(shdr, at + 32);
        const std::uint32_t newStart = std::uint32_t(samples.size() / 2);
        samples.insert(samples.end(), smpl->begin() + start * 2, smpl->begin() + end * 2);
        if (cut) {
            // Faded out over its last 10 ms, without a click where it ends.
            const std::uint32_t rate = u32(shdr, at + 36);
            const std::uint32_t fade = std::min(end - start, std::max(1u, rate / 100));
            for (std::uint32_t k = 0; k < fade; ++k) {
                const std::size_t byte = samples.size() - 2 * (fade - k);
                const auto value = std::int16_t(samples[byte] | samples[byte + 1] << 8);
                const auto faded = std::int16_t(std::lround(value * double(fade - k - 1) / fade));
                samples[byte] = std::uint8_t(faded);
                samples[byte + 1] = std::uint8_t(std::uint16_t(faded) >> 8);
            }
        }
        samples.insert(samples.end(), samplePadding * 2, 0);
        if (sm24 && sm24->size() >= end) {
            samples24.insert(samples24.end(), sm24->begin() + start, sm24->begin() + end);
            samples24.insert(samples24.end(), samplePadding, 0);
        }
        putName(headers, shdr.subspan(at, 20));
        put32(headers, newStart);
        put32(headers, newStart + (end - start));
        // Loop points keep their place within the sample.
        put32(headers, newStart + (loopStart - start));
        put32(headers, newStart + (loopEnd - start));
        headers.insert(headers.end(), shdr.begin() + at + 36, shdr.begin() + at + 42);
        const std::uint16_t link = u16(shdr, at + 42);
        const auto linked = sampleIndex.find(link);
        // A link to a sample left out names the first, as the format's unlinked samples do.
        put16(headers, linked != sampleIndex.end() ? std::uint32_t(linked->second) : 0);
        put16(headers, u16(shdr, at + 44));
    }
    const char endOfSamples[20] = "EOS";
    putName(headers, View(reinterpret_cast<const std::uint8_t *>(endOfSamples), 20));
    headers.insert(headers.end(), 26, 0);

    // One preset, numbered as it was, and its terminal.
    putName(newPresets.headers, presets.headers.subspan(*preset * 38, 24));
    put16(newPresets.headers, 0);
    put32(newPresets.headers, 0);
    put32(newPresets.headers, 0);
    put32(newPresets.headers, 0);
    const char endOfPresets[20] = "EOP";
    putName(newPresets.headers, View(reinterpret_cast<const std::uint8_t *>(endOfPresets), 20));
    put16(newPresets.headers, 0);
    put16(newPresets.headers, 0);
    put16(newPresets.headers, std::uint32_t(newPresets.bagCount));
    newPresets.headers.insert(newPresets.headers.end(), 12, 0);
    newPresets.finish();
    const char endOfInstruments[20] = "EOI";
    putName(
        newInstruments.headers, View(reinterpret_cast<const std::uint8_t *>(endOfInstruments), 20));
    put16(newInstruments.headers, std::uint32_t(newInstruments.bagCount));
    newInstruments.finish();

    // INFO: the original's version, engine, authors and copyright, and a name and comment
    // saying what was taken from it.
    std::vector<std::pair<std::string, Bytes>> info;
    std::string name = "SoundFont";
    std::string comment;
    for (const auto &[id, chunk] : lists["INFO"]) {
        if (id == "INAM")
            name = textOf(chunk);
        else if (id == "ICMT")
            comment = textOf(chunk);
        else
            info.emplace_back(id, Bytes(chunk.begin(), chunk.end()));
    }
    const std::string presetName = textOf(presets.headers.subspan(*preset * 38, 20));
    const std::string keys
        = std::to_string(selection.lowKey) + "-" + std::to_string(selection.highKey);
    info.emplace_back("INAM", infoText(name + ": " + presetName + ", keys " + keys));
    info.emplace_back("ICMT",
        infoText("The preset " + presetName + " of " + name + ", cut down to keys " + keys
            + " by Tonvelo's soundfont subset tool." + (comment.empty() ? "" : " " + comment)));
    std::stable_partition(
        info.begin(), info.end(), [](const auto &c) { return c.first == "ifil"; });

    std::vector<std::pair<std::string, Bytes>> sdta { { "smpl", samples } };
    if (!samples24.empty())
        sdta.emplace_back("sm24", samples24);
    const Bytes body = [&] {
        Bytes b { 's', 'f', 'b', 'k' };
        putChunk(b, "LIST", listOf("INFO", info));
        putChunk(b, "LIST", listOf("sdta", sdta));
        putChunk(b, "LIST",
            listOf("pdta",
                { { "phdr", newPresets.headers }, { "pbag", newPresets.bags },
                    { "pmod", newPresets.modulators }, { "pgen", newPresets.generators },
                    { "inst", newInstruments.headers }, { "ibag", newInstruments.bags },
                    { "imod", newInstruments.modulators }, { "igen", newInstruments.generators },
                    { "shdr", headers } }));
        return b;
    }();
    Bytes out;
    putChunk(out, "RIFF", body);
    return out;
}

} // namespace soundfont
