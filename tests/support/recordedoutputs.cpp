#include "recordedoutputs.h"

#include "melody/playback.h"
#include "sound/module1.h"

RecordedOutputs::RecordedOutputs(unsigned devices)
    : log(platform::useRecordingOutputs(devices))
{
}

RecordedOutputs::~RecordedOutputs()
{
    Module1::CloseOutput();
    // The sound and the speed a test chose go with its outputs.
    Module1::ChooseProgram(0);
    melody::SetSlow(false);
    platform::setOutputProvider(nullptr);
}

void RecordedOutputs::open()
{
    Module1::OpenOutput();
}
