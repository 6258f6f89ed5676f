#include "AlsaSink.h"

#include <alsa/asoundlib.h>

namespace beeper {

namespace {

// Short enough that an abort at unload does not wait long, long enough to ride
// over scheduling gaps of the worker.
constexpr unsigned latencyUs = 50000;

class AlsaSink final : public Sink {
public:
    ~AlsaSink() override { abort(); }

    bool open(int sampleRate) override {
        if (pcm_ != nullptr) return true;
        // Without any sound card the open would only fail after ALSA printed its
        // complaints into the host's error output.
        int card = -1;
        if (snd_card_next(&card) < 0 || card < 0) return false;
        // Opened non-blocking so that a busy device fails instead of hanging.
        if (snd_pcm_open(&pcm_, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) {
            pcm_ = nullptr;
            return false;
        }
        if (snd_pcm_nonblock(pcm_, 0) < 0 ||
            snd_pcm_set_params(pcm_, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1,
                               static_cast<unsigned>(sampleRate), 1, latencyUs) < 0) {
            abort();
            return false;
        }
        return true;
    }

    bool write(const int16_t* samples, size_t frames) override {
        while (pcm_ != nullptr && frames > 0) {
            snd_pcm_sframes_t n = snd_pcm_writei(pcm_, samples, frames);
            if (n < 0) {
                if (snd_pcm_recover(pcm_, static_cast<int>(n), 1) < 0) return false;
                continue;
            }
            samples += n;
            frames -= static_cast<size_t>(n);
        }
        return pcm_ != nullptr;
    }

    void close() override {
        if (pcm_ == nullptr) return;
        snd_pcm_drain(pcm_);
        snd_pcm_close(pcm_);
        pcm_ = nullptr;
    }

    void abort() override {
        if (pcm_ == nullptr) return;
        snd_pcm_drop(pcm_);
        snd_pcm_close(pcm_);
        pcm_ = nullptr;
    }

private:
    snd_pcm_t* pcm_ = nullptr;
};

}  // namespace

std::unique_ptr<Sink> makeAlsaSink() { return std::make_unique<AlsaSink>(); }

}  // namespace beeper
