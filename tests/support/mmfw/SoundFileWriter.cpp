/*
 * Turns test sounds into a sound resource file. Sounds are kept as described until Build, which
 * passes each through Store to get its header values and packed data, writes one subfile per sound
 * and gathers the header values into the container's extension. Because encoding waits for Build,
 * changes made through GetSound after adding still count. Store derives consistent values first
 * and lets the raw overrides replace them afterwards.
 */
#include "support/mmfw/SoundFileWriter.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

#include "foundation/uu/UUSoundBytes.h"
#include "support/decoder/analysis/BlockEncoder.h"

namespace {

uint32_t RateOf(int32_t rateCode)
{
    return rateCode == 0 ? 11025u : rateCode == 1 ? 22050u : 44100u;
}

} // namespace

std::vector<int16_t> TestTone(int32_t frames, int32_t channels, int32_t rate, int32_t amplitude)
{
    std::vector<int16_t> samples(static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels));
    double phase = 0;
    for (int32_t i = 0; i < frames; ++i) {
        // The pitch climbs from 220 towards 660 Hz over each second, then starts again. Summing
        // the phase step by step keeps the wave free of jumps when the frequency changes. The rate
        // must not be zero.
        const double frequency = 220.0 + 440.0 * (i % rate) / rate;
        phase += 2 * std::numbers::pi * frequency / rate;
        // Each further channel runs one radian ahead, so stereo channels differ and a mix-up
        // between them shows.
        for (int32_t c = 0; c < channels; ++c)
            samples[static_cast<std::size_t>(i * channels + c)] =
                static_cast<int16_t>(std::lround(amplitude * std::sin(phase + c)));
    }
    return samples;
}

SoundFileWriter::SoundFileWriter(bool bigEndian, uint16_t fileNumber) : bigEndian_(bigEndian), fileNumber_(fileNumber)
{
}

int32_t SoundFileWriter::AddSound(const TestSound& sound)
{
    sounds_.push_back(sound);
    return static_cast<int32_t>(sounds_.size()) - 1;
}

std::vector<uint8_t> SoundFileWriter::EncodeSoundBytes(const std::vector<int16_t>& samples, int32_t channels)
{
    std::vector<uint8_t> codes(samples.size());
    int16_t predictor[2] = {0, 0};
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // Stereo samples are interleaved, so even indexes use the first predictor and odd ones the
        // second.
        int16_t& p = predictor[channels == 2 ? i % 2 : 0];
        int best = 0;
        int32_t bestError = INT32_MAX;
        int16_t bestValue = 0;
        // Tries all 256 codes; the strict comparison keeps the lowest code on a tie.
        for (int code = 0; code < 256; ++code) {
            const int16_t entry = UUSoundBytesTableEntry(static_cast<uint8_t>(code));
            const bool absolute = (code & 0x7F) < 48 || code == 0xF8;
            // Absolute codes replace the predictor, the others add to it. The sum wraps at 16
            // bits: 32000 + 1000 becomes -32536, whose large error makes it a poor match for a
            // loud positive sample.
            const int16_t value = absolute ? entry : static_cast<int16_t>(p + entry);
            const int32_t error = std::abs(static_cast<int32_t>(value) - samples[i]);
            if (error < bestError) {
                best = code;
                bestError = error;
                bestValue = value;
            }
        }
        codes[i] = static_cast<uint8_t>(best);
        // Carries the decoded value forward, not the input sample, so the next code corrects this
        // one's error instead of adding to it.
        p = bestValue;
    }
    return codes;
}

std::vector<std::vector<uint8_t>> SoundFileWriter::EncodeTransform(const std::vector<int16_t>& samples,
                                                                   int32_t channels, int32_t rateCode)
{
    txctest::BlockEncoding encoding;
    encoding.maxMagnitude = 63;
    return txctest::EncodeBlocks(samples.data(), samples.size() / static_cast<std::size_t>(channels), channels,
                                 RateOf(rateCode), encoding);
}

