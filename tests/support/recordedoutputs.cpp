/*
 * Ties the recording provider to an object's lifetime.
 */
#include "recordedoutputs.h"

#include "sound/module1.h"

RecordedOutputs::RecordedOutputs(unsigned devices)
    : log(platform::useRecordingOutputs(devices))
{
}

RecordedOutputs::~RecordedOutputs()
{
    // Closed first, while the provider it was opened on is still installed.
    Module1::CloseOutput();
    platform::setOutputProvider(nullptr);
}

void RecordedOutputs::open()
{
    Module1::OpenOutput();
}
