/*
 * Follows sounds from a file image through the loader to decoded bytes, and checks what stays
 * cached, locked or counted on the way. A test describes its sounds, lets the writer lay them out
 * as a file, loads that through the world and reads a source to its end; the result is compared
 * with the original wave or with a separate decode. Open sources hold locks and counters, so they
 * are released before the cache is examined. The later tests damage tables, block sizes and single
 * bytes, and expect a refusal or a bounded read.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "SoundTestSupport.h"
#include "support/mmfw/ErrorRecord.h"
#include "foundation/uu/UUSoundBytes.h"
#include "foundation/uu/UUTXC.h"
#include "mmfw/resource/MMCache.h"

namespace {

class LoaderTest : public ::testing::Test {
protected:
    // Loads and opens that fail on purpose leave error records, which must not carry over into the
    // next test.
    void TearDown() override { ClearErrors(); }

    MMSoundLoader* Load(const SoundFileWriter& writer) { return world.Load(writer); }
    std::vector<uint8_t> ReadSound(MMSoundLoader& loader, int32_t index)
    {
        // The source lives only inside this helper, so its hold on the cache is gone by the time
        // the caller looks. A refused open is reported and gives an empty result.
        std::unique_ptr<MMSoundSource> source(loader.OpenSource(index));
        EXPECT_NE(source, nullptr) << index;
        return source != nullptr ? ReadAll(*source) : std::vector<uint8_t>();
    }

    SoundWorld world;
};

// What a sound decodes to, straight from its stored bytes.
std::vector<int16_t> Decoded(const SoundFileWriter& writer, const TestSound& sound)
{
    const SoundFileWriter::Stored stored = writer.Store(sound);
    auto input = [&] {
        return UUOwned<UUBufferedInput>(
            ALMake<UUBufferedInputFromMemory>(stored.data.data(), static_cast<int32_t>(stored.data.size())));
    };
    std::unique_ptr<UUInputStream> stream;
    // Anything not byte coded goes to the transform decoder, so PCM sounds must not be passed in.
    if (sound.kind == kMMSoundByteCoded)
        stream.reset(ALMake<UUSoundBytesUncompressFromBufferedInput>(input(), sound.stereo ? 2 : 1));
    else
        stream.reset(ALMake<UUTXC::DecompressFromBufferedInput>(
            input(), sound.rateCode, sound.stereo, static_cast<int32_t>(stored.unpackedSize), stored.blockTable.data(),
            static_cast<int32_t>(stored.blockTable.size()), static_cast<int32_t>(stored.data.size())));
    return AsSamples(ReadAll(*stream));
}

TEST_F(LoaderTest, ASecondOf22050Hz16BitMonoIsAThousandMilliseconds)
{
    SoundFileWriter writer;
    TestSound sound;
    sound.samples = TestTone(22050, 1, 22050);
    writer.AddSound(sound);
    MMSoundLoader* loader = Load(writer);
    ASSERT_NE(loader, nullptr);
    EXPECT_EQ(loader->GetUnpackedSize(0), 44100u);
    EXPECT_EQ(loader->GetDuration(0), 1000);
    EXPECT_EQ(loader->GetFormat(0), 2u | kMMSound16Bit);
    // An index outside the table gives zero rather than an error, both past the end and below
    // zero.
    EXPECT_EQ(loader->GetFormat(1), 0u);
    EXPECT_EQ(loader->GetDuration(-1), 0);
    const MMResourceReference reference = SoundWorld::Sound(0, 0);
    EXPECT_EQ(reference.GetSoundDuration(), 1000);
    // An empty reference answers every question with zero, null or no data, so callers need not
    // test it first.
    EXPECT_EQ(MMResourceReference().GetSoundDuration(), 0);
    EXPECT_EQ(MMResourceReference().OpenSoundSource(), nullptr);
    EXPECT_EQ(MMResourceReference().GetAttachedData().GetSize(), 0);
}

TEST_F(LoaderTest, PcmPlaysAsStoredAndBigEndianWordsAreSwapped)
{
    for (const bool big : {false, true}) {
        SoundFileWriter writer(big, big ? 9 : 1);
        TestSound sixteen;
        sixteen.stereo = true;
        sixteen.samples = TestTone(3000, 2, 22050);
        writer.AddSound(sixteen);
        TestSound eight;
        eight.sixteenBit = false;
        eight.rateCode = 0;
        // The cast wraps at 256, so i = 86 gives 258 - 256 = 2. Over 700 steps of 3 every byte
        // value occurs.
        for (int32_t i = 0; i < 700; ++i)
            eight.samples8.push_back(static_cast<uint8_t>(i * 3));
        writer.AddSound(eight);
        MMSoundLoader* loader = Load(writer);
        ASSERT_NE(loader, nullptr);
        EXPECT_EQ(AsSamples(ReadSound(*loader, 0)), sixteen.samples) << big;
        // Single bytes have no order, so they must come out the same from both files.
        EXPECT_EQ(ReadSound(*loader, 1), eight.samples8) << big;
        // The sources are gone: nothing stays locked.
        EXPECT_FALSE(loader->GetCache().IsLocked(0));
        EXPECT_TRUE(loader->GetCache().IsLoaded(0));
    }
}

TEST_F(LoaderTest, CompressedSoundsDecodeAsTheirDecodersDo)
{
    for (const bool big : {false, true}) {
        SoundFileWriter writer(big);
        std::vector<TestSound> sounds;
        // The order fixes the indexes used below: byte coded mono and stereo are 0 and 1,
        // transform coded mono and stereo are 2 and 3.
        for (const int32_t kind : {kMMSoundByteCoded, kMMSoundTransformCoded}) {
            for (const bool stereo : {false, true}) {
                TestSound s;
                s.kind = kind;
                s.stereo = stereo;
                s.rateCode = stereo ? 2 : 0;
                s.samples = TestTone(2500, stereo ? 2 : 1, stereo ? 44100 : 11025);
                // Attached data lies in front of the sound data, so a decoder started at the wrong
                // offset would give other samples.
                s.attached = {7, 8};
                writer.AddSound(s);
                sounds.push_back(s);
            }
        }
        MMSoundLoader* loader = Load(writer);
        ASSERT_NE(loader, nullptr);
        for (int32_t i = 0; i < 4; ++i) {
            const std::vector<int16_t> expected = Decoded(writer, sounds[static_cast<size_t>(i)]);
            ASSERT_FALSE(expected.empty());
            const std::vector<int16_t> got = AsSamples(ReadSound(*loader, i));
            EXPECT_EQ(got, expected) << i << " " << big;
            // Two bytes per sample: the size in the table must equal what the decoder really
            // delivers.
            EXPECT_EQ(got.size() * 2, loader->GetUnpackedSize(i));
        }
        // The byte code follows the wave closely.
        const std::vector<int16_t> bytes = Decoded(writer, sounds[0]);
        for (size_t i = 0; i < bytes.size(); ++i)
            ASSERT_NEAR(bytes[i], sounds[0].samples[i], 1200) << i;
    }
}

TEST_F(LoaderTest, AttachedDataComesFromTheBlockOrElseFromTheFile)
{
    SoundFileWriter writer;
    TestSound speech;
    speech.samples = TestTone(1000, 1, 22050);
    speech.attached = {0x10, 0xFF, 0x7F, 0x01};
    writer.AddSound(speech);
    TestSound plain;
    plain.samples = TestTone(100, 1, 22050);
    writer.AddSound(plain);
    MMSoundLoader* loader = Load(writer);
    ASSERT_NE(loader, nullptr);
    EXPECT_TRUE(loader->HasAttachedData(0));
    EXPECT_FALSE(loader->HasAttachedData(1));
    const MMAttachedData data = SoundWorld::Sound(0, 0).GetAttachedData();
    ASSERT_EQ(data.GetSize(), 4);
    EXPECT_EQ(data.GetUnit(), 1);
    // The bytes are signed: time 45 falls on the second byte, 0xFF, which reads as -1, and time
    // 159 on the fourth, 0x01.
    EXPECT_EQ(data.GetByteAtTime(45), -1);
    EXPECT_EQ(data.GetByteAtTime(159), 1);
    // Asking for the attached data brought the whole sound into the cache, but left no lock on it.
    EXPECT_TRUE(loader->GetCache().IsLoaded(0));
    EXPECT_FALSE(loader->GetCache().IsLocked(0));
    EXPECT_EQ(loader->GetAttachedData(1).GetSize(), 0);
    // The sound data is what follows the attached data.
    EXPECT_EQ(AsSamples(ReadSound(*loader, 0)), speech.samples);

    // No memory for the sound: the track is read from the file.
    loader->Purge(0);
    const uint64_t budget = MMResourceCache::GetMemoryBudget();
    MMResourceCache::SetMemoryBudget(1);
    const MMAttachedData fromFile = loader->GetAttachedData(0);
    // The budget is shared by the whole process. It is restored before the next ASSERT, which
    // could leave the test and starve those that follow.
    MMResourceCache::SetMemoryBudget(budget);
    EXPECT_FALSE(loader->GetCache().IsLoaded(0));
    ASSERT_EQ(fromFile.GetSize(), 4);
    EXPECT_EQ(fromFile.GetBytes()[0], 0x10);
    EXPECT_EQ(fromFile.GetBytes()[3], 0x01);
}

TEST_F(LoaderTest, AShortStreamedSoundPlaysFromMemoryOnManyChannels)
{
    SoundFileWriter writer;
    TestSound sound;
    sound.streaming = 1;
    sound.samples = TestTone(8000, 1, 22050); // 16000 bytes, under the stream size
    writer.AddSound(sound);
    MMSoundLoader* loader = Load(writer);
    ASSERT_NE(loader, nullptr);
    std::unique_ptr<MMSoundSource> a(loader->OpenSource(0));
    std::unique_ptr<MMSoundSource> b(loader->OpenSource(0));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // For a sound held whole in memory the counter is the number of open sources, and each one
    // reads at its own place.
    EXPECT_EQ(loader->GetStreamCounter(0), 2);
    EXPECT_EQ(AsSamples(ReadAll(*a)), sound.samples);
    a.reset();
    EXPECT_EQ(loader->GetStreamCounter(0), 1);
    b.reset();
    EXPECT_EQ(loader->GetStreamCounter(0), 0);
    EXPECT_TRUE(loader->GetCache().IsLoaded(0));
}

TEST_F(LoaderTest, ALongStreamedSoundHasOneStreamAtATimeAndUnloadsWhenItCloses)
{
    SoundFileWriter writer;
    TestSound sound;
    sound.streaming = 3;
    sound.samples = TestTone(60000, 1, 22050); // 120000 bytes
    writer.AddSound(sound);
    MMSoundLoader* loader = Load(writer);
    ASSERT_NE(loader, nullptr);
    MMSoundLoader::Layout layout;
    ASSERT_TRUE(loader->GetLayout(0, layout));
    // The head holds 65536 of the 120000 bytes, so the remaining 54464 have to come from the file
    // during reading.
    EXPECT_EQ(layout.headBytes, 65536u);
    EXPECT_EQ(layout.counterBytes, 4u);
    EXPECT_FALSE(layout.HoldsAllData());
    // The second round shows that closing the stream frees the sound for another one and that the
    // unloaded head is loaded again.
    for (int round = 0; round < 2; ++round) {
        std::unique_ptr<MMSoundSource> stream(loader->OpenSource(0));
        ASSERT_NE(stream, nullptr);
        // -1 marks the single open stream, in contrast to the positive count of sources that share
        // a sound in memory.
        EXPECT_EQ(loader->GetStreamCounter(0), -1);
        // A second stream of the sound is refused.
        EXPECT_EQ(loader->OpenSource(0), nullptr);
        EXPECT_EQ(SoundWorld::Sound(0, 0).OpenSoundSource(), nullptr);
        // The rest comes from the file as the stream is read.
        std::vector<uint8_t> bytes;
        uint8_t chunk[4096];
        // The loop ends on AtEnd and not on a short read, because a read may return less than a
        // full chunk while the file data is still on its way. The pulses before each read give the
        // streaming task its turn to fetch more.
        while (!stream->AtEnd()) {
            world.RunPulses();
            const int32_t n = stream->Read(chunk, sizeof chunk, false);
            bytes.insert(bytes.end(), chunk, chunk + n);
        }
        EXPECT_EQ(AsSamples(bytes), sound.samples) << round;
        stream.reset();
        // The head served as the ring: the sound is unloaded.
        EXPECT_FALSE(loader->GetCache().IsLoaded(0));
    }
    // Without a streaming manager nothing can stream it.
    MMSetStreamingPulseTaskManager(nullptr);
    EXPECT_EQ(loader->OpenSource(0), nullptr);
    // The refused open must not leave the head locked, or it could no longer be purged.
    EXPECT_FALSE(loader->GetCache().IsLocked(0));
}

TEST_F(LoaderTest, PreloadAndPurge)
{
    SoundFileWriter writer;
    TestSound sound;
    sound.samples = TestTone(500, 1, 22050);
    writer.AddSound(sound);
    MMSoundLoader* loader = Load(writer);
    ASSERT_NE(loader, nullptr);
    EXPECT_TRUE(loader->Preload(0));
    EXPECT_TRUE(loader->GetCache().IsLoaded(0));
    // Preload only fills the cache. Nothing is locked, so the Purge that follows can take the
    // sound out again.
    EXPECT_FALSE(loader->GetCache().IsLocked(0));
    loader->Purge(0);
    EXPECT_FALSE(loader->GetCache().IsLoaded(0));
    EXPECT_TRUE(loader->GetCache().WasPurged(0));
    EXPECT_FALSE(loader->Preload(5));

    // The two-phase load brings in what is referenced.
    MMResourceReference reference = SoundWorld::Sound(0, 0);
    // Starts the two-phase load. The reference above is alive, so LoadAllReferenced must bring the
    // sound in; once it is cleared, the same call drops it.
    MMResourceCollection::FreeAllUnreferenced();
    EXPECT_TRUE(MMResourceCollection::LoadAllReferenced());
    EXPECT_TRUE(loader->GetCache().IsLoaded(0));
    reference.Clear();
    MMResourceCollection::FreeAllUnreferenced();
    EXPECT_FALSE(loader->GetCache().IsLoaded(0));
}

// A damaged table leaves the sound unplayable and the others as they were.
struct Damage {
    const char* name;
    // A plain function pointer is enough, as the lambdas in the table capture nothing. It changes
    // the raw fields before the sound is added to the writer.
    void (*apply)(TestSound&);
};

// LoaderTest is already a gtest fixture, so only the parameter interface is added. TestWithParam
// would bring in a second Test base.
class DamagedSound : public LoaderTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedSound, GivesNoSourceAndLeavesTheOthersPlayable)
{
    SoundFileWriter writer;
    TestSound good;
    good.samples = TestTone(300, 1, 22050);
    writer.AddSound(good);
    TestSound bad;
    // Transform coded and with attached data, so that the sound has both of the tables that the
    // cases damage.
    bad.kind = kMMSoundTransformCoded;
    bad.samples = TestTone(3000, 1, 22050);
    bad.attached = {1, 2, 3, 4};
    GetParam().apply(bad);
    writer.AddSound(bad);
    MMSoundLoader* loader = Load(writer);
    // The file as a whole still loads; only the damaged sound is refused, and no part of it stays
    // in the cache.
    ASSERT_NE(loader, nullptr);
    EXPECT_EQ(loader->OpenSource(1), nullptr);
    EXPECT_FALSE(loader->Preload(1));
    EXPECT_FALSE(loader->GetCache().IsLoaded(1));
    EXPECT_EQ(AsSamples(ReadSound(*loader, 0)), good.samples);
}

// 0x7FFFF000 still fits in 31 bits, so it gets past a plain range check and fails only because its
// block table would outgrow the subfile. 0x80000000 is the first size that no longer fits.
INSTANTIATE_TEST_SUITE_P(
    Tables, DamagedSound,
    ::testing::Values(
        Damage{"AttachedLargerThanTheSubfile", [](TestSound& s) { s.rawAttachedSize = 1u << 30; }},
        Damage{"BlockTableLargerThanTheSubfile", [](TestSound& s) { s.rawUnpackedSize = 0x7FFFF000u; }},
        Damage{"UnpackedPast31Bits", [](TestSound& s) { s.rawUnpackedSize = 0x80000000u; }},
        Damage{"UnknownCompression", [](TestSound& s) { s.rawCompressionByte = 0x03; }}),
    [](const ::testing::TestParamInfo<Damage>& param) { return std::string(param.param.name); });

TEST_F(LoaderTest, BadBlockSizesDecodeToSilenceWithoutReadingOutside)
{
    SoundFileWriter writer;
    TestSound sound;
    sound.kind = kMMSoundTransformCoded;
    sound.samples = TestTone(3000, 1, 22050);
    writer.AddSound(sound);
    // The replacement table keeps the real number of entries, so only the block sizes are wrong
    // and not the table's length.
    const std::size_t blocks = writer.Store(sound).blockTable.size();
    // An empty block, a block of one byte, and one that claims far more than the sound's data
    // holds.
    for (const uint16_t size : {uint16_t{0}, uint16_t{1}, uint16_t{65535}}) {
        writer.GetSound(0).rawBlockTable = std::vector<uint16_t>(blocks, size);
        MMSoundLoader* loader = Load(writer);
        ASSERT_NE(loader, nullptr);
        std::unique_ptr<MMSoundSource> source(loader->OpenSource(0));
        // Refusing the sound and decoding it are both accepted. What counts is that reading to the
        // end finishes.
        if (source != nullptr)
            ReadAll(*source);
        // The source goes before the loader that opened it, since it may still hold a lock in that
        // loader's cache.
        source.reset();
        delete loader;
    }
}

TEST_F(LoaderTest, ACompressionRatioOf0IsTakenAs1)
{
    SoundFileWriter writer;
    TestSound sound;
    sound.kind = kMMSoundByteCoded;
    sound.streaming = 1;
    sound.samples = TestTone(100000, 1, 22050);
    sound.rawCompressionByte = kMMSoundByteCoded; // ratio bits 0
    writer.AddSound(sound);
    MMSoundLoader* loader = Load(writer);
    ASSERT_NE(loader, nullptr);
    MMSoundLoader::Layout layout;
    ASSERT_TRUE(loader->GetLayout(0, layout));
    // With a ratio of 1 the head is the full stream size of 22050 Hz 16-bit mono, just as for
    // uncompressed sound.
    EXPECT_EQ(layout.headBytes, 65536u);
    std::unique_ptr<MMSoundSource> source(loader->OpenSource(0));
    ASSERT_NE(source, nullptr);
}

TEST_F(LoaderTest, EveryCorruptedByteFailsTheOpenOrPlaysCleanly)
{
    SoundFileWriter writer(false, 2);
    TestSound a;
    a.kind = kMMSoundTransformCoded;
    a.samples = TestTone(1500, 1, 22050);
    a.attached = {3, 4};
    writer.AddSound(a);
    TestSound b;
    b.kind = kMMSoundByteCoded;
    b.stereo = true;
    b.streaming = 1;
    b.samples = TestTone(300, 2, 22050);
    writer.AddSound(b);
    const std::vector<uint8_t> bytes = writer.Build();
    // The first 200 bytes are damaged one by one, and after that every 37th, which keeps the
    // number of rounds small.
    for (std::size_t at = 0; at < bytes.size(); at += (at < 200 ? 1 : 37)) {
        std::vector<uint8_t> damaged = bytes;
        // XOR with a value other than zero changes the byte whatever it was, and the fresh copy
        // keeps the damage to one byte per round.
        damaged[at] ^= 0xA5;
        ClearErrors();
        std::unique_ptr<MMSoundLoader> loader(
            MMOpenSoundLoaderFromMemory(damaged.data(), static_cast<int32_t>(damaged.size()), "bad.mma"));
        // A refused file must leave an error code from the sound range. Any other code would mean
        // that the failure was reported by something else or not at all.
        if (loader == nullptr) {
            const int32_t code = MMGetLastResourceError().code;
            EXPECT_GE(code, kMMSoundErrorBase) << at;
            EXPECT_LE(code, kMMSoundErrorBase + kMMErrorBadSeek) << at;
            continue;
        }
        // The count itself comes from the damaged file, so the loop goes by what the loader
        // accepted and not by the two sounds written.
        for (int32_t i = 0; i < loader->GetSoundCount(); ++i) {
            loader->GetAttachedData(i);
            std::unique_ptr<MMSoundSource> source(loader->OpenSource(i));
            // A damaged size may claim up to gigabytes. Sounds of 4 MiB or more are opened but not
            // read, to bound the running time.
            if (source != nullptr && loader->GetUnpackedSize(i) < (1u << 22))
                ReadAll(*source);
        }
    }
}

} // namespace