SoundFileWriter::Stored SoundFileWriter::Store(const TestSound& sound) const
{
    Stored stored;
    const int32_t channels = sound.stereo ? 2 : 1;
    // A 22050 Hz, 16-bit stereo sound with attached data and no streaming gives 0x01 | 0x04 | 0x08
    // | 0x40 = 0x4D.
    stored.format = static_cast<uint8_t>((sound.rateCode & 3) | (sound.sixteenBit ? 0x04 : 0) |
                                         (sound.stereo ? 0x08 : 0) | ((sound.streaming & 3) << 4) |
                                         (sound.attached.empty() ? 0 : 0x40));
    int32_t ratio = sound.ratio;
    ResourceBytes data(bigEndian_);
    if (sound.kind == 1) {
        data.Append(EncodeSoundBytes(sound.samples, channels));
        // One code byte stands for one 16-bit sample, hence two bytes each and a default ratio of
        // 2.
        stored.unpackedSize = static_cast<uint32_t>(2 * sound.samples.size());
        ratio = ratio != 0 ? ratio : 2;
    } else if (sound.kind == 2) {
        const auto blocks = EncodeTransform(sound.samples, channels, sound.rateCode);
        for (const auto& block : blocks) {
            stored.blockTable.push_back(static_cast<uint16_t>(block.size()));
            data.Append(block);
        }
        stored.unpackedSize = static_cast<uint32_t>(blocks.size() * 1024 * 2 * static_cast<std::size_t>(channels));
        if (ratio == 0) {
            // Avoids dividing by zero when there is no data. Three mono blocks packed into 600
            // bytes give 6144 / 600 = 10; the clamp to 31 fits the five bits the ratio has below.
            const std::size_t packed = data.Size() > 0 ? data.Size() : 1;
            ratio = static_cast<int32_t>(stored.unpackedSize / packed);
            ratio = ratio < 1 ? 1 : ratio > 31 ? 31 : ratio;
        }
    } else {
        if (sound.sixteenBit)
            for (int16_t v : sound.samples)
                data.I16(v);
        else
            data.Append(sound.samples8);
        stored.unpackedSize = static_cast<uint32_t>(data.Size());
        ratio = ratio != 0 ? ratio : 1;
    }
    // Kind 2 with ratio 10 gives 2 | 40 = 0x2A. A ratio set by the caller is masked, not clamped,
    // so 32 is stored as 0.
    stored.compression = static_cast<uint8_t>((sound.kind & 3) | ((ratio & 0x1F) << 2));
    stored.data = data.Bytes();
    stored.attachedSize = static_cast<uint32_t>(sound.attached.size());
    // Overrides come after all derived values, so replacing one does not alter the ratio or the
    // other derived bytes. The unpacked size is the exception: it can shorten the block table
    // below.
    if (sound.rawFormatByte)
        stored.format = *sound.rawFormatByte;
    if (sound.rawCompressionByte)
        stored.compression = *sound.rawCompressionByte;
    if (sound.rawAttachedSize)
        stored.attachedSize = *sound.rawAttachedSize;
    if (sound.rawUnpackedSize)
        stored.unpackedSize = *sound.rawUnpackedSize;
    if (sound.rawBlockTable)
        stored.blockTable = *sound.rawBlockTable;
    if (sound.rawData)
        stored.data = *sound.rawData;
    // The table covers the whole blocks of what the sound unpacks to.
    if (sound.kind == 2 && !sound.rawBlockTable) {
        // An overridden size of 5000 bytes in mono covers 5000 / 2 / 1024 = 2 whole blocks, so the
        // table is cut to two entries while the data keeps its blocks. Without an override nothing
        // is cut.
        const std::size_t whole = stored.unpackedSize / (2u * static_cast<uint32_t>(channels)) / 1024u;
        if (stored.blockTable.size() > whole)
            stored.blockTable.resize(whole);
    }
    return stored;
}

std::vector<uint8_t> SoundFileWriter::Build() const
{
    ResourceContainerWriter writer("MMFW Sounds");
    writer.SetBigEndian(bigEndian_);
    writer.SetFileNumber(fileNumber_);
    writer.SetNamedSubfiles(true);
    std::vector<Stored> stored;
    for (const TestSound& sound : sounds_) {
        stored.push_back(Store(sound));
        const Stored& s = stored.back();
        ResourceBytes subfile(bigEndian_);
        // Attached bytes come first, then the block table, then the data. The real attached bytes
        // are written even when the size in the header is overridden.
        subfile.Append(sound.attached);
        for (uint16_t size : s.blockTable)
            subfile.U16(size);
        subfile.Append(s.data);
        writer.AddSubfile(subfile.Bytes());
    }
    const uint16_t version = version_;
    // Values are grouped by field, not by sound: all format bytes, then all compression bytes,
    // then the two size lists. The captures are copies, so the callback does not depend on this
    // writer.
    writer.SetExtension([stored, version](ResourceBytes& out) {
        out.U16(version);
        for (const Stored& s : stored)
            out.U8(s.format);
        for (const Stored& s : stored)
            out.U8(s.compression);
        for (const Stored& s : stored)
            out.U32(s.attachedSize);
        for (const Stored& s : stored)
            out.U32(s.unpackedSize);
    });
    // Runs last, so the hook sees the subfiles and extension already set and can still change
    // them.
    if (hook_)
        hook_(writer);
    return writer.Build();
}
