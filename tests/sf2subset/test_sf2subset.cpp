// The soundfont subset tool: on a small soundfont made here, what it keeps and how it renumbers;
// what it refuses; and, where FluidSynth and the GM soundfont are on the machine, that the cut
// piano sounds exactly as the whole soundfont's.

#include "namedcase.h"
#include "sf2subset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>

#ifdef TONVELO_WITH_FLUIDSYNTH
#include <fluidsynth.h>
#endif

using Bytes = std::vector<std::uint8_t>;

namespace {

void put16(Bytes &b, unsigned v)
{
    b.push_back(std::uint8_t(v));
    b.push_back(std::uint8_t(v >> 8));
}
void put32(Bytes &b, unsigned v)
{
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}
void putName(Bytes &b, const std::string &name, std::size_t size = 20)
{
    std::string padded = name;
    padded.resize(size, '\0');
    b.insert(b.end(), padded.begin(), padded.end());
}
unsigned u16(const Bytes &b, std::size_t at)
{
    return b[at] | b[at + 1] << 8;
}
unsigned u32(const Bytes &b, std::size_t at)
{
    return u16(b, at) | u16(b, at + 2) << 16;
}
void chunk(Bytes &out, const std::string &id, const Bytes &body)
{
    out.insert(out.end(), id.begin(), id.end());
    put32(out, unsigned(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    if (body.size() & 1)
        out.push_back(0);
}
Bytes list(const std::string &type, const std::vector<std::pair<std::string, Bytes>> &chunks)
{
    Bytes b(type.begin(), type.end());
    for (const auto &[id, body] : chunks)
        chunk(b, id, body);
    return b;
}

// A zone: its generators (operator, amount) and how many modulators it has.
struct ZoneSpec {
    std::vector<std::pair<unsigned, unsigned>> generators;
    int modulators = 0;
};
unsigned keys(int low, int high)
{
    return unsigned(low | high << 8);
}

struct Level {
    Bytes bags, mods, gens;
    unsigned bagCount = 0, modCount = 0, genCount = 0;
    void zone(const ZoneSpec &z)
    {
        put16(bags, genCount);
        put16(bags, modCount);
        ++bagCount;
        for (auto [oper, amount] : z.generators) {
            put16(gens, oper);
            put16(gens, amount);
            ++genCount;
        }
        for (int m = 0; m < z.modulators; ++m) {
            const unsigned marker = 0x100 + modCount;
            put16(mods, marker); // the source operator tells the modulators apart
            put16(mods, 48);
            put16(mods, 0);
            put16(mods, 0);
            put16(mods, 0);
            ++modCount;
        }
    }
    void finish()
    {
        put16(bags, genCount);
        put16(bags, modCount);
        mods.insert(mods.end(), 10, 0);
        gens.insert(gens.end(), 4, 0);
    }
};

// Six samples of 10 points each, point values 100 × sample + i, so that every copied point
// tells where it came from; 46 zeros after each, as the format asks.
constexpr int sampleLength = 10;
Bytes sampleData()
{
    Bytes smpl;
    for (int s = 0; s < 6; ++s) {
        for (int i = 0; i < sampleLength; ++i)
            put16(smpl, unsigned(100 * s + i));
        smpl.insert(smpl.end(), 46 * 2, 0);
    }
    return smpl;
}

// Presets 0:0 (a global zone; zones for keys 0-40 with instrument 0, 41-70 with instrument 1,
// 71-127 with instrument 0 again) and 0:1 (instrument 2). Instrument 0: keys 0-59 sample 0,
// 60-65 the stereo pair 1 (left) and 2 (right), 66-127 sample 3; instrument 1: sample 4;
// instrument 2: sample 5.
Bytes tinySoundfont()
{
    Level presets, instruments;
    Bytes phdr, inst;
    putName(phdr, "Piano");
    put16(phdr, 0);
    put16(phdr, 0);
    put16(phdr, presets.bagCount);
    phdr.insert(phdr.end(), 12, 0);
    presets.zone({ { { 48, 100 } }, 1 });
    presets.zone({ { { 43, keys(0, 40) }, { 41, 0 } } });
    presets.zone({ { { 43, keys(41, 70) }, { 41, 1 } }, 2 });
    presets.zone({ { { 43, keys(71, 127) }, { 41, 0 } } });
    putName(phdr, "Bright");
    put16(phdr, 1);
    put16(phdr, 0);
    put16(phdr, presets.bagCount);
    phdr.insert(phdr.end(), 12, 0);
    presets.zone({ { { 41, 2 } } });
    putName(phdr, "EOP");
    put16(phdr, 0);
    put16(phdr, 0);
    put16(phdr, presets.bagCount);
    phdr.insert(phdr.end(), 12, 0);
    presets.finish();

    auto instrument = [&](const std::string &name) {
        putName(inst, name);
        put16(inst, instruments.bagCount);
    };
    instrument("Piano inst");
    instruments.zone({ { { 17, 5 } }, 1 }); // global zone: a pan
    instruments.zone({ { { 43, keys(0, 59) }, { 53, 0 } } });
    instruments.zone({ { { 43, keys(60, 65) }, { 17, 0xFE0C }, { 53, 1 } }, 1 });
    instruments.zone({ { { 43, keys(60, 65) }, { 17, 500 }, { 53, 2 } } });
    instruments.zone({ { { 43, keys(66, 127) }, { 53, 3 } } });
    instrument("Mid inst");
    instruments.zone({ { { 53, 4 } } });
    instrument("Bright inst");
    instruments.zone({ { { 53, 5 } } });
    instrument("EOI");
    instruments.finish();

    Bytes shdr;
    const std::uint16_t types[] = { 1, 4, 2, 1, 1, 1 };
    const std::uint16_t links[] = { 0, 2, 1, 0, 0, 0 };
    for (int s = 0; s < 6; ++s) {
        const unsigned start = unsigned(s) * (sampleLength + 46);
        putName(shdr, "S" + std::to_string(s));
        put32(shdr, start);
        put32(shdr, start + sampleLength);
        put32(shdr, start + 2);
        put32(shdr, start + 8);
        put32(shdr, 44100);
        shdr.push_back(std::uint8_t(60 + s));
        shdr.push_back(0);
        put16(shdr, links[s]);
        put16(shdr, types[s]);
    }
    putName(shdr, "EOS");
    shdr.insert(shdr.end(), 26, 0);

    Bytes body { 's', 'f', 'b', 'k' };
    chunk(body, "LIST",
        list("INFO",
            { { "ifil", { 2, 0, 1, 0 } }, { "isng", { 'E', 'M', 'U', '8', '0', '0', '0', 0 } },
                { "INAM", { 'T', 'i', 'n', 'y', 0, 0 } },
                { "ICOP", { 'S', 'o', 'm', 'e', 'o', 'n', 'e', 0 } } }));
    chunk(body, "LIST", list("sdta", { { "smpl", sampleData() } }));
    chunk(body, "LIST",
        list("pdta",
            { { "phdr", phdr }, { "pbag", presets.bags }, { "pmod", presets.mods },
                { "pgen", presets.gens }, { "inst", inst }, { "ibag", instruments.bags },
                { "imod", instruments.mods }, { "igen", instruments.gens }, { "shdr", shdr } }));
    Bytes file;
    chunk(file, "RIFF", body);
    return file;
}

// The chunks of a written file, by id (every list's chunks in one map).
std::map<std::string, Bytes> chunksOf(const Bytes &file)
{
    std::map<std::string, Bytes> found;
    auto walk = [&](auto &self, std::size_t at, std::size_t end) -> void {
        while (at + 8 <= end) {
            const std::string id(file.begin() + long(at), file.begin() + long(at) + 4);
            const unsigned size = u32(file, at + 4);
            if (id == "LIST")
                self(self, at + 12, at + 8 + size);
            else
                found[id] = Bytes(file.begin() + long(at) + 8, file.begin() + long(at) + 8 + size);
            at += 8 + size + (size & 1);
        }
    };
    walk(walk, 12, file.size());
    return found;
}

std::string nameAt(const Bytes &b, std::size_t at)
{
    return std::string(reinterpret_cast<const char *>(&b[at]));
}

Bytes cut(const Bytes &file, soundfont::Selection selection)
{
    auto result = soundfont::subset(file, selection);
    if (auto *error = std::get_if<std::string>(&result)) {
        ADD_FAILURE() << *error;
        return {};
    }
    return std::get<Bytes>(result);
}

} // namespace

TEST(Subset, KeepsThePresetsZonesInstrumentsAndSamplesOfTheKeys)
{
    const Bytes out = cut(tinySoundfont(), { 0, 0, 60, 74 });
    auto c = chunksOf(out);
    ASSERT_EQ(std::string(out.begin(), out.begin() + 4), "RIFF");
    EXPECT_EQ(u32(out, 4), out.size() - 8);

    // One preset and its terminal; its global zone, and the zones of keys 41-70 and 71-127.
    ASSERT_EQ(c["phdr"].size(), 2u * 38);
    EXPECT_EQ(nameAt(c["phdr"], 0), "Piano");
    EXPECT_EQ(nameAt(c["phdr"], 38), "EOP");
    EXPECT_EQ(u16(c["phdr"], 38 + 24), 3u);
    ASSERT_EQ(c["pbag"].size(), 4u * 4);
    // Generators: global 1, keys 41-70 two (instrument renumbered 0), keys 71-127 two
    // (instrument 1); modulators: the global zone's one and the 41-70 zone's two.
    ASSERT_EQ(c["pgen"].size(), (5u + 1) * 4);
    EXPECT_EQ(u16(c["pgen"], 4 * 2 + 2), 0u); // instrument 1 is the first kept
    EXPECT_EQ(u16(c["pgen"], 4 * 4 + 2), 1u); // instrument 0 the second
    ASSERT_EQ(c["pmod"].size(), (3u + 1) * 10);
    EXPECT_EQ(u16(c["pmod"], 0), 0x100u);
    EXPECT_EQ(u16(c["pmod"], 10), 0x101u);
    EXPECT_EQ(u16(c["pmod"], 20), 0x102u);

    // Instruments "Mid inst" then "Piano inst"; of the piano its global zone and the zones of
    // keys 60-65 (the stereo pair) and 66-127; its zone of keys 0-59 is gone.
    ASSERT_EQ(c["inst"].size(), 3u * 22);
    EXPECT_EQ(nameAt(c["inst"], 0), "Mid inst");
    EXPECT_EQ(nameAt(c["inst"], 22), "Piano inst");
    EXPECT_EQ(nameAt(c["inst"], 44), "EOI");
    EXPECT_EQ(u16(c["inst"], 22 + 20), 1u);
    EXPECT_EQ(u16(c["inst"], 44 + 20), 5u);
    std::vector<unsigned> samples;
    for (std::size_t g = 0; g + 4 < c["igen"].size(); g += 4)
        if (u16(c["igen"], g) == 53)
            samples.push_back(u16(c["igen"], g + 2));
    EXPECT_EQ(samples, (std::vector<unsigned> { 0, 1, 2, 3 }));
    ASSERT_EQ(c["imod"].size(), (2u + 1) * 10);

    // Samples 4, 1, 2, 3 of the original, renumbered 0 … 3, each with its points and 46 zeros
    // after it, loops where they were within it, the stereo pair naming each other.
    ASSERT_EQ(c["shdr"].size(), 5u * 46);
    const unsigned original[] = { 4, 1, 2, 3 };
    ASSERT_EQ(c["smpl"].size(), 4u * (sampleLength + 46) * 2);
    for (unsigned s = 0; s < 4; ++s) {
        const std::size_t at = s * 46;
        EXPECT_EQ(nameAt(c["shdr"], at), "S" + std::to_string(original[s]));
        const unsigned start = u32(c["shdr"], at + 20);
        EXPECT_EQ(start, s * (sampleLength + 46));
        EXPECT_EQ(u32(c["shdr"], at + 24), start + sampleLength);
        EXPECT_EQ(u32(c["shdr"], at + 28), start + 2);
        EXPECT_EQ(u32(c["shdr"], at + 32), start + 8);
        EXPECT_EQ(c["shdr"][at + 40], 60 + original[s]);
        for (int i = 0; i < sampleLength; ++i)
            EXPECT_EQ(u16(c["smpl"], (start + unsigned(i)) * 2), 100 * original[s] + unsigned(i));
        for (unsigned i = sampleLength; i < sampleLength + 46; ++i)
            EXPECT_EQ(u16(c["smpl"], (start + i) * 2), 0u);
    }
    EXPECT_EQ(u16(c["shdr"], 1 * 46 + 42), 2u);
    EXPECT_EQ(u16(c["shdr"], 2 * 46 + 42), 1u);
    EXPECT_EQ(nameAt(c["shdr"], 4 * 46), "EOS");

    // The original's version and copyright stay; the name says what was cut.
    EXPECT_EQ(c["ifil"], (Bytes { 2, 0, 1, 0 }));
    EXPECT_EQ(nameAt(c["ICOP"], 0), "Someone");
    EXPECT_EQ(nameAt(c["INAM"], 0), "Tiny: Piano, keys 60-74");
}

TEST(Subset, KeysOfOneZoneOnly)
{
    auto c = chunksOf(cut(tinySoundfont(), { 0, 0, 10, 20 }));
    // Preset zone 0-40 (instrument 0), and of it the zone of keys 0-59: sample 0 alone.
    ASSERT_EQ(c["shdr"].size(), 2u * 46);
    EXPECT_EQ(nameAt(c["shdr"], 0), "S0");
    EXPECT_EQ(c["smpl"].size(), (sampleLength + 46u) * 2);
}

struct RefusedCase : table::NamedCase {
    std::function<void(Bytes &)> damage;
    soundfont::Selection selection;
    const char *error;
};

class RefusedTest : public ::testing::TestWithParam<RefusedCase> { };

TEST_P(RefusedTest, SaysWhy)
{
    Bytes file = tinySoundfont();
    GetParam().damage(file);
    const auto result = soundfont::subset(file, GetParam().selection);
    ASSERT_TRUE(std::holds_alternative<std::string>(result));
    EXPECT_EQ(std::get<std::string>(result), GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(Inputs, RefusedTest,
    ::testing::Values(
        RefusedCase { "not_riff", [](Bytes &f) { f[0] = 'X'; }, {}, "not a SoundFont 2 file" },
        RefusedCase { "nothing", [](Bytes &f) { f.clear(); }, {}, "not a SoundFont 2 file" },
        RefusedCase {
            "cut_short", [](Bytes &f) { f.resize(f.size() / 2); }, {}, "the file is cut short" },
        RefusedCase {
            "no_such_preset", [](Bytes &) {}, { 0, 5, 0, 127 }, "the file has no preset 0:5" },
        RefusedCase { "sample_beyond_the_data",
            [](Bytes &f) {
    // The first sample's end, far past the sample data.
    const std::string shdr = "shdr";
    const auto at = std::search(f.begin(), f.end(), shdr.begin(), shdr.end());
    const std::size_t end = std::size_t(at - f.begin()) + 8 + 24 + 46 * 4;
    f[end + 2] = 0x7F;
                     },
            { 0, 0, 60, 74 }, "a sample lies outside the sample data" }),
    table::caseName);

#ifdef TONVELO_WITH_FLUIDSYNTH
namespace {

// A synthesizer with one soundfont, rendering offline without reverb and chorus.
class OfflineSynth {
public:
    explicit OfflineSynth(const std::string &soundfont, int program = 0)
        : m_settings(new_fluid_settings())
        , m_program(program)
    {
        // A cut soundfont has no preset where a channel first looks: FluidSynth's warnings of
        // it say nothing the test does not.
        fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
        fluid_settings_setnum(m_settings, "synth.sample-rate", 44100);
        fluid_settings_setint(m_settings, "synth.reverb.active", 0);
        fluid_settings_setint(m_settings, "synth.chorus.active", 0);
        m_synth = new_fluid_synth(m_settings);
        m_loaded = fluid_synth_sfload(m_synth, soundfont.c_str(), 1) != FLUID_FAILED;
    }
    ~OfflineSynth()
    {
        delete_fluid_synth(m_synth);
        delete_fluid_settings(m_settings);
    }
    bool loaded() const { return m_loaded; }

    // Key `key` played for 300 ms at velocity 127 and let ring 500 ms, in whole blocks of
    // FluidSynth's 64 frames, so that nothing of one key is left for the next.
    std::vector<float> render(int key)
    {
        std::vector<float> left(64 * 551), right(left.size());
        const int held = 64 * 207;
        fluid_synth_program_change(m_synth, 0, m_program);
        fluid_synth_noteon(m_synth, 0, key, 127);
        fluid_synth_write_float(m_synth, held, left.data(), 0, 1, right.data(), 0, 1);
        fluid_synth_noteoff(m_synth, 0, key);
        fluid_synth_write_float(
            m_synth, int(left.size()) - held, left.data() + held, 0, 1, right.data() + held, 0, 1);
        fluid_synth_system_reset(m_synth);
        left.insert(left.end(), right.begin(), right.end());
        return left;
    }

private:
    fluid_settings_t *m_settings;
    fluid_synth_t *m_synth = nullptr;
    int m_program = 0;
    bool m_loaded = false;
};

Bytes wholeFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    in.seekg(0, std::ios::end);
    Bytes file(std::size_t(in.tellg()));
    in.seekg(0);
    in.read(reinterpret_cast<char *>(file.data()), std::streamsize(file.size()));
    return file;
}

} // namespace

// The page's sounds, cut from the GM soundfont as the site's build cuts them: each at most its
// size, and every key the program plays as the whole soundfont plays it, sample for sample; a
// struck instrument whose long tail is left out (the xylophone), as it plays it until the tail
// has fallen 56 dB below its peak, and not above that after.
struct SoundCase {
    const char *name;
    int program;
    double quietBelow;
    std::size_t largest;
};

TEST(Subset, GmSoundsPlayAsFromTheWholeSoundfont)
{
    const std::string whole = TONVELO_GM_SOUNDFONT;
    const Bytes file = wholeFile(whole);
    if (file.empty())
        GTEST_SKIP() << whole << " is not installed";
    const SoundCase cases[] = {
        { "piano", 0, 0, 2'000'000 },
        { "koto", 107, 0, 400'000 },
        { "shamisen", 106, 0, 400'000 },
        { "shakuhachi", 77, 0, 400'000 },
        { "recorder", 74, 0, 400'000 },
        { "harmonica", 22, 0, 400'000 },
        { "xylophone", 13, 56, 400'000 },
    };
    for (const SoundCase &c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes sound = cut(file, { 0, c.program, 60, 74, c.quietBelow });
        EXPECT_LE(sound.size(), c.largest);
        const std::string cutPath = ::testing::TempDir() + "tonvelo-" + c.name + ".sf2";
        std::ofstream(cutPath, std::ios::binary)
            .write(reinterpret_cast<const char *>(sound.data()), std::streamsize(sound.size()));
        OfflineSynth expectedSynth(whole, c.program), actualSynth(cutPath, c.program);
        ASSERT_TRUE(expectedSynth.loaded() && actualSynth.loaded());
        for (int key : { 60, 62, 64, 67, 69, 72, 74 }) {
            auto expected = expectedSynth.render(key);
            auto actual = actualSynth.render(key);
            if (c.quietBelow > 0) {
                // Fresh synthesizers: a key's tail, cut or not, must not reach the next key's
                // first block before the reset takes effect.
                expected = OfflineSynth(whole, c.program).render(key);
                actual = OfflineSynth(cutPath, c.program).render(key);
            }
            float loudest = 0, apart = 0;
            for (std::size_t i = 0; i < expected.size(); ++i) {
                loudest = std::max(loudest, std::abs(expected[i]));
                apart = std::max(apart, std::abs(actual[i] - expected[i]));
            }
            ASSERT_GT(loudest, 0.01f) << "key " << key << " is silent in the whole soundfont";
            if (c.quietBelow == 0)
                EXPECT_EQ(actual, expected) << "key " << key;
            else
                EXPECT_LT(20 * std::log10(std::max(apart, 1e-9f) / loudest), -c.quietBelow)
                    << "key " << key;
        }
        if (c.program != 0)
            continue;
        // Keys the program never plays are gone (on a synthesizer of its own: a reset takes
        // effect only with the next block, after the key's first).
        OfflineSynth fresh(cutPath);
        const auto outside = fresh.render(40);
        EXPECT_TRUE(std::all_of(outside.begin(), outside.end(), [](float v) { return v == 0; }));
    }
}
#endif
