// Runs a fuzz target without libFuzzer, as the test suite does: every file of the corpus
// folders given, then inputs made from them by small random changes (a byte flipped, set, put
// in or taken out, a piece of another input spliced in), from a seed of its own, so that a run
// can be repeated exactly. scripts/fuzz runs the same targets with libFuzzer, for longer.
//
//   fuzz_TARGET [-runs=N] [-seed=N] FOLDER...
//
// A finding ends the run with the sanitizer's or the target's report; the input it came from is
// written to crash-input in the current folder.

#include "fuzzing.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

extern "C" void __sanitizer_set_death_callback(void (*callback)()) __attribute__((weak));

namespace {

using Input = std::vector<std::uint8_t>;

// The input under way, for the report of a finding: written with the calls a signal handler may
// make.
const Input *current = nullptr;

void writeCurrent()
{
    if (!current)
        return;
    const int fd = open("crash-input", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return;
    [[maybe_unused]] const auto written = write(fd, current->data(), current->size());
    close(fd);
    current = nullptr;
}

void onFinding(int signal)
{
    writeCurrent();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void run(const Input &input)
{
    current = &input;
    LLVMFuzzerTestOneInput(input.data(), input.size());
    current = nullptr;
}

Input mutated(const std::vector<Input> &seeds, std::mt19937 &random)
{
    const auto pick
        = [&](std::size_t n) { return std::size_t(random() % std::max<std::size_t>(n, 1)); };
    Input input = seeds[pick(seeds.size())];
    for (std::size_t changes = 1 + pick(4); changes > 0; --changes) {
        const std::size_t at = pick(input.size() + 1);
        switch (random() % 6) {
        case 0:
            if (at < input.size())
                input[at] ^= std::uint8_t(1u << (random() % 8));
            break;
        case 1:
            if (at < input.size())
                input[at] = std::uint8_t(random());
            break;
        case 2:
            input.insert(input.begin() + std::ptrdiff_t(at), std::uint8_t(random()));
            break;
        case 3:
            if (at < input.size())
                input.erase(input.begin() + std::ptrdiff_t(at));
            break;
        case 4: {
            // A byte that means much to a reader: a length, a status, an end.
            static constexpr std::uint8_t telling[] = { 0x00, 0x01, 0x7F, 0x80, 0xFF, 0xFE, 0x90,
                0xFF, 0x2F, 'P', 'K', '#', '=', '\n' };
            if (at < input.size())
                input[at] = telling[random() % std::size(telling)];
            break;
        }
        default: {
            const Input &other = seeds[pick(seeds.size())];
            const std::size_t from = pick(other.size()), length = pick(other.size() - from + 1);
            input.insert(input.begin() + std::ptrdiff_t(at), other.begin() + std::ptrdiff_t(from),
                other.begin() + std::ptrdiff_t(from + length));
        }
        }
    }
    return input;
}

} // namespace

int main(int argc, char *argv[])
{
    long runs = 10000;
    unsigned seed = 1;
    std::vector<Input> seeds;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument.starts_with("-runs="))
            runs = std::stol(argument.substr(6));
        else if (argument.starts_with("-seed="))
            seed = unsigned(std::stoul(argument.substr(6)));
        else
            for (const auto &entry : std::filesystem::directory_iterator(argument)) {
                std::ifstream file(entry.path(), std::ios::binary);
                seeds.emplace_back(
                    std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
            }
    }
    if (seeds.empty()) {
        std::fprintf(stderr, "usage: %s [-runs=N] [-seed=N] CORPUS_FOLDER...\n", argv[0]);
        return 2;
    }
    for (int signal : { SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL })
        std::signal(signal, onFinding);
    if (__sanitizer_set_death_callback)
        __sanitizer_set_death_callback(writeCurrent);
    std::sort(seeds.begin(), seeds.end());
    for (const Input &input : seeds)
        run(input);
    std::mt19937 random(seed);
    for (long i = 0; i < runs; ++i)
        run(mutated(seeds, random));
    std::printf(
        "%zu seeds and %ld changed inputs, seed %u: nothing found\n", seeds.size(), runs, seed);
    return 0;
}
