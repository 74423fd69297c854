#pragma once
// Sound sources: streams of PCM sample bytes in the machine's byte order, in
// the format their word names. A source is layered: a buffered input of the
// stored bytes, a decoding stream over it, and the source on top, which runs
// a release callback when it is destroyed so that the loader can unlock or
// unload the sound.
#include <cstdint>

#include "foundation/uu/UUBufferedInput.h"
#include "foundation/uu/UUCallback.h"
#include "foundation/uu/UUOwned.h"

class MMSoundSource : public UUInputStream {
public:
    explicit MMSoundSource(uint32_t format) : format_(format) {}
    ~MMSoundSource() override = default;

    // Sources deliver the machine's byte order.
    bool IsBigEndian() const override { return false; }
    uint32_t GetFormat() const { return format_; }

private:
    uint32_t format_;
};

// A source of a loaded sound.
class MMLoaderSoundSource : public MMSoundSource {
public:
    // Takes over the stream and the release callback (which may be null).
    MMLoaderSoundSource(uint32_t format, UUOwned<UUInputStream> stream, UUCallback* release);
    // Deletes the stream first (which ends any reading ahead of its input),
    // then calls the release callback once and deletes it.
    ~MMLoaderSoundSource() override;

    bool AtEnd() const override { return stream_->AtEnd(); }
    int32_t GetPosition() const override { return stream_->GetPosition(); }
    int32_t Seek(int32_t position) override { return stream_->Seek(position); }
    int32_t Read(void* buffer, int32_t n, bool wait) override { return stream_->Read(buffer, n, wait); }
    int32_t GetError() const override { return stream_->GetError(); }

private:
    UUOwned<UUInputStream> stream_;
    UUCallback* release_;
};
