// The sound output on SDL: an SDL audio device whose callback, on SDL's own
// audio thread, pulls the mixed frames. The callback takes only the mixer's
// lock, which the other threads hold briefly.
#include <SDL.h>

#include <memory>
#include <new>

#include "platform/internal/OSSoundMixer.h"

struct OSSdlSoundOutput {
    SDL_AudioDeviceID device = 0;
    std::shared_ptr<OSSoundMixer> mixer;
    int32_t frameBytes = 4;
};

namespace {

void SDLCALL FillAudio(void* context, Uint8* stream, int length)
{
    auto* output = static_cast<OSSdlSoundOutput*>(context);
    output->mixer->Mix(reinterpret_cast<int16_t*>(stream), length / output->frameBytes);
}

// Ends the audio subsystem, and SDL itself when nothing else uses it.
void QuitAudio()
{
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0)
        SDL_Quit();
}

} // namespace

OSSdlSoundOutput* OSSdlOpenSoundOutput(const OSSoundFormat& format, const std::shared_ptr<OSSoundMixer>& mixer)
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return nullptr;
    auto* output = new (std::nothrow) OSSdlSoundOutput;
    if (output == nullptr) {
        QuitAudio();
        return nullptr;
    }
    output->mixer = mixer;
    output->frameBytes = format.channels * 2;
    SDL_AudioSpec wanted;
    SDL_zero(wanted);
    wanted.freq = format.rate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = static_cast<Uint8>(format.channels);
    // About 20 ms a callback.
    Uint16 samples = 256;
    while (samples < 4096 && samples * 50 < format.rate)
        samples = static_cast<Uint16>(samples * 2);
    wanted.samples = samples;
    wanted.callback = &FillAudio;
    wanted.userdata = output;
    SDL_AudioSpec obtained;
    // SDL converts to what the hardware takes, so the mixer's format holds.
    output->device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (output->device == 0) {
        delete output;
        QuitAudio();
        return nullptr;
    }
    SDL_PauseAudioDevice(output->device, 0);
    return output;
}

void OSSdlCloseSoundOutput(OSSdlSoundOutput* output)
{
    if (output == nullptr)
        return;
    SDL_CloseAudioDevice(output->device);
    delete output;
    QuitAudio();
}
