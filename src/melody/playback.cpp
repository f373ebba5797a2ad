#include "playback.h"

#include "rhythmtemplate.h"
#include "sound/module1.h"

namespace melody {

namespace {
int playbacksUnderWay = 0;
bool slowly = false;
} // namespace

void SetSlow(bool slow)
{
    slowly = slow;
}

bool IsSlow()
{
    return slowly;
}

std::int16_t PlayedMilliseconds(std::int16_t milliseconds)
{
    return slowly ? slowMilliseconds(milliseconds) : milliseconds;
}

Sounding PlayedSounding()
{
    return { Module1::ChosenProgram(), slowly };
}

void PlayEvents(const MelodyModel &model, int eventCount, const std::function<bool(int)> &goOn)
{
    if (playbacksUnderWay >= MaxNestedPlaybacks)
        return;
    ++playbacksUnderWay;
    for (int i = 0; i < eventCount && (!goOn || goOn(i)); ++i) {
        const RhythmEvent &event = RhythmTemplate[i];
        const std::int16_t offset = pitchOffsetOf(event, model);
        const std::int16_t length = PlayedMilliseconds(event.milliseconds);
        if (event.kind == RhythmEvent::Kind::Rest)
            Module1::PlayRest(offset, length);
        else
            Module1::PlayNote(offset, length);
    }
    --playbacksUnderWay;
}

void PlayTwoBars(const MelodyModel &model)
{
    PlayEvents(model, TwoBarEvents);
}

void PlayFourBars(const MelodyModel &model)
{
    PlayEvents(model, FourBarEvents);
}

} // namespace melody
