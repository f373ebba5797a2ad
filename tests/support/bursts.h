#pragma once

// The bursts of presses quick fingers make (a finger rolled along a row, two hands drumming,
// two children on one tablet, presses during playbacks), as the tests play them: when each
// click comes, and what it clicks. The browser tests play the same table
// (tests/web/bursts.test.mjs).

#include <string>
#include <vector>

struct Burst {
    // A note button's index, or this for a click on the two-bar play button (Command2).
    static constexpr int playTwoBars = -1;
    struct Click {
        int atMs;
        int button;
    };
    std::string name;
    std::vector<Click> clicks;
};

std::vector<Burst> bursts();
