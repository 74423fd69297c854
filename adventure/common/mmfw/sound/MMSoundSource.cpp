/*
 * Ends a loaded sound's source: the stream goes before the release callback, which may unload the
 * bytes it reads.
 */
#include "mmfw/sound/MMSoundSource.h"

#include <utility>

MMLoaderSoundSource::MMLoaderSoundSource(uint32_t format, UUOwned<UUInputStream> stream, UUCallback* release)
    : MMSoundSource(format), stream_(std::move(stream)), release_(release)
{
}

MMLoaderSoundSource::~MMLoaderSoundSource()
{
    stream_.Reset();
    if (release_ != nullptr) {
        release_->Call();
        delete release_;
    }
}
