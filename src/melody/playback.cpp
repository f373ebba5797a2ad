#include "playback.h"

#include "rhythmtemplate.h"
#include "sound/module1.h"

namespace melody {

namespace {
int playbacksUnderWay = 0;
} // namespace

void PlayEvents(const MelodyModel &model, int eventCount, const std::function<bool(int)> &goOn)
{
    if (playbacksUnderWay >= MaxNestedPlaybacks)
        return;
    ++playbacksUnderWay;
    for (int i = 0; i < eventCount && (!goOn || goOn(i)); ++i) {
        const RhythmEvent &event = RhythmTemplate[i];
        const std::int16_t offset = pitchOffsetOf(event, model);
        if (event.kind == RhythmEvent::Kind::Rest)
            Module1::PlayRest(offset, event.milliseconds);
        else
            Module1::PlayNote(offset, event.milliseconds);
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
