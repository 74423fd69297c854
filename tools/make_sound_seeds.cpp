// Writes the seeds of the sound_file fuzz target: make_sound_seeds FOLDER.
// Sound files of every coding, with attached data, streamed sounds whose
// heads are shorter than their data, both byte orders and a file of many
// sounds with sparse size tables.
#include <cstdio>
#include <string>
#include <vector>

#include "mmfw/sound/MMSoundResourceFile.h"
#include "support/mmfw/SoundFileWriter.h"

// Fills one SoundFileWriter per block with TestSound entries and hands it to the write lambda,
// which builds the bytes and saves them under a fixed name in the folder. The blocks share only
// the folder and the failure count, so their order does not matter. A failed write is reported and
// the remaining files are still tried; the exit code is then 1.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    int failed = 0;
    const auto write = [&](const char* name, const SoundFileWriter& writer) {
        if (!WriteBytesToFile(folder + "/" + name, writer.Build())) {
            std::fprintf(stderr, "cannot write %s\n", name);
            ++failed;
        }
    };
    {
        SoundFileWriter w;
        TestSound s;
        s.samples = TestTone(2000, 1, 22050);
        s.attached = {1, 2, 3, 250};
        w.AddSound(s);
        write("pcm_mono_attached.mma", w);
    }
    {
        SoundFileWriter w(true, 5);
        TestSound a;
        // The tone is made to fit the fields: stereo goes with 2 channels, rateCode 2 with 44100
        // and 0 with 11025, and tones whose sound leaves rateCode alone use 22050.
        a.rateCode = 2;
        a.stereo = true;
        a.samples = TestTone(1500, 2, 44100);
        w.AddSound(a);
        TestSound b;
        b.kind = kMMSoundByteCoded;
        b.stereo = true;
        b.samples = TestTone(1500, 2, 22050);
        w.AddSound(b);
        write("big_endian_pcm_and_byte_coded.mma", w);
    }
    {
        SoundFileWriter w;
        TestSound s;
        s.kind = kMMSoundTransformCoded;
        s.streaming = 1;
        s.ratio = 31; // a small head: the rest streams from the file
        s.samples = TestTone(9000, 1, 22050);
        s.attached = {9, 9};
        w.AddSound(s);
        TestSound t;
        t.kind = kMMSoundTransformCoded;
        t.rateCode = 0;
        t.stereo = true;
        t.samples = TestTone(3000, 2, 11025);
        w.AddSound(t);
        write("transform_coded_streamed.mma", w);
    }
    {
        SoundFileWriter w;
        TestSound s;
        s.sixteenBit = false;
        s.rateCode = 0;
        s.streaming = 2;
        // This eight-bit sound fills samples8 instead of samples. The wave is square around 128:
        // samples 0 to 24 are 228, 25 to 49 are 28, and the pattern repeats after 50.
        for (int32_t i = 0; i < 20000; ++i)
            s.samples8.push_back(static_cast<uint8_t>(128 + 100 * ((i / 25) % 2 == 0 ? 1 : -1)));
        w.AddSound(s);
        TestSound b;
        b.kind = kMMSoundByteCoded;
        b.streaming = 1;
        b.ratio = 16;
        b.samples = TestTone(6000, 1, 22050);
        w.AddSound(b);
        write("eight_bit_and_byte_coded_streamed.mma", w);
    }
    {
        SoundFileWriter w(false, 12);
        // Lengths run from 40 to 59, so no two sounds ask for the same length. Only sounds 0, 7
        // and 14 carry attached data, three bytes each holding the index.
        for (int32_t i = 0; i < 20; ++i) {
            TestSound s;
            s.samples = TestTone(40 + i, 1, 22050);
            if (i % 7 == 0)
                s.attached = std::vector<uint8_t>(3, static_cast<uint8_t>(i));
            w.AddSound(s);
        }
        write("many_sounds_sparse_tables.mma", w);
    }
    return failed == 0 ? 0 : 1;
}
