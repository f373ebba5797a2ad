/*
 * Stands in for real outputs by writing what happens to them into a shared log. The provider
 * passes the same log to each output it opens, so words from several outputs mix in the order
 * sent.
 */
#include "outputs.h"

namespace platform {

namespace {

class RecordingOutput final : public MidiOutput {
public:
    explicit RecordingOutput(std::shared_ptr<MidiLog> log)
        : m_log(std::move(log))
    {
        ++m_log->opens;
    }
    ~RecordingOutput() override { ++m_log->closes; }

    bool send(const ShortMessage &message) override
    {
        // The tick follows a source set with setTickSource, while the time is always the real
        // steady clock.
        m_log->words.push_back(
            { GetTickCount(), message.word(), std::chrono::steady_clock::now() });
        return true;
    }

    // Replaces the default reset, so no All Notes Off words enter the log.
    void reset() override { ++m_log->resets; }

private:
    std::shared_ptr<MidiLog> m_log;
};

class RecordingOutputs final : public OutputProvider {
public:
    RecordingOutputs(std::shared_ptr<MidiLog> log, unsigned devices)
        : m_log(std::move(log))
        , m_devices(devices)
    {
    }

    unsigned count() override { return m_devices; }
    std::unique_ptr<MidiOutput> open(unsigned) override
    {
        return std::make_unique<RecordingOutput>(m_log);
    }

private:
    std::shared_ptr<MidiLog> m_log;
    unsigned m_devices;
};

} // namespace

std::shared_ptr<MidiLog> useRecordingOutputs(unsigned devices)
{
    // Shared ownership lets the log outlive the provider and its outputs.
    auto log = std::make_shared<MidiLog>();
    setOutputProvider(std::make_unique<RecordingOutputs>(log, devices));
    return log;
}

} // namespace platform
